/*
 * Checks Timer in its three delivery modes: 0 ticks on a thread shared by timers, 1 on a thread
 * private to the timer, and 2 on the thread that runs the message loop. Each test that needs ticks
 * starts its timers and then pumps messages until a condition holds or a fixed time has passed.
 * CountingTimer records the thread and state of every tick, and the tests read its vectors under
 * its mutex after pumping.
 */
#include "Tools/IThread.h"
#include "Tools/SingletonRegistry.h"
#include "Tools/ThreadIdentity.h"
#include "Tools/Timer.h"

#include "MessagePump.h"
#include "TraceRecorder.h"

#include "Platform/User.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Tessarin::Tools;
using LumivaneTest::PumpMessagesUntil;

namespace {

// Runs the main thread's message loop for the whole time; timer ticks enter here.
void PumpFor(int milliseconds)
{
    // The condition never holds, so the time limit alone ends the pumping.
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(milliseconds));
}

// Counts its ticks and remembers where and in which state they came.
class CountingTimer : public Timer {
public:
    explicit CountingTimer(int mode) : Timer(mode) {}
    // Stops while the members below still exist, since a tick in progress uses them.
    ~CountingTimer() override { Stop(); }

    void OnTimer() override
    {
        // Held for the whole tick, block included, so a test must not hold this mutex while it
        // waits for a tick to finish.
        std::lock_guard<std::mutex> lock(mutex);
        runningInside.push_back(IsRunning());
        threads.push_back(GetCurrentThreadID());
        names.push_back(IdentifyThread(0));
        if (block)
            block();
        // Raised last: whoever sees n ticks finds n entries in each vector, and a tick held up in
        // block is not counted yet.
        ++ticks;
    }

    std::atomic<int> ticks{0};
    // Runs on whichever thread delivers the tick. It is a plain member, so set it before Start.
    std::function<void()> block;
    std::mutex mutex;
    std::vector<bool> runningInside;
    std::vector<uint32_t> threads;
    std::vector<std::string> names;
};

}  // namespace

TEST(Timer, IdentifiersCountUpAndAreNeverReused)
{
    CountingTimer first(0);
    // Earlier tests may have used up numbers, so the others are checked relative to this one. The
    // third timer gets id + 2 although the second is already destroyed.
    int id = first.GetTimerID();
    EXPECT_GE(id, 1);
    {
        CountingTimer second(0);
        EXPECT_EQ(second.GetTimerID(), id + 1);
    }
    CountingTimer third(1);
    EXPECT_EQ(third.GetTimerID(), id + 2);
}

TEST(Timer, ARepeatingSharedTimerTicksOnTheSharedTimerThread)
{
    CountingTimer timer(0);
    timer.Start(100, true);
    EXPECT_TRUE(timer.IsRunning());
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpMessagesUntil([&] { return timer.ticks.load() >= 3; }));
    // Three ticks of 100 ms take about 300 ms; the lower bound leaves some slack. No upper bound
    // is set, as a busy machine may delay ticks.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
    EXPECT_TRUE(timer.IsRunning()) << "between ticks";
    timer.Stop();
    std::lock_guard<std::mutex> lock(timer.mutex);
    EXPECT_NE(timer.names[0].find(": SharedTimerThread"), std::string::npos) << timer.names[0];
    EXPECT_NE(timer.threads[0], GetCurrentThreadID());
}

TEST(Timer, AOneShotFiresOnceAndIsStoppedInsideItsTick)
{
    for (int mode : {0, 1, 2}) {
        CountingTimer timer(mode);
        timer.Start(10, false);
        ASSERT_TRUE(PumpMessagesUntil([&] { return timer.ticks.load() >= 1; })) << "mode " << mode;
        // Six more periods, long enough for a wrong second tick to show up in the count.
        PumpFor(60);
        EXPECT_EQ(timer.ticks.load(), 1) << "mode " << mode;
        std::lock_guard<std::mutex> lock(timer.mutex);
        // A one-shot is already marked as stopped when OnTimer is called, not only after it
        // returns.
        EXPECT_FALSE(timer.runningInside[0]) << "mode " << mode;
    }
}

TEST(Timer, ATickQueuedBeforeStopIsDropped)
{
    std::atomic<bool> release{false};
    std::atomic<bool> holding{false};
    CountingTimer blocker(0);
    // Occupies the shared timer thread until released, so ticks of other timers in mode 0 can only
    // queue up behind it.
    blocker.block = [&] {
        holding = true;
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    CountingTimer stopped(0);
    blocker.Start(5, false);
    ASSERT_TRUE(PumpMessagesUntil([&] { return holding.load(); }));
    stopped.Start(5, true);
    // About ten periods pass with the shared thread busy, so ticks are waiting by the time Stop is
    // called.
    PumpFor(50);
    stopped.Stop();
    release = true;
    ASSERT_TRUE(PumpMessagesUntil([&] { return blocker.ticks.load() == 1; }));
    // Gives a queued tick that was not dropped the time to reach OnTimer and spoil the count.
    PumpFor(30);
    EXPECT_EQ(stopped.ticks.load(), 0);
}

TEST(Timer, LoopAndPrivateDeliveriesRunWhereTheySay)
{
    CountingTimer loop(2);
    CountingTimer own(1);
    loop.Start(10, true);
    own.Start(10, true);
    ASSERT_TRUE(PumpMessagesUntil([&] { return loop.ticks.load() >= 2 && own.ticks.load() >= 2; }));
    loop.Stop();
    own.Stop();
    std::lock_guard<std::mutex> loopLock(loop.mutex);
    std::lock_guard<std::mutex> ownLock(own.mutex);
    // The test thread does the pumping, so mode 2 ticks on it.
    EXPECT_EQ(loop.threads[0], GetCurrentThreadID());
    EXPECT_NE(own.names[0].find(": PrivateTimerThread"), std::string::npos) << own.names[0];
}

TEST(Timer, AStoppedPrivateTimerStartsItsThreadAgain)
{
    CountingTimer own(1);
    own.Start(10, true);
    ASSERT_TRUE(PumpMessagesUntil([&] { return own.ticks.load() >= 1; }));
    own.Stop();
    // Read after Stop, so that only a tick from the second Start can exceed it.
    int before = own.ticks.load();
    own.Start(10, true);
    ASSERT_TRUE(PumpMessagesUntil([&] { return own.ticks.load() > before; }));
}

TEST(Timer, DestroyingATimerWaitsForItsTickInProgress)
{
    // These flags live outside the timer because finished is read after the timer has been
    // deleted.
    std::atomic<bool> inside{false};
    std::atomic<bool> finished{false};
    auto* timer = new CountingTimer(0);
    timer->block = [&] {
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
    };
    timer->Start(5, false);
    ASSERT_TRUE(PumpMessagesUntil([&] { return inside.load(); }));
    // Arrives during the 50 ms sleep. If the destructor did not wait, finished would still be
    // false below.
    delete timer;
    EXPECT_TRUE(finished.load());
}

// DestroyAllSingletons takes the timer window with the other singletons; the next Start makes it again on the
// thread that starts, and every delivery mode ticks as before.
TEST(Timer, TimersTickAgainAfterAllSingletonsWereDestroyed)
{
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        DestroyAllSingletons();
        // Created after the singletons are destroyed, so it counts only what the restarted timer
        // traces, which must be nothing.
        LumivaneTest::TraceRecorder trace;
        CountingTimer timer(mode);
        timer.Start(5, true);
        EXPECT_TRUE(timer.IsRunning());
        EXPECT_TRUE(PumpMessagesUntil([&] { return timer.ticks.load() >= 2; }));
        timer.Stop();
        EXPECT_EQ(trace.Count(), 0u);
    }
}
