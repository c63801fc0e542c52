// A large project file: 10,000 landmarks, 2,000 single points, 200 curves of 20 landmarks, 100 patches of 9
// control points, 500 lengths, saved through OrbelleFile::Write (to a temporary file, synced, renamed) and opened
// with OrbelleFile::Read (every landmark and primitive rebuilt in a landmark manager). Peer: the same rows, the
// file's lines split at blanks, written by Python's csv.writer (flushed, synced and renamed the same way) and
// read back by csv.reader with the numbers of the landmark rows converted, timed inside the interpreter.
#include "PeerTools.h"
#include "RatioReporter.h"

#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/Patch.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/SinglePoint.h"
#include "ProjectFile/OrbelleFile.h"

#include "Corlune/Landmark/LengthPrimitive.h"
#include "Medical/Viewing/WindowWidthLevel.h"
#include "Workflow/SelectionContext.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <fstream>

using Tessarin::Tools::FilePath;
using Tessarin::Tools::Ray3D;

namespace {

// The counts must fit together, because primitives take their landmarks by index. Single points
// use 0 to 1999, curves 2000 to 5999 (200 * 20), patches 6000 to 6899 (100 * 9), and lengths reuse
// 0 to 999. A larger count needs kLandmarks to stay above the highest index, or the indexing runs
// past the end of ids.
constexpr int kLandmarks = 10000;
constexpr int kSinglePoints = 2000;
constexpr int kCurves = 200;
constexpr int kCurveMarks = 20;
constexpr int kPatches = 100;
constexpr int kLengths = 500;

class BenchProjectManager : public OrbelleLandmarkManager {
public:
    BenchProjectManager() { DisableProcessing(); }
    // Stop runs here, while the derived object is still whole and before the base destructor
    // starts.
    ~BenchProjectManager() override { Stop(); }
};

struct ProjectFixture {
    // The order matters: landmarks come first, because primitives refer to the ids that
    // AddLandmark returns, and the project is written before the peer runs, because the script
    // takes its rows from that file.
    ProjectFixture()
    {
        for (const auto& set : {SelectionSet_DicomWindowWidthLevelBehavior::WindowWidth(),
                                SelectionSet_DicomWindowWidthLevelBehavior::WindowLevel()})
            workflow.CreateSelectionSet(set, true, -1, true, true).IsTrue();
        record.surfaces = {{0, 300, "bone", 200, 200, 200}, {1, 90, "skin", 250, 200, 180}};
        std::vector<int32_t> ids;
        for (int i = 0; i < kLandmarks; ++i) {
            ScanLandmark landmark;
            // Integer remainder and division lay the landmarks on a 100 by 100 grid: i = 1234
            // gives x = 34 and y = 12, so the first two coordinates are 12.58 and 4.92. The second
            // triple has length 1, as 0.36 + 0.64 = 1.
            const float x = float(i % 100), y = float(i / 100);
            landmark.AssignRay(Ray3D<float>({x * 0.37f, y * 0.41f, std::sin(x) * 3.0f}, {0, 0.6f, 0.8f}));
            landmark.SetName("Landmark " + std::to_string(i));
            landmark.SetSurfaceID(i % 2);
            ids.push_back(manager.AddLandmark(landmark));
        }
        for (int i = 0; i < kSinglePoints; ++i) {
            SinglePoint point;
            point.SetMark(0, ids[size_t(i)]);
            manager.AddPrimitive(point);
        }
        for (int c = 0; c < kCurves; ++c) {
            Curve curve;
            // Each curve takes its own run of 20 ids; curve 3 gets indices 2060 to 2079.
            for (int k = 0; k < kCurveMarks; ++k)
                curve.AppendMark(ids[size_t(kSinglePoints + c * kCurveMarks + k)]);
            curve.UpdateAnnotation("Curve " + std::to_string(c));
            manager.AddPrimitive(curve);
        }
        const size_t patchStart = size_t(kSinglePoints + kCurves * kCurveMarks);
        for (int p = 0; p < kPatches; ++p) {
            Patch patch;
            // Patches start after the last curve landmark, at 6000, and take nine ids each,
            // matching the 3 by 3 grid below; the last patch covers 6891 to 6899.
            const auto first = ids.begin() + std::ptrdiff_t(patchStart + size_t(p) * 9);
            patch.SetMarkInfo(3, 3, std::vector<int32_t>(first, first + 9), manager);
            manager.AddPrimitive(patch);
        }
        for (int i = 0; i < kLengths; ++i) {
            Tessarin::Corlune::LengthPrimitive length;
            // Pairs are (0, 1), (2, 3) up to (998, 999), so these landmarks are shared with the
            // single points.
            length.SetMarks(ids[size_t(2 * i)], ids[size_t(2 * i + 1)]);
            manager.AddPrimitive(length);
        }
        std::string error;
        ready = OrbelleFile::Write(&workflow, path, &manager, record, error);
        // File names are relative, so the script has to run inside the scratch folder. Rows are
        // split once before any timing, so that work is not in either figure. The doubled
        // backslashes leave the escapes for Python to interpret. The two medians go out as write,
        // then read, separated by a blank.
        const char* script = "import csv, os, statistics, time\n"
                             "rows = [line.split() for line in open('project.qlmr', newline='')]\n"
                             "writes, reads = [], []\n"
                             "for _ in range(7):\n"
                             "    t = time.perf_counter()\n"
                             "    with open('.peer.csv.tmp', 'w', newline='') as f:\n"
                             "        csv.writer(f, lineterminator='\\r\\n').writerows(rows)\n"
                             "        f.flush()\n"
                             "        os.fsync(f.fileno())\n"
                             "    os.replace('.peer.csv.tmp', 'peer.csv')\n"
                             "    writes.append(time.perf_counter() - t)\n"
                             "    t = time.perf_counter()\n"
                             "    back = []\n"
                             "    for row in csv.reader(open('peer.csv', newline='')):\n"
                             "        if len(row) == 11 and row[2] in ('M', 'N'):\n"
                             "            row = row[:4] + [float(v) for v in row[4:10]] + row[10:]\n"
                             "        back.append(row)\n"
                             "    reads.append(time.perf_counter() - t)\n"
                             "open('peer.txt', 'w').write('%r %r' % (statistics.median(writes), "
                             "statistics.median(reads)))\n";
        folder.Write("peer.py", script, std::strlen(script));
        // The extraction order follows the script's output. If the project was not written or the
        // peer failed, both figures stay 0, which PeerFigure reports as an error.
        if (ready && LumivaneBench::RunPeer(folder, "/usr/bin/python3 peer.py"))
            std::ifstream(folder.File("peer.txt")) >> peerWriteSeconds >> peerReadSeconds;
    }

    LumivaneBench::ScratchFolder folder;
    // Initialized from folder, so it must be declared after it; the file name is also spelled out
    // in the peer script.
    FilePath path{folder.File("project.qlmr")};
    BenchProjectManager manager;
    Tessarin::Tellarion::PatientRecord record;
    Tessarin::Workflow::SelectionContext workflow;
    bool ready = false;
    double peerWriteSeconds = 0;
    double peerReadSeconds = 0;
};

ProjectFixture& Fixture()
{
    // Built on the first call and shared by all benchmarks. Callers fetch it before their timing
    // loop, which keeps the setup out of the measured time.
    static ProjectFixture* fixture = new ProjectFixture;
    return *fixture;
}

void BM_OursProjectSave(benchmark::State& state)
{
    ProjectFixture& f = Fixture();
    if (!f.ready) {
        state.SkipWithError("the project was not written");
        return;
    }
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(OrbelleFile::Write(&f.workflow, f.path, &f.manager, f.record, error));
}

void BM_OursProjectOpen(benchmark::State& state)
{
    ProjectFixture& f = Fixture();
    // Read fills a separate manager and record, so the fixture's own, which the save benchmark
    // writes from, are left as they were built.
    BenchProjectManager manager;
    Tessarin::Tellarion::PatientRecord record;
    std::string error;
    for (auto _ : state)
        if (!OrbelleFile::Read(&f.workflow, f.path, &manager, record, error))
            state.SkipWithError(error.c_str());
}

// Does no work of its own: it hands the library a time already measured in the interpreter, so
// 0.012 seconds shows as 12 ms.
void PeerFigure(benchmark::State& state, double seconds)
{
    // The floor keeps the manual time above zero even when there is no figure; that case is then
    // marked as an error after the loop.
    for (auto _ : state)
        state.SetIterationTime(std::max(seconds, 1e-9));
    if (seconds <= 0)
        state.SkipWithError("python3 did not run");
}

void BM_PeerPythonCsvWrite(benchmark::State& state)
{
    PeerFigure(state, Fixture().peerWriteSeconds);
}

void BM_PeerPythonCsvRead(benchmark::State& state)
{
    PeerFigure(state, Fixture().peerReadSeconds);
}

}  // namespace

// Real time is used because waiting for a disk sync takes little CPU time. Seven iterations match
// the script's seven rounds, though the library reports their mean and the script a median.
BENCHMARK(BM_OursProjectSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);
BENCHMARK(BM_OursProjectOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);
// One iteration is enough, since the stored figure does not change between iterations.
BENCHMARK(BM_PeerPythonCsvWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PeerPythonCsvRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv)
{
    // The benchmark names include the suffixes the library derives from the registrations above,
    // so changing an iteration count or time mode means changing the strings here too. The 2,800
    // is 2,000 + 200 + 100 + 500 and has to follow the constants by hand.
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"Project save of 10,000 landmarks and 2,800 primitives, synced", "BM_OursProjectSave/iterations:7/real_time",
          "BM_PeerPythonCsvWrite/iterations:1/manual_time", "Python csv.writer, synced (median of 7)"},
         {"Project open of the same file into a landmark manager", "BM_OursProjectOpen/iterations:7/real_time",
          "BM_PeerPythonCsvRead/iterations:1/manual_time", "Python csv.reader (median of 7)"}});
}
