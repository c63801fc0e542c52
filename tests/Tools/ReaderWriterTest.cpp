/*
 * Exercises the reader-writer lock, the two wrappers that protect a value with a lock, and the
 * per-thread count of held locks, largely with real threads. A lock call writes into its handle
 * how many counts it newly took, and the matching unlock takes that handle back, so 0 marks a
 * nested lock that added nothing. Where a test must catch a thread blocking, that thread publishes
 * its system id in an atomic just before the lock call. The main thread then waits for it to fall
 * asleep before checking that it has not got through.
 */
#include "Platform/Testing.h"
#include "LockedWaitCount.h"
#include "Tools/HeldLocks.h"
#include "Tools/ProtectWithMutex.h"
#include "Tools/ProtectWithReaderWriter.h"
#include "Tools/MutexLock.h"
#include "Tools/ReaderLock.h"
#include "Tools/ReaderWriter.h"
#include "Tools/WriterLock.h"

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>

using namespace Tessarin::Tools;

namespace {

// Spins with a yield and has no time limit, so a flag that stays false hangs the test. The
// function of the same name in LumivaneTest is a different one and is called with its namespace.
void WaitUntil(const std::atomic<bool>& flag)
{
    while (!flag.load())
        std::this_thread::yield();
}

}  // namespace

TEST(ReaderWriter, AFifthReaderWaitsForAFreeSlot)
{
    ReaderWriter lock(4);
    std::atomic<int> reading{0};
    std::atomic<bool> release{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            ReaderLock read(&lock, "Reader");
            ++reading;
            WaitUntil(release);
        });
    }
    // All four slots must be taken before the fifth thread starts. Otherwise it could get a free
    // slot, and the check that it sleeps would fail.
    while (reading.load() < 4)
        std::this_thread::yield();
    std::atomic<bool> fifthIn{false};
    std::atomic<uint32_t> fifthId{0};
    std::thread fifth([&] {
        // Published before the lock call, because a blocked thread can no longer do it.
        fifthId = LumivaneTest::ThreadSystemId();
        ReaderLock read(&lock, "Fifth");
        fifthIn = true;
    });
    EXPECT_TRUE(LumivaneTest::WaitUntilAsleep(fifthId));
    EXPECT_FALSE(fifthIn.load());
    // Must precede the joins: the four readers leave their spin only on this flag, and the fifth
    // needs one of their slots.
    release = true;
    for (std::thread& reader : readers)
        reader.join();
    fifth.join();
    EXPECT_TRUE(fifthIn.load());
}

TEST(ReaderWriter, NestedLocksOnOneThreadTakeNoMoreSlots)
{
    ReaderWriter lock(4);
    int outer = 0;
    int inner = 0;
    ASSERT_TRUE(lock.LockReader("Outer", &outer));
    ASSERT_TRUE(lock.LockReader("Inner", &inner));
    // The first read takes 1 of the 4 counts. The second finds the thread already holding one and
    // takes 0, so undoing it leaves the outer read in place.
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 0);
    lock.UnlockReader(&inner);
    EXPECT_TRUE(lock.IsReaderLocked());

    int write = 0;
    // A writer needs all 4 counts. This thread already has 1 from the outer read, so the upgrade
    // takes the other 3.
    ASSERT_TRUE(lock.LockWriter("Upgrade", &write));
    EXPECT_EQ(write, 3) << "the remaining counts";
    EXPECT_TRUE(lock.IsWriterLocked());
    // Starts at -1 so that the 0 expected below can only come from the lock call.
    int readInWrite = -1;
    ASSERT_TRUE(lock.LockReader("ReadInsideWrite", &readInWrite));
    EXPECT_EQ(readInWrite, 0);
    int writeAgain = -1;
    ASSERT_TRUE(lock.LockWriter("WriteAgain", &writeAgain));
    EXPECT_EQ(writeAgain, 0);
    lock.UnlockWriter(&writeAgain);
    // Gives back the 3 counts of the upgrade and leaves the 1 of the outer read, which turns the
    // thread from a writer into a reader again.
    lock.UnlockWriter(&write);
    EXPECT_FALSE(lock.IsWriterLocked());
    EXPECT_TRUE(lock.IsReaderLocked()) << "the read survives the write";
    lock.UnlockReader(&outer);
    EXPECT_FALSE(lock.IsReaderLocked());
}

TEST(ReaderWriter, AWaitingWriterIsNotOvertakenByNewReaders)
{
    ReaderWriter lock(4);
    std::mutex orderMutex;
    std::vector<std::string> order;
    // Called from two threads, hence the mutex. Both callers note their name while still holding
    // the lock under test, so the list shows the order in which the lock let them in.
    auto note = [&](const char* who) {
        std::lock_guard<std::mutex> guard(orderMutex);
        order.push_back(who);
    };
    int first = 0;
    ASSERT_TRUE(lock.LockReader("FirstReader", &first));
    std::atomic<uint32_t> writerId{0};
    std::atomic<uint32_t> readerId{0};
    std::thread writer([&] {
        writerId = LumivaneTest::ThreadSystemId();
        WriterLock write(&lock, "Writer");
        note("writer");
    });
    // The writer has to be queued before the late reader starts, since the order of arrival is
    // what the test depends on.
    EXPECT_TRUE(LumivaneTest::WaitUntilAsleep(writerId));
    std::thread lateReader([&] {
        readerId = LumivaneTest::ThreadSystemId();
        ReaderLock read(&lock, "LateReader");
        note("late reader");
    });
    // The only read held uses 1 of 4 counts, so the late reader is not short of a slot. It sleeps
    // because a writer is waiting ahead of it.
    EXPECT_TRUE(LumivaneTest::WaitUntilAsleep(readerId));
    {
        std::lock_guard<std::mutex> guard(orderMutex);
        EXPECT_TRUE(order.empty());
    }
    lock.UnlockReader(&first);
    writer.join();
    lateReader.join();
    EXPECT_EQ(order, (std::vector<std::string>{"writer", "late reader"}));
}

// Both threads hold 1 of the 4 counts and each needs 3 more, but only 2 are free. Neither could
// finish while the other keeps its read, so the later upgrade has to answer false.
TEST(ReaderWriter, ASecondSimultaneousUpgradeFailsInsteadOfHanging)
{
    ReaderWriter lock(4);
    std::atomic<bool> bothReading{false};
    std::atomic<bool> firstUpgraded{false};
    std::atomic<int> readers{0};
    std::atomic<uint32_t> firstId{0};
    std::thread first([&] {
        int read = 0;
        lock.LockReader("FirstUpgrade", &read);
        ++readers;
        // Keeps the first thread from upgrading until the main thread has its read too. Without
        // this wait it could take all 4 counts at once, and the two upgrades would not meet.
        WaitUntil(bothReading);
        int write = 0;
        // Stored only now, so the sleep the main thread looks for is the one inside LockWriter and
        // not an earlier wait.
        firstId = LumivaneTest::ThreadSystemId();
        firstUpgraded = lock.LockWriter("FirstUpgrade", &write);
        if (firstUpgraded)
            lock.UnlockWriter(&write);
        lock.UnlockReader(&read);
    });
    int read = 0;
    lock.LockReader("SecondUpgrade", &read);
    while (readers.load() < 1)
        std::this_thread::yield();
    bothReading = true;
    // The first upgrade holds the way to the writer's side and waits for this reader's count.
    EXPECT_TRUE(LumivaneTest::WaitUntilAsleep(firstId));
    int write = 0;
    EXPECT_FALSE(lock.LockWriter("SecondUpgrade", &write));
    EXPECT_EQ(write, 0);
    EXPECT_FALSE(lock.IsWriterLocked()) << "a failed writer is not counted";
    // Frees the count that the first upgrade still lacks, so it must come before the join. The
    // failed upgrade left its handle at 0 and the read intact, so the read is all there is to
    // undo.
    lock.UnlockReader(&read);
    first.join();
    EXPECT_TRUE(firstUpgraded.load());
    EXPECT_FALSE(lock.IsWriterLocked());
}

TEST(ReaderWriter, WritersExcludeReadersAndEachOther)
{
    ProtectWithReaderWriter<std::map<int, int>> table;
    std::vector<std::thread> threads;
    std::atomic<int> badReads{0};
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // Both entries are written under one lock. A reader that finds them different has
                // seen a half-finished write.
                WriterLock write(&table, "Writer");
                table[0] = t;
                table[1] = t;
            }
        });
        threads.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                ReaderLock read(&table, "Reader");
                // The subscript operator of a map inserts a missing key, which would be a write
                // under a read lock. Testing for key 0 first prevents that, because key 1 is
                // stored under the same write lock and must then exist as well.
                if (table.count(0) > 0 && table[0] != table[1])
                    ++badReads;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(badReads.load(), 0);
}

TEST(ReaderWriter, ReaderCountsOfNewCopiedAndParentLocks)
{
    EXPECT_EQ(ReaderWriter(0).GetNumberOfReaders(), 1u);
    ReaderWriter seven(7);
    EXPECT_EQ(ReaderWriter(seven).GetNumberOfReaders(), 7u);

    ReaderWriter parent(4);
    ReaderWriter child(6);
    // The parent grows to the larger of the two counts, here from 4 to 6. From then on a lock on
    // the child is taken on the parent, which is why the write below reports 6.
    child.SetParent(&parent);
    EXPECT_EQ(parent.GetNumberOfReaders(), 6u);
    int handle = 0;
    ASSERT_TRUE(child.LockWriter("Child", &handle));
    EXPECT_EQ(handle, 6);
    EXPECT_TRUE(parent.IsWriterLocked());
    child.UnlockWriter(&handle);
    EXPECT_FALSE(parent.IsWriterLocked());
    // Detached with no lock held. The child then counts for itself again, so its read does not
    // show on the former parent.
    child.SetParent(nullptr);
    ASSERT_TRUE(child.LockReader("Own", &handle));
    EXPECT_FALSE(parent.IsReaderLocked());
    child.UnlockReader(&handle);
}

TEST(ProtectWithReaderWriter, CopiesAndAssignmentsMoveTheValueNeverTheLock)
{
    ProtectWithReaderWriter<std::map<int, std::string>> source;
    WriterLock write(&source, "Source");
    source[1] = "one";
    // Copied while the source is write-locked by this thread: the map comes across, but the new
    // object starts with a lock of its own that is free.
    ProtectWithReaderWriter<std::map<int, std::string>> copy(source);
    EXPECT_EQ(copy.at(1), "one");
    EXPECT_FALSE(copy.IsWriterLocked());
    {
        WriterLock copyWrite(&copy, "Copy");
        EXPECT_TRUE(copyWrite.IsLocked());
        copy[2] = "two";
        // Replaces the map in `source` with the two entries of `copy`. The write lock on `source`
        // taken at the top stays held throughout.
        source = copy;
    }
    EXPECT_EQ(source.size(), 2u);
    EXPECT_TRUE(source.IsWriterLocked());
    EXPECT_FALSE(copy.IsWriterLocked());
}

TEST(ProtectWithMutex, AssigningAPlainValueKeepsTheLockHeld)
{
    ProtectWithMutex<std::queue<int>> queue;
    MutexLock lock(&queue, "RemoveFromWorkQ");
    queue.push(1);
    std::queue<int> replacement;
    replacement.push(7);
    replacement.push(8);
    // Only the queue inside the wrapper is replaced: the 1 is gone and 7 is at the front, while
    // `lock` still holds the same mutex.
    queue = replacement;
    EXPECT_TRUE(queue.IsLocked().IsTrue());
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue.front(), 7);
}

// Each thread counts the reader-writer locks it holds (a child's through its parent; a nested lock of one it holds
// takes nothing more), and a send that waits for another thread's window while one is held is reported; one with
// none held is not.
TEST(HeldLocks, AThreadCountsItsLocksAndASendHoldingOneIsReported)
{
    ReaderWriter parent;
    ReaderWriter child;
    ReaderWriter separate;
    child.SetParent(&parent);
    // The later checks are relative to this value, so they don't depend on the main thread
    // starting at 0.
    const int before = GetNumberOfLocksHeldByThisThread();
    {
        WriterLock write(&child, "HeldLocks");
        EXPECT_EQ(GetNumberOfLocksHeldByThisThread(), before + 1);
        ReaderLock nested(&parent, "HeldLocks");
        EXPECT_EQ(GetNumberOfLocksHeldByThisThread(), before + 1);
        ReaderLock second(&separate, "HeldLocks");
        EXPECT_EQ(GetNumberOfLocksHeldByThisThread(), before + 2);
        std::thread other([] { EXPECT_EQ(GetNumberOfLocksHeldByThisThread(), 0); });
        other.join();
    }
    EXPECT_EQ(GetNumberOfLocksHeldByThisThread(), before);

    const LumivaneTest::LockedWaitCount waits;
    // The window belongs to this thread, so a message sent from another thread blocks the sender
    // until this thread handles messages.
    HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    std::atomic<int> sent{0};
    std::thread sender([&] {
        SendMessageA(window, WM_NULL, 0, 0);
        ++sent;
        // Taken between the two sends, so just the second one waits with a lock held. That gives
        // the single reported wait expected below.
        ReaderLock held(&parent, "HeldLocks sender");
        SendMessageA(window, WM_NULL, 0, 0);
        ++sent;
    });
    // Handling messages here is what lets both sends return. Joining the sender first would
    // deadlock, as it waits for this thread.
    EXPECT_TRUE(LumivaneTest::WaitUntil([&] {
        Platform::Testing::RunUntilIdle();
        return sent.load() == 2;
    }));
    sender.join();
    EXPECT_EQ(waits.Waits(), 1);
    DestroyWindow(window);
}
