#include "X11Support.h"

using namespace PlatformDisplayTest;

namespace {

// Clicks the box's No button with the X server's own pointer once the box is on screen; gives up by closing it.
class X11ModalBoxes : public XServerFixture {
protected:
    static X11ModalBoxes* s_running;
    int m_ticks = 0;
    HWND m_owner = nullptr;
    bool m_ownerWasDisabled = false;

    static void Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        X11ModalBoxes& test = *s_running;
        HWND box = FindWindowExA(nullptr, nullptr, "PlatformModalWindow", "Question");
        if (!box)
            return;
        test.m_ownerWasDisabled = test.m_ownerWasDisabled || !IsWindowEnabled(test.m_owner);
        if (++test.m_ticks > 50) {
            PostMessageA(box, WM_CLOSE, 0, 0);
            return;
        }
        Window shown = test.FindByName("Question");
        HWND no = GetDlgItem(box, IDNO);
        if (!shown || !test.IsMapped(shown) || !no)
            return;
        POINT centre{20, 10};
        ClientToScreen(no, &centre);
        XTestFakeMotionEvent(test.m_x, DefaultScreen(test.m_x), centre.x, centre.y, CurrentTime);
        XTestFakeButtonEvent(test.m_x, Button1, True, CurrentTime);
        XTestFakeButtonEvent(test.m_x, Button1, False, CurrentTime);
        XFlush(test.m_x);
    }
};

X11ModalBoxes* X11ModalBoxes::s_running = nullptr;

TEST_F(X11ModalBoxes, AMessageBoxRunsItsOwnLoopUntilItsButtonIsClicked)
{
    HWND owner = m_owner = MakeWindow("Lumivane owner", RECT{50, 50, 450, 350});
    ASSERT_NE(WaitForWindow("Lumivane owner"), 0u);
    Platform::Testing::ClearAnswers();
    s_running = this;
    UINT_PTR timer = SetTimer(nullptr, 0, 100, Tick);
    ASSERT_NE(timer, 0u);
    int answer = MessageBoxA(owner, "Keep the changes?", "Question", MB_YESNOCANCEL);
    KillTimer(nullptr, timer);
    s_running = nullptr;
    EXPECT_EQ(answer, IDNO);
    EXPECT_LE(m_ticks, 50) << "the click never reached the box";
    EXPECT_EQ(FindWindowExA(nullptr, nullptr, "PlatformModalWindow", "Question"), nullptr) << "the box is gone";
    EXPECT_TRUE(m_ownerWasDisabled) << "the owner takes no input while the box is open";
    EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner is enabled again";
}

// Clicks the second row of the popup menu once it is on screen.
class X11PopupMenus : public XServerFixture {
protected:
    static X11PopupMenus* s_running;
    int m_ticks = 0;

    static void Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        X11PopupMenus& test = *s_running;
        HWND popup = FindWindowExA(nullptr, nullptr, "PlatformPopupMenu", nullptr);
        if (!popup)
            return;
        if (++test.m_ticks > 50) {
            PostMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 0);
            return;
        }
        RECT rect;
        GetWindowRect(popup, &rect);
        XTestFakeMotionEvent(test.m_x, DefaultScreen(test.m_x), rect.left + 30, rect.top + 1 + 20 + 10, CurrentTime);
        XTestFakeButtonEvent(test.m_x, Button1, True, CurrentTime);
        XTestFakeButtonEvent(test.m_x, Button1, False, CurrentTime);
        XFlush(test.m_x);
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

}  // namespace
