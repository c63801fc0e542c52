#include "X11Support.h"

#include "Platform/CommDlg.h"
#include "Platform/Gdi.h"

#include "TempFolder.h"

#include <filesystem>
#include <fstream>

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
