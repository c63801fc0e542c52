// The comma-separated landmark table of a large scan: 10,000 single points and 200 curves of 61 semi-landmarks
// each (22,200 points, the first semi-landmark of every curve on a single point, so that duplicate suppression
// has work), written to a file with suppression on. Peer: Python's csv.writer writing the same rows from a list,
// timed inside the interpreter.
#include "PeerTools.h"
#include "RatioReporter.h"

#include "Corlune/LandmarkPrimitiveWithNMarks.h"
#include "Landmark/ISemiLandmarkProducer.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/SinglePoint.h"
#include "Scan/Scan.h"
#include "ViewOptions/ViewOptionsIdentifiers.h"
#include "Workflow/SelectionContext.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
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
        ready = scan.ExportLandmarks(selection, FilePath(folder.File("rows.csv")), Scan::kLandmarkCsv, nullptr);
        const char* script = "import csv, statistics, time\n"
                             "rows = list(csv.reader(open('rows.csv', newline='')))\n"
                             "times = []\n"
                             "for _ in range(7):\n"
                             "    t = time.perf_counter()\n"
                             "    with open('peer.csv', 'w', newline='') as f:\n"
                             "        csv.writer(f, lineterminator='\\r\\n').writerows(rows)\n"
                             "    times.append(time.perf_counter() - t)\n"
                             "open('peer.txt', 'w').write(repr(statistics.median(times)))\n";
        folder.Write("peer.py", script, std::strlen(script));
        if (ready && LumivaneBench::RunPeer(folder, "/usr/bin/python3 peer.py"))
            std::ifstream(folder.File("peer.txt")) >> peerSeconds;
    }

    LumivaneBench::ScratchFolder folder;
    Scan scan;
    Tessarin::Workflow::SelectionContext selection;
    bool ready = false;
    double peerSeconds = 0;
};

ExportFixture& Fixture()
{
    static ExportFixture* fixture = new ExportFixture;
    return *fixture;
}

void BM_OursCsvExport(benchmark::State& state)
{
    ExportFixture& f = Fixture();
    if (!f.ready) {
        state.SkipWithError("the export failed");
        return;
    }
    const FilePath path(f.folder.File("ours.csv"));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.scan.ExportLandmarks(f.selection, path, Scan::kLandmarkCsv, nullptr));
}

void BM_PeerPythonCsvWriter(benchmark::State& state)
{
    const double seconds = Fixture().peerSeconds;
    for (auto _ : state)
        state.SetIterationTime(std::max(seconds, 1e-9));
    if (seconds <= 0)
        state.SkipWithError("python3 did not run");
}

}  // namespace

BENCHMARK(BM_OursCsvExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);
BENCHMARK(BM_PeerPythonCsvWriter)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv)
{
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"CSV landmark table of 22,200 points with suppression, into a file", "BM_OursCsvExport/iterations:7/real_time",
          "BM_PeerPythonCsvWriter/iterations:1/manual_time", "Python csv.writer (median of 7)", "at most 1.0x"}});
}
