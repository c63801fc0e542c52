/*
 * Checks the counting semaphore, its per-thread record of held counts, its history of holders and
 * the ring containers. Acquire is given the total a thread wants to hold and writes into the
 * handle only what it had to add; Release is given the number to return. The threaded test uses a
 * latch and atomic flags to fix the order of events, and the history tests depend on whether a
 * LockDiagnosticsScope is alive.
 */
#include "Tools/CircularHistory.h"
#include "Tools/Semaphore.h"

#include "LockDiagnosticsScope.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace Tessarin::Tools;

namespace {

// Counts down once per holder, so a test can wait until a set of threads has got that far.
class Latch {
public:
    explicit Latch(int count) : m_count(count) {}
    void CountDown() { --m_count; }
    void WaitForZero() const
    {
        // Compares with greater than zero, so extra count-downs would still end the wait.
        while (m_count.load() > 0)
            std::this_thread::yield();
    }

private:
    std::atomic<int> m_count;
};

}  // namespace

TEST(Semaphore, AFifthAcquirerWaitsUntilAHolderReleases)
{
    Semaphore semaphore(4);
    Latch holding(4);
    std::atomic<bool> release{false};
    std::vector<std::thread> holders;
    for (int i = 0; i < 4; ++i) {
        holders.emplace_back([&] {
            int handle = 0;
            semaphore.Acquire(1, "Holder", &handle, true);
            holding.CountDown();
            while (!release.load())
                std::this_thread::yield();
            semaphore.Release(handle);
        });
    }
    // The fifth thread may start only when all 4 counts are in use, or it would get one without
    // waiting.
    holding.WaitForZero();
    std::atomic<bool> fifthGotIt{false};
    std::atomic<uint32_t> fifthId{0};
    std::thread fifth([&] {
        int handle = 0;
        fifthId = LumivaneTest::ThreadSystemId();
        semaphore.Acquire(1, "Fifth", &handle, true);
        fifthGotIt = true;
        semaphore.Release(handle);
    });
    EXPECT_TRUE(LumivaneTest::WaitUntilAsleep(fifthId));
    EXPECT_FALSE(fifthGotIt.load());
    release = true;
    for (std::thread& holder : holders)
        holder.join();
    fifth.join();
    EXPECT_TRUE(fifthGotIt.load());
}

TEST(Semaphore, AThreadAsksOnlyForWhatItDoesNotHoldAndGivesBackOnlyWhatItHolds)
{
    Semaphore semaphore(4);
    int handle = -1;
    ASSERT_TRUE(semaphore.Acquire(1, "One", &handle, false).IsTrue());
    EXPECT_EQ(handle, 1);
    ASSERT_TRUE(semaphore.Acquire(1, "Again", &handle, true).IsTrue());
    EXPECT_EQ(handle, 0) << "re-entry takes nothing more";
    // Asks for a total of 4 with 1 already held, so 3 are added and the handle says 3.
    ASSERT_TRUE(semaphore.Acquire(4, "All", &handle, false).IsTrue());
    EXPECT_EQ(handle, 3);
    EXPECT_EQ(semaphore.GetCountHeldByThisThread(), 4);
    EXPECT_TRUE(semaphore.Release(3).IsTrue());
    EXPECT_EQ(semaphore.GetCountHeldByThisThread(), 1);

    // The thread still holds 1 here, so this request is already met and adds nothing.
    ASSERT_TRUE(semaphore.Acquire(1, "Two", &handle, false).IsTrue());
    // Asks to return 5 while holding 1. The call succeeds, returns just that 1 and leaves the
    // thread with 0.
    EXPECT_TRUE(semaphore.Release(5).IsTrue());
    EXPECT_EQ(semaphore.GetCountHeldByThisThread(), 0);
    EXPECT_FALSE(semaphore.Release(1).IsTrue()) << "nothing held";
    // Returning 0 succeeds even with nothing held, so the handle of a nested Acquire can be passed
    // on without a test.
    EXPECT_TRUE(semaphore.Release(0).IsTrue());

    // Every count is free again: another thread can collect all four without waiting.
    std::thread other([&] {
        int all = 0;
        semaphore.Acquire(4, "Other", &all, false);
        EXPECT_EQ(all, 4);
        semaphore.Release(all);
    });
    other.join();
}

TEST(Semaphore, AMaximumBelowOneBecomesOne)
{
    for (int maximum : {0, -3, 1}) {
        Semaphore semaphore(maximum);
        EXPECT_EQ(semaphore.GetMaximumCount(), 1) << maximum;
    }
    Semaphore four(4);
    Semaphore copy(four);
    EXPECT_EQ(copy.GetMaximumCount(), 4);
}

TEST(Semaphore, HoldRecordsBelongToOneSemaphoreOnly)
{
    auto* first = new Semaphore(2);
    int handle = 0;
    first->Acquire(1, "Kept", &handle, false);
    // Deleted while this thread still holds 1 count. A hold record that outlived the object and
    // was found by address could make the next semaphore look partly held.
    delete first;
    // A later semaphore, possibly at the same address, starts with nothing held.
    Semaphore second(2);
    EXPECT_EQ(second.GetCountHeldByThisThread(), 0);
    ASSERT_TRUE(second.Acquire(2, "All", &handle, false).IsTrue());
    EXPECT_EQ(handle, 2);
    second.Release(handle);
}

TEST(Semaphore, RepeatedHolderTextsEnterTheHistoryOnce)
{
    LumivaneTest::LockDiagnosticsScope diagnostics;
    Semaphore semaphore(2);
    for (const char* who : {"Same", "Same", "Other"}) {
        int handle = 0;
        semaphore.Acquire(1, who, &handle, false);
        semaphore.Release(handle);
    }
    // Three acquisitions leave two entries, because the second "Same" repeats the text before it.
    EXPECT_EQ(semaphore.GetHistory().GetCount(), 2);
    // Searched for as a part of the entry, since the holder text follows a prefix that ends in a
    // bracket.
    EXPECT_NE(semaphore.GetHistory().GetNewest(0).find("] Other"), std::string::npos);
}

TEST(Semaphore, HolderHistoryIsKeptOnlyWithLockDiagnostics)
{
    Semaphore semaphore(1);
    int handle = 0;
    ASSERT_TRUE(semaphore.Acquire(1, "Unwatched", &handle, false).IsTrue());
    semaphore.Release(handle);
    // No diagnostics scope exists in this test, so the acquisition leaves no entry, although the
    // capacity of 20 is there.
    EXPECT_EQ(semaphore.GetHistory().GetCount(), 0);
    EXPECT_EQ(semaphore.GetHistory().GetCapacity(), 20);
}

TEST(CircularHistory, KeepsTheNewestEntriesUpToItsCapacity)
{
    CircularHistory<std::string> history(3);
    for (const char* value : {"a", "b", "c", "d"})
        history.Push(value);
    // The fourth push drops "a", the oldest. Index 0 is the newest entry and higher indexes go
    // back in time.
    EXPECT_EQ(history.GetCount(), 3);
    EXPECT_EQ(history.GetNewest(0), "d");
    EXPECT_EQ(history.GetNewest(1), "c");
    EXPECT_EQ(history.GetNewest(2), "b");
    history.Clear();
    EXPECT_EQ(history.GetCount(), 0);

    RotatingQueue<int> empty;
    // Reading an empty queue answers a default value, 0 for int. A queue built without a size has
    // room for 5.
    EXPECT_EQ(empty.Get(0), 0);
    EXPECT_EQ(empty.GetCapacity(), 5);
}
