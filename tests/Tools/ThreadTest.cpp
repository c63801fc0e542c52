/*
 * Exercises the life cycle of Thread through a subclass that polls: start, naming, stop, restart,
 * kill and a begin hook that throws. The hooks bump atomic counters, which the test thread reads
 * to prove which stages ran and how often. OnRun loops until a stop request or until finish is
 * set, so a test either calls Stop or Kill, or sets finish and waits with WaitForEnd. The checks
 * on active handles count for the whole process, so they rely on no other thread being left
 * running.
 */
#include "Tools/ActiveThreadSingleton.h"
#include "Tools/LowMemoryNotice.h"
#include "Tools/StringUtilities.h"
#include "Tools/Thread.h"
#include "Tools/ThreadIdentity.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

using namespace Tessarin::Tools;

namespace {

// Runs until asked to stop (or until told to finish), counting its hooks.
class PollingThread : public Thread {
public:
    explicit PollingThread(const std::string& name = "PollingThread") : Thread(name) {}
    // Stops here and not only in the base, because the running thread uses the hooks and counters
    // of this class, which are gone once this destructor is done.
    ~PollingThread() override { Stop(); }

    void OnBeginThread() override
    {
        // Counted before the throw, so begun also rises for a begin that fails.
        ++begun;
        if (throwInBegin)
            throw std::bad_alloc();
    }
    void OnRun(void*) override
    {
        ++runs;
        // Linux limits a thread name to 16 bytes with its terminating zero, and pthread_getname_np
        // needs a buffer of at least that size.
        char buffer[16] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof(buffer));
        systemName = buffer;
        // Stored after systemName, so a thread that reads true here also sees the finished string.
        seenName = true;
        while (!IsStopRequested() && !finish.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void OnEndThread() override { ++ended; }

    std::atomic<int> begun{0};
    std::atomic<int> runs{0};
    std::atomic<int> ended{0};
    std::atomic<bool> finish{false};
    std::atomic<bool> seenName{false};
    // Not atomic, unlike finish, so it has to be set before Start.
    bool throwInBegin = false;
    std::string systemName;
};

// Waits without requesting a stop, so it returns only if the run ends by itself, through finish or
// a failed begin.
void WaitForEnd(IThread& thread)
{
    while (thread.IsRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

TEST(Thread, IdentifyThreadNamesRunningEndedAndUnknownThreads)
{
    PollingThread thread("IdentifiedThread");
    ASSERT_TRUE(thread.Start(nullptr).IsTrue());
    EXPECT_TRUE(thread.IsRunning()) << "running as soon as Start returns";
    // Kept because GetThreadID returns 0 after Stop, while the terminated name can still be looked
    // up by the old number.
    uint32_t id = thread.GetThreadID();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(IdentifyThread(id), FormatToString("0x%X: IdentifiedThread", id));
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetThreadID(), 0u);
    EXPECT_EQ(IdentifyThread(id), FormatToString("0x%X: IdentifiedThread (terminated)", id));
    // Zero stands for the calling thread; it has no registered name here, but its real number is
    // shown.
    EXPECT_EQ(IdentifyThread(0), FormatToString("0x%X: (unknown)", GetCurrentThreadID()));
    EXPECT_EQ(thread.begun.load(), 1);
    EXPECT_EQ(thread.ended.load(), 1);
}

TEST(Thread, LongNamesAreShortenedForDebuggersAndTheKernelOnly)
{
    const std::string thirtyOne(31, 'a');
    const std::string thirtyTwo = "0123" + std::string(28, 'b');
    // 31 characters is the longest name kept whole. At 32, the last 28 follow three dots, which
    // makes 31 again. The system name instead keeps the first 15 characters.
    EXPECT_EQ(GetDebuggerThreadName(thirtyOne), thirtyOne);
    EXPECT_EQ(GetDebuggerThreadName(thirtyTwo), "..." + std::string(28, 'b'));
    EXPECT_EQ(GetSystemThreadName("MainWorkflow::MyWorkerThread"), "MainWorkflow::M");
    EXPECT_EQ(GetSystemThreadName("Short"), "Short");

    const std::string longName = "Tessarin::Tools::ALongWorkerThreadName";
    PollingThread thread(longName);
    thread.Start(nullptr);
    while (!thread.seenName.load())
        std::this_thread::yield();
    EXPECT_EQ(IdentifyThread(thread.GetThreadID()), FormatToString("0x%X: %s", thread.GetThreadID(), longName.c_str()));
    thread.Stop();
    EXPECT_EQ(thread.systemName, GetSystemThreadName(longName));
}

TEST(Thread, StartOnARunningThreadStartsNothingAndClearsAStopRequest)
{
    PollingThread thread;
    thread.Start(nullptr);
    thread.ClearStopRequest();
    // Reports success although nothing new is started: runs stays at 1 below.
    EXPECT_TRUE(thread.Start(nullptr).IsTrue());
    EXPECT_FALSE(thread.IsStopRequested());
    thread.Stop();
    EXPECT_TRUE(thread.IsStopRequested()) << "the request stays after the run";
    EXPECT_EQ(thread.runs.load(), 1);
}

TEST(Thread, AnEndedThreadStartsAgainAndStoppingAnIdleOneReturns)
{
    PollingThread thread;
    thread.Stop();
    // Set before Start, so that each run leaves its loop at once and ends without a stop request.
    thread.finish = true;
    thread.Start(nullptr);
    WaitForEnd(thread);
    EXPECT_TRUE(thread.Start(nullptr).IsTrue());
    WaitForEnd(thread);
    EXPECT_EQ(thread.runs.load(), 2);
    thread.Stop();
}

TEST(Thread, OutOfMemoryInOnBeginThreadShowsTheNoticeAndSkipsTheRun)
{
    int shown = 0;
    NoticeSink previous = SetLowMemoryNoticeSink([&](const std::string&) { ++shown; });
    ResetLowMemoryNoticeForTesting();
    PollingThread thread;
    thread.throwInBegin = true;
    thread.Start(nullptr);
    WaitForEnd(thread);
    // The sink refers to the local counter, so it is taken out before the test returns, and only
    // after the thread has ended.
    SetLowMemoryNoticeSink(previous);
    EXPECT_EQ(shown, 1);
    // The failed begin skips OnEndThread as well as OnRun, so cleanup placed there does not happen
    // in this case.
    EXPECT_EQ(thread.runs.load(), 0);
    EXPECT_EQ(thread.ended.load(), 0);
}

TEST(Thread, KillingAsksWakesAndWaits)
{
    PollingThread first("First");
    PollingThread second("Second");
    PollingThread third("Third");
    first.Start(nullptr);
    second.Start(nullptr);
    third.Start(nullptr);
    first.Kill();
    EXPECT_FALSE(first.IsRunning());
    EXPECT_EQ(GetNumberOfActiveThreadHandles(), 2u);
    KillAllThreads();
    // Checked without waiting: KillAllThreads must not return before both runs are over.
    EXPECT_FALSE(second.IsRunning());
    EXPECT_FALSE(third.IsRunning());
    EXPECT_EQ(GetNumberOfActiveThreadHandles(), 0u);
    EXPECT_EQ(second.ended.load(), 1) << "a killed thread still finishes its run";
}
