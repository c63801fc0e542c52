/*
 * Drives the progress bar, trackbar and up-down controls with their Win32 messages and with
 * injected mouse and keyboard input. Each test creates its controls through the fixture and then
 * checks positions, drawn pixels or the notifications the parent heard. Injected input takes
 * effect when the queue runs, so RunUntilIdle has to come between an injection and the check of
 * its result. The log of the parent is cleared between steps where only the latest notifications
 * should count.
 */
#include "CommonControlFixture.h"

using namespace PlatformTest;
using Platform::Testing::InjectClick;
using Platform::Testing::InjectKeyPress;
using Platform::Testing::InjectMouseButton;
using Platform::Testing::InjectMouseMove;
using Platform::Testing::MouseButton;
using Platform::Testing::RunUntilIdle;

namespace {

using RangeControls = CommonControlTest;

TEST_F(RangeControls, ProgressBarKeepsItsPositionInItsRange)
{
    HWND bar = Control("msctls_progress32", 0, 1, {10, 10, 210, 30});
    ASSERT_NE(bar, nullptr);
    SendMessageA(bar, PBM_SETRANGE32, 10, 50);
    // The bar starts at 0, below the new minimum, so setting the range has already moved it to 10.
    EXPECT_EQ(SendMessageA(bar, PBM_SETPOS, 30, 0), 10) << "the previous position, moved into the new range";
    // 30 + 100 would be 130. The call returns the old 30, and the new position stops at 50.
    EXPECT_EQ(SendMessageA(bar, PBM_DELTAPOS, 100, 0), 30);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 50) << "kept at the top of the range";
    PBRANGE range{};
    SendMessageA(bar, PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, 10);
    EXPECT_EQ(range.iHigh, 50);

    SendMessageA(bar, PBM_SETPOS, 25, 0);
    SendMessageA(bar, PBM_SETBARCOLOR, 0, RGB(0, 200, 0));
    Platform::Testing::Image image = Platform::Testing::CaptureWindow(bar);
    // Position 25 lies 15 of 40 steps into the range; on a bar 200 wide that fills about 75
    // pixels, so x = 50 is coloured and x = 150 is not.
    EXPECT_EQ(image.At(50, 10), RGB(0, 200, 0)) << "filled to three eighths";
    EXPECT_NE(image.At(150, 10), RGB(0, 200, 0));
}

TEST_F(RangeControls, TrackbarMovesThenTellsTheParentWithItsCodes)
{
    RECT rect{10, 50, 210, 80};
    HWND track = Control("msctls_trackbar32", 0, 2, rect);
    SendMessageA(track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    SendMessageA(track, TBM_SETPAGESIZE, 0, 3);
    EXPECT_TRUE(Log().empty()) << "changes by message are not told";

    InjectClick(Screen(rect, 190, 15));  // right of the thumb: a page on
    RunUntilIdle();
    EXPECT_EQ(SendMessageA(track, TBM_GETPOS, 0, 0), 3);
    EXPECT_EQ(Codes(WM_HSCROLL), (std::vector<UINT>{TB_PAGEDOWN, TB_ENDTRACK}));

    Log().clear();
    // End goes to 10 and Left steps back to 9; each key gives its own code followed by
    // TB_ENDTRACK.
    InjectKeyPress(VK_END);
    InjectKeyPress(VK_LEFT);
    RunUntilIdle();
    EXPECT_EQ(SendMessageA(track, TBM_GETPOS, 0, 0), 9);
    EXPECT_EQ(Codes(WM_HSCROLL), (std::vector<UINT>{TB_BOTTOM, TB_ENDTRACK, TB_LINEUP, TB_ENDTRACK}));

    // Dragging the thumb from 9 to the left end.
    Log().clear();
    // The thumb's centre travels from x = 7 to x = 192 on a control 200 wide. Position 9 of 10 is
    // therefore at 7 + 9 * 185 / 10 = 173 in whole numbers.
    int thumb = 7 + 9 * (200 - 7 - 8) / 10;
    InjectMouseButton(MouseButton::Left, true, Screen(rect, thumb, 15));
    RunUntilIdle();  // the press takes the capture
    // x = 100 is 93 of the 185 pixels of travel, which gives position 5.
    InjectMouseMove(Screen(rect, 100, 15));
    RunUntilIdle();
    // This point lies outside the control. The move still arrives because of the capture, and the
    // position stops at 0.
    InjectMouseMove(Screen(rect, -50, 15));
    InjectMouseButton(MouseButton::Left, false, Screen(rect, -50, 15));
    RunUntilIdle();
    EXPECT_EQ(SendMessageA(track, TBM_GETPOS, 0, 0), 0);
    std::vector<Heard> told = Of(WM_HSCROLL);
    // Two TB_THUMBTRACK messages, one for each move, then the final position and the end of the
    // drag.
    ASSERT_EQ(told.size(), 4u);
    EXPECT_EQ(told[0].code, TB_THUMBTRACK);
    EXPECT_EQ(told[0].value, 5);
    EXPECT_EQ(told[2].code, TB_THUMBPOSITION);
    EXPECT_EQ(told[2].value, 0);
    EXPECT_EQ(told[3].code, TB_ENDTRACK);
}

TEST_F(RangeControls, AutoTicksMarkEveryTickFrequency)
{
    HWND track = Control("msctls_trackbar32", TBS_AUTOTICKS, 11, {10, 200, 210, 230});
    SendMessageA(track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    SendMessageA(track, TBM_SETTICFREQ, 5, 0);
    SendMessageA(track, TBM_SETPOS, TRUE, 10);  // the thumb out of the way at the right end
    Platform::Testing::Image image = Platform::Testing::CaptureWindow(track);
    // Marks lie along the same travel as the thumb's centre, from 7 to 192, in a row below the
    // channel. The mark for 5 is at (7 + 192) / 2 = 99, and one for 1 would be at 7 + 18 = 25.
    int first = 7, last = 200 - 8, row = 15 + 7;
    COLORREF mark = GetSysColor(COLOR_BTNSHADOW);
    EXPECT_EQ(image.At(first, row), mark);
    EXPECT_EQ(image.At((first + last) / 2, row), mark);
    EXPECT_NE(image.At(first + (last - first) / 10, row), mark) << "no mark at 1 with a frequency of 5";
}

TEST_F(RangeControls, VerticalTrackbarUsesVerticalScrollMessages)
{
    RECT rect{300, 10, 330, 210};
    HWND track = Control("msctls_trackbar32", TBS_VERT, 3, rect);
    SendMessageA(track, TBM_SETRANGEMAX, TRUE, 4);
    // Near the lower end and so below the thumb, which stands at the top: a page down towards the
    // maximum of 4.
    InjectClick(Screen(rect, 15, 190));
    RunUntilIdle();
    EXPECT_EQ(Codes(WM_VSCROLL), (std::vector<UINT>{TB_PAGEDOWN, TB_ENDTRACK}));
    EXPECT_EQ(SendMessageA(track, TBM_GETPOS, 0, 0), 4) << "a page past the end stops there";
}

TEST_F(RangeControls, UpDownClickSendsItsDeltaAndShowsThePositionInItsBuddy)
{
    // The edit has to be created before the up-down control, because UDS_AUTOBUDDY takes the
    // window that precedes it.
    HWND edit = Control("EDIT", 0, 4, {10, 100, 60, 122});
    RECT rect{60, 100, 76, 122};
    HWND spin = Control("msctls_updown32", UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS, 5, rect);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(spin, UDM_GETBUDDY, 0, 0)), edit);
    SendMessageA(spin, UDM_SETRANGE32, 0, 3);
    SendMessageA(spin, UDM_SETPOS32, 0, 2);

    // The control is 22 high, so y = 3 falls on the upper arrow and y = 19 on the lower one.
    InjectClick(Screen(rect, 8, 3));  // upper arrow
    RunUntilIdle();
    // UDN_DELTAPOS carries the step, here +1, and is sent before the position changes from 2 to 3,
    // so that the parent can still refuse it.
    std::vector<Heard> notices = Of(WM_NOTIFY);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].code, UDN_DELTAPOS);
    EXPECT_EQ(notices[0].value, 1);
    EXPECT_EQ(notices[0].wParam, 5u);
    EXPECT_EQ(Codes(WM_VSCROLL), (std::vector<UINT>{SB_THUMBPOSITION, SB_ENDSCROLL}));
    EXPECT_EQ(Of(WM_VSCROLL)[0].value, 3);
    char text[16];
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "3");

    InjectClick(Screen(rect, 8, 3));  // stays at the top of the range
    RunUntilIdle();
    EXPECT_EQ(SendMessageA(spin, UDM_GETPOS32, 0, 0), 3);

    Log().clear();
    // With the step refused, the notification still comes, now with -1, but no scroll message
    // follows and the position stays at 3.
    RefuseSteps() = true;
    InjectClick(Screen(rect, 8, 19));  // lower arrow, refused by the parent
    RunUntilIdle();
    EXPECT_EQ(Of(WM_NOTIFY).size(), 1u);
    EXPECT_EQ(Of(WM_NOTIFY)[0].value, -1);
    EXPECT_TRUE(Of(WM_VSCROLL).empty());
    EXPECT_EQ(SendMessageA(spin, UDM_GETPOS32, 0, 0), 3);
}

TEST_F(RangeControls, AlignedUpDownSitsInsideItsBuddy)
{
    HWND edit = Control("EDIT", 0, 9, {10, 150, 110, 172});
    // Only the width of 16 counts from this rectangle; the place and the height of 22 are taken
    // from the buddy.
    HWND spin = Control("msctls_updown32", UDS_AUTOBUDDY | UDS_ALIGNRIGHT, 10, {0, 0, 16, 10});
    RECT editRect, spinRect;
    GetWindowRect(edit, &editRect);
    GetWindowRect(spin, &spinRect);
    // The edit was 100 wide and gives up 16, which leaves 84. The control then starts at the
    // edit's new right edge.
    EXPECT_EQ(editRect.right - editRect.left, 84) << "the buddy gives up the control's width";
    EXPECT_EQ(spinRect.left, editRect.right);
    EXPECT_EQ(spinRect.top, editRect.top);
    EXPECT_EQ(spinRect.bottom - spinRect.top, 22);
}

TEST_F(RangeControls, WrappingUpDownGoesRoundItsRange)
{
    RECT rect{100, 100, 116, 122};
    HWND spin = Control("msctls_updown32", UDS_WRAP, 6, rect);
    // The maximum goes in the low word and the minimum in the high word.
    SendMessageA(spin, UDM_SETRANGE, 0, MAKELPARAM(5, 1));  // maximum 5, minimum 1
    EXPECT_EQ(SendMessageA(spin, UDM_GETRANGE, 0, 0), MAKELRESULT(5, 1));
    SendMessageA(spin, UDM_SETPOS, 0, MAKELPARAM(1, 0));
    // The lower arrow steps from 1 to 0, below the minimum, and wraps to the maximum 5.
    InjectClick(Screen(rect, 8, 19));
    RunUntilIdle();
    // The position is only the low word of the result; the high word reports errors.
    EXPECT_EQ(LOWORD(SendMessageA(spin, UDM_GETPOS, 0, 0)), 5);
}

}  // namespace
