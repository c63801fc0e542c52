/*
 * Exercises the platform layer's message queues: posted, sent and quit messages, thread messages,
 * painting and timers. Many tests create a window of the recording class on the test's own thread,
 * run the queue, and then read back what the window procedure stored in the MessageRecorder.
 * LoopThread adds a second thread with its own window and loop, for cases where the sender and the
 * window's owner must differ. The recorder, the hook's list and the two ping-pong handles outlive
 * a single test, so they are cleared or assigned before they are relied on.
 */
#include "MessageRecorder.h"

#include "Platform/Testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace PlatformTest;

namespace {

// Tests run one after another on the same thread and so share one queue. The recorder is emptied
// before each test, and TearDown runs off whatever is still pending so that it does not turn up in
// the next test.
class PlatformQueues : public testing::Test {
protected:
    void SetUp() override
    {
        Platform::Testing::ResetInput();
        MessageRecorder::Instance().Clear();
    }
    void TearDown() override { Platform::Testing::RunUntilIdle(); }
};

std::vector<UINT> g_hookSeen;
HHOOK g_hook = nullptr;

// A WH_GETMESSAGE hook gets the MSG through lParam. Only removals count, so a peek that leaves the
// message queued is not noted twice, and the window of 100 numbers from WM_USER keeps system
// messages out of the list.
LRESULT RecordingHook(int code, WPARAM wParam, LPARAM lParam)
{
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && msg->message >= WM_USER && msg->message < WM_USER + 100)
        g_hookSeen.push_back(msg->message);
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

// Runs a message loop on its own thread with one recording window; the window's handle is ready once the thread
// waits for messages.
class LoopThread {
public:
    // The lambda holds the promise by reference although it lives on this constructor's stack.
    // That works because the constructor does not return before created.get() has the handle. The
    // thread starts in the body, when all members already have their initial values.
    explicit LoopThread(WNDPROC procedure = RecordingProcedure, const char* className = "PlatformTestLoop")
    {
        std::promise<HWND> ready;
        auto created = ready.get_future();
        m_thread = std::thread([this, procedure, className, &ready] {
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = procedure;
            windowClass.lpszClassName = className;
            // The result is ignored: a second LoopThread with the same class name fails to
            // register and uses the class already there. One class name must therefore go with one
            // procedure.
            RegisterClassA(&windowClass);
            HWND window = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 10, 10, nullptr, nullptr,
                                          nullptr, nullptr);
            // Written before set_value, so the constructor's get() makes the id visible to the
            // creating thread without an atomic.
            m_threadId = GetCurrentThreadId();
            ready.set_value(window);
            MSG msg;
            // GetMessageA gives 0 for WM_QUIT and -1 for an error; comparing with > 0 ends the
            // loop on both.
            while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            m_exitCode = static_cast<int>(msg.wParam);
            // A window can only be destroyed by the thread that created it, so this happens here
            // and not in Stop.
            DestroyWindow(window);
        });
        m_window = created.get();
    }
    ~LoopThread() { Stop(); }

    void Stop()
    {
        // Lets the destructor follow an explicit Stop: after the join the thread is no longer
        // joinable and the second call does nothing.
        if (!m_thread.joinable())
            return;
        // The 3 travels as the quit message's wParam into m_exitCode, where tests look for it.
        PostThreadMessageA(m_threadId, WM_QUIT, 3, 0);
        m_thread.join();
    }
    HWND Window() const { return m_window; }
    DWORD ThreadId() const { return m_threadId; }
    // Meaningful only after Stop: the join orders the loop thread's write before this read. Until
    // the loop has ended the value is -1.
    int ExitCode() const { return m_exitCode; }

private:
    std::thread m_thread;
    HWND m_window = nullptr;
    DWORD m_threadId = 0;
    int m_exitCode = -1;
};

// Atomic because the test's thread stores the handles while the handlers read them on the loop
// threads.
std::atomic<HWND> g_pingA{nullptr};
std::atomic<HWND> g_pingB{nullptr};

// Handles WM_USER by sending WM_USER + 1 to the other window (which lives on the other thread) and adding one.
LRESULT PingPongProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER)
        return SendMessageA(window == g_pingA.load() ? g_pingB.load() : g_pingA.load(), WM_USER + 1, 0, 0) + 1;
    // Answers without sending anything further, which ends the exchange. The WM_USER handler on
    // the other side turns this into 100 + 1 = 101.
    if (message == WM_USER + 1)
        return 100;
    return DefWindowProcA(window, message, wParam, lParam);
}

// The sleep makes the answer late enough to show that a sender on another thread really waits for
// it.
LRESULT SlowAnswerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return 77;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

TEST_F(PlatformQueues, PostedMessagesArriveInOrderAndTheHookSeesEachFirst)
{
    HWND window = CreateWindowExA(0, RecordingClass(), "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    g_hookSeen.clear();
    // The hook is bound to this thread only, so messages of other threads do not reach g_hookSeen.
    g_hook = SetWindowsHookExA(WH_GETMESSAGE, RecordingHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_hook, nullptr);
    for (UINT i = 0; i < 5; ++i)
        PostMessageA(window, WM_USER + i, i, 0);
    // A thread message has no window. It is posted last, so it is the sixth one read, and msg.hwnd
    // is null after the loop.
    PostThreadMessageA(GetCurrentThreadId(), WM_USER + 50, 0, 0);
    MSG msg;
    std::vector<UINT> received;
    for (int i = 0; i < 6; ++i) {
        // The messages are taken but not dispatched, so what is checked here is the queue's order
        // and not the window procedure.
        ASSERT_GT(GetMessageA(&msg, nullptr, 0, 0), 0);
        received.push_back(msg.message);
        EXPECT_EQ(g_hookSeen.size(), received.size()) << "the hook runs before GetMessageA returns";
    }
    EXPECT_EQ(received, (std::vector<UINT>{WM_USER, WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_USER + 4, WM_USER + 50}));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_TRUE(UnhookWindowsHookEx(g_hook));
    // The first call used up the handle, so a second removal has to fail.
    EXPECT_FALSE(UnhookWindowsHookEx(g_hook));
    DestroyWindow(window);
}

TEST_F(PlatformQueues, GetMessageAnswersZeroOnQuitWithItsCode)
{
    // Posting to a null window puts the message in the calling thread's own queue. It comes out
    // before the quit, which waits until posted messages are gone.
    PostMessageA(nullptr, WM_USER, 0, 0);
    PostQuitMessage(7);
    MSG msg;
    EXPECT_GT(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    // The quit is delivered once; after that the queue is empty again.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(PlatformQueues, RegisteredMessagesAreStableAndStartAtC000)
{
    UINT first = RegisterWindowMessageA("WM_PLATFORM_TEST_ONE");
    UINT second = RegisterWindowMessageA("WM_PLATFORM_TEST_TWO");
    EXPECT_GE(first, 0xC000u);
    EXPECT_LE(first, 0xFFFFu);
    EXPECT_NE(first, second);
    // The same name gives the same number again, which is how separate callers agree on a message.
    EXPECT_EQ(RegisterWindowMessageA("WM_PLATFORM_TEST_ONE"), first);
    EXPECT_EQ(RegisterWindowMessageA(""), 0u);
}

TEST_F(PlatformQueues, CrossThreadSendReturnsTheOwnersResultAfterItHandledIt)
{
    LoopThread owner(SlowAnswerProcedure, "PlatformTestSlowAnswer");
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(SendMessageA(owner.Window(), WM_USER, 0, 0), 77);
    // Five milliseconds less than the handler's sleep, to leave room for coarse timing.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(45));
    owner.Stop();
    EXPECT_EQ(owner.ExitCode(), 3);
    // The window went with its thread: sending to it now answers 0 at once.
    EXPECT_EQ(SendMessageA(owner.Window(), WM_USER, 0, 0), 0);
}

TEST_F(PlatformQueues, TwoThreadsSendingToEachOtherBothComplete)
{
    // Both threads use the same class name and procedure; the procedure tells the two sides apart
    // by window handle.
    LoopThread a(PingPongProcedure, "PlatformTestPingPong");
    LoopThread b(PingPongProcedure, "PlatformTestPingPong");
    // Both handles must be stored before the first WM_USER is sent, since the handler reads them
    // to find its partner.
    g_pingA = a.Window();
    g_pingB = b.Window();
    // A's handler sends to B while B's handler sends to A: each serves the other's send while it waits.
    for (int round = 0; round < 20; ++round) {
        // The sends come from helper threads, so both loop threads can be inside their WM_USER
        // handlers at the same time. The timed waits below report a deadlock as a failed
        // assertion.
        auto first = std::async(std::launch::async, [&] { return SendMessageA(a.Window(), WM_USER, 0, 0); });
        auto second = std::async(std::launch::async, [&] { return SendMessageA(b.Window(), WM_USER, 0, 0); });
        ASSERT_EQ(first.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        ASSERT_EQ(second.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(first.get(), 101);
        EXPECT_EQ(second.get(), 101);
    }
}

TEST_F(PlatformQueues, PostThreadMessageNeedsAQueue)
{
    EXPECT_FALSE(PostThreadMessageA(0x7FFFFFF0, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
    LoopThread owner;
    EXPECT_TRUE(Platform::Testing::WaitForThreadIdle(owner.ThreadId(), 5000));
    EXPECT_TRUE(PostThreadMessageA(owner.ThreadId(), WM_USER, 0, 0));
}

TEST_F(PlatformQueues, TwoInvalidationsFromWorkersGiveOnePaint)
{
    HWND window = CreateWindowExA(0, RecordingClass(), "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    // A new visible window has painting of its own pending. It is run off and forgotten first, so
    // that only the two invalidations below count.
    Platform::Testing::RunUntilIdle();
    MessageRecorder::Instance().Clear();
    RECT first{0, 0, 10, 10}, second{50, 50, 60, 60};
    std::thread one([&] { InvalidateRect(window, &first, FALSE); });
    std::thread two([&] { InvalidateRect(window, &second, TRUE); });
    one.join();
    two.join();
    // The rectangles do not touch, so the update rectangle is the box around both: left 0 comes
    // from the first and bottom 60 from the second.
    RECT update;
    EXPECT_TRUE(GetUpdateRect(window, &update, FALSE));
    EXPECT_EQ(update.left, 0);
    EXPECT_EQ(update.bottom, 60);
    // Posted after the invalidations, yet handled before the paint they cause.
    PostMessageA(window, WM_USER, 0, 0);
    Platform::Testing::RunUntilIdle();
    auto seen = MessageRecorder::Instance().Of({WM_PAINT, WM_USER});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_USER)) << "paint waits until the queue is otherwise empty";
    EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_PAINT));
    // The default handling of WM_PAINT validated the window, so no update region is left.
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
    DestroyWindow(window);
}

TEST_F(PlatformQueues, OneShotAndPeriodicTimersTickAsAsked)
{
    HWND window = CreateWindowExA(0, RecordingClass(), "", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
    using Clock = std::chrono::steady_clock;
    // Static, because a lambda must capture nothing to convert to a timer procedure. Statics keep
    // their contents when the test is repeated in one run, hence the clearing.
    static std::vector<Clock::time_point> oneShotTicks, periodicTicks;
    oneShotTicks.clear();
    periodicTicks.clear();
    auto oneShot = [](HWND hwnd, UINT, UINT_PTR id, DWORD) {
        oneShotTicks.push_back(Clock::now());
        // Killing the timer from its own first tick is what makes it one-shot.
        KillTimer(hwnd, id);
    };
    auto periodic = [](HWND, UINT, UINT_PTR, DWORD) { periodicTicks.push_back(Clock::now()); };
    auto set = Clock::now();
    EXPECT_EQ(SetTimer(window, 1, 30, oneShot), 1u);
    EXPECT_EQ(SetTimer(window, 2, 20, periodic), 2u);
    // Without a procedure the ticks arrive as WM_TIMER at the window, where the recorder counts
    // them.
    EXPECT_EQ(SetTimer(window, 3, 20, nullptr), 3u);
    // A loaded machine may starve the loop for a while, which only makes ticks late: wait for the ticks, then
    // check that none came before its time.
    auto ticked = [&] {
        return !oneShotTicks.empty() && periodicTicks.size() >= 5 &&
               MessageRecorder::Instance().Count(window, WM_TIMER) >= 5;
    };
    for (auto end = set + std::chrono::seconds(30); !ticked() && Clock::now() < end;)
        Platform::Testing::RunFor(20);
    ASSERT_TRUE(ticked());
    // The loop ran on until the periodic timer had five ticks, so a one-shot timer that was still
    // alive would have had time to tick again.
    EXPECT_EQ(oneShotTicks.size(), 1u);
    // Due times are kept in whole milliseconds, so each tick may come up to a millisecond early.
    auto atLeast = [](Clock::time_point from, Clock::time_point to, int milliseconds) {
        // For a 30 ms timer this accepts 29 ms or more; there is no upper limit.
        return to - from >= std::chrono::milliseconds(milliseconds - 1);
    };
    EXPECT_TRUE(atLeast(set, oneShotTicks[0], 30));
    EXPECT_TRUE(atLeast(set, periodicTicks[0], 20));
    for (size_t k = 1; k < periodicTicks.size(); ++k)
        EXPECT_TRUE(atLeast(periodicTicks[k - 1], periodicTicks[k], 20)) << k;
    EXPECT_TRUE(KillTimer(window, 2));
    EXPECT_FALSE(KillTimer(window, 2));
    EXPECT_TRUE(KillTimer(window, 3));
    // Cleared after the kills, then run for more than two 20 ms periods: neither a new tick nor
    // one already queued may still arrive.
    MessageRecorder::Instance().Clear();
    size_t periodicBefore = periodicTicks.size();
    Platform::Testing::RunFor(50);
    EXPECT_EQ(MessageRecorder::Instance().Count(window, WM_TIMER), 0u);
    EXPECT_EQ(periodicTicks.size(), periodicBefore);
    DestroyWindow(window);
}

TEST_F(PlatformQueues, AForgedTimerMessageCallsNoProcedure)
{
    HWND window = CreateWindowExA(0, RecordingClass(), "", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // No timer 9 was set, and lParam, where a timer message carries its procedure, holds a made-up
    // address. Calling it would crash the test.
    MSG forged{window, WM_TIMER, 9, 0x1234, 0, {}};
    EXPECT_EQ(DispatchMessageA(&forged), 0);
    EXPECT_EQ(MessageRecorder::Instance().Count(window, WM_TIMER), 1u);  // reaches the window as a plain message
    DestroyWindow(window);
}

TEST_F(PlatformQueues, TimersMayBeSetFromAnotherThread)
{
    HWND window = CreateWindowExA(0, RecordingClass(), "", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // The timer is set on a thread that has ended before the first tick is awaited. Ticks belong
    // to the window's thread, which the threadId check below confirms.
    std::thread([&] { EXPECT_EQ(SetTimer(window, 5, 10, nullptr), 5u); }).join();
    Platform::Testing::RunFor(60);
    auto ticks = MessageRecorder::Instance().Of({WM_TIMER});
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().threadId, GetCurrentThreadId());
    std::thread([&] { EXPECT_TRUE(KillTimer(window, 5)); }).join();
    DestroyWindow(window);
}
