/*
 * Checks how a window's RenderingCompanion turns mouse events into hovers, selections, commands
 * and drags. A test gives the window a script that fills in the pick results, sends events through
 * the fixture's helpers and then imitates the release of the GL context, because a pick takes
 * effect only then. Hover picks start from timer ticks, so those tests pump the message loop until
 * the pick has been counted. The outcome is read from the screen, which is the window's workflow,
 * and from probe behaviours that record their calls.
 */
#include "Corlune/RenderingCompanion.h"
#include "MessagePump.h"
#include "PointerTestSupport.h"
#include "GLUI/IGL/IGLWindow.h"
#include "UI/IWindowBehavior.h"
#include "UI/PickResults.h"
#include "Workflow/IWorkflow.h"
#include "Zephrin/Script.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace Tessarin;
using Corlune::RenderingCompanion;
using Workflow::SelectionRequest;

namespace {

using CorluneTest::PointerScreen;
using CorluneTest::PointerWindow;

// A simple behaviour that takes drags when told to and counts what reaches it.
class DragProbe : public UI::ISimpleWindowBehavior {
public:
    explicit DragProbe(bool accepts) : m_accepts(accepts) {}
    // Wanting the drag every time leaves the decision to OnStartDrag's answer alone.
    bool WantsDrag(Workflow::IWorkflow*, int32_t) override { return true; }
    bool OnStartDrag(const UI::MouseEvent&, const Tools::Ray3D<float>& ray, bool&) override
    {
        // Counted even when the drag is then refused, so a test can tell a behaviour that was
        // asked from one that was passed over.
        ++starts;
        startRay = ray;
        return m_accepts;
    }
    void OnDrag(const UI::MouseEvent&, const Tools::Ray3D<float>&, bool&) override { ++drags; }

    int starts = 0;
    int drags = 0;
    Tools::Ray3D<float> startRay;

private:
    bool m_accepts;
};

// A behaviour whose drag is one undo step, as the landmark placing's is: the step begins with the drag and ends
// with it, and the history's lock is held by the thread that began it.
class UndoBracketDrag : public UI::ISimpleWindowBehavior {
public:
    explicit UndoBracketDrag(Zephrin::Script& history) : m_history(history) {}
    bool WantsDrag(Workflow::IWorkflow*, int32_t) override { return true; }
    bool OnStartDrag(const UI::MouseEvent&, const Tools::Ray3D<float>&, bool&) override
    {
        // The thread is noted because the step has to be ended by the thread that began it.
        // BeginAction's result is the answer to the drag, so a step that cannot be opened refuses
        // the drag.
        startThread = std::this_thread::get_id();
        return m_history.BeginAction("Drag");
    }
    void OnEndDrag(const UI::MouseEvent&, bool&) override { m_history.EndAction(); }

    std::thread::id startThread;

private:
    Zephrin::Script& m_history;
};

// Builds a pick result at the fixed point (1, 2, 3) with the normal (0, 0, -1), which the drag
// test finds again as the origin and direction of the start ray. The flags go into eventMask
// unchanged and decide which mouse events the hit answers.
UI::PickInfo Hit(bool screen, int flags, std::vector<SelectionRequest> requests)
{
    UI::PickInfo hit(screen);
    hit.eventMask = flags;
    hit.selection = std::move(requests);
    hit.point = Tools::Point3D<float>(1, 2, 3);
    hit.normal = Tools::Vector3D<float>(0, 0, -1);
    return hit;
}

class CompanionPointer : public testing::Test {
protected:
    void SetUp() override { window.SetWorkflow(&screen); }
    void TearDown() override
    {
        // The companion is stopped while the workflow is still set; in the other order a late pick
        // could meet a window without one.
        companion().Stop();
        window.SetWorkflow(nullptr);
    }

    RenderingCompanion& companion() { return window.GetRenderingCompanion(); }

    // The helpers below all use the default position, so repeated moves report the same point and
    // only the flags differ.
    UI::MouseEvent Event(int flags, int x = 5, int y = 6)
    {
        UI::MouseEvent event;
        event.window = &window;
        event.flags = flags;
        event.position = Tools::Vector2D<int>(x, y);
        return event;
    }
    void Move(int flags = 0)
    {
        // The redraw answer is dropped, since these tests look at picks, selections and drags.
        bool redraw = false;
        companion().MouseMove(Event(flags), behaviors, redraw);
    }
    void Press(int flags)
    {
        bool redraw = false;
        companion().ButtonDown(Event(flags), behaviors, redraw);
    }
    // With an argument this is the release of the mouse button; the overload without one is the
    // release of the GL context. Release(0) and Release() are different steps, and a click needs
    // the second to take effect.
    void Release(int flags)
    {
        bool redraw = false;
        companion().ButtonUp(Event(flags), behaviors, redraw);
    }
    // The context is released: the queued picks act.
    void Release() { companion().OnPostProcessAfterGLContextRelease(); }

    // Timer ticks come in through the message loop of the program's first thread.
    bool WaitForPicks(int count)
    {
        // The count may already have gone past the wanted number when it is looked at, hence >=
        // and not ==.
        return LumivaneTest::PumpMessagesUntil([&] { return window.picks.load() >= count; });
    }
    static void Pump(int milliseconds)
    {
        // The condition is never true, so messages are pumped for the whole time. This serves to
        // show that nothing further happens.
        LumivaneTest::PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(milliseconds));
    }

    PointerScreen screen;
    PointerWindow window;
    // Not owned: tests fill it with pointers to their local probes. The order matters, since a
    // drag is offered to the behaviours from the front.
    std::vector<UI::ISimpleWindowBehavior*> behaviors;
};

}  // namespace

TEST_F(CompanionPointer, ARestingMouseHoversTheFirstHitOnceAndUnhoversTheOtherOfferedSets)
{
    // Others starts out hovered at 8, so the -1 at the end proves that the hover was taken away
    // and not merely never set.
    screen.SelectHover(SelectionSet_PointerTest::Others(), 8).IsTrue();
    window.script = [](UI::PickResults& results) {
        results.GetHits().push_back(Hit(false, 13, {SelectionRequest(SelectionSet_PointerTest::Marks(), 3, 9)}));
        // Both sets are offered for hovering, but only Marks has a hit. Others, offered without
        // one, has to lose its hover.
        results.InsertByFlags(SelectionSet_PointerTest::Marks(), UI::PickResults::kHover);
        results.InsertByFlags(SelectionSet_PointerTest::Others(), UI::PickResults::kHover);
    };
    // No messages are pumped between these moves, so no timer tick can get in and the pick count
    // has to stay at 0.
    for (int i = 0; i < 10; ++i)
        Move();
    EXPECT_EQ(window.picks.load(), 0) << "no pick while the mouse moves";
    ASSERT_TRUE(WaitForPicks(1));
    // The mouse still rests during this time, so a second pick for the same rest would be counted
    // here.
    Pump(200);
    EXPECT_EQ(window.picks.load(), 1) << "one pick per rest";
    EXPECT_EQ(screen.Hovered(SelectionSet_PointerTest::Marks()), -1) << "applied only after the context release";
    Release();
    EXPECT_EQ(screen.Hovered(SelectionSet_PointerTest::Marks()), 3);
    EXPECT_EQ(screen.Hovered(SelectionSet_PointerTest::Others()), -1);
    EXPECT_EQ(screen.Selected(SelectionSet_PointerTest::Marks()), -1) << "hovered, not selected";
}

TEST_F(CompanionPointer, APressAfterAFastMoveTakesTheHitUnderItAndTheRestHoversAgain)
{
    // A quick move to a landmark and a press at once: the press takes that landmark, screen hit or scene hit, and
    // does not leave the landmark selected before to be dragged.
    for (bool screenHit : {false, true}) {
        SCOPED_TRACE(screenHit ? "screen hit" : "scene hit");
        // Each pass starts from the same state, no mark selected and tool 42 set; otherwise the
        // second pass could succeed on what the first one left behind.
        screen.UnSelectAll(SelectionSet_PointerTest::Marks(), true).IsTrue();
        screen.Select(SelectionSet_IWindowBehavior::WindowBehavior(), 42, true).IsTrue();
        window.script = [screenHit](UI::PickResults& results) {
            results.GetHits().push_back(
                Hit(screenHit, 13, {SelectionRequest(SelectionSet_PointerTest::Marks(), 5, 9)}));
        };
        // The speed has to be set before the move that is to count as fast. No messages are pumped
        // before the press, so the press cannot lean on a hover pick and has to find the hit
        // itself.
        window.speed = 600;
        Move();
        Press(0x10);
        Release();
        EXPECT_EQ(screen.Selected(SelectionSet_PointerTest::Marks()), 5);
        EXPECT_EQ(screen.Tool(), -1) << "the tool set is cleared";
    }
    // The rest after a fast move clears the flag before its pick.
    window.script = [](UI::PickResults& results) {
        results.GetHits().push_back(Hit(false, 13, {SelectionRequest(SelectionSet_PointerTest::Marks(), 6, 9)}));
    };
    // The presses above may have counted picks already, so the wait is for one more than this
    // number and not for a fixed total.
    const int picks = window.picks.load();
    Move();
    ASSERT_TRUE(WaitForPicks(picks + 1));
    // The pick is counted before its hover is queued for the context release: release until it has acted.
    LumivaneTest::PumpMessagesUntil([&] {
        Release();
        return screen.Hovered(SelectionSet_PointerTest::Marks()) == 6;
    });
    EXPECT_EQ(screen.Hovered(SelectionSet_PointerTest::Marks()), 6);
}

TEST_F(CompanionPointer, AClickSubmitsTheCommandOrAppliesTheRequestsInFocusThenAsSelection)
{
    const Type::CommandID command("Command_PointerTest::Reset", "Reset", "", "here", 1);
    window.script = [&command](UI::PickResults& results) {
        // The hit carries both a command and a request. The command wins: it is submitted, and
        // mark 1 stays unselected.
        UI::PickInfo hit = Hit(true, 5, {SelectionRequest(SelectionSet_PointerTest::Marks(), 1, 9)});
        hit.command = command;
        results.GetHits().push_back(hit);
    };
    Press(0x10);
    Release();
    EXPECT_EQ(screen.commands, std::vector<std::string>{"Command_PointerTest::Reset"});
    EXPECT_EQ(screen.Selected(SelectionSet_PointerTest::Marks()), -1);

    screen.Select(SelectionSet_PointerTest::Others(), 2, true).IsTrue();
    window.script = [](UI::PickResults& results) {
        // Others already has 2 selected, so its request, with 11 as the third value, toggles it
        // off. The request for mark 4, with 9, leaves 4 both focused and selected.
        results.GetHits().push_back(Hit(true, 5,
                                        {SelectionRequest(SelectionSet_PointerTest::Marks(), 4, 9),
                                         SelectionRequest(SelectionSet_PointerTest::Others(), 2, 11)}));
    };
    Press(0x40);
    Release();
    EXPECT_EQ(screen.Focused(SelectionSet_PointerTest::Marks()), 4);
    EXPECT_EQ(screen.Selected(SelectionSet_PointerTest::Marks()), 4);
    EXPECT_EQ(screen.Selected(SelectionSet_PointerTest::Others()), -1) << "the toggle unselected it";
}

TEST_F(CompanionPointer, AClickOnAHitOfAnotherButtonClearsTheToolAndTheButtonsSets)
{
    // A mark, an entry of Others and a tool are selected beforehand, so that what the click clears
    // can be told from what it leaves.
    screen.Select(SelectionSet_PointerTest::Marks(), 1, true).IsTrue();
    screen.Select(SelectionSet_PointerTest::Others(), 2, true).IsTrue();
    screen.Select(SelectionSet_IWindowBehavior::WindowBehavior(), 42, true).IsTrue();
    window.script = [](UI::PickResults& results) {
        // This hit does not answer the 0x10 press, so mark 7 is not selected. The click counts as
        // one that hit nothing, and the sets offered for the pressed button are cleared.
        results.GetHits().push_back(Hit(true, 4, {SelectionRequest(SelectionSet_PointerTest::Marks(), 7, 9)}));
        results.InsertByFlags(SelectionSet_PointerTest::Marks(), UI::PickResults::kLeftButton);
        results.InsertByFlags(SelectionSet_PointerTest::Others(), UI::PickResults::kRightButton);
    };
    Press(0x10);
    Release();
    EXPECT_EQ(screen.Selected(SelectionSet_PointerTest::Marks()), -1) << "the left button's set is cleared";
    EXPECT_EQ(screen.Selected(SelectionSet_PointerTest::Others()), 2) << "the right button's set stays";
    EXPECT_EQ(screen.Tool(), -1);

    UI::IWindowBehavior tool;
    window.script = [&tool](UI::PickResults& results) {
        // The hit has a behaviour but no requests, so the tool set is all it can change. It points
        // to the local tool, which has to live until the context release has acted on it.
        UI::PickInfo hit = Hit(true, 1, {});
        hit.behavior = &tool;
        results.GetHits().push_back(hit);
    };
    Press(0x10);
    Release();
    EXPECT_EQ(screen.Tool(), tool.GetID()) << "a hit's tool is selected by its serial number";
}

TEST_F(CompanionPointer, AHoverWhoseContextCannotRunIsDroppedAndItsRecordFreed)
{
    // The context is asked for but cannot be used, so the script never runs. The test therefore
    // waits for contextCalls to reach 1; waiting for a pick would only run out of time.
    window.contextWorks = false;
    window.script = [](UI::PickResults& results) { results.GetHits().push_back(Hit(false, 13, {})); };
    Move();
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return window.contextCalls.load() == 1; }));
    Release();
    EXPECT_EQ(window.picks.load(), 0);
}

TEST_F(CompanionPointer, AScreenHitCapturesAndASceneHitGoesToTheFirstBehaviourThatTakesIt)
{
    DragProbe refuses(false), takes(true);
    // The refusing probe comes first, so a scene hit has to be offered to it, be turned down and
    // go on to the second. Both start counts end at 1.
    behaviors = {&refuses, &takes};
    window.script = [](UI::PickResults& results) { results.GetHits().push_back(Hit(true, 29, {})); };
    Press(0x10);
    Release();
    EXPECT_TRUE(companion().IsCaptured());
    EXPECT_EQ(refuses.starts + takes.starts, 0) << "no behaviour is asked";
    Release(0);
    EXPECT_FALSE(companion().IsCaptured()) << "a release with no behaviour dragging only clears it";

    window.script = [](UI::PickResults& results) { results.GetHits().push_back(Hit(false, 29, {})); };
    Press(0x10);
    Release();
    EXPECT_EQ(refuses.starts, 1);
    EXPECT_EQ(takes.starts, 1);
    EXPECT_EQ(takes.startRay.origin, Tools::Point3D<float>(1, 2, 3));
    EXPECT_EQ(takes.startRay.direction, Tools::Point3D<float>(0, 0, -1));
    EXPECT_TRUE(takes.IsDragging());
    // Moves during a drag reach the behaviour directly: two moves give two drags, with no timer
    // tick and no context release in between.
    Move(0x10);
    Move(0x10);
    EXPECT_EQ(takes.drags, 2);
    EXPECT_EQ(refuses.drags, 0);
    Release(0);
    EXPECT_FALSE(takes.IsDragging());
}

// The GL share thread gives a context back (after a frame) between the button handler and the handler thread's own
// release: the drag must not start there, or its undo step would be held by a thread that never ends it and the
// next step of the event thread would wait for good.
TEST_F(CompanionPointer, ADragStartsOnTheThreadOfItsPressWhateverThreadReleasesAContextFirst)
{
    // Declared before the drag, which keeps a reference to it.
    Zephrin::Script history;
    UndoBracketDrag drag(history);
    behaviors = {&drag};
    window.script = [](UI::PickResults& results) { results.GetHits().push_back(Hit(false, 29, {})); };
    Press(0x10);
    // Joining at once fixes the order: the press, then the other thread's release, then this
    // thread's own.
    std::thread([this] { Release(); }).join();
    EXPECT_FALSE(drag.IsDragging()) << "another thread's release started the drag";

    // The drag has to be still waiting after the other thread's release, not lost with it; this
    // release, on the thread of the press, starts it.
    Release();
    ASSERT_TRUE(drag.IsDragging());
    ASSERT_EQ(drag.startThread, std::this_thread::get_id());
    Release(0);
    EXPECT_FALSE(drag.IsDragging());

    // The history is free again for this thread and for others.
    ASSERT_TRUE(history.BeginAction("Next"));
    history.EndAction();
    // If the drag's step still held the history's lock, this thread would block in BeginAction and
    // the join would not return.
    std::thread([&history] {
        history.BeginAction("Other thread");
        history.EndAction();
    }).join();
}
