/*
 * Steps the transfer screen through its pages and, on each one, looks at the controls of all
 * pages. A control must be visible exactly when the page being shown lists it, and then it must
 * stand at design 0. The screen is built once and reused, so controls left over from the page
 * before would be noticed.
 */
#include "TransferScreen.h"

using namespace ScreenTest;

using TransferOnScreen = TopLevelScreenTest;

TEST_F(TransferOnScreen, EachPageShowsItsOwnControlsAtDesignZeroAndHidesTheOtherPages)
{
    ASSERT_TRUE(UITest::MakeTopLevel(m_window, "Transfer", RECT{40, 40, 40 + 212, 40 + 364}));
    OpenTransferScreen screen;
    screen.Tessarin::UI::PivraLayout::SetFontScale(0);
    ASSERT_TRUE(screen.UpdateLayout(&m_window));

    for (int index = 0; index < 5; ++index) {
        const TransferPage& page = kTransferPages[static_cast<size_t>(index)];
        SCOPED_TRACE(page.name);
        m_window.SetPosition(
            IWindow::Rectangle(40, 40, static_cast<int>(page.size0.x), static_cast<int>(page.size0.y)));
        screen.SetActiveConfiguration(index);
        screen.SetRectangle(m_window.GetClientRectangle());
        Platform::Testing::RunUntilIdle();
        for (const TransferPage& other : kTransferPages)
            for (const Row& row : other.rows) {
                SCOPED_TRACE(row.member);
                HWND control = screen.Member(row.member)->GetHandle();
                // Controls of hidden pages need a window as well: without one, being invisible
                // would prove nothing.
                ASSERT_NE(control, nullptr);
                // The addresses tell whether both loops stand on the same table entry, so the
                // inner loop has to go by reference. A member listed on two pages would fail here.
                EXPECT_EQ(IsWindowVisible(control) != FALSE, &other == &page);
                if (&other == &page)
                    ExpectWindowAtDesign(control, row, 0);
            }
    }
}
