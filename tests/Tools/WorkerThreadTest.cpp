/*
 * Drives a worker that owns one thread and a queue, and checks order, batches, stopping and
 * destruction. RecordingWorker logs on the worker's thread, and the tests follow it by polling its
 * log or its atomic flags. An item of -1 holds the thread inside OnWork until release is set,
 * which lets a test act while an item is in progress. SafeThreadDestroy wraps the worker in the
 * tests that must end cleanly, and the last test destroys a bare one to see the trace.
 */
#include "Tools/ThreadIdentity.h"
#include "Tools/WorkerThread.h"

#include "TraceRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace Tessarin::Tools;

namespace {

// Records the items it gets and the thread it got them on; an item of -1 blocks until released.
class RecordingWorker : public WorkerThread<int> {
public:
    RecordingWorker() : WorkerThread<int>("RecordingWorker") {}

    void OnWork(void*, int& item) override
    {
        if (item == -1) {
            // Set before the wait, so a test that sees it knows the item has left the queue. The
            // mutex is not held here, which keeps Items usable while the thread is blocked.
            blocking = true;
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::lock_guard<std::mutex> lock(mutex);
        items.push_back(item);
        threads.push_back(GetCurrentThreadID());
    }
    void OnWorkDone(std::vector<int>&) override { ++batches; }

    // Hands out a copy made under the lock, so the caller can compare it while the worker goes on.
    std::vector<int> Items()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return items;
    }
    // Polls without a time limit, so the count must be one that the queued items can reach.
    void WaitForItems(size_t count)
    {
        while (Items().size() < count)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::mutex mutex;
    std::vector<int> items;
    std::vector<uint32_t> threads;
    std::atomic<int> batches{0};
    std::atomic<bool> blocking{false};
    std::atomic<bool> release{false};
};

}  // namespace

TEST(Worker, ItemsQueuedBeforeStartRunInOrderOnTheWorkersThread)
{
    SafeThreadDestroy<RecordingWorker> worker;
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(worker.AddWork(i));
    worker.Start(nullptr);
    worker.WaitForItems(5);
    EXPECT_EQ(worker.Items(), (std::vector<int>{1, 2, 3, 4, 5}));
    for (uint32_t id : worker.threads)
        EXPECT_EQ(id, worker.GetThreadID());
    EXPECT_EQ(worker.batches.load(), 5);
}

TEST(Worker, GetWorkTakesAsManyAsAskedAndAnswersForTheQueue)
{
    // The worker is not started here, so the test itself is the only one taking from the queue.
    SafeThreadDestroy<RecordingWorker> worker;
    std::vector<int> batch{99};
    // The stale 99 must go even when there is nothing to take. The answer tells whether the queue
    // held work when asked, not whether the batch got some: a maximum of 0 gives true with an
    // empty batch, and -1 takes all that is left and still gives true.
    EXPECT_FALSE(worker.GetWork(batch, -1));
    EXPECT_TRUE(batch.empty());
    for (int i = 0; i < 3; ++i)
        worker.AddWork(i);
    EXPECT_TRUE(worker.GetWork(batch, 0));
    EXPECT_TRUE(batch.empty());
    EXPECT_TRUE(worker.GetWork(batch, 2));
    EXPECT_EQ(batch, (std::vector<int>{0, 1}));
    worker.AddWork(3);
    EXPECT_TRUE(worker.GetWork(batch, -1));
    EXPECT_EQ(batch, (std::vector<int>{2, 3}));
}

TEST(Worker, EmptyingTheQueueLetsTheItemInProgressFinish)
{
    SafeThreadDestroy<RecordingWorker> worker;
    worker.Start(nullptr);
    worker.AddWork(-1);
    // Without this wait the queue could be emptied while -1 is still in it, and WaitForItems would
    // then wait for an item that is gone.
    while (!worker.blocking.load())
        std::this_thread::yield();
    worker.AddWork(1);
    worker.AddWork(2);
    worker.EmptyWorkQueue();
    worker.release = true;
    worker.WaitForItems(1);
    // Stopping first makes sure that OnWorkDone for the one batch has run before the count is
    // read.
    worker.Stop();
    EXPECT_EQ(worker.Items(), std::vector<int>{-1});
    EXPECT_EQ(worker.batches.load(), 1);
}

TEST(Worker, AStoppedWorkerKeepsItsQueueForTheNextStart)
{
    SafeThreadDestroy<RecordingWorker> worker;
    worker.Start(nullptr);
    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
    // Items added to a stopped worker stay queued and run, in order, once it is started again.
    worker.AddWork(7);
    worker.AddWork(8);
    std::vector<int> none = worker.Items();
    EXPECT_TRUE(none.empty());
    worker.Start(nullptr);
    worker.WaitForItems(2);
    EXPECT_EQ(worker.Items(), (std::vector<int>{7, 8}));
    worker.Kill();
    EXPECT_FALSE(worker.IsRunning());
}

TEST(Worker, ASafelyDestroyedRunningWorkerStopsFirstAndTracesNothing)
{
    // Set up before the worker, so that it is listening when the destructors run.
    LumivaneTest::TraceRecorder trace;
    auto* safe = new SafeThreadDestroy<RecordingWorker>();
    safe->Start(nullptr);
    safe->AddWork(1);
    delete safe;
    EXPECT_EQ(trace.Count(), 0u);
}

// Destroying a running worker without Stop is the misuse the trace reports: the worker thread may still make
// virtual calls on the object while its destructors run. ThreadSanitizer rightly calls that a race, so this
// suite is left out of the sanitizer run.
TEST(UnsafeDestruction, DestroyingWhileRunningTracesAndStillStops)
{
    LumivaneTest::TraceRecorder trace;
    auto* plain = new RecordingWorker();
    plain->Start(nullptr);
    delete plain;
    ASSERT_EQ(trace.Count(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks how the line
    // begins and leaves its end open.
    EXPECT_EQ(trace.Lines()[0].rfind("WorkerThread::~WorkerThread(): ERROR WorkerThread object is being destroyed "
                                     "while thread is still running.",
                                     0),
              0u);
}
