/*
 * Swaps the registry's deferred-positioning calls for wrappers that log each call and then run the
 * real Win32 function, so a test can check both the recorded order and the resulting windows.
 * Moves and shows made between a push and its pop are held back; the outermost pop issues them as
 * begin, defer, end and invalidate steps, one group per parent window. The fixture clears the
 * shared log and installs the wrappers before each test, and restores the earlier calls
 * afterwards. Tests read the log by index, so the order of the groups matters.
 */
#include "WindowFixture.h"

#include "UI/BridgeToWin32/BaseImp.h"

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace UITest;

namespace {

// What the application of a batch asked for, in order.
struct Step {
    // What the other fields hold depends on the call: begin keeps its window count in x,
    // invalidate its erase flag in flags, and end leaves them all null or zero.
    std::string call;
    HWND window;
    int x, y, width, height;
    UINT flags;
};
// Whichever thread applies a batch writes here; the test with a worker batch reads it only after
// joining that thread.
std::vector<Step> g_steps;

HDWP Begin(int count)
{
    g_steps.push_back({"begin", nullptr, count, 0, 0, 0, 0});
    return BeginDeferWindowPos(count);
}
// The window to insert after is passed on but not logged; with SWP_NOZORDER, which is part of
// kAlways, Win32 ignores it.
HDWP Defer(HDWP batch, HWND window, HWND after, int x, int y, int width, int height, UINT flags)
{
    g_steps.push_back({"defer", window, x, y, width, height, flags});
    return DeferWindowPos(batch, window, after, x, y, width, height, flags);
}
BOOL End(HDWP batch)
{
    g_steps.push_back({"end", nullptr, 0, 0, 0, 0, 0});
    return EndDeferWindowPos(batch);
}
BOOL Invalidate(HWND window, const RECT* rect, BOOL erase)
{
    g_steps.push_back({"invalidate", window, 0, 0, 0, 0, static_cast<UINT>(erase)});
    return InvalidateRect(window, rect, erase);
}

// Expected in each deferred step; the tests add the show, hide, no-move or no-size bits on top.
constexpr UINT kAlways = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;

class WindowBatches : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        g_steps.clear();
        // The setter hands back the calls used until now, which TearDown needs to restore them.
        m_previous = Registry::SetDeferredPositioning({&Begin, &Defer, &End, &Invalidate});
    }
    void TearDown() override
    {
        // Restored before the base teardown, so nothing done there is logged.
        Registry::SetDeferredPositioning(m_previous);
        WindowTest::TearDown();
    }
    Registry::DeferredPositioning m_previous{};
};

}  // namespace

TEST_F(WindowBatches, NestedBatchesApplyTheLastStateOfEachWindowOnce)
{
    RecordingWindow window;
    ASSERT_TRUE(MakeChild(window, 0, 0, 10, 10));
    IWindow::PushOptimizeResizeForThread();
    IWindow::PushOptimizeResizeForThread();
    window.SetPosition(IWindow::Rectangle(1, 1, 20, 20));
    window.SetPosition(IWindow::Rectangle(2, 2, 30, 30));
    window.Show(true);
    window.SetPosition(IWindow::Rectangle(3, 4, 40, 50));
    window.Show(false);
    // The depth goes from 2 to 1 here, so nothing may be applied yet and the native rectangle is
    // still the old one.
    IWindow::PopOptimizeResizeForThread();
    EXPECT_TRUE(g_steps.empty());
    EXPECT_EQ(window.GetPosition(), IWindow::Rectangle(0, 0, 10, 10));
    IWindow::PopOptimizeResizeForThread();

    // Three rectangles and two shows of one window shrink to begin(1), one defer with the last
    // rectangle and the last visibility, end, and an invalidate of the parent.
    ASSERT_EQ(g_steps.size(), 4u);
    EXPECT_EQ(g_steps[0].call, "begin");
    EXPECT_EQ(g_steps[0].x, 1);
    EXPECT_EQ(g_steps[1].call, "defer");
    EXPECT_EQ(g_steps[1].window, window.GetHandle());
    EXPECT_EQ(g_steps[1].flags, kAlways | SWP_HIDEWINDOW);
    EXPECT_EQ(IWindow::Rectangle(g_steps[1].x, g_steps[1].y, g_steps[1].width, g_steps[1].height),
              IWindow::Rectangle(3, 4, 40, 50));
    EXPECT_EQ(g_steps[2].call, "end");
    EXPECT_EQ(g_steps[3].call, "invalidate");
    EXPECT_EQ(g_steps[3].window, m_host);
    EXPECT_EQ(g_steps[3].flags, static_cast<UINT>(FALSE));
    EXPECT_EQ(window.GetPosition(), IWindow::Rectangle(3, 4, 40, 50));
    EXPECT_EQ(BaseImp::GetOptimizeResizeDepthForThread(), 0);

    // A pop without a push changes nothing.
    IWindow::PopOptimizeResizeForThread();
    EXPECT_EQ(g_steps.size(), 4u);
}

TEST_F(WindowBatches, AShowAloneKeepsPlaceAndSizeAndParentsGoInHandleOrder)
{
    RecordingWindow first, second, inner;
    ASSERT_TRUE(MakeChild(first, 0, 0, 100, 100));
    ASSERT_TRUE(MakeChild(second, 100, 0, 100, 100));
    // This one's parent is second, not the host, so the batch below spans two parents.
    ASSERT_TRUE(MakeChild(inner, 5, 5, 10, 10, &second));
    {
        Tessarin::UI::OptimizeResizeScope scope;
        inner.Show(true);
        first.SetPosition(IWindow::Rectangle(0, 0, 90, 90));
    }
    // Two parents with four steps each: one group at 0 to 3, the other at 4 to 7.
    ASSERT_EQ(g_steps.size(), 8u);
    // Groups go by ascending parent handle, and handle values differ between runs, so the indices
    // are worked out. If the host's handle is smaller, the defer of first is step 1 and that of
    // inner is step 5; otherwise they swap.
    const bool hostFirst = m_host < second.GetHandle();
    const Step& innerStep = g_steps[hostFirst ? 5 : 1];
    const Step& firstStep = g_steps[hostFirst ? 1 : 5];
    EXPECT_EQ(innerStep.window, inner.GetHandle());
    // Only a show was recorded, so the step must carry the no-move and no-size bits; its
    // coordinates mean nothing.
    EXPECT_EQ(innerStep.flags, kAlways | SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    EXPECT_EQ(firstStep.window, first.GetHandle());
    EXPECT_EQ(firstStep.flags, kAlways);
    EXPECT_EQ(g_steps[3].window, hostFirst ? m_host : second.GetHandle());
    EXPECT_EQ(g_steps[7].window, hostFirst ? second.GetHandle() : m_host);
    // IsWindowVisible also needs visible ancestors, so a hidden second excuses a false here. The
    // style bit checked next is inner's own state.
    EXPECT_TRUE(IsWindowVisible(inner.GetHandle()) || !IsWindowVisible(second.GetHandle()));
    EXPECT_EQ(GetWindowLongA(inner.GetHandle(), GWL_STYLE) & WS_VISIBLE, static_cast<LONG>(WS_VISIBLE));
}

TEST_F(WindowBatches, OtherThreadsKeepTheirOwnBatchesAndAThreadWithoutOneMovesAtOnce)
{
    RecordingWindow window, other;
    ASSERT_TRUE(MakeChild(window, 0, 0, 10, 10));
    ASSERT_TRUE(MakeChild(other, 0, 20, 10, 10));
    IWindow::PushOptimizeResizeForThread();
    window.SetPosition(IWindow::Rectangle(5, 5, 10, 10));
    bool recordedThere = true;
    std::atomic<bool> done{false};
    // The other thread's batch moves a window of this thread, which serves that while it waits.
    std::thread worker([&] {
        // The worker has no batch yet, so this must answer false although the main thread has one
        // open.
        recordedThere = Registry::IsOptimizingResizeForThread(other.GetHandle(), 1, 1, 1, 1);
        Registry::PushOptimizeResizeForThread();
        Registry::IsOptimizingResizeForThread(other.GetHandle(), 9, 9, 9, 9);
        Registry::PopOptimizeResizeForThread();
        done = true;
    });
    // Joining without pumping would leave each thread waiting for the other.
    LumivaneTest::PumpMessagesUntil([&] { return done.load(); });
    worker.join();
    EXPECT_FALSE(recordedThere);
    ASSERT_EQ(g_steps.size(), 4u);
    EXPECT_EQ(g_steps[1].window, other.GetHandle());
    IWindow::PopOptimizeResizeForThread();
    // The worker's group took steps 0 to 3, so this thread's own follows at 4 to 7 with its defer
    // at 5.
    ASSERT_EQ(g_steps.size(), 8u);
    EXPECT_EQ(g_steps[5].window, window.GetHandle());

    g_steps.clear();
    window.SetPosition(IWindow::Rectangle(6, 6, 12, 12));
    EXPECT_TRUE(g_steps.empty());
    EXPECT_EQ(window.GetPosition(), IWindow::Rectangle(6, 6, 12, 12));
    // The current rectangle again: nothing at all, not even a redraw.
    window.SetPosition(IWindow::Rectangle(6, 6, 12, 12));
    // Stopped first, so a timer running afterwards could only come from the repeated call.
    window.Imp()->GetSlowRedrawTimer().Stop();
    window.SetPosition(IWindow::Rectangle(6, 6, 12, 12));
    EXPECT_FALSE(window.Imp()->GetSlowRedrawTimer().IsRunning());
}

TEST_F(WindowBatches, AnotherThreadsHideDuringThisThreadsBatchOutlastsTheBatchsShow)
{
    // A screen's controls come up in a batch of the window's thread while another thread switches the screen away
    // from them: the switch is the later word, whichever thread gets to the window first.
    RecordingWindow window;
    ASSERT_TRUE(MakeChild(window, 0, 0, 10, 10));
    window.Show(false);
    ASSERT_FALSE(IsWindowVisible(window.GetHandle()));
    IWindow::PushOptimizeResizeForThread();
    window.Show(true);
    // This thread is busy with its batch meanwhile: it takes no message before the pop.
    std::thread([&] { window.Show(false); }).join();
    // The recorded show is older than the other thread's hide and must not undo it.
    IWindow::PopOptimizeResizeForThread();
    Platform::Testing::RunUntilIdle();
    EXPECT_FALSE(IsWindowVisible(window.GetHandle()));

    // Outside any batch the other thread's show is made too, on this thread.
    std::atomic<bool> shown{false};
    std::thread worker([&] {
        window.Show(true);
        shown = true;
    });
    LumivaneTest::PumpMessagesUntil([&] { return shown.load(); });
    worker.join();
    Platform::Testing::RunUntilIdle();
    EXPECT_TRUE(IsWindowVisible(window.GetHandle()));
}

TEST_F(WindowBatches, AnExceptionOutOfAHookLeavesNoLockHeld)
{
    RecordingWindow window;
    ASSERT_TRUE(MakeChild(window, 0, 0, 10, 10));
    ThrowingWindow thrower;
    ASSERT_TRUE(MakeChild(thrower, 0, 20, 10, 10));
    // Armed only once the window exists, so that the exception comes from the batch and not from
    // creation.
    thrower.armed = true;
    IWindow::PushOptimizeResizeForThread();
    window.SetPosition(IWindow::Rectangle(0, 40, 10, 10));
    thrower.SetPosition(IWindow::Rectangle(0, 30, 10, 10));
    // The batch is applied after its lock is let go: the hook's exception leaves through the pop.
    EXPECT_THROW(IWindow::PopOptimizeResizeForThread(), std::runtime_error);
    thrower.armed = false;
    // The depth must be back at zero even though the pop threw.
    EXPECT_EQ(BaseImp::GetOptimizeResizeDepthForThread(), 0);
    // Checked from a second thread, because a lock that its owner may take again would go
    // unnoticed on this one.
    std::thread([&] {
        EXPECT_EQ(Registry::FindBaseImp(window.GetHandle()), static_cast<BaseImp*>(window.Imp()));
        Registry::PushOptimizeResizeForThread();
        Registry::PopOptimizeResizeForThread();
    }).join();
}
