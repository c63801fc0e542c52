#pragma once

// The console report of a benchmark program, followed by how each of our figures compares with its peer's
// from the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace LumivaneBench {

// The work, the benchmark names of our run and of the peer's, and optionally the peer's own name and the goal
// the issue sets ("at most 1.5x"); without them the peer is named by its benchmark and no goal is printed.
struct Ratio {
    std::string title;
    std::string ours;
    std::string peer;
    std::string peerName = {};
    std::string goal = {};
    // A counter both runs set (the work's size, such as "triangles"), printed for both so that a reader sees that
    // the two did the same work.
    std::string counter = {};
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Ratio> ratios) : m_ratios(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            m_times[run.benchmark_name()] = seconds;
            for (const auto& [name, counter] : run.counters)
                m_counters[run.benchmark_name()][name] = counter.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const Ratio& ratio : m_ratios) {
            const double ours = m_times[ratio.ours];
            const double peer = m_times[ratio.peer];
            if (ours <= 0 || peer <= 0)
                continue;
            const std::string& name = ratio.peerName.empty() ? ratio.peer : ratio.peerName;
            std::printf("%s: ours %.4f s, %s %.4f s, ratio %.2f", ratio.title.c_str(), ours, name.c_str(), peer,
                        ours / peer);
            if (!ratio.goal.empty())
                std::printf(" (goal %s)", ratio.goal.c_str());
            if (!ratio.counter.empty())
                std::printf("; %s: ours %.0f, %s %.0f", ratio.counter.c_str(), m_counters[ratio.ours][ratio.counter],
                            name.c_str(), m_counters[ratio.peer][ratio.counter]);
            std::printf("\n");
        }
    }

private:
    std::vector<Ratio> m_ratios;
    std::map<std::string, double> m_times;
    std::map<std::string, std::map<std::string, double>> m_counters;
};

// Runs the program's benchmarks with the ratio report.
inline int RunWithRatios(int argc, char** argv, std::vector<Ratio> ratios)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace LumivaneBench
