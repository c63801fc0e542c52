/*
 * Drives the standard controls (buttons, lists, edits, combo boxes, scroll bars) as a user would
 * and checks three kinds of result: messages their parent recorded, state they report when asked,
 * and pixels of a captured window. Most tests share a fixture whose parent window writes to the
 * single MessageRecorder. Injected input takes effect only once RunUntilIdle has run the queue, so
 * each test injects, runs, then reads. Tests that count messages a second time clear the recorder
 * first.
 */
#include "MessageRecorder.h"

#include "Platform/CommCtrl.h"
#include "Platform/Gdi.h"
#include "Platform/Testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace PlatformTest;
using Platform::Testing::CaptureWindow;
using Platform::Testing::InjectClick;
using Platform::Testing::RunUntilIdle;

namespace {

// A dialog-like parent at (100, 100) on the screen that records what its controls tell it.
class PlatformControls : public testing::Test {
protected:
    // The queue is run before the recorder is cleared, so messages from creating the parent do not
    // show up in a test's counts. The result of RegisterClassA is ignored because the class name
    // is registered again for each test.
    void SetUp() override
    {
        Platform::Testing::ResetInput();
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = RecordingProcedure;
        // A class brush may be a system colour index plus one, which keeps colour 0 apart from a
        // null brush. The capture test relies on this background being COLOR_BTNFACE.
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
        windowClass.lpszClassName = "PlatformControlParent";
        RegisterClassA(&windowClass);
        m_parent = CreateWindowExA(0, "PlatformControlParent", "", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                                   nullptr, nullptr, nullptr);
        INITCOMMONCONTROLSEX init{sizeof init, ICC_BAR_CLASSES};
        ASSERT_TRUE(InitCommonControlsEx(&init));
        RunUntilIdle();
        MessageRecorder::Instance().Clear();
    }
    void TearDown() override
    {
        // Destroying the parent destroys its child controls too, so tests need not clean them up.
        // A test that destroys the parent itself sets m_parent to null first.
        DestroyWindow(m_parent);
        RunUntilIdle();
    }

    // Takes edges in the parent's client coordinates and passes on a size: {10, 10, 90, 34} makes
    // a control of 80 by 24 pixels. For a child window the menu argument carries the control id,
    // which comes back in the low word of WM_COMMAND.
    HWND Control(const char* className, const char* text, DWORD style, int id, RECT rect, DWORD exStyle = 0)
    {
        return CreateWindowExA(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                               rect.right - rect.left, rect.bottom - rect.top, m_parent,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    }

    // The WM_COMMAND notifications the parent got: (control id, code).
    std::vector<std::pair<int, int>> Commands() const
    {
        std::vector<std::pair<int, int>> found;
        // The recorder is shared by every window that uses the recording procedure, so entries for
        // other windows are left out.
        for (const Recorded& entry : MessageRecorder::Instance().Of({WM_COMMAND}))
            if (entry.window == m_parent)
                found.emplace_back(LOWORD(entry.wParam), HIWORD(entry.wParam));
        return found;
    }

    // Turns an offset inside a control into a screen point: with the default offset, a control at
    // (10, 10) gives (115, 115). The parent is a popup without a border or caption, so its client
    // area starts exactly at (100, 100).
    static POINT Screen(RECT rect, int dx = 5, int dy = 5) { return {100 + rect.left + dx, 100 + rect.top + dy}; }

    HWND m_parent = nullptr;
};

// Reads at most 255 characters; a longer text comes back cut, since GetWindowTextA keeps room for
// the terminator.
std::string TextOf(HWND window)
{
    char buffer[256];
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
}

int LineHeightOf(HDC dc)
{
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    return metrics.tmHeight;
}

// Whether any pixel of the rectangle has a dark (text) colour.
bool HasInk(const Platform::Testing::Image& image, RECT rect)
{
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) {
            COLORREF c = image.At(x, y);
            // The limit applies to the sum of the three channels: a grey of 60 adds up to 180 and
            // counts as ink, while one of 70 adds up to 210 and does not. Pale antialiased edges
            // are therefore missed.
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 200)
                return true;
        }
    return false;
}

}  // namespace

TEST_F(PlatformControls, AClickedButtonSendsClickedWithItsIdAndACheckBoxToggles)
{
    RECT buttonRect{10, 10, 90, 34}, checkRect{10, 50, 150, 70};
    HWND button = Control("BUTTON", "OK", BS_PUSHBUTTON, 101, buttonRect);
    HWND check = Control("BUTTON", "Check", BS_AUTOCHECKBOX, 102, checkRect);
    InjectClick(Screen(buttonRect));
    RunUntilIdle();
    EXPECT_EQ(Commands(), (std::vector<std::pair<int, int>>{{101, BN_CLICKED}}));
    auto commands = MessageRecorder::Instance().Of({WM_COMMAND});
    ASSERT_EQ(commands.size(), 1u);
    // The id alone could belong to several controls; lParam holds the handle of the one that sent
    // the message.
    EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(button));

    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
    InjectClick(Screen(checkRect));
    RunUntilIdle();
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    // An offset of 40 lies to the right of the 13-pixel mark, so this also shows that clicking
    // beside the mark toggles the box.
    InjectClick(Screen(checkRect, 40));
    RunUntilIdle();
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));

    // A press that is released outside the button is no click.
    MessageRecorder::Instance().Clear();
    // The press is over the button, but the release at (300, 300) is (200, 200) in the parent, far
    // beyond the button's corner at (90, 34). The button must notice the release all the same and
    // drop the press without sending BN_CLICKED.
    Platform::Testing::InjectMouseButton(Platform::Testing::MouseButton::Left, true, Screen(buttonRect));
    Platform::Testing::InjectMouseMove({300, 300});
    Platform::Testing::InjectMouseButton(Platform::Testing::MouseButton::Left, false, {300, 300});
    RunUntilIdle();
    EXPECT_TRUE(Commands().empty());
}

// With BS_RADIOBUTTON a click sends BN_CLICKED and leaves the check state alone; the state changes
// only when the owner sends BM_SETCHECK.
TEST_F(PlatformControls, RadioButtonsWithoutAutomaticStyleOnlyReport)
{
    RECT rect{10, 10, 150, 30};
    HWND radio = Control("BUTTON", "One", BS_RADIOBUTTON, 7, rect);
    InjectClick(Screen(rect));
    RunUntilIdle();
    EXPECT_EQ(Commands(), (std::vector<std::pair<int, int>>{{7, BN_CLICKED}}));
    EXPECT_EQ(SendMessageA(radio, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
    SendMessageA(radio, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageA(radio, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
}

TEST_F(PlatformControls, RadioButtonsAreRoundAndCheckBoxesSquare)
{
    HWND radio = Control("BUTTON", "One", BS_AUTORADIOBUTTON, 8, {10, 10, 150, 30});
    HWND check = Control("BUTTON", "Two", BS_AUTOCHECKBOX, 9, {10, 40, 150, 60});
    SendMessageA(radio, BM_SETCHECK, BST_CHECKED, 0);
    auto image = CaptureWindow(m_parent);
    // Both marks are 13 pixels square at the left, centred in the 20-pixel height: from (10, 13) and (10, 43).
    COLORREF rim = GetSysColor(COLOR_BTNSHADOW);
    EXPECT_EQ(image.At(10, 43), rim) << "a check box's corner is part of its frame";
    EXPECT_EQ(image.At(10, 49), rim);
    EXPECT_NE(image.At(10, 13), rim) << "a radio button's corner lies outside its circle";
    // In a mark 13 pixels wide the middle is at offset 6: (10, 19) is the middle of the left side,
    // (16, 13) the middle of the top and (16, 19) the centre.
    EXPECT_EQ(image.At(10, 19), rim) << "the circle touches the middle of each side";
    EXPECT_EQ(image.At(16, 13), rim);
    EXPECT_EQ(image.At(16, 19), GetSysColor(COLOR_WINDOWTEXT)) << "the chosen one has a dot";
    (void)check;
}

TEST_F(PlatformControls, ListBoxRowsSelectionAndNotification)
{
    RECT rect{10, 10, 210, 150};
    HWND list = Control("LISTBOX", "", LBS_NOTIFY | LBS_MULTIPLESEL | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL,
                        5, rect, WS_EX_CLIENTEDGE);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
    for (int i = 0; i < 3; ++i) {
        std::string text = "row " + std::to_string(i);
        // LB_ADDSTRING answers with the index of the new row, here 0, 1 and 2 because the list is
        // not sorted.
        EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())), i);
        SendMessageA(list, LB_SETITEMDATA, i, 100 + i);
    }
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 2, 0), 102);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 9, 0), LB_ERR);
    SendMessageA(list, LB_SETSEL, TRUE, 0);
    SendMessageA(list, LB_SETSEL, TRUE, 2);
    EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 2);
    // Index -1 addresses all rows at once, so both selected rows are cleared by one message.
    SendMessageA(list, LB_SETSEL, FALSE, -1);
    EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 0);

    // A click on the second row: it becomes the current row and is selected, and the parent hears of it.
    int rowHeight = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    // The 2 skips the sunken client edge, and the rest reaches the middle of row 1: with rows of
    // 16 pixels the offset is 2 + 16 + 8 = 26.
    InjectClick(Screen(rect, 20, 2 + rowHeight + rowHeight / 2));
    RunUntilIdle();
    auto commands = Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), std::make_pair(5, static_cast<int>(LBN_SELCHANGE))), 1);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageA(list, LB_GETSEL, 1, 0), 1);
    char text[16];
    // The answer is the text length without the terminator, so "row 1" gives 5 but takes 6 bytes
    // of the buffer.
    EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text)), 5);
    EXPECT_STREQ(text, "row 1");
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(PlatformControls, SingleSelectionListSelectsOneRow)
{
    HWND list = Control("LISTBOX", "", LBS_NOTIFY, 6, {10, 10, 210, 150});
    for (const char* row : {"a", "b", "c"})
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    EXPECT_EQ(SendMessageA(list, LB_SETSEL, TRUE, 1), LB_ERR) << "only lists of several rows take LB_SETSEL";
    SendMessageA(list, LB_SETCURSEL, 2, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
    // Choosing row 0 must take the selection away from row 2, since this kind of list holds one
    // selected row at a time.
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETSEL, 2, 0), 0);
}

TEST_F(PlatformControls, TypingIntoAnEditSendsUpdateAndTheTextReadsBack)
{
    RECT rect{10, 10, 210, 34};
    HWND edit = Control("EDIT", "", ES_AUTOHSCROLL, 9, rect, WS_EX_CLIENTEDGE);
    InjectClick(Screen(rect));
    RunUntilIdle();
    EXPECT_EQ(GetFocus(), edit);
    Platform::Testing::InjectText("abc");
    Platform::Testing::InjectKeyPress(VK_BACK);
    // 'D' is a virtual key pressed without Shift, so the edit receives a small d.
    Platform::Testing::InjectKeyPress('D');
    RunUntilIdle();
    EXPECT_EQ(TextOf(edit), "abd");
    auto commands = Commands();
    int updates = 0;
    for (auto [id, code] : commands)
        if (id == 9 && code == EN_UPDATE)
            ++updates;
    // One update for each change: three typed letters, the backspace and the d.
    EXPECT_EQ(updates, 5);
    // Both start at 7, a value the text of three characters cannot give, so the checks fail if
    // EM_GETSEL does not write them.
    DWORD start = 7, end = 7;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 3u);
    EXPECT_EQ(end, 3u);
    // The range 0 to 1 selects the first character, and EM_REPLACESEL puts X in its place.
    SendMessageA(edit, EM_SETSEL, 0, 1);
    SendMessageA(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("X"));
    EXPECT_EQ(TextOf(edit), "Xbd");

    HWND locked = Control("EDIT", "fixed", ES_READONLY, 10, {10, 50, 210, 74});
    // A read-only edit may still take the focus, so the typed text does reach it and is refused
    // there.
    SetFocus(locked);
    Platform::Testing::InjectText("zz");
    RunUntilIdle();
    EXPECT_EQ(TextOf(locked), "fixed");
}

TEST_F(PlatformControls, PasswordEditsHideTheirText)
{
    RECT rect{10, 10, 210, 34};
    HWND edit = Control("EDIT", "", ES_PASSWORD, 11, rect);
    SetFocus(edit);
    Platform::Testing::InjectText("secret");
    RunUntilIdle();
    // The style changes only what is drawn; the window text stays the real one.
    EXPECT_EQ(TextOf(edit), "secret");
    HWND plain = Control("EDIT", "secret", 0, 12, {10, 50, 210, 74});
    auto image = CaptureWindow(m_parent);
    // Same text, but the password field draws six equal marks: the two captures differ.
    bool differs = false;
    // The two edits have the same size and left edge and lie 40 pixels apart, so both points of a
    // comparison are the same place within each control.
    for (int y = 0; y < 24 && !differs; ++y)
        for (int x = 0; x < 200 && !differs; ++x)
            differs = image.At(10 + x, 10 + y) != image.At(10 + x, 50 + y);
    EXPECT_TRUE(differs);
    (void)plain;
}

TEST_F(PlatformControls, ComboBoxChoosesARowFromItsList)
{
    // The height of 200 given here is meant for the opened list; the closed window shrinks to its
    // field, as the check below shows.
    RECT rect{10, 10, 160, 210};
    HWND combo = Control("COMBOBOX", "", CBS_DROPDOWNLIST | CBS_NOINTEGRALHEIGHT | WS_VSCROLL, 20, rect);
    RECT window;
    GetWindowRect(combo, &window);
    EXPECT_LT(window.bottom - window.top, 40) << "closed, the combo box is as high as its field";
    for (const char* row : {"first", "second", "third"})
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    SendMessageA(combo, CB_SETITEMDATA, 2, 33);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    InjectClick(Screen(rect));
    RunUntilIdle();
    EXPECT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    RECT open;
    GetWindowRect(combo, &open);
    EXPECT_EQ(open.bottom, window.bottom) << "the list opens in a window of its own";
    int field = window.bottom - window.top;
    // The field is taken as one row plus 6 pixels of frame and padding, which gives the row height
    // without asking the control.
    int rowHeight = field - 6;
    // The list starts right below the field. With a field of 22 pixels a row has 16, and the
    // middle of row 2 is at 22 + 32 + 8 = 62.
    InjectClick(Screen(rect, 20, field + 2 * rowHeight + rowHeight / 2));
    RunUntilIdle();
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 2, 0), 33);
    auto commands = Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), std::make_pair(20, static_cast<int>(CBN_SELCHANGE))),
              commands.end());

    // A click elsewhere closes the list and chooses nothing.
    InjectClick(Screen(rect));
    RunUntilIdle();
    ASSERT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    // The point (350, 250) in the parent is outside the combo box and its list, which were laid
    // out within (160, 210).
    InjectClick({100 + 350, 100 + 250});
    RunUntilIdle();
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
    // A capture left behind after the list closes would keep sending mouse input to the combo box.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(PlatformControls, AScrollBarClickSendsItsScrollCode)
{
    RECT rect{10, 10, 27, 210};
    HWND bar = Control("SCROLLBAR", "", SBS_VERT, 30, rect);
    // Range 0 to 100, page 10 and position 50 put the thumb near the middle of the bar, so that
    // the clicks at 30 and 170 below hit the track on either side of it.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 50, 0};
    SetScrollInfo(bar, SB_CTL, &info, TRUE);
    EXPECT_EQ(SendMessageA(bar, SBM_GETPOS, 0, 0), 50);
    int minimum = -1, maximum = -1;
    GetScrollRange(bar, SB_CTL, &minimum, &maximum);
    EXPECT_EQ(maximum, 100);

    struct Case {
        int y;
        WORD code;
    };
    // Top arrow, bottom arrow, the track above and below the thumb.
    for (Case c : {Case{5, SB_LINEUP}, Case{195, SB_LINEDOWN}, Case{30, SB_PAGEUP}, Case{170, SB_PAGEDOWN}}) {
        SCOPED_TRACE(c.y);
        MessageRecorder::Instance().Clear();
        InjectClick(Screen(rect, 8, c.y));
        RunUntilIdle();
        auto scrolls = MessageRecorder::Instance().Of({WM_VSCROLL});
        // One click gives two messages: the code of the part that was hit, then SB_ENDSCROLL on
        // release.
        ASSERT_EQ(scrolls.size(), 2u);
        EXPECT_EQ(LOWORD(scrolls[0].wParam), c.code);
        EXPECT_EQ(scrolls[0].lParam, reinterpret_cast<LPARAM>(bar));
        EXPECT_EQ(LOWORD(scrolls[1].wParam), SB_ENDSCROLL);
    }
    // Four clicks have been reported by now, and the parent has answered none of them with a new
    // position.
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 50) << "the bar moves only when its owner sets it";
    SetScrollPos(bar, SB_CTL, 200, TRUE);
    // The highest position is maximum - page + 1, here 100 - 10 + 1 = 91.
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 91) << "clamped to the last page";
}

TEST_F(PlatformControls, ACapturedDialogShowsTheTextsWhereTheControlsAre)
{
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, FF_ROMAN, "MS Shell Dlg 2");
    RECT staticRect{10, 10, 150, 30}, buttonRect{200, 10, 300, 40}, listRect{10, 100, 200, 200};
    HWND label = Control("STATIC", "Name of the scan", 0, 1, staticRect);
    HWND button = Control("BUTTON", "Open", 0, 2, buttonRect);
    HWND list = Control("LISTBOX", "", LBS_NOTIFY, 3, listRect, WS_EX_CLIENTEDGE);
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Landmarks"));
    for (HWND control : {label, button, list})
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    auto image = CaptureWindow(m_parent);
    ASSERT_EQ(image.width, 400);
    EXPECT_TRUE(HasInk(image, staticRect));
    // The rectangle is drawn in from the edges so that dark pixels of the button's frame are not
    // taken for its text.
    EXPECT_TRUE(HasInk(image, {buttonRect.left + 20, buttonRect.top + 5, buttonRect.right - 20, buttonRect.bottom - 5}));
    // Two pixels are left out for the sunken edge, and only the top 16 pixels are searched, where
    // the first row is.
    EXPECT_TRUE(HasInk(image, {listRect.left + 2, listRect.top + 2, listRect.right - 2, listRect.top + 18}));
    // Between the controls there is only the dialog's face colour.
    EXPECT_FALSE(HasInk(image, {160, 50, 390, 90}));
    EXPECT_EQ(image.At(300, 80), GetSysColor(COLOR_BTNFACE));
    // The text of the label starts at its left edge and ends well before its right edge.
    EXPECT_TRUE(HasInk(image, {10, 10, 40, 30}));
    EXPECT_FALSE(HasInk(image, {140, 10, 150, 30}));
    EXPECT_TRUE(Platform::Testing::WritePng(image, std::string(getenv("HOME")) + "/dialog.png"));
    if (const char* keep = getenv("LUMIVANE_KEEP_CAPTURE"))
        Platform::Testing::WritePng(image, keep);
    // The window goes before the font because WM_SETFONT does not hand over ownership: the
    // controls use the font for as long as they live. The null keeps TearDown from passing on a
    // handle that is already destroyed.
    DestroyWindow(m_parent);
    m_parent = nullptr;
    DeleteObject(font);
}

namespace {

// The window procedure has no other way to reach the brush. It must exist before the splash paints
// and last until the splash is destroyed.
HBRUSH g_splashBrush = nullptr;

// A splash-like parent: its static children take their colours from it.
LRESULT ColouringParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CTLCOLORSTATIC) {
        SetTextColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 0));
        return reinterpret_cast<LRESULT>(g_splashBrush);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// The child is asked to draw itself with WM_PRINT into a bitmap, and must still ask its parent for
// colours through WM_CTLCOLORSTATIC, as it does on the screen.
TEST(PlatformControlPrinting, ChildrenPrintIntoAMemoryDcInTheColoursTheirParentGives)
{
    g_splashBrush = CreateSolidBrush(RGB(0, 0, 128));
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ColouringParent;
    windowClass.lpszClassName = "PlatformTestSplash";
    RegisterClassA(&windowClass);
    HWND splash = CreateWindowExA(0, "PlatformTestSplash", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                                  nullptr);
    HWND status = CreateWindowExA(0, "STATIC", "Loading", WS_CHILD | WS_VISIBLE, 20, 60, 150, 20, splash, nullptr,
                                  nullptr, nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, 200, 100);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    // The child draws from its own (0, 0); moving the origin to (20, 60) puts the output where the
    // child sits in the splash. The origin is set back before pixels are read, so those
    // coordinates are the bitmap's.
    SetViewportOrgEx(memory, 20, 60, nullptr);
    SendMessageA(status, WM_PRINT, reinterpret_cast<WPARAM>(memory),
                 PRF_CHECKVISIBLE | PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN | PRF_OWNED);
    SetViewportOrgEx(memory, 0, 0, nullptr);
    EXPECT_EQ(GetPixel(memory, 5, 5), RGB(0, 0, 0)) << "outside the child nothing is drawn";
    EXPECT_EQ(GetPixel(memory, 160, 78), RGB(0, 0, 128)) << "the parent's background brush";
    bool yellowText = false;
    // Red tells text from background here: the brush has a red of 0 and the text colour one of
    // 255.
    for (int y = 60; y < 80; ++y)
        for (int x = 20; x < 80; ++x)
            yellowText = yellowText || GetRValue(GetPixel(memory, x, y)) > 128;
    EXPECT_TRUE(yellowText) << "the parent's text colour";
    // A bitmap cannot be deleted while it is selected into a device context, so the previous one
    // goes back in first.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    DestroyWindow(splash);
    DeleteObject(g_splashBrush);
}

TEST_F(PlatformControls, AListShowsItsScrollBarOnlyWhileTheRowsOverflow)
{
    HWND list = Control("LISTBOX", "", LBS_NOINTEGRALHEIGHT | WS_VSCROLL, 41, {10, 10, 210, 250});
    HWND kept = Control("LISTBOX", "", LBS_NOINTEGRALHEIGHT | LBS_DISABLENOSCROLL | WS_VSCROLL, 42, {220, 10, 390, 250});
    auto clientWidth = [](HWND window) {
        RECT client;
        GetClientRect(window, &client);
        return static_cast<int>(client.right);
    };
    auto add = [](HWND window, int rows) {
        for (int i = 0; i < rows; ++i)
            SendMessageA(window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("row"));
    };
    add(list, 5);
    add(kept, 5);
    EXPECT_EQ(clientWidth(list), 200) << "five rows fill a third of the list: no bar";
    EXPECT_LT(clientWidth(kept), 170) << "LBS_DISABLENOSCROLL keeps the bar";

    add(list, 40);
    EXPECT_LT(clientWidth(list), 200) << "the rows overflow: the bar shows";
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
    // Rows count from 0, so 5 + 40 rows give a maximum of 44.
    EXPECT_EQ(info.nMax, 44);
    SendMessageA(list, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 1);
    SendMessageA(list, WM_VSCROLL, SB_BOTTOM, 0);
    // At the bottom the last page is full: with a page of 15 rows the top row is 45 - 15 = 30.
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 45 - static_cast<int>(info.nPage));

    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(clientWidth(list), 200) << "emptied, the bar goes again";
}

TEST_F(PlatformControls, ListTabStopsCountInDialogUnits)
{
    RECT rect{0, 0, 300, 60};
    HWND list = Control("LISTBOX", "", LBS_USETABSTOPS, 40, rect);
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("i\ti"));
    int stops[] = {40, 80};
    SendMessageA(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
    HDC dc = GetDC(list);
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    ReleaseDC(list, dc);
    // The 2 is the row's left margin. With an average width of 6 pixels the second field starts at
    // 2 + 40 * 6 / 4 = 62.
    int secondField = 2 + 40 * metrics.tmAveCharWidth / 4;  // a dialog unit is a quarter of the average width
    auto image = CaptureWindow(list);
    // An i's stem may fall between two columns, each of them grey.
    auto inkInColumns = [&](int from, int to) {
        for (int y = 0; y < 16; ++y)
            for (int x = from; x < to; ++x) {
                const COLORREF c = image.At(x, y);
                // The limit is higher than the one in HasInk so that a stem spread over two grey
                // columns still counts: a grey of 140 adds up to 420.
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 450)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(inkInColumns(0, 8));
    // The gap must be empty up to the tab stop, which shows that the tab moved the second i and
    // drew nothing itself.
    EXPECT_FALSE(inkInColumns(10, secondField - 1));
    EXPECT_TRUE(inkInColumns(secondField, secondField + 8));
}

TEST_F(PlatformControls, AWindowsOwnScrollBarSendsScrollCodesToTheWindow)
{
    // This bar is part of the view's own frame and not a child control, so the scroll messages go
    // to the view itself, which records them through its class.
    HWND view = CreateWindowExA(0, RecordingClass(), "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 10, 200, 150, m_parent,
                                nullptr, nullptr, nullptr);
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 1000, 150, 0, 0};
    SetScrollInfo(view, SB_VERT, &info, TRUE);
    SCROLLINFO read{sizeof read, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(view, SB_VERT, &read));
    EXPECT_EQ(read.nPage, 150u);
    RECT client;
    GetClientRect(view, &client);
    // The bar is taken out of the client area, which loses exactly the system's scroll bar width.
    EXPECT_EQ(client.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
    MessageRecorder::Instance().Clear();
    InjectClick({100 + 10 + 200 - 8, 100 + 10 + 150 - 8});  // the bottom arrow
    RunUntilIdle();
    auto scrolls = MessageRecorder::Instance().Of({WM_VSCROLL});
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(scrolls[0].window, view);
    EXPECT_EQ(LOWORD(scrolls[0].wParam), SB_LINEDOWN);
    EXPECT_EQ(LOWORD(scrolls[1].wParam), SB_ENDSCROLL);
    auto image = CaptureWindow(view);
    EXPECT_NE(image.At(195, 30), image.At(195, 130)) << "the thumb is drawn at the top of the bar";

    // Dragging the thumb half way down the track.
    MessageRecorder::Instance().Clear();
    // The first 17 pixels are the top arrow; 5 more land inside the thumb, which is at the top
    // because the position is still 0.
    POINT thumb{100 + 10 + 200 - 8, 100 + 10 + 17 + 5};
    Platform::Testing::InjectMouseButton(Platform::Testing::MouseButton::Left, true, thumb);
    Platform::Testing::InjectMouseMove({thumb.x, thumb.y + 58});
    Platform::Testing::InjectMouseButton(Platform::Testing::MouseButton::Left, false, {thumb.x, thumb.y + 58});
    RunUntilIdle();
    auto dragged = MessageRecorder::Instance().Of({WM_VSCROLL});
    ASSERT_EQ(dragged.size(), 3u);
    EXPECT_EQ(LOWORD(dragged[0].wParam), SB_THUMBTRACK);
    EXPECT_EQ(LOWORD(dragged[1].wParam), SB_THUMBPOSITION);
    EXPECT_EQ(LOWORD(dragged[2].wParam), SB_ENDSCROLL);
    int position = HIWORD(dragged[1].wParam);
    // 58 / 99 * 851 is about 499; the wide bounds leave room for rounding and for a thumb of
    // slightly different length.
    EXPECT_GT(position, 350);  // 58 of about 99 pixels of travel over 851 positions
    EXPECT_LT(position, 650);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(PlatformControls, MultiLineEditsBreakLinesAndMoveTheCaretBetweenThem)
{
    RECT rect{10, 10, 210, 110};
    HWND edit = Control("EDIT", "", ES_MULTILINE | ES_AUTOHSCROLL | WS_VSCROLL, 50, rect, WS_EX_CLIENTEDGE);
    SetFocus(edit);
    Platform::Testing::InjectText("one\rtwo");
    RunUntilIdle();
    // The single carriage return typed is stored as the pair "\r\n".
    EXPECT_EQ(TextOf(edit), "one\r\ntwo");
    EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 2);
    Platform::Testing::InjectKeyPress(VK_UP);
    Platform::Testing::InjectText("!");
    RunUntilIdle();
    EXPECT_EQ(TextOf(edit), "one!\r\ntwo") << "up keeps the column: the caret was after \"two\"";
    HDC dc = GetDC(edit);
    int lineHeight = LineHeightOf(dc);
    ReleaseDC(edit, dc);
    // One pixel into the text is nearer to the front of the first letter than to its back, so the
    // caret goes before the t. Vertically, one and a half line heights reach the middle of the
    // second line.
    InjectClick({100 + 10 + 2 + 2 + 1, 100 + 10 + 2 + 1 + lineHeight + lineHeight / 2});  // start of the second line
    Platform::Testing::InjectText("X");
    RunUntilIdle();
    EXPECT_EQ(TextOf(edit), "one!\r\nXtwo");

    // Without ES_AUTOHSCROLL the edit breaks lines at its width, so EM_GETLINECOUNT counts wrapped
    // lines although the text has no line break.
    HWND wrapping = Control("EDIT", "alpha beta gamma delta epsilon zeta eta theta", ES_MULTILINE | WS_VSCROLL, 51,
                            {10, 150, 110, 250});
    EXPECT_GT(SendMessageA(wrapping, EM_GETLINECOUNT, 0, 0), 2) << "words wrap at the width";
}
