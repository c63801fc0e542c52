#pragma once

// What a user pays for one load: our work and the peer's, each as a whole fresh process of its own (so neither
// finds memory that an earlier run left behind), taken in interleaved pairs, the median of each side.

#include "PeerTools.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace LumivaneBench {

struct FreshPair {
    ProcessCost ours;
    ProcessCost peer;
};

inline FreshPair RunFreshPairs(const ScratchFolder& folder, const std::vector<std::string>& ours,
                               const std::vector<std::string>& peer, int pairs = 7)
{
    std::vector<double> seconds[2], peaks[2];
    for (int i = 0; i < pairs; ++i) {
        const ProcessCost a = RunFreshProcess(folder, ours);
        const ProcessCost b = RunFreshProcess(folder, peer);
        if (!a.ok || !b.ok)
            return FreshPair{};
        seconds[0].push_back(a.seconds);
        peaks[0].push_back(a.peakMiB);
        seconds[1].push_back(b.seconds);
        peaks[1].push_back(b.peakMiB);
    }
    return FreshPair{{true, Median(seconds[0]), Median(peaks[0])}, {true, Median(seconds[1]), Median(peaks[1])}};
}

// One side of the pairs as a benchmark of one iteration in manual time. (Its peak memory is not shown: a child
// spawned without a copy of this process starts out with this process's resident size as its peak.)
inline void ReportFreshSide(benchmark::State& state, const ProcessCost& cost)
{
    for (auto _ : state)
        state.SetIterationTime(cost.seconds > 0 ? cost.seconds : 1e-9);
    if (!cost.ok)
        state.SkipWithError("a fresh process failed");
}

// The name under which such a benchmark reports.
inline std::string FreshRun(const std::string& name)
{
    return name + "/iterations:1/manual_time";
}

}  // namespace LumivaneBench
