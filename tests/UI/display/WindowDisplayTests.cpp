/*
 * Checks library windows from the X server's side: the pixels on screen, a close asked for by the
 * window manager, and a drag that holds the pointer. Each test makes a top-level window, waits
 * until the server shows it, and only then sends input or reads pixels. Effects arrive through the
 * message loop, so results are polled with PumpUntil before the final checks.
 */
#include "WindowFixture.h"
#include "X11Support.h"
#include "XwdImage.h"

#include "UI/IWindowBehavior.h"

using namespace PlatformDisplayTest;
using namespace UITest;

using X11LibraryWindows = XServerFixture;

TEST_F(X11LibraryWindows, AChildWindowOnScreenShowsWhatItPainted)
{
    ColourWindow top, child;
    ASSERT_TRUE(MakeTopLevel(top, "Lumivane library window", RECT{60, 70, 300, 230}));
    top.m_colourImp->colour = RGB(240, 240, 240);
    ASSERT_TRUE(child.Create(nullptr, &top, IWindow::Point(30, 20), IWindow::Point(120, 80)));
    child.m_colourImp->colour = RGB(30, 90, 200);
    child.Show(true);
    Window shown = WaitForWindow("Lumivane library window");
    ASSERT_NE(shown, 0u);
    // A second picture, taken without the server; it gives the size that the server's picture must
    // have, 300 - 60 = 240 wide, and shows whether the child painted at all.
    Platform::Testing::Image captured = Platform::Testing::CaptureWindow(top.GetHandle());
    ASSERT_EQ(captured.width, 240);
    XwdImage onScreen;
    int differing = -1;
    PumpUntil([&] {
        if (!XwdImage::Take(shown, onScreen) || onScreen.width != captured.width ||
            onScreen.height != captured.height)
            return false;
        differing = 0;
        // The child is 120 x 80 at (30, 20), so it covers x 30 to 149 and y 20 to 99; the point
        // (200, 130) checked below lies clear of it.
        for (int y = 20; y < 100; ++y)
            for (int x = 30; x < 150; ++x)
                differing += onScreen.At(x, y) != RGB(30, 90, 200);
        return differing == 0;
    });
    ASSERT_GE(differing, 0) << "xwd could not read the window";
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(onScreen.At(10, 10), RGB(240, 240, 240));
    EXPECT_EQ(onScreen.At(200, 130), RGB(240, 240, 240));
    EXPECT_EQ(captured.At(31, 21), RGB(30, 90, 200));
}

TEST_F(X11LibraryWindows, AWindowManagerCloseGoesThroughOnClose)
{
    ColourWindow top;
    ASSERT_TRUE(MakeTopLevel(top, "Lumivane closing", RECT{80, 80, 280, 200}));
    HWND handle = top.GetHandle();
    Window shown = WaitForWindow("Lumivane closing");
    ASSERT_NE(shown, 0u);
    auto deleteWindow = [&] { SendWindowManagerClose(shown); };
    // The first request is refused: OnClose is called, yet the window has to stay alive and
    // mapped, so that the second request can go to the same X window.
    top.mayClose = false;
    deleteWindow();
    EXPECT_TRUE(PumpUntil([&] { return top.Count("OnClose") == 1; }));
    EXPECT_TRUE(IsWindow(handle));
    EXPECT_TRUE(IsMapped(shown));

    top.mayClose = true;
    deleteWindow();
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(handle); }));
    // One refused and one granted request make two calls of OnClose, but only the granted one
    // leads to OnDestroy.
    EXPECT_EQ(top.Count("OnClose"), 2);
    EXPECT_EQ(top.Count("OnDestroy"), 1);
    EXPECT_EQ(top.GetHandle(), nullptr);
    EXPECT_TRUE(PumpUntil([&] { return FindByName("Lumivane closing") == 0; }));
}

namespace {

// Writes down the course of a drag with runs of moves folded into one entry, so down, move, move,
// up is kept as down, move, up and the number of motion events does not matter.
class DragRecorder : public Tessarin::UI::IWindowBehavior {
public:
    std::vector<std::string> calls;
    bool OnStartDrag(const Tessarin::UI::MouseEvent&, bool&) override { return true; }
    void OnLeftButtonDown(const Tessarin::UI::MouseEvent&, bool&) override { calls.push_back("down"); }
    void OnMouseMove(const Tessarin::UI::MouseEvent&, bool&) override
    {
        if (calls.empty() || calls.back() != "move")
            calls.push_back("move");
    }
    void OnLeftButtonUp(const Tessarin::UI::MouseEvent&, bool&) override { calls.push_back("up"); }
};

}  // namespace

TEST_F(X11LibraryWindows, AnXTestDragReachesABehaviourWithThePointerGrabbed)
{
    // Declared before the window, so it is destroyed after the window that was given its address.
    DragRecorder behavior;
    ColourWindow top;
    ASSERT_TRUE(MakeTopLevel(top, "Lumivane drag", RECT{100, 100, 400, 300}));
    top.SetAutoCapture(true);
    top.AddBehavior(&behavior);
    Window shown = WaitForWindow("Lumivane drag");
    ASSERT_NE(shown, 0u);
    XTestFakeMotionEvent(m_x, DefaultScreen(m_x), 150, 150, CurrentTime);
    // The button is pressed and left down, so that the capture and the grab can be looked at in
    // the middle of the drag.
    XTestFakeButtonEvent(m_x, Button1, True, CurrentTime);
    XFlush(m_x);
    EXPECT_TRUE(PumpUntil([&] { return !behavior.calls.empty(); }));
    EXPECT_EQ(GetCapture(), top.GetHandle());
    // Another client cannot take the pointer while the drag holds it.
    XSync(m_x, False);
    const int grabbed = XGrabPointer(m_x, DefaultRootWindow(m_x), False, ButtonPressMask, GrabModeAsync,
                                     GrabModeAsync, 0, 0, CurrentTime);
    EXPECT_EQ(grabbed, AlreadyGrabbed);
    // If the grab succeeded after all, it is given back, so that the rest of the drag and later
    // tests find the pointer free.
    if (grabbed == GrabSuccess)
        XUngrabPointer(m_x, CurrentTime);
    // Three motions, to x = 160, 180 and 200, which the recorder folds into a single move.
    for (int x = 160; x <= 200; x += 20)
        XTestFakeMotionEvent(m_x, DefaultScreen(m_x), x, 160, CurrentTime);
    XTestFakeButtonEvent(m_x, Button1, False, CurrentTime);
    XFlush(m_x);
    EXPECT_TRUE(PumpUntil([&] { return !behavior.calls.empty() && behavior.calls.back() == "up"; }));
    EXPECT_EQ(behavior.calls, (std::vector<std::string>{"down", "move", "up"}));
    // The release must end both the capture taken on the press and the behaviour's own drag state.
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(behavior.IsDragging(&top));
}
