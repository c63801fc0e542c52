/*
 * Runs chunks and items through two thread pool templates and checks which partition did what, and
 * how often. Each recording subclass fixes the thread count through GetNumberOfThreads and logs
 * its calls from OnWork under a mutex that guards the logs while threads run. PartitionWork is
 * called straight away, while the multi-queue tests call Start before they add work. A true last
 * argument makes the call wait for the outstanding work, so the counts can be compared right after
 * it returns.
 */
#include "Tools/ProgressManager.h"
#include "Tools/WorkerThreadPartitioning.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using namespace Tessarin::Tools;

namespace {

// Records which partition did which chunk, with which value.
class RecordingPartitioning : public WorkerThreadPartitioning<int> {
public:
    explicit RecordingPartitioning(int threads = 4) : WorkerThreadPartitioning<int>("PartitionTest"), m_count(threads)
    {
    }
    // Stops the threads while this object is still whole: they call OnWork here and use the mutex
    // and vectors below, all of which are gone by the time the base destructor runs.
    ~RecordingPartitioning() override { Stop(); }

    int GetNumberOfThreads() override { return m_count; }
    void OnWork(int& value, int chunk, int partition) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        chunks[partition].push_back(chunk);
        values.push_back(value);
        ++done;
    }

    std::mutex mutex;
    std::map<int, std::vector<int>> chunks;
    std::vector<int> values;
    // Atomic, so a test can read the count without holding the mutex that guards the two
    // containers.
    std::atomic<int> done{0};

private:
    int m_count;
};

// Answers false from the given position on, as a cancelled progress bar does.
class CancellingProgress : public ProgressManager {
public:
    explicit CancellingProgress(int32_t cancelAt) : ProgressManager(1, false, 1000), m_cancelAt(cancelAt) {}
    void OnStatusText(const std::vector<std::string>&) override {}
    bool SetPosition(int32_t position) override
    {
        if (position >= m_cancelAt)
            Cancel();
        // The answer comes from the cancelled state and not from this position alone, so a Cancel
        // made elsewhere gives false as well.
        return !IsCancelled();
    }

private:
    int32_t m_cancelAt;
};

}  // namespace

TEST(Partition, ChunksAreDealtInTurnAndTheWaitCoversThemAll)
{
    RecordingPartitioning pool;
    // Both ends of the range count, so 0 to 9 is ten chunks. With four threads chunk c goes to
    // partition c % 4: chunk 9 lands on partition 1, which leaves partitions 2 and 3 with two
    // chunks each.
    EXPECT_TRUE(pool.PartitionWork(42, 0, 9, nullptr, true).IsTrue());
    EXPECT_EQ(pool.done.load(), 10);
    EXPECT_EQ(pool.GetPendingChunks(), 0);
    std::lock_guard<std::mutex> lock(pool.mutex);
    EXPECT_EQ(pool.chunks[0], (std::vector<int>{0, 4, 8}));
    EXPECT_EQ(pool.chunks[1], (std::vector<int>{1, 5, 9}));
    EXPECT_EQ(pool.chunks[2], (std::vector<int>{2, 6}));
    EXPECT_EQ(pool.chunks[3], (std::vector<int>{3, 7}));
    EXPECT_EQ(pool.values, std::vector<int>(10, 42));
}

TEST(Partition, EmptyAndReversedRangesReturnAtOnce)
{
    RecordingPartitioning pool;
    // A last chunk just below the first means an empty range, which is a success without a single
    // call to OnWork.
    EXPECT_TRUE(pool.PartitionWork(1, 5, 4, nullptr, true).IsTrue());
    EXPECT_TRUE(pool.PartitionWork(1, 9, 0, nullptr, true).IsTrue());
    EXPECT_EQ(pool.done.load(), 0);
    EXPECT_EQ(pool.GetPendingChunks(), 0);
}

TEST(Partition, APoolWithoutThreadsSaysSo)
{
    RecordingPartitioning pool(0);
    // Work without a thread to do it is an error, unlike an empty range.
    auto result = pool.PartitionWork(1, 0, 3, nullptr, true);
    EXPECT_FALSE(result.IsTrue());
    EXPECT_EQ(result.GetLastCode(), -4);
    EXPECT_EQ(result.GetMessages(), "No threads have been started.\r\n\r\n");
}

TEST(Partition, ACancelledRunAnswersFalseAndLeavesNothingForTheNext)
{
    RecordingPartitioning pool(2);
    CancellingProgress progress(100);
    EXPECT_FALSE(pool.PartitionWork(1, 0, 199, &progress, true).IsTrue());
    pool.Stop();
    // Read after Stop, so that a chunk still in OnWork when the cancelled call returned cannot
    // raise the count later.
    int cancelledDone = pool.done.load();
    EXPECT_LT(cancelledDone, 200);

    // The stopped pool takes work again without a Start in between. The four new chunks carry the
    // value 2, so a leftover of the first run would show as an extra count or as a 1 among the
    // last four values.
    EXPECT_TRUE(pool.PartitionWork(2, 0, 3, nullptr, true).IsTrue());
    std::lock_guard<std::mutex> lock(pool.mutex);
    EXPECT_EQ(pool.done.load(), cancelledDone + 4);
    EXPECT_EQ(std::vector<int>(pool.values.end() - 4, pool.values.end()), std::vector<int>(4, 2));
}

namespace {

class RecordingMultiQueue : public WorkerThreadMultiQueue<int> {
public:
    explicit RecordingMultiQueue(int threads = 3) : WorkerThreadMultiQueue<int>("MultiQueueTest"), m_count(threads) {}
    ~RecordingMultiQueue() override { Stop(); }

    int GetNumberOfThreads() override { return m_count; }
    void OnNumberOfThreadsChanged(int count) override { changedTo = count; }
    void OnWork(int& item, int partition) override
    {
        // Keeps items in progress long enough for the waiting add to find some outstanding: 21
        // items on three threads need at least 1.4 ms.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::lock_guard<std::mutex> lock(mutex);
        items.push_back(item);
        partitions.push_back(partition);
    }

    std::mutex mutex;
    std::vector<int> items;
    std::vector<int> partitions;
    // Stays -1 unless the pool reports its thread count.
    int changedTo = -1;

private:
    int m_count;
};

}  // namespace

TEST(MultiQueue, AWaitingAddReturnsAfterEveryOutstandingItem)
{
    RecordingMultiQueue pool;
    ASSERT_TRUE(pool.Start(nullptr).IsTrue());
    EXPECT_EQ(pool.changedTo, 3);
    for (int i = 0; i < 20; ++i)
        pool.AddWork(i, false);
    pool.AddWork(20, true);
    std::lock_guard<std::mutex> lock(pool.mutex);
    EXPECT_EQ(pool.items.size(), 21u);
    EXPECT_EQ(pool.GetInProgressCount(), 0);
}

TEST(MultiQueue, FirstThreadOnlyKeepsTheWorkOnPartitionZero)
{
    RecordingMultiQueue pool;
    pool.SetFirstThreadOnly();
    pool.Start(nullptr);
    // Only the last add waits. With a single thread taking work the items also keep the order in
    // which they were added, which three threads would not guarantee.
    for (int i = 0; i < 10; ++i)
        pool.AddWork(i, i == 9);
    std::lock_guard<std::mutex> lock(pool.mutex);
    EXPECT_EQ(pool.partitions, std::vector<int>(10, 0));
    EXPECT_EQ(pool.items, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(MultiQueue, FirstThreadOnlySwitchedOnWhileThreadsWaitForWorkStillKeepsItOnPartitionZero)
{
    // Each thread publishes its id as it asks for work, so the test knows when all wait at the closed gate. Its
    // threads call the GetWork below, so they are stopped before this class is destroyed, not by the base's
    // destructor while they may still be calling it.
    class GatedQueue : public RecordingMultiQueue {
    public:
        ~GatedQueue() override { Stop(); }
        bool GetWork(std::vector<int>& batch, int maximum, int partition) override
        {
            // Publishes once for each partition, and the range check keeps the index inside the
            // array of three.
            if (partition >= 0 && partition < 3 && waiting[partition].load() == 0)
                waiting[partition] = LumivaneTest::ThreadSystemId();
            return RecordingMultiQueue::GetWork(batch, maximum, partition);
        }
        // Zero means that the partition has not asked for work yet.
        std::atomic<uint32_t> waiting[3] = {0, 0, 0};
    } pool;
    // Paused before Start, so that no thread gets past the gate before the switch below.
    pool.Pause();
    ASSERT_TRUE(pool.Start(nullptr).IsTrue());
    for (const std::atomic<uint32_t>& id : pool.waiting)
        ASSERT_TRUE(LumivaneTest::WaitUntilAsleep(id));
    // All three threads are asleep inside GetWork by now, so partitions 1 and 2 must notice the
    // switch when they wake, not when they enter.
    pool.SetFirstThreadOnly();
    for (int i = 0; i < 9; ++i)
        pool.AddWork(i, false);
    pool.Resume();
    // The waiting add has to follow Resume, since a paused pool would not work off the items it
    // waits for.
    pool.AddWork(9, true);
    std::lock_guard<std::mutex> lock(pool.mutex);
    EXPECT_EQ(pool.partitions, std::vector<int>(10, 0));
    EXPECT_EQ(pool.items, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(MultiQueue, StoppingAPausedPoolReturns)
{
    RecordingMultiQueue pool;
    pool.Start(nullptr);
    pool.Pause();
    pool.AddWork(1, false);
    // Stop drops the item that was held back by the pause: the queue is empty afterwards and
    // OnWork has not seen it.
    pool.Stop();
    EXPECT_FALSE(pool.IsRunning());
    EXPECT_EQ(pool.GetQueueSize(), 0);
    std::lock_guard<std::mutex> lock(pool.mutex);
    EXPECT_TRUE(pool.items.empty());
}

TEST(MultiQueue, StartReportsAPoolWithoutThreadsAndOneProcessorGivesOneThread)
{
    RecordingMultiQueue none(0);
    auto result = none.Start(nullptr);
    EXPECT_EQ(result.GetLastCode(), -4);
    EXPECT_EQ(result.GetMessages(), "No threads have been started.\r\n\r\n");

    RecordingMultiQueue single(1);
    EXPECT_TRUE(single.Start(nullptr).IsTrue());
    EXPECT_EQ(single.changedTo, 1);
    single.AddWork(5, true);
    EXPECT_EQ(single.partitions, std::vector<int>{0});
}
