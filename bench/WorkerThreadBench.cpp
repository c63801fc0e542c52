// The overhead of handing work through the worker templates: 10,000 small items through WorkerThread<int>, and
// 1,000 chunks spread by WorkerThreadPartitioning<int> over one thread per processor and waited for. Peers: the
// same items through a hand-made std::thread consumer on a std::mutex and std::condition_variable queue, and the
// same chunks on one std::thread per processor, each taking every n-th chunk, started and joined per run.

#include "Tools/MachineInfo.h"
#include "Tools/WorkerThread.h"
#include "Tools/WorkerThreadPartitioning.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

using namespace Tessarin::Tools;

namespace {

// Two pairs of benchmarks run the same Churn arithmetic, so a difference within a pair comes from
// how the work is handed over. In the per-item pair the benchmark thread queues integers while a
// consumer adds to a sum and raises an atomic counter, which the benchmark thread polls until the
// batch is through. In the per-chunk pair the work is split by chunk number and each partition
// adds into a padded sum of its own. main names the pairs to compare, ours first.
constexpr int kItems = 10000;
constexpr int kChunks = 1000;

// A little work per item or chunk, so that nothing is optimised away.
inline uint64_t Churn(int value)
{
    // The cast comes before the multiplication so that the product wraps in 64 unsigned bits
    // instead of overflowing an int.
    uint64_t x = static_cast<uint64_t>(value) * 2654435761u;
    for (int i = 0; i < 64; ++i)
        x = x * 6364136223846793005u + 1442695040888963407u;
    return x;
}

class SummingWorker : public WorkerThread<int> {
public:
    SummingWorker() : WorkerThread<int>("BenchWorker") {}
    void OnWork(void*, int& item) override
    {
        sum += Churn(item);
        // The release pairs with the acquire load in the waiting loop: once that thread sees the
        // count, the addition to sum has happened too.
        done.fetch_add(1, std::memory_order_release);
    }
    uint64_t sum = 0;
    std::atomic<int> done{0};
};

void BM_WorkerThreadPerItem(benchmark::State& state)
{
    SafeThreadDestroy<SummingWorker> worker;
    worker.Start(nullptr);
    for (auto _ : state) {
        // The counter is never reset, so the goal moves with it: 10,000 in the first iteration,
        // 20,000 in the second.
        int target = worker.done.load() + kItems;
        for (int i = 0; i < kItems; ++i)
            worker.AddWork(i);
        while (worker.done.load(std::memory_order_acquire) < target)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_WorkerThreadPerItem)->Unit(benchmark::kMillisecond);

void BM_PeerStdThreadQueuePerItem(benchmark::State& state)
{
    std::mutex mutex;
    std::condition_variable ready;
    std::queue<int> queue;
    bool stop = false;
    std::atomic<int> done{0};
    uint64_t sum = 0;
    std::thread consumer([&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // The predicate covers spurious wake-ups and a notify sent while the consumer was busy
            // with an item.
            ready.wait(lock, [&] { return stop || !queue.empty(); });
            if (stop)
                return;
            int item = queue.front();
            queue.pop();
            // Churn runs without the lock, so the producer can go on pushing meanwhile; the lock
            // is taken again before the queue is looked at.
            lock.unlock();
            sum += Churn(item);
            done.fetch_add(1, std::memory_order_release);
            lock.lock();
        }
    });
    for (auto _ : state) {
        int target = done.load() + kItems;
        for (int i = 0; i < kItems; ++i) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                queue.push(i);
            }
            ready.notify_one();
        }
        while (done.load(std::memory_order_acquire) < target)
            std::this_thread::yield();
    }
    {
        // stop is a plain bool and needs the mutex. Set without it, it could change between the
        // consumer's check and its sleep, and the notify would be lost. The queue is already
        // drained here, as every iteration waits for its items.
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    ready.notify_one();
    consumer.join();
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PeerStdThreadQueuePerItem)->Unit(benchmark::kMillisecond);

class SummingPartitioning : public WorkerThreadPartitioning<int> {
public:
    SummingPartitioning() : WorkerThreadPartitioning<int>("BenchPartition"), sums(GetProcessorCount()) {}
    void OnWork(int& value, int chunk, int partition) override
    {
        // No lock is needed as long as no two threads work under the same partition number, which
        // must also be below the processor count that sized sums.
        sums[static_cast<size_t>(partition)].value += Churn(value + chunk);
    }
    // The alignment also rounds the size up to 64 bytes, so neighbouring sums in the vector do not
    // share a 64-byte cache line and threads do not slow each other down.
    struct alignas(64) Sum {
        uint64_t value = 0;
    };
    std::vector<Sum> sums;
};

void BM_PartitioningPerChunk(benchmark::State& state)
{
    SafeThreadDestroy<SummingPartitioning> pool;
    for (auto _ : state)
        pool.PartitionWork(1, 0, kChunks - 1, nullptr, true);
    state.SetItemsProcessed(state.iterations() * kChunks);
}
BENCHMARK(BM_PartitioningPerChunk)->Unit(benchmark::kMicrosecond);

void BM_PeerStdThreadsPerChunk(benchmark::State& state)
{
    int count = GetProcessorCount();
    std::vector<SummingPartitioning::Sum> sums(static_cast<size_t>(count));
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int t = 0; t < count; ++t) {
            // t is captured by value because the loop changes it while the thread runs; the
            // references stay valid because the threads are joined within the iteration.
            threads.emplace_back([&, t] {
                // With 8 processors, thread 1 takes chunks 1, 9, 17 and so on up to 993.
                for (int chunk = t; chunk < kChunks; chunk += count)
                    sums[static_cast<size_t>(t)].value += Churn(1 + chunk);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    benchmark::DoNotOptimize(sums.data());
    state.SetItemsProcessed(state.iterations() * kChunks);
}
BENCHMARK(BM_PeerStdThreadsPerChunk)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    // The names must match the registered function names exactly.
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"WorkerThread<int> per item / std::thread queue", "BM_WorkerThreadPerItem", "BM_PeerStdThreadQueuePerItem"},
         {"WorkerThreadPartitioning<int> per chunk / std::threads", "BM_PartitioningPerChunk",
          "BM_PeerStdThreadsPerChunk"}});
}
