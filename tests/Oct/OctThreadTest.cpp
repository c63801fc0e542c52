/*
 * Checks the Thread class through small subclasses whose bodies wait for a stop request, return at
 * once, ignore the request or stop themselves. The tests steer and watch the bodies through
 * atomics and poll with WaitFor instead of assuming a timing. Each subclass ends its body in its
 * own destructor, because Worker and the atomics belong to the derived part, which is gone once
 * the base destructor runs.
 */
#include "Oct/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Waits for a condition with a generous bound; false when it never came.
template <typename Condition>
bool WaitFor(Condition condition)
{
    // The steady clock keeps the bound right when the system time is changed.
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Watches the stop request and counts how many bodies run at once.
class CountingThread : public Thread {
public:
    ~CountingThread() override { Stop(); }
    void Worker() override
    {
        const int now = ++running;
        int seen = most.load();
        // Raises most to now as an atomic maximum: a failed exchange reloads seen, and the loop
        // ends once another body has stored as much or more.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        // Counted after most is updated, so a test that sees the second run also sees its effect
        // on most.
        ++runs;
        while (!IsStopRequested())
            std::this_thread::sleep_for(1ms);
        --running;
    }
    std::atomic<int> running{0}, most{0}, runs{0};
};

class ReturningThread : public Thread {
public:
    ~ReturningThread() override { Stop(); }
    void Worker() override {}
};

// Ignores the stop request until the test lets it go.
class StubbornThread : public Thread {
public:
    ~StubbornThread() override
    {
        // Has to come before Join, which would otherwise wait for a body that only letGo can end.
        letGo = true;
        Join();
    }
    void Worker() override
    {
        while (!letGo)
            std::this_thread::sleep_for(1ms);
    }
    std::atomic<bool> letGo{false};
};

class SelfStoppingThread : public Thread {
public:
    ~SelfStoppingThread() override { Stop(); }
    void Worker() override
    {
        // Holds the body until the test sets go, so that Start can report it as started first.
        while (!go)
            std::this_thread::sleep_for(1ms);
        Stop();
    }
    std::atomic<bool> go{false};
};

}  // namespace

TEST(OctThread, StopOfANeverStartedThreadDoesNothing)
{
    Thread thread;
    testing::internal::CaptureStdout();
    thread.Stop();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(thread.IsRunning());
}

TEST(OctThread, StartingAgainStopsTheFirstBodyBeforeTheSecond)
{
    CountingThread thread;
    EXPECT_EQ(thread.Start(), Thread::kStarted);
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_EQ(thread.Start(), Thread::kStarted);
    EXPECT_TRUE(WaitFor([&] { return thread.runs == 2; }));
    // Two bodies at once would have raised this to 2.
    EXPECT_EQ(thread.most, 1);
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsAlive());
}

TEST(OctThread, ABodyThatReturnsAtOnceLeavesTheThreadNotRunning)
{
    ReturningThread thread;
    const int started = thread.Start();
    // Both results are right, since the body may end before or after Start looks at it.
    EXPECT_TRUE(started == Thread::kStarted || started == Thread::kNotAlive) << started;
    EXPECT_TRUE(WaitFor([&] { return !thread.IsRunning(); }));
    EXPECT_FALSE(thread.IsAlive());
}

TEST(OctThread, StopGivesUpOnABodyThatIgnoresItButKeepsTheThread)
{
    StubbornThread thread;
    ASSERT_EQ(thread.Start(), Thread::kStarted);
    const std::string id = std::to_string(thread.GetThreadId());
    testing::internal::CaptureStdout();
    thread.Stop();
    const std::string trace = testing::internal::GetCapturedStdout();
    const size_t failed = trace.find("Stop: Thread " + id + " failed to stop.\n");
    const size_t stopped = trace.find("Stop: Thread " + id + " stopped.\n");
    ASSERT_NE(failed, std::string::npos) << trace;
    ASSERT_NE(stopped, std::string::npos) << trace;
    // Stop traces the failure first and then its usual line. Afterwards the thread no longer
    // counts as running, although its body is still alive.
    EXPECT_LT(failed, stopped);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.IsAlive());
    thread.letGo = true;
}

TEST(OctThread, StopFromTheBodyOnlyRequests)
{
    SelfStoppingThread thread;
    ASSERT_EQ(thread.Start(), Thread::kStarted);
    // The body now calls Stop on its own thread, which cannot wait for itself; the body ends by
    // returning, and the request stays set.
    thread.go = true;
    EXPECT_TRUE(WaitFor([&] { return !thread.IsAlive(); }));
    EXPECT_TRUE(thread.IsStopRequested());
    EXPECT_FALSE(thread.IsRunning());
}

TEST(OctThread, CreateSignalEventLeavesItSignalledOnce)
{
    Thread thread;
    thread.CreateSignalEvent();
    ASSERT_TRUE(thread.GetEvent());
    EXPECT_TRUE(thread.GetEvent()->Wait(0));
    // The first wait used up the signal.
    EXPECT_FALSE(thread.GetEvent()->Wait(0));
}

TEST(OctThread, TheEventIsSignalledWhenTheBodyComesAliveAndEnds)
{
    ReturningThread thread;
    thread.CreateSignalEvent();
    // Takes the signal left by the creation, so the wait below can only succeed on a new one.
    ASSERT_TRUE(thread.GetEvent()->Wait(0));
    thread.Start();
    EXPECT_TRUE(thread.GetEvent()->Wait(20000));
}

TEST(OctThread, RefusedPriorityAndProcessorAreResetAtStart)
{
    const int32_t processors = int32_t(std::thread::hardware_concurrency());
    // Requested values, then those kept. Each is judged alone: priority 2 falls back to 0 while
    // the last processor stays; the processor count itself is one past the last index.
    const struct {
        int32_t priority, processor, keptPriority, keptProcessor;
    } cases[] = {{0, 0, 0, 0}, {2, processors - 1, 0, processors - 1}, {-1, processors, 0, 0}, {0, -1, 0, 0}};
    for (const auto& c : cases) {
        CountingThread thread;
        thread.SetPriority(c.priority);
        thread.SetIdealProcessor(c.processor);
        ASSERT_EQ(thread.Start(), Thread::kStarted);
        EXPECT_EQ(thread.GetPriority(), c.keptPriority);
        EXPECT_EQ(thread.GetIdealProcessor(), c.keptProcessor);
    }
}

TEST(OctThread, IdealProcessorOfTheCallingThreadIsTraced)
{
    testing::internal::CaptureStdout();
    SetCurrentThreadIdealProcessor(0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("): SetThreadIdealProcessor succeeded for cpu 0\n"),
              std::string::npos);
    testing::internal::CaptureStdout();
    // The processor count is the first index out of range.
    SetCurrentThreadIdealProcessor(int32_t(std::thread::hardware_concurrency()));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("SetThreadIdealProcessor failed, returing "),
              std::string::npos);
}
