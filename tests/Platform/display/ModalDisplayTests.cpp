#include "X11Support.h"
#include "XwdImage.h"

#include "Platform/CommDlg.h"
#include "Platform/Gdi.h"

#include "TempFolder.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace PlatformDisplayTest;

namespace {

// A click of the X server's own pointer at a screen point.
void ClickAt(Display* x, int screenX, int screenY)
{
    XTestFakeMotionEvent(x, DefaultScreen(x), screenX, screenY, CurrentTime);
    XTestFakeButtonEvent(x, Button1, True, CurrentTime);
    XTestFakeButtonEvent(x, Button1, False, CurrentTime);
    XFlush(x);
}

// The modal window of the class once it exists; after 50 ticks it gets the give-up message instead (so a test that
// cannot reach it ends) and the answer is null.
HWND ModalOrGiveUp(const char* className, const char* title, int& ticks, UINT message, WPARAM wParam)
{
    HWND window = FindWindowExA(nullptr, nullptr, className, title);
    if (!window)
        return nullptr;
    if (++ticks <= 50)
        return window;
    PostMessageA(window, message, wParam, 0);
    return nullptr;
}

// A click near the top-left corner of a control, as a person would press a button.
void ClickOn(Display* x, HWND control)
{
    POINT centre{20, 10};
    ClientToScreen(control, &centre);
    ClickAt(x, centre.x, centre.y);
}

}  // namespace

namespace {

// Clicks the box's No button with the X server's own pointer once the box is on screen; gives up by closing it.
class X11ModalBoxes : public XServerFixture {
protected:
    static X11ModalBoxes* s_running;
    static std::vector<KeySym> s_keys;
    int m_ticks = 0;
    HWND m_owner = nullptr;
    bool m_ownerWasDisabled = false;
    COLORREF m_iconColour = 0;

    static void Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        X11ModalBoxes& test = *s_running;
        HWND box = ModalOrGiveUp("PlatformModalWindow", "Question", test.m_ticks, WM_CLOSE, 0);
        if (!box)
            return;
        test.m_ownerWasDisabled = test.m_ownerWasDisabled || !IsWindowEnabled(test.m_owner);
        if (HWND icon = GetDlgItem(box, 0xFFFE))
            test.m_iconColour = Platform::Testing::CaptureWindow(icon).At(2, 2);
        Window shown = test.FindByName("Question");
        HWND no = GetDlgItem(box, IDNO);
        if (!shown || !test.IsMapped(shown) || !no)
            return;
        ClickOn(test.m_x, no);
    }

    // Presses the key with the pointer over the box, so the X server hands the key to one of our windows.
    static void PressKey(HWND, UINT, UINT_PTR, DWORD)
    {
        X11ModalBoxes& test = *s_running;
        // Giving up answers with a button no box has.
        HWND box = ModalOrGiveUp("PlatformModalWindow", "Question", test.m_ticks, WM_COMMAND,
                                 MAKEWPARAM(999, BN_CLICKED));
        if (!box)
            return;
        Window shown = test.FindByName("Question");
        if (!shown || !test.IsMapped(shown))
            return;
        RECT rect;
        GetWindowRect(box, &rect);
        XTestFakeMotionEvent(test.m_x, DefaultScreen(test.m_x), (rect.left + rect.right) / 2, rect.top + 30,
                             CurrentTime);
        for (KeySym key : s_keys) {
            test.FakeKey(key, true);
            test.FakeKey(key, false);
        }
    }
};

X11ModalBoxes* X11ModalBoxes::s_running = nullptr;
std::vector<KeySym> X11ModalBoxes::s_keys;

TEST_F(X11ModalBoxes, AMessageBoxRunsItsOwnLoopUntilItsButtonIsClicked)
{
    HWND owner = m_owner = MakeWindow("Lumivane owner", RECT{50, 50, 450, 350});
    ASSERT_NE(WaitForWindow("Lumivane owner"), 0u);
    Platform::Testing::ClearAnswers();
    s_running = this;
    UINT_PTR timer = SetTimer(nullptr, 0, 100, Tick);
    ASSERT_NE(timer, 0u);
    int answer = MessageBoxA(owner, "Keep the changes?", "Question", MB_YESNOCANCEL | MB_ICONWARNING);
    KillTimer(nullptr, timer);
    s_running = nullptr;
    EXPECT_EQ(answer, IDNO);
    EXPECT_LE(m_ticks, 50) << "the click never reached the box";
    EXPECT_EQ(FindWindowExA(nullptr, nullptr, "PlatformModalWindow", "Question"), nullptr) << "the box is gone";
    EXPECT_TRUE(m_ownerWasDisabled) << "the owner takes no input while the box is open";
    EXPECT_EQ(m_iconColour, RGB(220, 160, 0)) << "the warning sign beside the text";
    EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner is enabled again";
}

namespace {

// The text control of the box once it is on screen, its width kept; the box is then answered with OK.
int s_longTextWidth = 0;
int s_longTicks = 0;
void MeasureAndAnswer(HWND, UINT, UINT_PTR, DWORD)
{
    HWND box = ModalOrGiveUp("PlatformModalWindow", "Long", s_longTicks, WM_CLOSE, 0);
    if (!box || s_longTextWidth > 0)
        return;
    RECT text{};
    GetWindowRect(GetDlgItem(box, 0xFFFF), &text);
    s_longTextWidth = text.right - text.left;
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

}  // namespace

TEST_F(X11ModalBoxes, ALongLineWidensTheBoxSoThatItShowsWhole)
{
    const std::string line = "Could not write file: /tmp/" + std::string(90, 'p') + ".qlmr";
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    HGDIOBJ previous = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
    SIZE needed{};
    ASSERT_TRUE(GetTextExtentPoint32A(screen, line.c_str(), int(line.size()), &needed));
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    ASSERT_GT(needed.cx, 320) << "a line wider than the narrowest box";

    Platform::Testing::ClearAnswers();
    UINT_PTR timer = SetTimer(nullptr, 0, 50, MeasureAndAnswer);
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(MessageBoxA(nullptr, (line + "\r\n\r\nNo space left on device.").c_str(), "Long", MB_OK), IDOK);
    KillTimer(nullptr, timer);
    EXPECT_LE(s_longTicks, 50) << "the box never showed";
    EXPECT_GE(s_longTextWidth, needed.cx);
}

// Clicks the second row of the popup menu once it is on screen.
class X11PopupMenus : public XServerFixture {
protected:
    static X11PopupMenus* s_running;
    int m_ticks = 0;

    static void Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        X11PopupMenus& test = *s_running;
        HWND popup = ModalOrGiveUp("PlatformPopupMenu", nullptr, test.m_ticks, WM_KEYDOWN, VK_ESCAPE);
        if (!popup)
            return;
        RECT rect;
        GetWindowRect(popup, &rect);
        ClickAt(test.m_x, rect.left + 30, rect.top + 1 + 20 + 10);  // the second row
    }

    // Down, Down, Enter with the pointer over the popup (once: the keys are not pressed again).
    static void PressKeys(HWND, UINT, UINT_PTR, DWORD)
    {
        X11PopupMenus& test = *s_running;
        HWND popup = ModalOrGiveUp("PlatformPopupMenu", nullptr, test.m_ticks, WM_KEYDOWN, VK_ESCAPE);
        if (!popup)
            return;
        if (test.m_ticks != 3)  // give the popup time to be mapped
            return;
        RECT rect;
        GetWindowRect(popup, &rect);
        XTestFakeMotionEvent(test.m_x, DefaultScreen(test.m_x), rect.right + 40, rect.bottom + 40, CurrentTime);
        for (KeySym key : {XK_Down, XK_Down, XK_Return}) {
            test.FakeKey(key, true);
            test.FakeKey(key, false);
        }
    }
};

X11PopupMenus* X11PopupMenus::s_running = nullptr;

// Takes the popup's picture as the server shows it, then dismisses the menu with Escape.
class X11PopupMenuPicture : public XServerFixture {
protected:
    static X11PopupMenuPicture* s_running;
    int m_ticks = 0;
    XwdImage m_picture;

    static void Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        X11PopupMenuPicture& test = *s_running;
        HWND popup = ModalOrGiveUp("PlatformPopupMenu", nullptr, test.m_ticks, WM_KEYDOWN, VK_ESCAPE);
        if (!popup)
            return;
        RECT rect;
        GetWindowRect(popup, &rect);
        Window shown = test.TopWindowAt(rect.left + 1, rect.top + 1);
        // The server may show the window before all of it has been put there: taken once it is complete.
        XwdImage image;
        const Platform::Testing::Image painted = Platform::Testing::CaptureWindow(popup);
        if (!shown || !XwdImage::Take(shown, image) || image.width != painted.width || image.height != painted.height)
            return;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (image.At(x, y) != painted.At(x, y))
                    return;
        test.m_picture = image;
        PostMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    }

    // The X window of ours whose top-left corner is at the screen point.
    Window TopWindowAt(int x, int y)
    {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (!XQueryTree(m_x, DefaultRootWindow(m_x), &root, &parent, &children, &count))
            return 0;
        for (unsigned int i = 0; i < count; ++i) {
            const RECT at = Geometry(children[i]);
            if (at.left == x - 1 && at.top == y - 1 && IsMapped(children[i]))
                found = children[i];
        }
        if (children)
            XFree(children);
        return found;
    }
};

X11PopupMenuPicture* X11PopupMenuPicture::s_running = nullptr;

TEST_F(X11PopupMenus, APopupMenuOnScreenAnswersTheRowClicked)
{
    HWND owner = MakeWindow("Lumivane popup owner", RECT{50, 50, 450, 350});
    ASSERT_NE(WaitForWindow("Lumivane popup owner"), 0u);
    Platform::Testing::ClearAnswers();
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 11, "First");
    AppendMenuA(menu, MF_STRING, 12, "Second");
    s_running = this;
    UINT_PTR timer = SetTimer(nullptr, 0, 100, Tick);
    int chosen = TrackPopupMenu(menu, TPM_RETURNCMD, 120, 120, 0, owner, nullptr);
    KillTimer(nullptr, timer);
    s_running = nullptr;
    EXPECT_EQ(chosen, 12);
    EXPECT_EQ(FindWindowExA(nullptr, nullptr, "PlatformPopupMenu", nullptr), nullptr);
    DestroyMenu(menu);
}


namespace {

// The columns holding text of a menu row: pixels neither background nor highlight, inside the frame.
std::vector<bool> RowInk(const XwdImage& picture, int top, int height)
{
    std::vector<bool> ink(static_cast<size_t>(picture.width), false);
    for (int y = top; y < top + height && y < picture.height - 1; ++y)
        for (int x = 1; x < picture.width - 1; ++x)
            ink[static_cast<size_t>(x)] = ink[static_cast<size_t>(x)] || picture.At(x, y) != GetSysColor(COLOR_MENU);
    return ink;
}

// The runs of ink columns, as [first, last] pairs.
std::vector<std::pair<int, int>> InkRuns(const std::vector<bool>& ink, int joinGap)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < static_cast<int>(ink.size()); ++x) {
        if (!ink[static_cast<size_t>(x)])
            continue;
        if (!runs.empty() && x - runs.back().second <= joinGap)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

int LabelWidth(const char* text)
{
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
    DeleteDC(dc);
    return size.cx;
}

}  // namespace

// What the server shows of a menu: a label's accelerator apart from it at the right edge, nothing drawn for the
// tab between them, and a label longer than any default width whole.
TEST_F(X11PopupMenuPicture, AcceleratorsStandAtTheRightAndNoLabelIsCutOff)
{
    HWND owner = MakeWindow("Lumivane popup picture", RECT{50, 50, 650, 450});
    ASSERT_NE(WaitForWindow("Lumivane popup picture"), 0u);
    Platform::Testing::ClearAnswers();
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenuA(sub, MF_STRING, 33, "Half");
    AppendMenuA(menu, MF_STRING, 31, "Undo\tCtrl+Z");
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Limit Surface Extraction Resolution To");
    AppendMenuA(menu, MF_STRING, 32, "Exit");
    s_running = this;
    UINT_PTR timer = SetTimer(nullptr, 0, 100, Tick);
    TrackPopupMenu(menu, TPM_RETURNCMD, 120, 120, 0, owner, nullptr);
    KillTimer(nullptr, timer);
    s_running = nullptr;
    DestroyMenu(menu);
    ASSERT_GT(m_picture.width, 0) << "the menu was seen on the server";

    constexpr int rowHeight = 20;
    const std::vector<std::pair<int, int>> undo = InkRuns(RowInk(m_picture, 1, rowHeight), 4);
    ASSERT_EQ(undo.size(), 2u) << "the label and the accelerator, nothing between them";
    EXPECT_GE(undo[1].first - undo[0].second, 20) << "the accelerator stands apart from its label";
    EXPECT_GE(undo[1].second, m_picture.width - 10) << "the accelerator ends at the right edge";
    EXPECT_GE(undo[1].second - undo[1].first + 2, LabelWidth("Ctrl+Z")) << "the accelerator is whole";

    const std::vector<std::pair<int, int>> limit = InkRuns(RowInk(m_picture, 1 + rowHeight, rowHeight), 8);
    ASSERT_EQ(limit.size(), 2u) << "the label and the submenu mark";
    EXPECT_GE(limit[0].second - limit[0].first + 2, LabelWidth("Limit Surface Extraction Resolution To"))
        << "the label is drawn whole";
    EXPECT_LT(limit[0].second, limit[1].first - 8) << "the label ends before the submenu mark";
    EXPECT_LT(limit[1].second, m_picture.width - 1) << "the mark is inside the menu";
}

TEST_F(X11ModalBoxes, EnterPressesTheFocusedButtonTabMovesAndEscapeCloses)
{
    m_owner = MakeWindow("Lumivane key owner", RECT{50, 50, 450, 350});
    ASSERT_NE(WaitForWindow("Lumivane key owner"), 0u);
    Platform::Testing::ClearAnswers();
    struct Case {
        UINT type;
        std::vector<KeySym> keys;
        int expected;
    };
    const Case cases[] = {
        {MB_YESNO | MB_DEFBUTTON2, {XK_Return}, IDNO},
        {MB_OKCANCEL, {XK_Escape}, IDCANCEL},
        {MB_YESNOCANCEL, {XK_Tab, XK_Return}, IDNO},  // Tab moves on from Yes; Enter presses the focused button
    };
    for (const Case& test : cases) {
        s_keys = test.keys;
        s_running = this;
        m_ticks = 0;
        UINT_PTR timer = SetTimer(nullptr, 0, 100, PressKey);
        int answer = MessageBoxA(m_owner, "Go on?", "Question", test.type);
        KillTimer(nullptr, timer);
        s_running = nullptr;
        EXPECT_EQ(answer, test.expected);
    }
}


// A click on the row of a submenu opens it in a window of its own beside that row, the parent staying where
// it was; a click on a row of the submenu is the choice. Each click waits for the one before it to show.
class X11Submenus : public XServerFixture {
protected:
    static X11Submenus* s_running;
    int m_ticks = 0;
    int m_step = 0;
    RECT m_parent{};
    RECT m_child{};

    static void Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        X11Submenus& test = *s_running;
        HWND first = ModalOrGiveUp("PlatformPopupMenu", nullptr, test.m_ticks, WM_KEYDOWN, VK_ESCAPE);
        if (!first)
            return;
        HWND second = FindWindowExA(nullptr, first, "PlatformPopupMenu", nullptr);
        if (test.m_step == 0) {
            GetWindowRect(first, &test.m_parent);
            ClickAt(test.m_x, test.m_parent.left + 30, test.m_parent.top + 1 + 20 + 10);  // "More", the second row
            test.m_step = 1;
        } else if (test.m_step == 1 && second != nullptr) {
            // The one made last is the submenu.
            RECT a{}, b{};
            GetWindowRect(first, &a);
            GetWindowRect(second, &b);
            test.m_child = EqualRect(&a, &test.m_parent) ? b : a;
            ClickAt(test.m_x, test.m_child.left + 30, test.m_child.top + 1 + 10);
            test.m_step = 2;
        }
    }
};

X11Submenus* X11Submenus::s_running = nullptr;

TEST_F(X11Submenus, ASubmenuOpensBesideItsRowAndItsRowIsTheChoice)
{
    HWND owner = MakeWindow("Lumivane submenu owner", RECT{50, 50, 450, 350});
    ASSERT_NE(WaitForWindow("Lumivane submenu owner"), 0u);
    Platform::Testing::ClearAnswers();
    HMENU more = CreatePopupMenu();
    AppendMenuA(more, MF_STRING, 31, "Inner");
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 21, "First");
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(more), "More");
    s_running = this;
    UINT_PTR timer = SetTimer(nullptr, 0, 100, Tick);
    const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD, 120, 120, 0, owner, nullptr);
    KillTimer(nullptr, timer);
    s_running = nullptr;
    EXPECT_EQ(chosen, 31);
    ASSERT_EQ(m_step, 2);
    EXPECT_GE(m_child.left, m_parent.right - 2) << "beside the parent, not over it";
    EXPECT_EQ(m_child.top + 1, m_parent.top + 1 + 20) << "its first row level with its item's";
    DestroyMenu(menu);
}

TEST_F(X11PopupMenus, ArrowsAndEnterChooseARow)
{
    HWND owner = MakeWindow("Lumivane popup keys", RECT{50, 50, 450, 350});
    ASSERT_NE(WaitForWindow("Lumivane popup keys"), 0u);
    Platform::Testing::ClearAnswers();
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 21, "First");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING | MF_GRAYED, 22, "Disabled");
    AppendMenuA(menu, MF_STRING, 23, "Last");
    s_running = this;
    m_ticks = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 100, PressKeys);
    int chosen = TrackPopupMenu(menu, TPM_RETURNCMD, 120, 120, 0, owner, nullptr);
    KillTimer(nullptr, timer);
    s_running = nullptr;
    EXPECT_EQ(chosen, 23) << "Down, Down skips the separator and the disabled row";
    DestroyMenu(menu);
}

}  // namespace

namespace {

// Once the file chooser is on screen: reads its list, puts a name into its name field and presses Enter.
class X11FileChooser : public XServerFixture {
protected:
    static X11FileChooser* s_running;
    int m_ticks = 0;
    std::vector<std::string> m_listed;

    static void Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        X11FileChooser& test = *s_running;
        HWND chooser = ModalOrGiveUp("PlatformFileChooser", nullptr, test.m_ticks, WM_CLOSE, 0);
        if (!chooser)
            return;
        HWND list = GetDlgItem(chooser, 101);
        test.m_listed.clear();
        for (LRESULT i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
            char text[256] = "";
            SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            test.m_listed.push_back(text);
        }
        SetWindowTextA(GetDlgItem(chooser, 102), "scan");
        // Enter confirms, as a person would after typing the name (the pointer over the chooser takes the key).
        RECT rect;
        GetWindowRect(chooser, &rect);
        XTestFakeMotionEvent(test.m_x, DefaultScreen(test.m_x), rect.left + 40, rect.top + 60, CurrentTime);
        test.FakeKey(XK_Return, true);
        test.FakeKey(XK_Return, false);
    }
};

X11FileChooser* X11FileChooser::s_running = nullptr;

TEST_F(X11FileChooser, TheOpenDialogListsTheFolderAndAnswersTheNameTyped)
{
    LumivaneTest::TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "sub");
    std::ofstream(folder.Path() / "scan.csv") << "x";
    std::ofstream(folder.Path() / "notes.txt") << "x";
    std::string before = std::filesystem::current_path().string();
    Platform::Testing::ClearAnswers();

    char buffer[260] = "";
    std::string start = folder.Path().string();
    OPENFILENAMEA info{};
    info.lStructSize = sizeof info;
    info.lpstrFile = buffer;
    info.nMaxFile = sizeof buffer;
    info.lpstrFilter = "Tables\0*.csv\0All Files (*.*)\0*.*\0";
    info.nFilterIndex = 1;
    info.lpstrDefExt = ".csv";
    info.lpstrInitialDir = start.c_str();
    info.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_EXPLORER;
    s_running = this;
    UINT_PTR timer = SetTimer(nullptr, 0, 100, Tick);
    BOOL chosen = GetOpenFileNameA(&info);
    KillTimer(nullptr, timer);
    s_running = nullptr;
    ASSERT_TRUE(chosen);
    EXPECT_EQ(std::string(buffer), (folder.Path() / "scan.csv").string()) << "the default extension was added";
    EXPECT_EQ(m_listed, (std::vector<std::string>{"../", "sub/", "scan.csv"})) << "folders first, files by filter";
    EXPECT_EQ(std::filesystem::current_path().string(), before);
}

// A dialog told of no folder starts in the folder of the file last chosen, not in the working folder.
TEST_F(X11FileChooser, ADialogWithoutAFolderStartsInTheFolderLastUsed)
{
    LumivaneTest::TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "sub");
    std::ofstream(folder.Path() / "scan.csv") << "x";
    Platform::Testing::ClearAnswers();
    const std::string start = folder.Path().string();
    const auto ask = [&](const char* initialFolder) {
        char buffer[260] = "";
        OPENFILENAMEA info{};
        info.lStructSize = sizeof info;
        info.lpstrFile = buffer;
        info.nMaxFile = sizeof buffer;
        info.lpstrFilter = "Tables\0*.csv\0";
        info.nFilterIndex = 1;
        info.lpstrDefExt = ".csv";
        info.lpstrInitialDir = initialFolder;
        info.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_EXPLORER;
        s_running = this;
        UINT_PTR timer = SetTimer(nullptr, 0, 100, Tick);
        const BOOL chosen = GetOpenFileNameA(&info);
        KillTimer(nullptr, timer);
        s_running = nullptr;
        return chosen ? std::string(buffer) : std::string();
    };
    ASSERT_EQ(ask(start.c_str()), (folder.Path() / "scan.csv").string());
    ASSERT_NE(std::filesystem::current_path(), folder.Path());
    m_listed.clear();
    EXPECT_EQ(ask(nullptr), (folder.Path() / "scan.csv").string());
    EXPECT_EQ(m_listed, (std::vector<std::string>{"../", "sub/", "scan.csv"}));
}

// With a display attached, a dialog asked off the display's thread cannot be shown: it cancels, and a queued
// answer is left for a dialog the person can see rather than taken in the person's place.
TEST_F(X11FileChooser, ADialogAskedOffTheDisplayThreadCancelsAndLeavesTheQueuedAnswer)
{
    Platform::Testing::ClearAnswers();
    Platform::Testing::QueueFileAnswer({"/tmp/answer.csv"});
    char buffer[260] = "";
    OPENFILENAMEA info{};
    info.lStructSize = sizeof info;
    info.lpstrFile = buffer;
    info.nMaxFile = sizeof buffer;
    BOOL chosen = TRUE;
    std::thread([&] { chosen = GetSaveFileNameA(&info); }).join();
    EXPECT_FALSE(chosen);
    EXPECT_EQ(std::string(buffer), "");
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 1u);
    Platform::Testing::ClearAnswers();
}

}  // namespace

namespace {

// Several files chosen in the open dialog the way a person chooses them: the second filter picked from the
// filter list, then a click on one file and a Shift-click on another, or Control+A. Each step waits on the
// chooser's own state for the one before it to have taken effect.
class X11FileChooserPicks : public XServerFixture {
protected:
    enum class Way { ShiftClick, SelectAll };

    static X11FileChooserPicks* s_running;
    Way m_way = Way::ShiftClick;
    bool m_secondFilter = false;
    int m_step = 0;
    int m_ticks = 0;

    void ClickRow(HWND list, int row)
    {
        RECT rect{};
        SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
        POINT point{rect.left + 20, (rect.top + rect.bottom) / 2};
        ClientToScreen(list, &point);
        ClickAt(m_x, point.x, point.y);
    }
    static int Selected(HWND list)
    {
        int count = 0;
        for (LRESULT i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i)
            count += SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0 ? 1 : 0;
        return count;
    }
    void Chord(KeySym modifier, KeySym key)
    {
        FakeKey(modifier, true);
        FakeKey(key, true);
        FakeKey(key, false);
        FakeKey(modifier, false);
    }

    static void Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        X11FileChooserPicks& test = *s_running;
        HWND chooser = ModalOrGiveUp("PlatformFileChooser", nullptr, test.m_ticks, WM_CLOSE, 0);
        if (!chooser || !test.IsMapped(test.FindByName("Open")))
            return;
        HWND list = GetDlgItem(chooser, 101);
        HWND combo = GetDlgItem(chooser, 103);
        // The rows: "../" and three files.
        const bool listed = SendMessageA(list, LB_GETCOUNT, 0, 0) == 4;
        switch (test.m_step) {
        case 0:
            if (!test.m_secondFilter) {
                test.m_step = 2;
                return;
            }
            ClickOn(test.m_x, combo);
            test.m_step = 1;
            return;
        case 1:
            if (HWND open = FindWindowExA(nullptr, nullptr, "ComboLBox", nullptr)) {
                RECT rect{};
                GetWindowRect(open, &rect);
                ClickAt(test.m_x, rect.left + 20, rect.bottom - (rect.bottom - rect.top) / 4);
                test.m_step = 2;
            }
            return;
        case 2:
            if (!listed)
                return;
            test.ClickRow(list, 1);
            test.m_step = 3;
            return;
        case 3:
            if (Selected(list) != 1)
                return;
            if (test.m_way == Way::ShiftClick) {
                test.FakeKey(XK_Shift_L, true);
                test.ClickRow(list, 3);
                test.FakeKey(XK_Shift_L, false);
            } else {
                test.Chord(XK_Control_L, XK_a);
            }
            test.m_step = 4;
            return;
        case 4:
            if (Selected(list) < 3)
                return;
            ClickOn(test.m_x, GetDlgItem(chooser, IDOK));
            test.m_step = 5;
            return;
        default:
            return;
        }
    }

    // The folder and the names the dialog answered.
    std::vector<std::string> Choose(const std::string& folder, LPCSTR filter)
    {
        std::vector<char> buffer(4096, '\0');
        OPENFILENAMEA info{};
        info.lStructSize = sizeof info;
        info.lpstrFile = buffer.data();
        info.nMaxFile = static_cast<DWORD>(buffer.size());
        info.lpstrFilter = filter;
        info.nFilterIndex = 1;
        info.lpstrInitialDir = folder.c_str();
        info.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_ALLOWMULTISELECT;
        s_running = this;
        UINT_PTR timer = SetTimer(nullptr, 0, 100, Tick);
        const BOOL chosen = GetOpenFileNameA(&info);
        KillTimer(nullptr, timer);
        s_running = nullptr;
        std::vector<std::string> answer;
        for (const char* at = buffer.data(); chosen && *at != '\0'; at += std::strlen(at) + 1)
            answer.emplace_back(at);
        return answer;
    }
};

X11FileChooserPicks* X11FileChooserPicks::s_running = nullptr;

TEST_F(X11FileChooserPicks, AShiftClickAndControlAChooseSeveralFilesOfTheFilterPicked)
{
    LumivaneTest::TempFolder folder;
    for (const char* name : {"s1.tif", "s2.tif", "s3.tif", "s1.jpg", "s2.jpg", "s3.jpg"})
        std::ofstream(folder.Path() / name) << "x";
    const std::string start = folder.Path().string();
    const LPCSTR filters = "Tag Image File Format (*.tif;*.tiff)\0*.tif;*.tiff\0JPEG Files (*.jpg;*.jpeg)\0"
                           "*.jpg;*.jpeg\0";
    Platform::Testing::ClearAnswers();
    struct Case {
        const char* what;
        Way way;
        bool secondFilter;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"Shift-click, TIFF", Way::ShiftClick, false, {"s1.tif", "s2.tif", "s3.tif"}},
        {"Control+A, JPEG", Way::SelectAll, true, {"s1.jpg", "s2.jpg", "s3.jpg"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        m_way = test.way;
        m_secondFilter = test.secondFilter;
        m_step = 0;
        m_ticks = 0;
        std::vector<std::string> expected = {start};
        expected.insert(expected.end(), test.names.begin(), test.names.end());
        EXPECT_EQ(Choose(start, filters), expected) << "the steps reached: " << m_step;
    }
}

}  // namespace

namespace {

// Once the folder browser is on screen: selects "patient/" and clicks OK.
class X11FolderBrowser : public XServerFixture {
protected:
    static X11FolderBrowser* s_running;
    int m_ticks = 0;

    static void Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        X11FolderBrowser& test = *s_running;
        HWND chooser = ModalOrGiveUp("PlatformFileChooser", nullptr, test.m_ticks, WM_CLOSE, 0);
        if (!chooser)
            return;
        HWND list = GetDlgItem(chooser, 101);
        SendMessageA(list, LB_SETCURSEL,
                     static_cast<WPARAM>(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                      reinterpret_cast<LPARAM>("patient/"))),
                     0);
        ClickOn(test.m_x, GetDlgItem(chooser, IDOK));
    }
};

X11FolderBrowser* X11FolderBrowser::s_running = nullptr;

int OpenOn(HWND browser, UINT message, LPARAM, LPARAM data)
{
    if (message == BFFM_INITIALIZED)
        SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

TEST_F(X11FolderBrowser, TheBrowserOpensOnTheGivenFolderAndAnswersTheOneChosen)
{
    LumivaneTest::TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "patient");
    std::string start = folder.Path().string();
    Platform::Testing::ClearAnswers();
    char name[MAX_PATH] = "";
    BROWSEINFOA info{};
    info.pszDisplayName = name;
    info.lpszTitle = "Patient folder";
    info.lpfn = OpenOn;
    info.lParam = reinterpret_cast<LPARAM>(start.c_str());
    s_running = this;
    UINT_PTR timer = SetTimer(nullptr, 0, 100, Tick);
    PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
    KillTimer(nullptr, timer);
    s_running = nullptr;
    ASSERT_NE(list, nullptr);
    char path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListA(list, path));
    EXPECT_EQ(std::string(path), (folder.Path() / "patient").string());
    EXPECT_STREQ(name, "patient");
    CoTaskMemFree(list);
}

}  // namespace

namespace {

// A view as the program's GL windows are: a press takes the capture, its release lets it go.
LRESULT CapturingViewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN)
        SetCapture(window);
    if (message == WM_LBUTTONUP)
        ReleaseCapture();
    return PlatformTest::RecordingProcedure(window, message, wParam, lParam);
}

// A window with a bar of File (Open, Save) and Edit (Undo), and a view in it that captures the pointer. The
// steps run on a timer while a menu's loop runs; each waits until the menu it acts on is on the server, and the
// test gives up by closing the menu.
class X11MenuBar : public XServerFixture {
protected:
    static X11MenuBar* s_running;
    int m_ticks = 0;
    int m_step = 0;
    RECT m_firstMenu{};
    HWND m_owner = nullptr;
    HWND m_view = nullptr;
    HMENU m_bar = nullptr;

    void SetUp() override
    {
        XServerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_owner = MakeWindow("Lumivane menu bar owner", RECT{60, 60, 460, 360});
        m_bar = CreateMenu();
        HMENU file = CreatePopupMenu();
        AppendMenuA(file, MF_STRING, 51, "&Open");
        AppendMenuA(file, MF_STRING, 52, "&Save\tCtrl+S");
        HMENU edit = CreatePopupMenu();
        AppendMenuA(edit, MF_STRING, 61, "&Undo\tCtrl+Z");
        AppendMenuA(m_bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        AppendMenuA(m_bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
        ASSERT_TRUE(SetMenu(m_owner, m_bar));
        WNDCLASSA viewClass{};
        viewClass.lpfnWndProc = CapturingViewProcedure;
        viewClass.lpszClassName = "PlatformTestCapturingView";
        RegisterClassA(&viewClass);
        m_view = CreateWindowExA(0, viewClass.lpszClassName, "", WS_CHILD | WS_VISIBLE, 20, 20, 300, 200, m_owner,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(WaitForWindow("Lumivane menu bar owner"), 0u);
        Platform::Testing::ClearAnswers();
        s_running = this;
    }
    void TearDown() override
    {
        s_running = nullptr;
        if (m_owner)
            SetMenu(m_owner, nullptr);
        if (m_bar)
            DestroyMenu(m_bar);
        XServerFixture::TearDown();
    }

    // The open menu once it is on the server, else null.
    HWND ShownMenu(RECT& rect)
    {
        HWND popup = ModalOrGiveUp("PlatformPopupMenu", nullptr, m_ticks, WM_KEYDOWN, VK_ESCAPE);
        if (!popup)
            return nullptr;
        GetWindowRect(popup, &rect);
        const Window shown = FindAt(rect);
        return shown && IsMapped(shown) ? popup : nullptr;
    }

    // Our X window at the rectangle, 0 when there is none.
    Window FindAt(const RECT& rect)
    {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (!XQueryTree(m_x, DefaultRootWindow(m_x), &root, &parent, &children, &count))
            return 0;
        for (unsigned int i = 0; i < count; ++i) {
            const RECT at = Geometry(children[i]);
            if (EqualRect(&at, &rect))
                found = children[i];
        }
        if (children)
            XFree(children);
        return found;
    }

    // A point of the bar's item, in screen coordinates: "File" first, "Edit" after it.
    POINT OnBarItem(bool edit)
    {
        POINT point{edit ? LabelWidth("File") + 2 * 7 + 6 : 6, -10};
        ClientToScreen(m_owner, &point);
        return point;
    }

    void PressKeys(std::initializer_list<KeySym> keys)
    {
        for (KeySym key : keys) {
            FakeKey(key, true);
            FakeKey(key, false);
        }
    }

    // Runs the steps until the owner gets a command or every menu is gone after the last step; the commands.
    std::vector<PlatformTest::Recorded> RunSteps(void (*tick)(HWND, UINT, UINT_PTR, DWORD), int lastStep)
    {
        UINT_PTR timer = SetTimer(nullptr, 0, 100, tick);
        PumpUntil([&] {
            return !PlatformTest::MessageRecorder::Instance().Of({WM_COMMAND}).empty() ||
                   (m_step >= lastStep && !FindWindowExA(nullptr, nullptr, "PlatformPopupMenu", nullptr));
        });
        KillTimer(nullptr, timer);
        return PlatformTest::MessageRecorder::Instance().Of({WM_COMMAND});
    }

    // Lets go of the button that opened the menu once the menu is up, then Down, Down and Enter choose its
    // second row.
    static void ReleaseThenChoose(HWND, UINT, UINT_PTR, DWORD)
    {
        X11MenuBar& test = *s_running;
        RECT rect;
        if (test.m_step != 0 || !test.ShownMenu(rect))
            return;
        test.m_step = 1;
        XTestFakeButtonEvent(test.m_x, Button1, False, CurrentTime);
        test.PressKeys({XK_Down, XK_Down, XK_Return});
    }

    // With File's menu up, a click on Edit; once Edit's menu is up in its place, Down and Enter choose its row.
    static void ClickEditThenChoose(HWND, UINT, UINT_PTR, DWORD)
    {
        X11MenuBar& test = *s_running;
        RECT rect;
        if (!test.ShownMenu(rect))
            return;
        if (test.m_step == 0) {
            test.m_firstMenu = rect;
            const POINT edit = test.OnBarItem(true);
            ClickAt(test.m_x, edit.x, edit.y);
            test.m_step = 1;
        } else if (test.m_step == 1 && rect.left > test.m_firstMenu.left) {
            test.m_step = 2;
            test.PressKeys({XK_Down, XK_Return});
        }
    }
};

X11MenuBar* X11MenuBar::s_running = nullptr;

// Work in a view that captures the pointer, then one click on the menu bar: the menu opens at the press and stays
// open when the button is let go over the bar after it came up, so its rows can be chosen.
TEST_F(X11MenuBar, OneClickOnTheBarAfterADragInAViewOpensItsMenu)
{
    POINT inView{100, 100};
    ClientToScreen(m_view, &inView);
    XTestFakeMotionEvent(m_x, DefaultScreen(m_x), inView.x, inView.y, CurrentTime);
    XTestFakeButtonEvent(m_x, Button1, True, CurrentTime);
    for (int step = 1; step <= 5; ++step)
        XTestFakeMotionEvent(m_x, DefaultScreen(m_x), inView.x + 10 * step, inView.y + 5 * step, CurrentTime);
    XTestFakeButtonEvent(m_x, Button1, False, CurrentTime);
    XFlush(m_x);
    ASSERT_TRUE(PumpUntil([&] { return PlatformTest::MessageRecorder::Instance().Count(m_view, WM_LBUTTONUP) == 1; }));
    EXPECT_EQ(GetCapture(), nullptr) << "the view let the capture go";

    const POINT onFile = OnBarItem(false);
    XTestFakeMotionEvent(m_x, DefaultScreen(m_x), onFile.x, onFile.y, CurrentTime);
    XTestFakeButtonEvent(m_x, Button1, True, CurrentTime);
    XFlush(m_x);
    const std::vector<PlatformTest::Recorded> commands = RunSteps(ReleaseThenChoose, 1);
    EXPECT_EQ(m_step, 1) << "the menu came up at the press";
    ASSERT_EQ(commands.size(), 1u) << "the menu stayed open after the release over the bar";
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(52, 0));
}

// While File's menu is open (Alt+F), one click on Edit opens Edit's menu in its place.
TEST_F(X11MenuBar, AClickOnAnotherItemWhileAMenuIsOpenOpensThatItemsMenu)
{
    SetFocus(m_owner);
    FakeKey(XK_Alt_L, true);
    PressKeys({XK_f});
    FakeKey(XK_Alt_L, false);
    const std::vector<PlatformTest::Recorded> commands = RunSteps(ClickEditThenChoose, 2);
    EXPECT_EQ(m_step, 2) << "Edit's menu came up at the click";
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(61, 0)) << "the row of Edit's menu";
}

}  // namespace
