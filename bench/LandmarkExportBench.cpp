// The comma-separated landmark table of a large scan: 10,000 single points and 200 curves of 61 semi-landmarks
// each (22,200 points, the first semi-landmark of every curve on a single point, so that duplicate suppression
// has work), written to a file with suppression on. Peer: Python's csv.writer writing the same rows from a list,
// timed inside the interpreter. Five rounds, each seven exports of ours and seven writes of the peer (medians),
// taken in turn so that both meet the same load; the figures are the medians of the rounds, in wall-clock time
// (the goal's figure) and in processor time, each round's ratios printed beside them with the load.
#include "PeerTools.h"
#include "RatioReporter.h"

#include "Corlune/Landmark/LandmarkPrimitiveWithNMarks.h"
#include "Landmark/ISemiLandmarkProducer.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/SinglePoint.h"
#include "Scan/Scan.h"
#include "Identifiers/ViewOptionsIdentifiers.h"
#include "Workflow/SelectionContext.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

using Tessarin::Tools::FilePath;
using Tessarin::Tools::Ray3D;

namespace {

constexpr int kSinglePoints = 10000;
constexpr int kCurves = 200;
constexpr int kSemiLandmarksPerCurve = 61;

// A curve that hands out the semi-landmarks it was made with.
class BenchCurve : public Tessarin::Corlune::LandmarkPrimitiveWithNMarks, public ISemiLandmarkProducer {
public:
    BenchCurve(int mark, std::vector<Ray3D<float>> rays) : m_rays(std::move(rays)) { AppendMark(mark); }
    std::unique_ptr<LandmarkPrimitive> Clone() const override { return std::make_unique<BenchCurve>(*this); }
    Tessarin::Type::ClassID GetClassID() const override { return ClassID_Curve(); }
    bool GetSemiLandmarks(const Tessarin::Corlune::LandmarkMap&, const std::string& baseName,
                          std::vector<SemiLandmark>& list) const override
    {
        for (size_t i = 0; i < m_rays.size(); ++i)
            list.push_back({m_rays[i], baseName + "." + std::to_string(i + 1)});
        return true;
    }

private:
    std::vector<Ray3D<float>> m_rays;
};

struct ExportFixture {
    ExportFixture()
    {
        Scan::CreateSelectionSets(selection, Tessarin::Type::CallerID());
        selection.CreateSelectionSet(SelectionSet_ViewOptions::PreferredLengthUnits(), true, 2, true, true).IsTrue();
        OrbelleLandmarkManager& manager = *scan.GetOrbelleLandmarkManager();
        manager.DisableProcessing();
        std::vector<int32_t> landmarks;
        for (int i = 0; i < kSinglePoints; ++i) {
            ScanLandmark landmark;
            const float x = float(i % 100), y = float(i / 100);
            landmark.AssignRay(Ray3D<float>({x * 0.37f, y * 0.41f, std::sin(x) * 3.0f}, {0, 0.6f, 0.8f}));
            landmarks.push_back(manager.AddLandmark(landmark));
            SinglePoint point;
            point.SetMark(0, landmarks.back());
            manager.AddPrimitive(point);
        }
        for (int c = 0; c < kCurves; ++c) {
            const Ray3D<float> start = *manager.GetLandmark3D(landmarks[size_t(c * 37)]);
            std::vector<Ray3D<float>> rays;
            for (int k = 0; k < kSemiLandmarksPerCurve; ++k)
                rays.push_back(Ray3D<float>({start.origin.x + 0.013f * float(k), start.origin.y - 0.007f * float(k),
                                             start.origin.z + 50.0f * float(k > 0)},
                                            {0, 0, 1}));
            manager.AddPrimitive(BenchCurve(landmarks[size_t(c * 37)], std::move(rays)));
        }
        const auto begin = std::chrono::steady_clock::now();
        ready = scan.ExportLandmarks(selection, FilePath(folder.File("rows.csv")), Scan::kLandmarkCsv, nullptr);
        firstSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        const char* script = "import csv, statistics, time\n"
                             "rows = list(csv.reader(open('rows.csv', newline='')))\n"
                             "walls, cpus = [], []\n"
                             "for _ in range(7):\n"
                             "    t, c = time.perf_counter(), time.process_time()\n"
                             "    with open('peer.csv', 'w', newline='') as f:\n"
                             "        csv.writer(f, lineterminator='\\r\\n').writerows(rows)\n"
                             "    walls.append(time.perf_counter() - t)\n"
                             "    cpus.append(time.process_time() - c)\n"
                             "open('peer.txt', 'w').write('%r %r' % (statistics.median(walls), "
                             "statistics.median(cpus)))\n";
        folder.Write("peer.py", script, std::strlen(script));
    }

    // Wall-clock and processor seconds of one round, each the median of its seven runs.
    struct Timing {
        double wall = 0;
        double processor = 0;
    };

    // One round of the peer: seven writes timed inside the interpreter.
    Timing PeerRound() const
    {
        Timing timing;
        if (LumivaneBench::RunPeer(folder, "/usr/bin/python3 peer.py"))
            std::ifstream(folder.File("peer.txt")) >> timing.wall >> timing.processor;
        return timing;
    }

    static double ThreadSeconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
    }

    // One round of ours: seven exports into a file.
    Timing OursRound()
    {
        const FilePath path(folder.File("ours.csv"));
        std::vector<double> walls, processors;
        for (int i = 0; i < 7; ++i) {
            const auto begin = std::chrono::steady_clock::now();
            const double processor = ThreadSeconds();
            if (!scan.ExportLandmarks(selection, path, Scan::kLandmarkCsv, nullptr))
                return Timing();
            processors.push_back(ThreadSeconds() - processor);
            walls.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        }
        return Timing{LumivaneBench::Median(walls), LumivaneBench::Median(processors)};
    }

    // Rounds of ours and the peer taken in turn, which goes first alternating, so that both meet the same load of
    // a shared machine; the figures are the medians of the rounds.
    void MeasureRounds()
    {
        if (!ready || measured)
            return;
        measured = true;
        double load[3] = {};
        getloadavg(load, 3);
        loadBefore = load[0];
        for (int round = 0; round < kRounds; ++round) {
            const Timing a = round % 2 == 0 ? OursRound() : PeerRound();
            const Timing b = round % 2 == 0 ? PeerRound() : OursRound();
            roundsOurs.push_back(round % 2 == 0 ? a : b);
            roundsPeer.push_back(round % 2 == 0 ? b : a);
        }
        getloadavg(load, 3);
        loadAfter = load[0];
        ours = MedianOfRounds(roundsOurs);
        peer = MedianOfRounds(roundsPeer);
    }

    // The medians of the rounds' figures; none when a round failed.
    static Timing MedianOfRounds(const std::vector<Timing>& rounds)
    {
        std::vector<double> walls, processors;
        for (const Timing& t : rounds) {
            if (t.wall <= 0)
                return Timing();
            walls.push_back(t.wall);
            processors.push_back(t.processor);
        }
        return Timing{LumivaneBench::Median(walls), LumivaneBench::Median(processors)};
    }

    static constexpr int kRounds = 5;
    LumivaneBench::ScratchFolder folder;
    Scan scan;
    Tessarin::Workflow::SelectionContext selection;
    bool ready = false;
    bool measured = false;
    double firstSeconds = 0;
    Timing ours, peer;
    double loadBefore = 0;
    double loadAfter = 0;
    std::vector<Timing> roundsOurs, roundsPeer;
};

ExportFixture& Fixture()
{
    static ExportFixture* fixture = new ExportFixture;
    return *fixture;
}

void BM_OursCsvExport(benchmark::State& state)
{
    ExportFixture& f = Fixture();
    f.MeasureRounds();
    for (auto _ : state)
        state.SetIterationTime(std::max(f.ours.wall, 1e-9));
    if (f.ours.wall <= 0)
        state.SkipWithError("the export failed");
}

void BM_PeerPythonCsvWriter(benchmark::State& state)
{
    ExportFixture& f = Fixture();
    f.MeasureRounds();
    for (auto _ : state)
        state.SetIterationTime(std::max(f.peer.wall, 1e-9));
    if (f.peer.wall <= 0)
        state.SkipWithError("python3 did not run");
}

}  // namespace

BENCHMARK(BM_OursCsvExport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PeerPythonCsvWriter)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv)
{
    const int result = LumivaneBench::RunWithRatios(
        argc, argv,
        {{"CSV landmark table of 22,200 points with suppression, into a file (median of 5 rounds of 7)",
          "BM_OursCsvExport/iterations:1/manual_time", "BM_PeerPythonCsvWriter/iterations:1/manual_time",
          "Python csv.writer", "at most 1.0x"}});
    const ExportFixture& f = Fixture();
    if (f.ours.processor > 0 && f.peer.processor > 0)
        std::printf("the same in processor time: ours %.4f s, peer %.4f s, ratio %.2f\n", f.ours.processor,
                    f.peer.processor, f.ours.processor / f.peer.processor);
    for (size_t i = 0; i < f.roundsOurs.size() && i < f.roundsPeer.size(); ++i) {
        const auto& a = f.roundsOurs[i];
        const auto& b = f.roundsPeer[i];
        std::printf("round %zu: ours %.4f s (processor %.4f s), peer %.4f s (processor %.4f s), ratio %.2f (%.2f)\n",
                    i + 1, a.wall, a.processor, b.wall, b.processor, b.wall > 0 ? a.wall / b.wall : 0.0,
                    b.processor > 0 ? a.processor / b.processor : 0.0);
    }
    std::printf("load average %.1f before the rounds, %.1f after\n", f.loadBefore, f.loadAfter);
    // The working memory of an export is kept for the next one; the process's first export pays for fresh memory.
    std::printf("first export of the process (fresh memory, no peer figure): %.4f s\n", f.firstSeconds);
    // The fixture lives until the process ends, so its folder is removed here.
    std::error_code ignored;
    std::filesystem::remove_all(f.folder.Path(), ignored);
    return result;
}
