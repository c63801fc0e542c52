/*
 * Runs the whole module in a top-level window with an application that has no controls of its own,
 * and switches the strip at the top from the patient list to that application. The strip's labels
 * are read from the tab control itself, while the result of the switch is read from the visibility
 * of the two workflows.
 */
#include "ScreenFixture.h"

#include "Platform/Testing.h"
#include "Tellarion/ModuleWorkflow.h"

#include <string>
#include <vector>

using namespace ScreenTest;

namespace {

class ShownApplication : public Tessarin::Workflow::IWorkflow {
public:
    // Succeeds without placing anything; a false here would make the module's Initialise fail.
    bool BuildLayout(Tessarin::UI::IWindow*) override { return true; }
};

using ModuleOnScreen = TopLevelScreenTest;

}  // namespace

TEST_F(ModuleOnScreen, TheTopStripSwitchesBetweenThePatientListAndTheApplication)
{
    ASSERT_TRUE(UITest::MakeTopLevel(m_window, "Module", RECT{20, 20, 20 + 800, 20 + 600}));
    // Declared before the module, so it is destroyed after the module that was given its address.
    ShownApplication application;
    Tessarin::Tellarion::Workflow module;
    ASSERT_TRUE(module.Initialise(&m_window, &application));
    module.SetRectangle(m_window.GetClientRectangle());
    Platform::Testing::RunUntilIdle();

    Tessarin::UI::Tab* top = module.GetTopTab();
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(IsWindowVisible(top->GetHandle()));
    // Reads the control afresh on each call and keeps only the texts, in strip order.
    auto shownTabs = [&] {
        std::vector<Tessarin::UI::Tab::TabEntry> tabs;
        top->GetTabs(tabs);
        std::vector<std::string> texts;
        for (const auto& tab : tabs)
            texts.push_back(tab.text);
        return texts;
    };
    Tessarin::Tellarion::PatientWorkflow& browser = module.GetScreenWorkflow()->GetPatientBrowser();
    EXPECT_EQ(shownTabs(), (std::vector<std::string>{"Patient List", "Application"}));
    EXPECT_TRUE(browser.IsVisible());
    EXPECT_FALSE(application.IsVisible());

    // Item 1 is the second tab, Application. The selection is made through the module and not by a
    // click, so this covers the path from selection to visible screen.
    ASSERT_TRUE(module.Select(SelectionSet_Workflow::ApplicationTabs(), 1, false).IsTrue());
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(module.GetSelection(SelectionSet_Workflow::ApplicationTabs()), 1);
    EXPECT_FALSE(browser.IsVisible());
    EXPECT_TRUE(application.IsVisible());
}
