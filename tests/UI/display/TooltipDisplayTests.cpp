#include "WindowFixture.h"
#include "X11Support.h"

#include "GLUI/GLControls/Tooltip.h"

#include <vector>

using namespace PlatformDisplayTest;
using namespace UITest;

namespace {

// A top-level library window that writes down where left presses, moves and wheel turns reached it.
class PressedWindow : public ColourWindow {
public:
    std::vector<IWindow::Point> presses;
    std::vector<IWindow::Point> moves;
    std::vector<int32_t> turns;
    void OnLeftButtonDown(const IWindow::Point& position, int32_t) override { presses.push_back(position); }
    void OnMouseMove(const IWindow::Point& position, int32_t) override { moves.push_back(position); }
    void OnMouseWheel(const IWindow::Point&, int32_t, int32_t delta) override { turns.push_back(delta); }
};

}  // namespace

class X11Tooltip : public XServerFixture {
protected:
    // The pointer where a hand puts it, on the X server.
    void MoveTo(int x, int y)
    {
        XTestFakeMotionEvent(m_x, DefaultScreen(m_x), x, y, CurrentTime);
        XFlush(m_x);
    }
    void Press(unsigned button)
    {
        XTestFakeButtonEvent(m_x, button, True, CurrentTime);
        XTestFakeButtonEvent(m_x, button, False, CurrentTime);
        XFlush(m_x);
    }
    bool PointerIsFree()
    {
        XSync(m_x, False);
        const int grabbed = XGrabPointer(m_x, DefaultRootWindow(m_x), False, ButtonPressMask, GrabModeAsync,
                                         GrabModeAsync, 0, 0, CurrentTime);
        if (grabbed == GrabSuccess)
            XUngrabPointer(m_x, CurrentTime);
        XFlush(m_x);
        return grabbed == GrabSuccess;
    }
    // The window shown on the server at 100, 100, 300 x 200; its place on the screen.
    RECT Place(PressedWindow& window, const std::string& title)
    {
        if (!MakeTopLevel(window, title.c_str(), RECT{100, 100, 400, 300}))
            return RECT{};
        const Window shown = WaitForWindow(title);
        return shown != 0 ? Geometry(shown) : RECT{};
    }
    void ShowOver(Tessarin::UI::Tooltip& tip, PressedWindow& owner, const IWindow::Point& at)
    {
        tip.ShowTip("A tip on the server", at, 9.0f, &owner, 3, IWindow::Point(2, 1), IWindow::Rectangle(0, 0, 0, 0));
    }
};

// The tip holds nothing: the pointer stays free, the window beneath it takes the moves over the tip and the first
// click, and the click hides the tip.
TEST_F(X11Tooltip, AShownTipLeavesThePointerToTheWindowBeneathAndAClickHidesIt)
{
    PressedWindow below;
    const RECT onScreen = Place(below, "Lumivane below the tip");
    ASSERT_GT(onScreen.right, onScreen.left);

    Tessarin::UI::Tooltip tip;
    const IWindow::Point at(onScreen.left + 20, onScreen.top + 20);
    MoveTo(at.x, at.y - 10);
    ASSERT_TRUE(PumpUntil([&] { return !below.moves.empty(); }));
    ShowOver(tip, below, at);
    ASSERT_TRUE(PumpUntil([&] { return tip.IsVisible(); }));
    EXPECT_NE(GetCapture(), tip.GetHandle());
    EXPECT_TRUE(PointerIsFree()) << "the tip grabbed the pointer";

    // Over the tip itself the pointer still works the window.
    const size_t movesBefore = below.moves.size();
    MoveTo(at.x + 10, at.y + 5);
    ASSERT_TRUE(PumpUntil([&] { return below.moves.size() > movesBefore; })) << "the tip took the move";
    const IWindow::Point expected = below.ScreenToClientPoint(IWindow::Point(at.x + 10, at.y + 5));
    EXPECT_EQ(below.moves.back().x, expected.x);
    EXPECT_EQ(below.moves.back().y, expected.y);
    EXPECT_TRUE(tip.IsVisible()) << "one move over the tip keeps it";

    Press(Button1);
    EXPECT_TRUE(PumpUntil([&] { return !tip.IsVisible() && below.presses.size() == 1; }));
    ASSERT_EQ(below.presses.size(), 1u) << "the first click reaches the window";
    EXPECT_EQ(below.presses[0].x, expected.x);
    EXPECT_EQ(below.presses[0].y, expected.y);
    EXPECT_FALSE(tip.IsVisible());
    below.Destroy();
}

// The wheel turns in the window beneath as it would without the tip, and the pointer's leaving the window the tip
// is about hides it at once.
TEST_F(X11Tooltip, TheWheelReachesTheWindowBeneathAndLeavingTheWindowHidesTheTip)
{
    PressedWindow below;
    const RECT onScreen = Place(below, "Lumivane turned under the tip");
    ASSERT_GT(onScreen.right, onScreen.left);
    Tessarin::UI::Tooltip tip;
    const IWindow::Point at(onScreen.left + 40, onScreen.top + 40);
    MoveTo(at.x + 5, at.y + 5);
    ShowOver(tip, below, at);
    ASSERT_TRUE(PumpUntil([&] { return tip.IsVisible(); }));
    Press(Button4);
    EXPECT_TRUE(PumpUntil([&] { return !tip.IsVisible() && below.turns.size() == 1; }));
    ASSERT_EQ(below.turns.size(), 1u) << "the tip took the turn";
    EXPECT_GT(below.turns[0], 0);

    // Out of the window by its right edge onto the next one, a single move: gone.
    PressedWindow beside;
    ASSERT_TRUE(MakeTopLevel(beside, "Lumivane beside the tip", RECT{420, 100, 600, 300}));
    const Window besideShown = WaitForWindow("Lumivane beside the tip");
    ASSERT_NE(besideShown, 0u);
    const RECT besideOnScreen = Geometry(besideShown);
    MoveTo(at.x + 5, at.y + 5);
    ShowOver(tip, below, at);
    ASSERT_TRUE(PumpUntil([&] { return tip.IsVisible(); }));
    MoveTo(besideOnScreen.left + 30, besideOnScreen.top + 30);
    EXPECT_TRUE(PumpUntil([&] { return !tip.IsVisible(); })) << "the tip stays after the pointer left its window";
    beside.Destroy();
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
