// The main screen's base on a window of the X server, its seventy controls made for real: switched through its 22
// configurations, each control's window is shown exactly when the configuration shown places it.
#include "RecordingControlFactory.h"
#include "ScreenFixture.h"

#include "ScreenBases/MainWorkflowBase.h"
#include "Pivra/Configuration2D.h"
#include "Pivra/Region2D.h"
#include "Platform/Testing.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using MainScreenOnDisplay = ScreenTest::TopLevelScreenTest;

TEST_F(MainScreenOnDisplay, EachConfigurationShowsExactlyTheControlsItPlaces)
{
    // The large reference size of the fusion screens, the largest of all.
    ASSERT_TRUE(UITest::MakeTopLevel(m_window, "Main screen", RECT{20, 20, 20 + 1584, 20 + 1036}));
    MainWorkflowBase base;
    LumivaneTest::RecordingControlFactory controls;
    controls.makeControls = true;
    base.SetControlFactory(&controls);
    ASSERT_TRUE(base.BuildLayout(&m_window));
    ASSERT_EQ(controls.calls.size(), 70u);
    base.SetRectangle(m_window.GetClientRectangle());

    // Every configuration in turn, then back to the first: a switch hides what the one before showed.
    for (int configuration = 0; configuration <= MainWorkflowBase::kNumberOfConfigurations; ++configuration) {
        const int shown = configuration % MainWorkflowBase::kNumberOfConfigurations;
        base.Select(SelectionSet_MainWorkflowBase::ActiveConfiguration(), shown, false).IsTrue();
        ASSERT_EQ(base.GetActiveConfiguration(), shown);
        Platform::Testing::RunUntilIdle();
        const Tessarin::Pivra::Configuration2D& layout = *base.GetConfigurationAt(shown);
        SCOPED_TRACE(layout.GetName());
        std::set<const Tessarin::Pivra::IWidget2D*> placed;
        for (int i = 0; i < layout.GetNumberOfRegions(); ++i)
            placed.insert(layout.GetRegionAt(i)->GetWidget(0, 0));
        int visible = 0;
        for (const LumivaneTest::Creation& call : controls.calls) {
            auto* window = dynamic_cast<Tessarin::UI::IWindow*>(call.widget);
            ASSERT_NE(window, nullptr) << call.member;
            ASSERT_NE(window->GetHandle(), nullptr) << call.member;
            const bool isShown = IsWindowVisible(window->GetHandle()) != FALSE;
            visible += isShown ? 1 : 0;
            EXPECT_EQ(isShown, placed.count(call.widget) == 1) << call.member;
        }
        // The acquisition configuration without its workflow places no control at all.
        EXPECT_EQ(visible, int(placed.size() - placed.count(nullptr)));
    }
}

}  // namespace
