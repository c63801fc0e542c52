#include "TestWorkflow.h"
#include "WindowFixture.h"

#include "UI/IWindowBehavior.h"

using namespace UITest;
using Tessarin::UI::ISimpleWindowBehavior;
using Tessarin::UI::IWindowBehavior;
using Tessarin::UI::MouseEvent;
using Tessarin::UI::WindowBehaviorManager;

namespace {

// A behaviour that may accept drags, may be a default one, and counts the presses that reach it.
class CountingBehavior : public IWindowBehavior {
public:
    bool accept = true;
    bool isDefault = false;
    int starts = 0;
    int presses = 0;
    int moves = 0;
    bool OnStartDrag(const MouseEvent&, bool&) override
    {
        ++starts;
        return accept;
    }
    bool IsDefaultBehavior() override { return isDefault; }
    void OnLeftButtonDown(const MouseEvent&, bool&) override { ++presses; }
    void OnMouseMove(const MouseEvent&, bool&) override { ++moves; }
    bool WantsHoverMoves(IWindow*) override { return true; }
};

class Manager : public WindowBehaviorManager {
public:
    void OnButtonDown(const MouseEvent&, std::vector<ISimpleWindowBehavior*>&, bool&) override {}
    void OnButtonUp(const MouseEvent&, std::vector<ISimpleWindowBehavior*>&, bool&) override {}
    using WindowBehaviorManager::SetSecondaryDragging;
};

// A window with a behaviour manager, as GL windows have.
class ManagedWindow : public RecordingWindow {
public:
    Manager manager;
    WindowBehaviorManager* GetBehaviorManager() override { return &manager; }
};

MouseEvent EventOn(IWindow* window, int32_t flags)
{
    MouseEvent event;
    event.window = window;
    event.flags = flags;
    event.position = IWindow::Point(4, 5);
    return event;
}

}  // namespace

TEST(WindowBehaviors, IdsComeFromOneCounterAndCopiesTakeANewOne)
{
    CountingBehavior first;
    ISimpleWindowBehavior simple;
    CountingBehavior copy(first);
    ISimpleWindowBehavior simpleCopy(simple);
    EXPECT_GE(first.GetID(), 1);
    EXPECT_EQ(simple.GetID(), first.GetID() + 1);
    EXPECT_EQ(copy.GetID(), first.GetID() + 2);
    EXPECT_EQ(simpleCopy.GetID(), first.GetID() + 3);
}

TEST(WindowBehaviors, DragsAreCountedPerWindowAndKeepTheKeyMask)
{
    Tessarin::UI::Window window, other;
    CountingBehavior behavior;
    bool redraw = false;
    EXPECT_FALSE(behavior.StartDrag(EventOn(&window, 0x10), redraw));
    EXPECT_EQ(behavior.starts, 0);

    behavior.SetWindow(&window);
    EXPECT_TRUE(behavior.StartDrag(EventOn(&window, 0x10), redraw));
    behavior.IncrementMovementCounter(&window);
    EXPECT_TRUE(behavior.StartDrag(EventOn(&window, 0x50), redraw));
    EXPECT_EQ(behavior.GetDragStartCounter(&window), 2);
    // A second press does not reset the movement.
    EXPECT_EQ(behavior.GetMovementCounter(&window), 1);
    behavior.EndDrag(EventOn(&window, 0x40), redraw);
    EXPECT_EQ(behavior.GetDragStartCounter(&window), 1);
    EXPECT_TRUE(behavior.IsDragging(&window));
    behavior.EndDrag(EventOn(&window, 2), redraw);
    EXPECT_EQ(behavior.GetDragStartCounter(&window), 0);
    EXPECT_EQ(behavior.GetCurrentKeyMask(&window), 2);
    behavior.DecrementDragStartCounter(&window);
    EXPECT_EQ(behavior.GetDragStartCounter(&window), 0);
    IWindow::Point start;
    EXPECT_TRUE(behavior.GetDragStart(&window, start));
    EXPECT_EQ(start, IWindow::Point(4, 5));
    EXPECT_FALSE(behavior.GetDragStart(&other, start));
    EXPECT_EQ(behavior.GetCurrentKeyMask(&other), 0);

    CountingBehavior refusing;
    refusing.accept = false;
    refusing.SetWindow(&window);
    EXPECT_FALSE(refusing.StartDrag(EventOn(&window, 0x10), redraw));
    EXPECT_FALSE(refusing.IsDragging(&window));
    refusing.OnDestroy(&window);
    EXPECT_TRUE(refusing.GetWindow().empty());
}

using ManagedWindows = WindowTest;

TEST_F(ManagedWindows, PressesReachOnlyTheChosenOrTheDefaultBehaviours)
{
    // Behaviours outlive the windows they are attached to.
    CountingBehavior plain, byDefault, disabled;
    LumivaneTest::TestWorkflow workflow;
    ManagedWindow window;
    ASSERT_TRUE(MakeChild(window, 0, 0, 100, 100));
    window.SetWorkflow(&workflow);
    byDefault.isDefault = true;
    disabled.isDefault = true;
    disabled.Disable();
    window.AddBehavior(&plain);
    window.AddBehavior(&byDefault);
    window.AddBehavior(&disabled);
    HWND handle = window.GetHandle();

    SendMessageA(handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    EXPECT_EQ(plain.presses, 0);
    EXPECT_EQ(byDefault.presses, 1);
    EXPECT_EQ(disabled.presses, 0);
    SendMessageA(handle, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));

    // The press itself promotes the hover value, so the choice is made through the hover.
    workflow.SelectHover(SelectionSet_IWindowBehavior::WindowBehavior(), plain.GetID()).IsTrue();
    SendMessageA(handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    EXPECT_EQ(plain.presses, 1);
    EXPECT_EQ(byDefault.presses, 1);
    SendMessageA(handle, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));

    // While a secondary behaviour drags, no primary one gets anything.
    window.manager.SetSecondaryDragging(true);
    const int moves = plain.moves + byDefault.moves;
    SendMessageA(handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    SendMessageA(handle, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_EQ(plain.presses, 1);
    EXPECT_EQ(plain.moves + byDefault.moves, moves);
    window.SetWorkflow(nullptr);
}
