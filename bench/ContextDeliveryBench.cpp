// Delivery of 100,000 announcements to 10 listeners: through a consolidation scope, at once, and to delayed
// listeners served by the 250 ms timer. The announcements cycle through 1,000 identifiers, so a scope or the
// timer absorbs the repeats and delivers 10,000 calls. Peer: a plain list of std::function observers called
// for every announcement, the floor of what a hand-made observer costs.

#include "Workflow/Context.h"
#include "Workflow/ContextListener.h"

#include "RatioReporter.h"

#include "Platform/User.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace Tessarin::Workflow;
using Tessarin::Type::BaseID;

namespace {

constexpr int kAnnouncements = 100000;
constexpr int kListeners = 10;
constexpr int kIdentifiers = 1000;

class CountingListener : public ContextListener {
public:
    void OnUpdate(int, int, const BaseID&) override { calls.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<int64_t> calls{0};
};

struct Setup {
    Context context;
    std::vector<BaseID> ids;
    std::vector<std::unique_ptr<CountingListener>> listeners;

    explicit Setup(bool delayed)
    {
        for (int i = 0; i < kIdentifiers; ++i) {
            ids.emplace_back("Datum_Bench::Item" + std::to_string(i), "", 0);
            context.CreateConnectionPoint(ids.back());
        }
        std::set<BaseID> all(ids.begin(), ids.end());
        for (int i = 0; i < kListeners; ++i) {
            listeners.push_back(std::make_unique<CountingListener>());
            listeners.back()->SetContext(&context);
            listeners.back()->ListenTo(all, 0, delayed, false);
        }
    }
    void Announce()
    {
        for (int i = 0; i < kAnnouncements; ++i)
            context.UpdateListeners(ids[i % kIdentifiers], 0);
    }
    int64_t Calls() const
    {
        int64_t total = 0;
        for (const auto& listener : listeners)
            total += listener->calls.load();
        return total;
    }
};

void BM_Consolidated(benchmark::State& state)
{
    Setup setup(false);
    for (auto _ : state) {
        setup.context.BeginUpdateConsolidation();
        setup.Announce();
        setup.context.EndUpdateConsolidation();
    }
    state.counters["calls"] = static_cast<double>(setup.Calls()) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kAnnouncements);
}
BENCHMARK(BM_Consolidated)->Unit(benchmark::kMillisecond);

void BM_Immediate(benchmark::State& state)
{
    Setup setup(false);
    for (auto _ : state)
        setup.Announce();
    state.SetItemsProcessed(state.iterations() * kAnnouncements);
}
BENCHMARK(BM_Immediate)->Unit(benchmark::kMillisecond);

// Queueing time only: the wait for the tick is left out of the measured time.
void BM_Delayed(benchmark::State& state)
{
    Setup setup(true);
    for (auto _ : state) {
        int64_t before = setup.Calls();
        setup.Announce();
        state.PauseTiming();
        // The ticks come in through this thread's message loop.
        while (setup.Calls() < before + kIdentifiers * kListeners) {
            MSG message{};
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&message);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kAnnouncements);
}
BENCHMARK(BM_Delayed)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PeerFunctionObservers(benchmark::State& state)
{
    std::vector<std::function<void(int)>> observers;
    std::atomic<int64_t> calls{0};
    for (int i = 0; i < kListeners; ++i)
        observers.emplace_back([&calls](int) { calls.fetch_add(1, std::memory_order_relaxed); });
    for (auto _ : state) {
        for (int i = 0; i < kAnnouncements; ++i) {
            for (const auto& observer : observers)
                observer(i % kIdentifiers);
        }
    }
    benchmark::DoNotOptimize(calls.load());
    state.SetItemsProcessed(state.iterations() * kAnnouncements);
}
BENCHMARK(BM_PeerFunctionObservers)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return LumivaneBench::RunWithRatios(
        argc, argv, {{"immediate delivery / std::function observers", "BM_Immediate", "BM_PeerFunctionObservers"}});
}
