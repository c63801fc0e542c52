/*
 * Drives a toolbar and an image list through their Win32 messages and functions, and checks
 * layout, painting, clicks and tool tips. The toolbar fixture builds a four-button toolbar on the
 * parent window of its base class. Tests then inject mouse input, run the message loop until it is
 * idle, and read what reached the parent from the shared log, or look at captured pixels. Tip
 * tests also hold the clock, so delays pass when the test advances it. Clearing the log between
 * steps keeps the notifications of one step out of the next.
 */
#include "CommonControlFixture.h"
#include "MessagePump.h"
#include "Platform/TestClock.h"

#include "Platform/Gdi.h"

#include <cstdlib>

using namespace PlatformTest;
using Platform::Testing::InjectClick;
using Platform::Testing::InjectMouseMove;
using Platform::Testing::RunUntilIdle;

namespace {

// New (1024), a separator, Save (1025, disabled) and Grid (1026, a check button with a text).
class Toolbars : public CommonControlTest {
protected:
    void SetUp() override
    {
        CommonControlTest::SetUp();
        m_toolbar = CreateWindowExA(0, "ToolbarWindow32", nullptr,
                                    WS_CHILD | TBSTYLE_TOOLTIPS | TBSTYLE_LIST | TBSTYLE_FLAT | TBSTYLE_WRAPABLE |
                                        CCS_TOP,
                                    0, 0, 0, 0, m_parent, nullptr, nullptr, nullptr);
        ASSERT_NE(m_toolbar, nullptr);
        SendMessageA(m_toolbar, CCM_SETVERSION, 5, 0);
        m_images = ImageList_Create(16, 16, ILC_COLOR16 | ILC_MASK, 4, 0);
        SendMessageA(m_toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_images));
        // The standard images are added to m_images through the toolbar, so the STD_ values used
        // as iBitmap below are indexes into that list.
        EXPECT_EQ(SendMessageA(m_toolbar, TB_LOADIMAGES, IDB_STD_SMALL_COLOR, reinterpret_cast<LPARAM>(HINST_COMMCTRL)),
                  15);
        static char grid[] = "Grid";
        TBBUTTON buttons[4] = {
            {STD_FILENEW, 1024, TBSTATE_ENABLED, BTNS_AUTOSIZE, {}, 0, 0},
            {0, 0, 0, BTNS_SEP, {}, 0, 0},
            {STD_FILESAVE, 1025, 0, BTNS_AUTOSIZE, {}, 0, 0},
            {I_IMAGENONE, 1026, TBSTATE_ENABLED, BTNS_AUTOSIZE | BTNS_CHECK, {}, 0, reinterpret_cast<INT_PTR>(grid)},
        };
        // The toolbar has to know the structure size before buttons are added, as it uses it to
        // tell the layout of the array.
        SendMessageA(m_toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        ASSERT_TRUE(SendMessageA(m_toolbar, TB_ADDBUTTONS, 4, reinterpret_cast<LPARAM>(buttons)));
        // The window was created with no size; handling WM_SIZE makes it fit itself to the parent.
        SendMessageA(m_toolbar, WM_SIZE, SIZE_RESTORED, 0);
        ShowWindow(m_toolbar, SW_SHOWNA);
        RunUntilIdle();
        // Messages from the set-up are dropped, so a test sees just what it causes itself.
        Log().clear();
    }
    void TearDown() override
    {
        // The toolbar does not own a list given with TB_SETIMAGELIST, so the fixture destroys it,
        // after the base class has cleaned up.
        CommonControlTest::TearDown();
        ImageList_Destroy(m_images);
    }

    // Finds the button by command id, not by index, and gives its rectangle in the toolbar's
    // client coordinates. An unknown id leaves the rectangle empty.
    RECT ButtonRect(int id)
    {
        RECT rect{};
        SendMessageA(m_toolbar, TB_GETRECT, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&rect));
        return rect;
    }
    // The ids from the logged WM_COMMAND messages, in order of arrival, so a test can compare both
    // which buttons fired and when.
    std::vector<int> Commands()
    {
        std::vector<int> ids;
        for (const Heard& entry : Of(WM_COMMAND))
            ids.push_back(static_cast<int>(entry.code));
        return ids;
    }

    HWND m_toolbar = nullptr;
    HIMAGELIST m_images = nullptr;
};

// The 64-bit layout: two ints take 8 bytes, state and style with their padding 8 more, and the two
// pointer-sized fields 16.
static_assert(sizeof(TBBUTTON) == 32);

TEST_F(Toolbars, SpansItsParentAndKeepsItsButtons)
{
    RECT rect;
    GetWindowRect(m_toolbar, &rect);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 100);
    EXPECT_EQ(rect.right - rect.left, 400);
    // The bar must be taller than the 16-pixel images it holds.
    EXPECT_GT(rect.bottom - rect.top, 16);
    EXPECT_EQ(SendMessageA(m_toolbar, TB_BUTTONCOUNT, 0, 0), 4);
    TBBUTTON read{};
    ASSERT_TRUE(SendMessageA(m_toolbar, TB_GETBUTTON, 2, reinterpret_cast<LPARAM>(&read)));
    EXPECT_EQ(read.idCommand, 1025);
    EXPECT_EQ(read.iBitmap, STD_FILESAVE);
    EXPECT_EQ(ImageList_GetImageCount(m_images), 15) << "the standard images went into the toolbar's list";

    // Narrowed, the wrapping toolbar takes more rows and grows.
    MoveWindow(m_parent, 100, 100, 60, 300, FALSE);
    // The toolbar takes up the parent's new width when it handles this message, as in SetUp.
    SendMessageA(m_toolbar, WM_SIZE, SIZE_RESTORED, 0);
    EXPECT_GT(SendMessageA(m_toolbar, TB_GETROWS, 0, 0), 1);
    RECT narrow;
    GetWindowRect(m_toolbar, &narrow);
    EXPECT_EQ(narrow.right - narrow.left, 60);
    EXPECT_GT(narrow.bottom - narrow.top, rect.bottom - rect.top);
}

TEST_F(Toolbars, DisabledButtonsShowTheirImageFaded)
{
    // The sample point below takes the image to start 4 pixels inside the button and to be centred
    // vertically. In a button 24 high, y is (24 - 16) / 2 + 8 = 12 below the top, the middle of
    // the image.
    RECT save = ButtonRect(1025);
    // The middle of the standard save image is part of its blue body.
    int x = save.left + 4 + 8, y = save.top + (save.bottom - save.top - 16) / 2 + 8;
    COLORREF disabled = Platform::Testing::CaptureWindow(m_toolbar).At(x, y);
    SendMessageA(m_toolbar, TB_ENABLEBUTTON, 1025, MAKELPARAM(TRUE, 0));
    COLORREF enabled = Platform::Testing::CaptureWindow(m_toolbar).At(x, y);
    EXPECT_NE(disabled, enabled);
    EXPECT_GT(GetBValue(enabled), GetRValue(enabled) + 60) << "enabled, the disk is blue";
    // Grey has nearly equal channels, so a small distance between blue and red stands for a faded
    // image.
    int spread = std::abs(GetBValue(disabled) - GetRValue(disabled));
    EXPECT_LT(spread, 30) << "disabled, it is grey";
}

TEST_F(Toolbars, ClicksOnEnabledButtonsArriveAsCommands)
{
    RECT save = ButtonRect(1025);
    InjectClick(Screen(save, 4, 4));
    RunUntilIdle();
    EXPECT_TRUE(Commands().empty()) << "Save is disabled";

    EXPECT_TRUE(SendMessageA(m_toolbar, TB_ENABLEBUTTON, 1025, MAKELPARAM(TRUE, 0)));
    EXPECT_TRUE(SendMessageA(m_toolbar, TB_ISBUTTONENABLED, 1025, 0));
    // The same point that was silent before now has to answer; the second click checks that
    // commands keep the order of the clicks.
    InjectClick(Screen(save, 4, 4));
    InjectClick(Screen(ButtonRect(1024), 4, 4));
    RunUntilIdle();
    EXPECT_EQ(Commands(), (std::vector<int>{1025, 1024}));

    InjectClick(Screen(ButtonRect(1026), 4, 4));
    RunUntilIdle();
    EXPECT_TRUE(SendMessageA(m_toolbar, TB_ISBUTTONCHECKED, 1026, 0)) << "a check button checks itself";
    // Unchecking by message needs no click and must be visible in the state at once.
    EXPECT_TRUE(SendMessageA(m_toolbar, TB_CHECKBUTTON, 1026, MAKELPARAM(FALSE, 0)));
    EXPECT_FALSE(SendMessageA(m_toolbar, TB_ISBUTTONCHECKED, 1026, 0));
    // No button has this id, so the message must report failure.
    EXPECT_FALSE(SendMessageA(m_toolbar, TB_ENABLEBUTTON, 4711, MAKELPARAM(TRUE, 0)));
}

TEST_F(Toolbars, RestingPointerAsksForTheTipThenShowsIt)
{
    // The pointer rests on the held clock: the tip comes when the test moves the clock past the delay, and never
    // in between, however busy the machine.
    Platform::Testing::HeldClock clock;
    InfoTipText() = "Create a new study";
    InjectMouseMove(Screen(ButtonRect(1024), 4, 4));
    RunUntilIdle();
    EXPECT_TRUE(Of(WM_NOTIFY).empty()) << "not before the pointer rested";
    clock.Advance(400);
    HWND tip = nullptr;
    // The handle is asked for anew on each pass, because there may be no tip window yet when the
    // pointer has just rested.
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
        tip = reinterpret_cast<HWND>(SendMessageA(m_toolbar, TB_GETTOOLTIPS, 0, 0));
        return tip != nullptr && IsWindowVisible(tip);
    }));
    std::vector<Heard> asked = Of(WM_NOTIFY);
    ASSERT_EQ(asked.size(), 1u);
    // Notification codes are negative numbers kept as unsigned, hence the cast before comparing.
    EXPECT_EQ(asked[0].code, static_cast<UINT>(-718));
    EXPECT_EQ(asked[0].value, 1024);
    char text[64];
    GetWindowTextA(tip, text, sizeof text);
    EXPECT_STREQ(text, "Create a new study");

    // Without an info tip the tool-tip text is asked for, under the button's id.
    Log().clear();
    InfoTipText().clear();
    DisplayTipText() = "Save";
    InjectMouseMove(Screen(ButtonRect(1025), 4, 4));
    RunUntilIdle();
    EXPECT_FALSE(IsWindowVisible(tip)) << "moving to another button hides the tip";
    clock.Advance(400);
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return IsWindowVisible(tip) != FALSE; }));
    // The order matters: the info tip is asked for first, and its empty answer leads to the second
    // request for the display text.
    EXPECT_EQ(Codes(WM_NOTIFY), (std::vector<UINT>{TBN_GETINFOTIPA, TTN_GETDISPINFOA}));
    EXPECT_EQ(Of(WM_NOTIFY)[1].value, 1025);
    GetWindowTextA(tip, text, sizeof text);
    EXPECT_STREQ(text, "Save");

    // Leaving the toolbar altogether hides the tip too.
    InjectMouseMove({300, 300});
    clock.Advance(200);
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return !IsWindowVisible(tip); }));
}

// A tip of a command with an accelerator ("Save the document\tCtrl+S") shows both as a menu item does: the
// description at the left, the accelerator whole at the right edge and well apart from it.
TEST_F(Toolbars, ATipSetsItsAcceleratorApartAtItsRightEdge)
{
    Platform::Testing::HeldClock clock;
    InfoTipText() = "Save the document\tCtrl+S";
    InjectMouseMove(Screen(ButtonRect(1024), 4, 4));
    RunUntilIdle();
    clock.Advance(400);
    HWND tip = nullptr;
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
        tip = reinterpret_cast<HWND>(SendMessageA(m_toolbar, TB_GETTOOLTIPS, 0, 0));
        return tip != nullptr && IsWindowVisible(tip);
    }));
    HDC dc = GetDC(tip);
    SIZE label{}, accelerator{};
    // The texts are measured in the tip's own device context; 17 and 6 are their lengths without
    // the terminating null.
    GetTextExtentPoint32A(dc, "Save the document", 17, &label);
    GetTextExtentPoint32A(dc, "Ctrl+S", 6, &accelerator);
    ReleaseDC(tip, dc);

    const Platform::Testing::Image picture = Platform::Testing::CaptureWindow(tip);
    ASSERT_GT(picture.width, 0);
    std::vector<std::pair<int, int>> runs;  // the columns with ink inside the frame, joined over letter gaps
    for (int x = 1; x < picture.width - 1; ++x) {
        bool ink = false;
        // One pixel that differs from the tip background is enough to mark the column, so the scan
        // down stops there.
        for (int y = 1; y < picture.height - 1 && !ink; ++y)
            ink = picture.At(x, y) != GetSysColor(COLOR_INFOBK);
        if (!ink)
            continue;
        // Columns up to 8 apart belong to one run. After ink at column 10, ink at 17 extends the
        // run, while ink at 19 starts a new one.
        if (!runs.empty() && x - runs.back().second <= 8)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    ASSERT_EQ(runs.size(), 2u) << "the description and the accelerator, apart";
    // Both ends are inked columns, so the width is the difference plus 1; one more pixel is
    // allowed for blank space beside the letters. A run from 5 to 104 passes for a text up to 101
    // wide.
    EXPECT_GE(runs[0].second - runs[0].first + 2, label.cx) << "the description is whole";
    EXPECT_GE(runs[1].first - runs[0].second, 20) << "a gap between them";
    EXPECT_GE(runs[1].second - runs[1].first + 2, accelerator.cx) << "the accelerator is whole";
    EXPECT_GE(runs[1].second, picture.width - 8) << "at the right edge";
}

TEST(ImageLists, AddCutsWideBitmapsAndMasksPixelsOut)
{
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 0, 0);
    std::vector<DWORD> pixels(8 * 4, 0x00FF0000);  // blue-green-red-alpha in memory: red
    HBITMAP image = CreateBitmap(8, 4, 1, 32, pixels.data());
    // One bit per pixel makes a row of 8 pixels one byte, padded to two because bitmap rows are
    // aligned to 16 bits. The highest bit is the leftmost pixel.
    std::vector<BYTE> maskBits(2 * 4, 0);
    maskBits[0] = 0x80;  // the first pixel is left out
    HBITMAP mask = CreateBitmap(8, 4, 1, 1, maskBits.data());
    // A bitmap 8 wide is cut into two images of 4. The result is the index of the first one added:
    // 0, then 2, which leaves 4 images.
    EXPECT_EQ(ImageList_Add(list, image, mask), 0);
    EXPECT_EQ(ImageList_Add(list, image, nullptr), 2);
    EXPECT_EQ(ImageList_GetImageCount(list), 4);

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateCompatibleBitmap(dc, 4, 4);
    SelectObject(dc, target);
    RECT all{0, 0, 4, 4};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(ImageList_Draw(list, 0, dc, 0, 0, ILD_TRANSPARENT));
    // The masked pixel lets the white background through, while its neighbour is drawn in red.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 0, 0));
    EXPECT_FALSE(ImageList_Draw(list, 9, dc, 0, 0, ILD_NORMAL));
    // The context goes first, since a bitmap cannot be deleted while it is selected into one.
    DeleteDC(dc);
    DeleteObject(target);
    DeleteObject(image);
    DeleteObject(mask);
    EXPECT_TRUE(ImageList_Destroy(list));
    // The list is gone, so its old handle must yield the failure value and not an index.
    EXPECT_EQ(ImageList_Add(list, image, nullptr), -1);
}

}  // namespace
