// The cost of the library's locks on one thread, uncontended, as every shared table pays it: a MutexLock scope on
// a Mutex, a ReaderLock scope and a WriterLock scope on a ReaderWriter of 4 readers, each 100,000 times, with the
// lock diagnostics off (as the program runs) and on. Peers: a std::lock_guard on a std::recursive_mutex, and a
// std::shared_lock and a std::unique_lock on a std::shared_mutex.

#include "Tools/LockDiagnostics.h"
#include "Tools/Mutex.h"
#include "Tools/MutexLock.h"
#include "Tools/ReaderLock.h"
#include "Tools/ReaderWriter.h"
#include "Tools/WriterLock.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <mutex>
#include <shared_mutex>

using namespace Tessarin::Tools;

namespace {

constexpr int kLocks = 100000;

// The shared value each scope touches, so that no lock is optimised away.
int g_lockBenchValue = 0;

void BM_MutexLock(benchmark::State& state)
{
    SetLockDiagnostics(state.range(0) != 0);
    Mutex mutex;
    for (auto _ : state) {
        for (int i = 0; i < kLocks; ++i) {
            MutexLock lock(&mutex, "BM_MutexLock");
            benchmark::DoNotOptimize(++g_lockBenchValue);
        }
    }
    SetLockDiagnostics(false);
    state.SetItemsProcessed(state.iterations() * kLocks);
}
BENCHMARK(BM_MutexLock)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PeerRecursiveMutex(benchmark::State& state)
{
    std::recursive_mutex mutex;
    for (auto _ : state) {
        for (int i = 0; i < kLocks; ++i) {
            std::lock_guard<std::recursive_mutex> lock(mutex);
            benchmark::DoNotOptimize(++g_lockBenchValue);
        }
    }
    state.SetItemsProcessed(state.iterations() * kLocks);
}
BENCHMARK(BM_PeerRecursiveMutex)->Unit(benchmark::kMillisecond);

void BM_ReaderLock(benchmark::State& state)
{
    SetLockDiagnostics(state.range(0) != 0);
    ReaderWriter lock(4);
    for (auto _ : state) {
        for (int i = 0; i < kLocks; ++i) {
            ReaderLock reader(&lock, "BM_ReaderLock");
            benchmark::DoNotOptimize(g_lockBenchValue);
        }
    }
    SetLockDiagnostics(false);
    state.SetItemsProcessed(state.iterations() * kLocks);
}
BENCHMARK(BM_ReaderLock)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PeerSharedLock(benchmark::State& state)
{
    std::shared_mutex mutex;
    for (auto _ : state) {
        for (int i = 0; i < kLocks; ++i) {
            std::shared_lock<std::shared_mutex> reader(mutex);
            benchmark::DoNotOptimize(g_lockBenchValue);
        }
    }
    state.SetItemsProcessed(state.iterations() * kLocks);
}
BENCHMARK(BM_PeerSharedLock)->Unit(benchmark::kMillisecond);

void BM_WriterLock(benchmark::State& state)
{
    SetLockDiagnostics(state.range(0) != 0);
    ReaderWriter lock(4);
    for (auto _ : state) {
        for (int i = 0; i < kLocks; ++i) {
            WriterLock writer(&lock, "BM_WriterLock");
            benchmark::DoNotOptimize(++g_lockBenchValue);
        }
    }
    SetLockDiagnostics(false);
    state.SetItemsProcessed(state.iterations() * kLocks);
}
BENCHMARK(BM_WriterLock)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PeerUniqueLock(benchmark::State& state)
{
    std::shared_mutex mutex;
    for (auto _ : state) {
        for (int i = 0; i < kLocks; ++i) {
            std::unique_lock<std::shared_mutex> writer(mutex);
            benchmark::DoNotOptimize(++g_lockBenchValue);
        }
    }
    state.SetItemsProcessed(state.iterations() * kLocks);
}
BENCHMARK(BM_PeerUniqueLock)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"MutexLock / std::recursive_mutex", "BM_MutexLock/0", "BM_PeerRecursiveMutex"},
         {"MutexLock with lock diagnostics / std::recursive_mutex", "BM_MutexLock/1", "BM_PeerRecursiveMutex"},
         {"ReaderLock / std::shared_lock", "BM_ReaderLock/0", "BM_PeerSharedLock"},
         {"ReaderLock with lock diagnostics / std::shared_lock", "BM_ReaderLock/1", "BM_PeerSharedLock"},
         {"WriterLock / std::unique_lock", "BM_WriterLock/0", "BM_PeerUniqueLock"},
         {"WriterLock with lock diagnostics / std::unique_lock", "BM_WriterLock/1", "BM_PeerUniqueLock"}});
}
