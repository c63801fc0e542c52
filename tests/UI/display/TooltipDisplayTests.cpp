#include "WindowFixture.h"
#include "X11Support.h"

#include "GLUI/GLControls/Tooltip.h"

#include <vector>

using namespace PlatformDisplayTest;
using namespace UITest;

namespace {

// A top-level library window that writes down where left presses reached it.
class PressedWindow : public ColourWindow {
public:
    std::vector<IWindow::Point> presses;
    void OnLeftButtonDown(const IWindow::Point& position, int32_t) override { presses.push_back(position); }
};

}  // namespace

using X11Tooltip = XServerFixture;

TEST_F(X11Tooltip, AShownTipHoldsThePointerAndAClickElsewhereHidesItAndReachesTheWindowBelow)
{
    PressedWindow below;
    ASSERT_TRUE(MakeTopLevel(below, "Lumivane below the tip", RECT{100, 100, 400, 300}));
    Window shown = WaitForWindow("Lumivane below the tip");
    ASSERT_NE(shown, 0u);
    const RECT onScreen = Geometry(shown);

    Tessarin::UI::Tooltip tip;
    tip.ShowTip("A tip on the server", IWindow::Point(onScreen.left + 20, onScreen.top + 20), 9.0f, &below, 3,
                IWindow::Point(2, 1), IWindow::Rectangle(0, 0, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return tip.IsVisible(); }));
    EXPECT_EQ(GetCapture(), tip.GetHandle());
    // Another client cannot take the pointer while the tip holds it.
    int grabbed = GrabSuccess;
    PumpUntil([&] {
        XSync(m_x, False);
        grabbed = XGrabPointer(m_x, DefaultRootWindow(m_x), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, 0,
                               0, CurrentTime);
        if (grabbed == GrabSuccess)
            XUngrabPointer(m_x, CurrentTime);
        return grabbed == AlreadyGrabbed;
    });
    EXPECT_EQ(grabbed, AlreadyGrabbed);

    // A click on the window well away from the tip.
    const int x = onScreen.left + 200;
    const int y = onScreen.top + 150;
    XTestFakeMotionEvent(m_x, DefaultScreen(m_x), x, y, CurrentTime);
    XTestFakeButtonEvent(m_x, Button1, True, CurrentTime);
    XTestFakeButtonEvent(m_x, Button1, False, CurrentTime);
    XFlush(m_x);
    EXPECT_TRUE(PumpUntil([&] { return !tip.IsVisible() && !below.presses.empty(); }));
    EXPECT_FALSE(tip.IsVisible());
    ASSERT_EQ(below.presses.size(), 1u);
    const IWindow::Point expected = below.ScreenToClientPoint(IWindow::Point(x, y));
    EXPECT_EQ(below.presses[0].x, expected.x);
    EXPECT_EQ(below.presses[0].y, expected.y);
    EXPECT_NE(GetCapture(), tip.GetHandle());
    // The pointer is free again.
    XSync(m_x, False);
    grabbed = XGrabPointer(m_x, DefaultRootWindow(m_x), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, 0, 0,
                           CurrentTime);
    EXPECT_EQ(grabbed, GrabSuccess);
    if (grabbed == GrabSuccess)
        XUngrabPointer(m_x, CurrentTime);
    XFlush(m_x);
    below.Destroy();
}

// A control under the tip takes the click through its own procedure, press and release: a check box checks.
TEST_F(X11Tooltip, AClickOverAShownTipWorksTheControlBeneathIt)
{
    PressedWindow below;
    ASSERT_TRUE(MakeTopLevel(below, "Lumivane control below the tip", RECT{100, 100, 400, 300}));
    Window shown = WaitForWindow("Lumivane control below the tip");
    ASSERT_NE(shown, 0u);
    HWND box = CreateWindowExA(0, "BUTTON", "Check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 20, 20, 120, 24,
                               below.GetHandle(), nullptr, nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    RECT boxRect{};
    GetWindowRect(box, &boxRect);

    Tessarin::UI::Tooltip tip;
    // The tip lies over the box, as a tip shown at the pointer does.
    tip.ShowTip("A tip over the box", IWindow::Point(boxRect.left + 30, boxRect.top + 4), 9.0f, &below, 3,
                IWindow::Point(2, 1), IWindow::Rectangle(0, 0, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return tip.IsVisible(); }));
    XTestFakeMotionEvent(m_x, DefaultScreen(m_x), boxRect.left + 40, boxRect.top + 10, CurrentTime);
    XTestFakeButtonEvent(m_x, Button1, True, CurrentTime);
    XTestFakeButtonEvent(m_x, Button1, False, CurrentTime);
    XFlush(m_x);
    EXPECT_TRUE(PumpUntil([&] { return SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }))
        << "the click over the tip is lost";
    EXPECT_FALSE(tip.IsVisible());
    below.Destroy();
}
