/*
 * Types a text into the modal string editor through the X server and checks the answer and the
 * value after Enter and after Escape. EditString blocks, so Run starts a 100 ms timer whose
 * callback, Tick, finds the fixture through s_running. Each tick takes the dialog one step
 * further: wait for the focus, select and type, wait for the text to arrive, press the closing
 * key. The flags keep a step from being done twice.
 */
#include "WindowFixture.h"
#include "X11Support.h"

#include "UI/BridgeToWin32/DialogImp.h"
#include "GLUI/EditStringWorkflow.h"

#include <string>
#include <vector>

using namespace PlatformDisplayTest;
using namespace UITest;

namespace {

// Types into the string editor on the X server, with the pointer over the dialog so that the server hands the
// keys to it, then presses the closing key; gives up by closing the dialog.
class X11StringEditor : public XServerFixture {
protected:
    static constexpr const char* kTitle = "Lumivane string editor";
    static inline X11StringEditor* s_running = nullptr;
    int m_ticks = 0;
    bool m_typed = false;
    bool m_closingKeyPressed = false;
    bool m_gaveUp = false;
    KeySym m_closingKey = XK_Return;

    static void Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        X11StringEditor& test = *s_running;
        HWND dialog = FindWindowExA(nullptr, nullptr, Tessarin::UI::DialogImp::kClassName, kTitle);
        if (dialog == nullptr)
            return;
        // At tick 101, after about ten seconds, the dialog is closed from here; m_gaveUp tells
        // this close from one made by the key.
        if (++test.m_ticks > 100) {
            test.m_gaveUp = true;
            PostMessageA(dialog, WM_CLOSE, 0, 0);
            return;
        }
        // Only the tick count goes on after the closing key, so a dialog that ignores the key is
        // still closed in the end.
        if (test.m_closingKeyPressed)
            return;
        Window shown = test.FindByName(kTitle);
        HWND focus = GetFocus();
        if (shown == 0 || !test.IsMapped(shown) || focus == nullptr || GetAncestor(focus, GA_ROOT) != dialog)
            return;
        RECT rect{};
        GetWindowRect(dialog, &rect);
        XTestFakeMotionEvent(test.m_x, DefaultScreen(test.m_x), (rect.left + rect.right) / 2, rect.top + 10,
                             CurrentTime);
        if (!test.m_typed) {
            // With everything selected, the first key replaces "old". Otherwise the old letters
            // would stay and the comparison with "new" below would never hold.
            SendMessageA(focus, EM_SETSEL, 0, -1);
            for (KeySym key : {XK_n, XK_e, XK_w}) {
                test.FakeKey(key, true);
                test.FakeKey(key, false);
            }
            test.m_typed = true;
            // The keys come through the message loop that this callback is holding up, so the text
            // can only be checked on a later tick.
            return;
        }
        if (WindowTextOf(focus) == "new") {
            test.FakeKey(test.m_closingKey, true);
            test.FakeKey(test.m_closingKey, false);
            test.m_closingKeyPressed = true;
        }
    }

    static std::string WindowTextOf(HWND window)
    {
        // Takes 63 characters and the terminator; a longer text is cut.
        char text[64] = {};
        GetWindowTextA(window, text, sizeof(text));
        return text;
    }

    // Good for one call in a test, since it does not reset the ticks and flags; they start fresh
    // because each test gets its own fixture object.
    int Run(std::string& value, KeySym closingKey)
    {
        m_closingKey = closingKey;
        s_running = this;
        UINT_PTR timer = SetTimer(nullptr, 0, 100, Tick);
        const int answer = Tessarin::UI::EditString(value, "Name:", IWindow::Point(168, 100), IWindow::Point(60, 60),
                                                    kTitle, 0);
        KillTimer(nullptr, timer);
        s_running = nullptr;
        return answer;
    }
};

}  // namespace

TEST_F(X11StringEditor, TypingAndEnterAnswersOneWithTheTypedText)
{
    std::string value = "old";
    EXPECT_EQ(Run(value, XK_Return), 1);
    EXPECT_TRUE(m_closingKeyPressed) << "the typed text never reached the edit";
    EXPECT_FALSE(m_gaveUp) << "the closing key did not close the editor";
    EXPECT_EQ(value, "new");
}

TEST_F(X11StringEditor, TypingAndEscapeAnswersTwoAndKeepsTheOldValue)
{
    std::string value = "old";
    // The edit already read "new" when Escape was pressed, so the unchanged value shows that the
    // edit was dropped, not that nothing was typed.
    EXPECT_EQ(Run(value, XK_Escape), 2);
    EXPECT_TRUE(m_closingKeyPressed) << "the typed text never reached the edit";
    EXPECT_FALSE(m_gaveUp) << "the closing key did not close the editor";
    EXPECT_EQ(value, "old");
}
