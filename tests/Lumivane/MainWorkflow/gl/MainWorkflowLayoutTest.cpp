/*
 * Shows the main workflow in a real modeless window and checks the state that the layout build
 * leaves behind. The host forwards the window's layout request to the workflow's UpdateLayout, so
 * showing the window is what fills the selection sets, views and startup tips that the tests read.
 * The first test also carries a changed setting over to a second host, which is never shown and
 * creates its sets by a direct call.
 */
#include "MainWorkflowHost.h"

#include "Platform/Testing.h"
#include "UI/Dialog.h"
#include "GLUI/IGL/IGLWindow.h"
#include "Workflow/SelectionContextState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A host that lays the main workflow out in its own window, as the sharing-service workflow does.
class LayingOutHost : public LumivaneTest::MainWorkflowHost {
public:
    bool BuildLayout(Tessarin::UI::IWindow* window) override { return main.UpdateLayout(window); }
};

class MainWorkflowLaidOut : public LumivaneTest::MainWorkflowSettings {
protected:
    // The window goes first and the idle run then handles work still queued, while the settings
    // fixture is still in place; the base teardown therefore comes last.
    void TearDown() override
    {
        m_window.Destroy();
        Platform::Testing::RunUntilIdle();
        LumivaneTest::MainWorkflowSettings::TearDown();
    }

    Tessarin::UI::Dialog m_window;
};

// Going through the base reference makes name lookup start in SelectionContext, whatever
// GetSelection overloads MainWorkflow declares.
int Selected(Tessarin::Workflow::SelectionContext& context, const Tessarin::Type::SelectionSet& set)
{
    return context.GetSelection(set);
}

}  // namespace

TEST_F(MainWorkflowLaidOut, TheLayoutBuildCreatesTheSetsFirstAndTheConfigurationSetDrivesTheScreen)
{
    auto host = std::make_unique<LayingOutHost>();
    MainWorkflow& main = host->main;
    ASSERT_TRUE(m_window.ShowModeless(host.get(), "Main screen", nullptr, Tessarin::UI::IWindow::Point(1280, 800),
                                      Tessarin::UI::IWindow::Point(0, 0)));
    EXPECT_EQ(main.GetNumberOfConfigurations(), 22);
    EXPECT_EQ(main.GetActiveConfiguration(), 0);
    EXPECT_NE(main.GetAcquisitionWorkflow(), nullptr) << "the layout build makes the acquisition screen first";
    EXPECT_EQ(Selected(main, SelectionSet_MainWorkflowBase::ActiveConfiguration()), 0);
    EXPECT_EQ(Selected(main, SelectionSet_MainWorkflow::LandmarkEditMode()), 1);
    EXPECT_EQ(Selected(main, SelectionSet_ViewOptions::ResampleCutoff()), 768);
    EXPECT_EQ(main.GetNumberOfSelectedItems(SelectionSet_ViewOptions::ViewOptions()), 5);

    // With 22 configurations starting at index 0, the last is 21, so 12 is in range and differs
    // from the initial 0; a reaction that did not run would leave 0 here.
    main.Select(SelectionSet_MainWorkflowBase::ActiveConfiguration(), 12, true).IsTrue();
    EXPECT_EQ(main.GetActiveConfiguration(), 12) << "the base's reaction to the configuration set runs";
    Tessarin::Workflow::SelectionContextState state;
    std::vector<std::pair<int, std::string>> items;
    EXPECT_FALSE(main.GetSelectionItems(state, SelectionSet_MainWorkflowBase::ActiveConfiguration(), items));
    EXPECT_TRUE(items.empty()) << "the configuration names are not listed through the main workflow";

    // The value must outlive this host: window and host are gone and EndRun has been called before
    // the next host reads 5 back.
    main.Select(SelectionSet_ViewOptions::PreferredLengthUnits(), 5, true).IsTrue();
    m_window.Destroy();
    host.reset();
    EndRun();

    LayingOutHost next;
    next.CreateScreenSets();
    EXPECT_EQ(Selected(next.main, SelectionSet_ViewOptions::PreferredLengthUnits()), 5);
}

TEST_F(MainWorkflowLaidOut, ThePlacedControlsListenToTheSourceAndWarnAboutAnAdapterOfAThirdVendor)
{
    auto host = std::make_unique<LayingOutHost>();
    MainWorkflow& main = host->main;
    ASSERT_TRUE(m_window.ShowModeless(host.get(), "Main screen", nullptr, Tessarin::UI::IWindow::Point(1280, 800),
                                      Tessarin::UI::IWindow::Point(0, 0)));
    EXPECT_EQ(main.Tessarin::Workflow::DataContextListener::GetContext(), &main.GetSource());

    // The test contexts are Mesa's: the warning is registered and kept, naming the 3-D view's adapter.
    std::string vendor, renderer, version;
    auto* view = dynamic_cast<Tessarin::UI::IGLWindow*>(main.GetViews()[0]);
    ASSERT_NE(view, nullptr);
    view->GetOpenGLInfo(vendor, renderer, version);
    // The expected text below is built from the strings the view reports, so no driver version is
    // fixed in the test.
    ASSERT_EQ(MainWorkflow::NeedsVideoCardWarning(vendor, version), true) << vendor << " " << version;
    ASSERT_EQ(main.GetStartupTipIds().size(), 1u);
    Tessarin::Workflow::IWorkflow::TutorialTip warning;
    ASSERT_TRUE(main.GetTutorialTip(main.GetStartupTipIds().front(), warning));
    EXPECT_EQ(warning.m_text, MainWorkflow::MakeVideoCardWarning(vendor, renderer, version));
    EXPECT_EQ(main.GetTutorialTipCount(), 8);
}
