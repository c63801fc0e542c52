/*
 * Takes the patient screen through its configurations, each in a window of that configuration's
 * own reference size, and compares the real windows with the layout's design rectangles. Controls
 * placed by the configuration must be visible and exactly in place, and those listed as left out
 * must be hidden. One screen object serves all the rounds, so hiding what the previous round
 * showed is tested too.
 */
#include "PatientScreen.h"

using namespace ScreenTest;

using PatientOnScreen = TopLevelScreenTest;

TEST_F(PatientOnScreen, EachConfigurationShowsItsControlsAtDesignZeroAndHidesTheOthers)
{
    ASSERT_TRUE(UITest::MakeTopLevel(m_window, "Patients", RECT{40, 40, 40 + 204, 40 + 240}));
    OpenPatientScreen screen;
    screen.Tessarin::UI::PivraLayout::SetFontScale(0);
    ASSERT_TRUE(screen.UpdateLayout(&m_window));
    // Checked up front, because the loops below use the handle of each member without testing it.
    for (const std::string& member : kPatientMembers)
        ASSERT_TRUE(screen.Member(member)->IsValid()) << member;

    for (int index = 0; index < 6; ++index) {
        const PatientConfiguration& expected = kPatientConfigurations[static_cast<size_t>(index)];
        SCOPED_TRACE(expected.name);
        // With font scale 0 and a window of reference size 0, the design at index 0 applies
        // unscaled, so an exact comparison is possible.
        m_window.SetPosition(IWindow::Rectangle(40, 40, static_cast<int>(expected.size0.x),
                                                static_cast<int>(expected.size0.y)));
        screen.SetActiveConfiguration(index);
        screen.SetRectangle(m_window.GetClientRectangle());
        Platform::Testing::RunUntilIdle();
        Configuration2D& configuration = *screen.GetConfigurationAt(index);
        for (int i = 0; i < configuration.GetNumberOfRegions(); ++i) {
            const Region2D& region = *configuration.GetRegionAt(i);
            SCOPED_TRACE(region.GetName());
            // One rectangle per reference design is written here; only the first is compared.
            Box2D<float> designs[3];
            region.GetCellDesignRectangles(0, 0, designs);
            // Regions carry the name of the member they hold, which is how a region leads to its
            // control.
            HWND control = screen.Member(region.GetName())->GetHandle();
            EXPECT_TRUE(IsWindowVisible(control));
            EXPECT_EQ(PlaceInParent(control), designs[0]);
        }
        for (const std::string& member : expected.leftOut)
            EXPECT_FALSE(IsWindowVisible(screen.Member(member)->GetHandle())) << member << " is not placed";
    }
}
