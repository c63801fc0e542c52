// The cost of carrying window work over to the main thread. Work: 10,000 CreateWindowOnMainThread +
// DestroyWindowOnMainThread round trips of a hidden "STATIC" window asked for on a worker while the main thread
// waits in GetMessageA; the same pairs made directly on the main thread. Peer: a std::mutex +
// std::condition_variable hand-off of an empty task to another thread and back. The goal: the added cost
// (marshalled minus direct) at most twice the hand-off.

#include "App/IWindow.h"
#include "Tools/ThreadIdentity.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

namespace {

using Tessarin::App::IWindow;

constexpr int kRoundTrips = 10000;

void CreateAndDestroy()
{
    HWND window = IWindow::CreateWindowOnMainThread("STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                                    nullptr, nullptr);
    IWindow::DestroyWindowOnMainThread(window);
}

void BM_MarshalledCreateDestroy(benchmark::State& state)
{
    IWindow::SetMainThread(Tessarin::Tools::GetCurrentThreadID());
    const DWORD mainThread = GetCurrentThreadId();
    for (auto _ : state) {
        std::atomic<bool> finished{false};
        std::thread worker([&finished, mainThread] {
            for (int i = 0; i < kRoundTrips; ++i)
                CreateAndDestroy();
            finished = true;
            PostThreadMessageA(mainThread, WM_NULL, 0, 0);
        });
        MSG message;
        while (!finished && GetMessageA(&message, nullptr, 0, 0) > 0)
            DispatchMessageA(&message);
        worker.join();
    }
}

void BM_DirectCreateDestroy(benchmark::State& state)
{
    IWindow::SetMainThread(Tessarin::Tools::GetCurrentThreadID());
    for (auto _ : state)
        for (int i = 0; i < kRoundTrips; ++i)
            CreateAndDestroy();
}

void BM_PeerConditionVariableHandOff(benchmark::State& state)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool pending = false;
    bool stop = false;
    std::thread server([&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stop || pending; });
            if (stop)
                return;
            pending = false;
            changed.notify_all();
        }
    });
    for (auto _ : state)
        for (int i = 0; i < kRoundTrips; ++i) {
            std::unique_lock<std::mutex> lock(mutex);
            pending = true;
            changed.notify_all();
            changed.wait(lock, [&] { return !pending; });
        }
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    changed.notify_all();
    server.join();
}

// Adds the goal's own line: what marshalling adds to a direct pair, against the bare hand-off.
class AddedCostReporter : public LumivaneBench::RatioReporter {
public:
    using RatioReporter::RatioReporter;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        RatioReporter::ReportRuns(runs);
        for (const Run& run : runs)
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }

    void Finalize() override
    {
        RatioReporter::Finalize();
        const double marshalled = m_times["BM_MarshalledCreateDestroy/real_time"];
        const double direct = m_times["BM_DirectCreateDestroy/real_time"];
        const double handOff = m_times["BM_PeerConditionVariableHandOff/real_time"];
        if (marshalled <= 0 || handOff <= 0)
            return;
        std::printf("added cost of marshalling 10,000 create + destroy pairs: ours %.4f s, condition-variable "
                    "hand-off %.4f s, ratio %.2f (goal at most 2x)\n",
                    marshalled - direct, handOff, (marshalled - direct) / handOff);
    }

private:
    std::map<std::string, double> m_times;
};

}  // namespace

BENCHMARK(BM_MarshalledCreateDestroy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectCreateDestroy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeerConditionVariableHandOff)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    AddedCostReporter reporter({{"marshalled vs direct create + destroy of 10,000 windows",
                                 "BM_MarshalledCreateDestroy/real_time", "BM_DirectCreateDestroy/real_time"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
