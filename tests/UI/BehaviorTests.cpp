/*
 * Checks how mouse input reaches the behaviours attached to a window, and how windows and
 * behaviours let go of each other. The behaviours count what gets to them, while the tests either
 * call the drag methods directly or send mouse messages to native windows. A window does not own
 * the behaviours added to it, and a behaviour keeps a record of its windows, so removal or
 * destruction on one side has to be followed on the other. With a behaviour manager, a press goes
 * only to the chosen behaviour or, without a choice, to the default one.
 */
#include "TestWorkflow.h"
#include "WindowFixture.h"

#include "UI/IWindowBehavior.h"

#include <functional>
#include <memory>

using namespace UITest;
using Tessarin::UI::ISimpleWindowBehavior;
using Tessarin::UI::IWindowBehavior;
using Tessarin::UI::MouseEvent;
using Tessarin::UI::WindowBehaviorManager;

namespace {

// A behaviour that may accept drags, may be a default one, and counts the presses that reach it.
class CountingBehavior : public IWindowBehavior {
public:
    // The answer OnStartDrag gives; with false, StartDrag fails and the window does not count as
    // dragging.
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

// The button hooks do nothing, and the using declaration makes SetSecondaryDragging callable from
// a test.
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

// The position is fixed at (4, 5), which the drag test reads back as the start of the drag.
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
    // A copy must not share its source's ID. If first has n, simple has n+1, this copy n+2 and
    // simpleCopy n+3.
    CountingBehavior copy(first);
    ISimpleWindowBehavior simpleCopy(simple);
    // Only a lower bound, since behaviours made by earlier tests in the same process advance the
    // counter too.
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
    // A window that was never set is turned down before OnStartDrag is even asked, so starts stays
    // 0.
    EXPECT_FALSE(behavior.StartDrag(EventOn(&window, 0x10), redraw));
    EXPECT_EQ(behavior.starts, 0);

    behavior.SetWindow(&window);
    EXPECT_TRUE(behavior.StartDrag(EventOn(&window, 0x10), redraw));
    behavior.IncrementMovementCounter(&window);
    EXPECT_TRUE(behavior.StartDrag(EventOn(&window, 0x50), redraw));
    EXPECT_EQ(behavior.GetDragStartCounter(&window), 2);
    // A second press does not reset the movement.
    EXPECT_EQ(behavior.GetMovementCounter(&window), 1);
    // Two starts need two ends: the counter goes from 2 to 1 here, which still counts as dragging,
    // and to 0 with the next end.
    behavior.EndDrag(EventOn(&window, 0x40), redraw);
    EXPECT_EQ(behavior.GetDragStartCounter(&window), 1);
    EXPECT_TRUE(behavior.IsDragging(&window));
    behavior.EndDrag(EventOn(&window, 2), redraw);
    EXPECT_EQ(behavior.GetDragStartCounter(&window), 0);
    // The mask is that of the latest event, here the 2 passed to the last EndDrag.
    EXPECT_EQ(behavior.GetCurrentKeyMask(&window), 2);
    // At zero a further decrement changes nothing; the counter does not go negative.
    behavior.DecrementDragStartCounter(&window);
    EXPECT_EQ(behavior.GetDragStartCounter(&window), 0);
    IWindow::Point start;
    // The start point outlasts the drag, while a window that was never set has neither a start
    // point nor a mask.
    EXPECT_TRUE(behavior.GetDragStart(&window, start));
    EXPECT_EQ(start, IWindow::Point(4, 5));
    EXPECT_FALSE(behavior.GetDragStart(&other, start));
    EXPECT_EQ(behavior.GetCurrentKeyMask(&other), 0);

    CountingBehavior refusing;
    refusing.accept = false;
    refusing.SetWindow(&window);
    EXPECT_FALSE(refusing.StartDrag(EventOn(&window, 0x10), redraw));
    EXPECT_FALSE(refusing.IsDragging(&window));
    // Being told that the window is gone also drops it from the behaviour's own record.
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

    // Nothing is chosen yet, so only the enabled default gets the press; being a default does not
    // help a disabled one.
    SendMessageA(handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    EXPECT_EQ(plain.presses, 0);
    EXPECT_EQ(byDefault.presses, 1);
    EXPECT_EQ(disabled.presses, 0);
    SendMessageA(handle, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));

    // The press itself promotes the hover value, so the choice is made through the hover.
    workflow.SelectHover(SelectionSet_IWindowBehavior::WindowBehavior(), plain.GetID()).IsTrue();
    // The choice replaces the default instead of adding to it: plain goes to 1 and byDefault stays
    // at 1.
    SendMessageA(handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    EXPECT_EQ(plain.presses, 1);
    EXPECT_EQ(byDefault.presses, 1);
    SendMessageA(handle, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));

    // While a secondary behaviour drags, no primary one gets anything.
    window.manager.SetSecondaryDragging(true);
    // Taken as a base, because the earlier messages may already have counted as moves.
    const int moves = plain.moves + byDefault.moves;
    SendMessageA(handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    SendMessageA(handle, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_EQ(plain.presses, 1);
    EXPECT_EQ(plain.moves + byDefault.moves, moves);
    window.SetWorkflow(nullptr);
}

namespace {

// A behaviour that records every press and the windows it was told are gone; the press handler may run a step.
class LeavingBehavior : public CountingBehavior {
public:
    // One entry per call, in order, so a test sees both which windows were reported and whether
    // one was reported twice.
    std::vector<IWindow*> gone;
    std::function<void()> onPress;
    void OnLeftButtonDown(const MouseEvent& event, bool& redraw) override
    {
        // Counted before the step runs, so a press is recorded whatever the step then removes or
        // destroys.
        CountingBehavior::OnLeftButtonDown(event, redraw);
        if (onPress)
            onPress();
    }
    void OnDestroy(IWindow* window) override
    {
        gone.push_back(window);
        // The base call drops the window from the behaviour's record; without it GetWindow would
        // still list it.
        CountingBehavior::OnDestroy(window);
    }
};

// The move comes first so that the pointer is over the window before the press, and the release
// ends the press so that the next click starts afresh.
void Click(HWND handle)
{
    SendMessageA(handle, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    SendMessageA(handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageA(handle, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

}  // namespace

using BehaviorLifetimes = WindowTest;

TEST_F(BehaviorLifetimes, ABehaviorDestroyedFirstLeavesEveryWindowThatHoldsIt)
{
    RecordingWindow first, second;
    ASSERT_TRUE(MakeChild(first, 0, 0, 50, 50));
    ASSERT_TRUE(MakeChild(second, 50, 0, 50, 50));
    LeavingBehavior staying;
    auto leaving = std::make_unique<LeavingBehavior>();
    first.AddBehavior(leaving.get());
    first.AddBehavior(&staying);
    // Added a second time on purpose: destroying the behaviour must take out both entries, not
    // just the first one found.
    first.AddBehavior(leaving.get());
    second.AddBehavior(leaving.get());
    Click(first.GetHandle());
    EXPECT_EQ(leaving->presses, 2) << "added twice, it is called twice";

    // Under AddressSanitizer a dangling entry is a use after free on the next input.
    leaving.reset();
    // By now first must have lost two entries and second its only one. Of these two clicks just
    // the one on first reaches staying, which brings it to 2.
    Click(first.GetHandle());
    Click(second.GetHandle());
    EXPECT_EQ(staying.presses, 2);
    first.Destroy();
    EXPECT_EQ(staying.gone, std::vector<IWindow*>{&first});
    second.Destroy();
}

TEST_F(BehaviorLifetimes, RemoveBehaviorTakesItOutAndTellsIt)
{
    RecordingWindow window, other;
    ASSERT_TRUE(MakeChild(window, 0, 0, 50, 50));
    ASSERT_TRUE(MakeChild(other, 50, 0, 50, 50));
    LeavingBehavior removed, kept;
    window.AddBehavior(&removed);
    window.AddBehavior(&kept);
    other.AddBehavior(&removed);
    window.RemoveBehavior(&removed);
    // OnDestroy is called on removal too, although the window itself lives on.
    EXPECT_EQ(removed.gone, std::vector<IWindow*>{&window});
    EXPECT_EQ(removed.GetWindow(), std::vector<IWindow*>{&other}) << "its record of the window is dropped";
    // Removing it again, or removing null, is allowed and does nothing.
    window.RemoveBehavior(&removed);
    window.RemoveBehavior(nullptr);
    EXPECT_EQ(removed.gone.size(), 1u) << "a behaviour the window does not hold is not told again";
    Click(window.GetHandle());
    EXPECT_EQ(removed.presses, 0);
    EXPECT_EQ(kept.presses, 1);
    // Leaving one window does not affect the other, which still delivers the press.
    Click(other.GetHandle());
    EXPECT_EQ(removed.presses, 1);
    window.Destroy();
    other.Destroy();
    EXPECT_EQ(kept.gone, std::vector<IWindow*>{&window});
}

TEST_F(BehaviorLifetimes, AHandlerMayDestroyOrRemoveAnotherBehaviorOfItsWindow)
{
    RecordingWindow window;
    ASSERT_TRUE(MakeChild(window, 0, 0, 50, 50));
    LeavingBehavior first, last;
    auto victim = std::make_unique<LeavingBehavior>();
    window.AddBehavior(&first);
    window.AddBehavior(victim.get());
    window.AddBehavior(&last);
    // This runs in the middle of the window's walk over its three behaviours and frees the very
    // next one.
    first.onPress = [&] { victim.reset(); };
    Click(window.GetHandle());
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(last.presses, 1) << "the walk goes on past the entry that left";

    // The removed entry has not been reached yet in this walk, so it must be skipped: last stays
    // at 1 press.
    first.onPress = [&] { window.RemoveBehavior(&last); };
    Click(window.GetHandle());
    EXPECT_EQ(last.presses, 1);
    EXPECT_EQ(last.gone, std::vector<IWindow*>{&window});
    first.onPress = nullptr;
    Click(window.GetHandle());
    // One press for each of the three clicks, so changing the list never made the walk skip or
    // repeat the first entry.
    EXPECT_EQ(first.presses, 3);
    window.Destroy();
}
