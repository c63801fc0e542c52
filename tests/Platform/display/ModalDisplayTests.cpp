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

}  // namespace
