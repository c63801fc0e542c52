// Opening a specimen with its project file and saving it, as the user does: a 512 x 512 x 300 int16 explicit-LE CT
// series (bench/DicomPhantom.h) listed by the local DICOM database, with a project file of 1,000 landmarks, 20
// curves and 20 lengths beside it. Open: OrbelleSource::LoadStudy until it returns (the volume, the project file
// and the recorded surface extracted again), median of three, against cat of the same 300 files and the project
// file to /dev/null in the same run, page cache warm. Save: OrbelleSource::Save after one landmark moved (atomic
// write, both syncs), median of ten, against cp of the project file to a new name followed by sync of the copy.
// OrbelleFile::Read and Write of the project file alone are printed beside.
#include "DicomPhantom.h"
#include "PeerTools.h"
#include "RatioReporter.h"

#include "../tests/Lumivane/Support/CtSeriesDatabase.h"
#include "../tests/Lumivane/Support/SourceTestWorkflow.h"

#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/TypedLandmarkQueries.h"
#include "ProjectFile/OrbelleFile.h"
#include "OrbelleSource/OrbelleSource.h"
#include "Scan/Scan.h"

#include "Corlune/Landmark/LengthPrimitive.h"
#include "Tools/NullProgressManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

using Tessarin::Tools::NullProgressManager;

namespace {

// The fixture indexes its landmark list with fixed offsets: curves use entries 0 to 199 (20 curves
// of 10) and lengths use 500 to 539 (20 pairs). kLandmarks must therefore stay at 540 or more, and
// more than 50 curves would begin to share landmarks with the lengths.
constexpr int kSlices = 300;
constexpr int kLandmarks = 1000;
constexpr int kCurves = 20;
constexpr int kLengths = 20;

using BenchWorkflow = LumivaneTest::WithPatientBrowser<LumivaneTest::SourceTestWorkflow>;

// Returns the wall time of one call to work, on the monotonic clock, and folds its result into ok.
// Callers pass the same ok through a whole series and check it once at the end.
double SecondsOf(const std::function<bool()>& work, bool& ok)
{
    const auto start = std::chrono::steady_clock::now();
    // work() stands on the left so that it still runs, and is still timed, after an earlier
    // failure; with the operands swapped, one false would turn the later runs into empty ones.
    ok = work() && ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Builds the specimen on disk once for the whole program. The constructor returns early when a
// step fails, which leaves ready false; it becomes true only if the final save succeeds.
struct OpenSaveFixture {
    OpenSaveFixture()
    {
        uint32_t noise = 1;
        for (int z = 0; z < kSlices; ++z) {
            const std::string bytes = LumivaneBench::MakeCtSliceFile(z, kSlices, noise);
            folder.Write("ct/" + LumivaneBench::DicomSliceName(z), bytes.data(), bytes.size());
        }
        // The slices must all be written before this point, because the database is built from the
        // folder's contents.
        specimens = std::make_unique<LumivaneTest::CtSeriesDatabase>(folder.Path().string() + "/");
        if (!specimens->Scanned())
            return;
        // This workflow and source serve only to create the project file. They end with the
        // constructor, so the benchmarks load the study anew through their own.
        BenchWorkflow workflow;
        OrbelleSource source;
        workflow.Choose(0, 0, 0);
        if (!source.LoadStudy(&workflow, specimens->database, NullProgressManager::GetInstance()))
            return;
        workflow.WithSelectedScan(source, [&](Scan& scan) {
            OrbelleLandmarkManager& manager = *scan.GetOrbelleLandmarkManager();
            std::vector<int32_t> ids;
            for (int i = 0; i < kLandmarks; ++i) {
                ScanLandmark landmark;
                // Lays the landmarks out in rows of 40, 4 apart in x and 6 in y; the integer
                // division i / 40 picks the row. Landmark 41 lands at (4, 6) and the last, 999, at
                // (156, 144).
                const float x = float(i % 40) * 4, y = float(i / 40) * 6;
                landmark.AssignRay(Tessarin::Tools::Ray3D<float>({x, y, 90}, {0, 0, 1}));
                landmark.SetName("Landmark " + std::to_string(i));
                // Curves and lengths refer to landmarks by the identifier the manager returns, not
                // by the loop index, so the identifiers are kept in creation order.
                ids.push_back(manager.AddLandmark(landmark));
            }
            for (int c = 0; c < kCurves; ++c) {
                Curve curve;
                for (int k = 0; k < 10; ++k)
                    curve.AppendMark(ids[size_t(c * 10 + k)]);
                manager.AddPrimitive(curve);
            }
            for (int i = 0; i < kLengths; ++i) {
                Tessarin::Corlune::LengthPrimitive length;
                // Each length takes its own pair of neighbours: length 0 joins entries 500 and
                // 501, length 19 joins 538 and 539.
                length.SetMarks(ids[size_t(500 + 2 * i)], ids[size_t(501 + 2 * i)]);
                manager.AddPrimitive(length);
            }
            // Kept as a member because the scan is only at hand inside this callback, while the
            // peer commands and the direct reader and writer runs need the path later.
            projectPath = scan.GetProjectPath();
        });
        ready = source.Save(&workflow, NullProgressManager::GetInstance());
    }

    LumivaneBench::ScratchFolder folder;
    std::unique_ptr<LumivaneTest::CtSeriesDatabase> specimens;
    Tessarin::Tools::FilePath projectPath;
    bool ready = false;
};

// Built on first use, so whichever benchmark runs first triggers it, outside any manually reported
// time. The object is never deleted, so its destructor does not run at exit.
OpenSaveFixture& Fixture()
{
    static OpenSaveFixture* fixture = new OpenSaveFixture;
    return *fixture;
}

void BM_OursLoadStudy(benchmark::State& state)
{
    OpenSaveFixture& f = Fixture();
    if (!f.ready) {
        state.SkipWithError("the specimen was not made");
        return;
    }
    std::unique_ptr<BenchWorkflow> workflow;
    std::unique_ptr<OrbelleSource> source;
    bool ok = true;
    LumivaneBench::MedianOfThreeRuns(
        state,
        [&] {
            // The previous source goes first, while the workflow it was loaded with still exists;
            // replacing the workflow first would destroy that object under a live source.
            // Declaring workflow before source gives the same order when the function ends.
            source.reset();
            workflow = std::make_unique<BenchWorkflow>();
            source = std::make_unique<OrbelleSource>();
            workflow->Choose(0, 0, 0);
        },
        [&] {
            ok = source->LoadStudy(workflow.get(), f.specimens->database, NullProgressManager::GetInstance()) && ok;
        });
    if (!ok)
        state.SkipWithError("a load failed");
}

void BM_PeerCat(benchmark::State& state)
{
    OpenSaveFixture& f = Fixture();
    const std::string command = "cat ct/* '" + f.projectPath.GetFullPath() + "' > /dev/null";
    bool ok = true;
    LumivaneBench::MedianOfThreeRuns(state, [] {}, [&] { ok = LumivaneBench::RunPeer(f.folder, command) && ok; });
    if (!ok)
        state.SkipWithError("cat failed");
}

void BM_OursSave(benchmark::State& state)
{
    OpenSaveFixture& f = Fixture();
    if (!f.ready) {
        state.SkipWithError("the specimen was not made");
        return;
    }
    BenchWorkflow workflow;
    OrbelleSource source;
    workflow.Choose(0, 0, 0);
    if (!source.LoadStudy(&workflow, f.specimens->database, NullProgressManager::GetInstance())) {
        state.SkipWithError("the load failed");
        return;
    }
    int32_t first = -1;
    workflow.WithSelectedScan(source, [&](Scan& scan) {
        std::vector<const ScanLandmark*> landmarks;
        TypedLandmarkQueries::GetLandmarks(*scan.GetOrbelleLandmarkManager(), landmarks, 0);
        first = landmarks.empty() ? -1 : landmarks.front()->GetIdentifier();
    });
    std::vector<double> runs;
    bool ok = true;
    for (auto _ : state) {
        runs.clear();
        for (int i = 0; i < 10; ++i) {
            workflow.WithSelectedScan(source, [&](Scan& scan) {
                // Moving the landmark stays outside the timed call. x takes the values 0 to 9, so
                // every save follows a position different from the one saved before it.
                scan.GetOrbelleLandmarkManager()->SetPosition3D(first, {float(i), 1, 90});
            });
            runs.push_back(SecondsOf([&] { return source.Save(&workflow, NullProgressManager::GetInstance()); }, ok));
        }
        // The ten saves make up one benchmark iteration, whose reported time is their median
        // rather than their sum.
        state.SetIterationTime(LumivaneBench::Median(runs));
    }
    if (!ok)
        state.SkipWithError("a save failed");

    // The project file alone, through the reader and the writer.
    std::vector<double> reads, writes;
    workflow.WithSelectedScan(source, [&](Scan& scan) {
        for (int i = 0; i < 10; ++i) {
            // Each pass reads into a fresh manager, so landmarks do not pile up from one read to
            // the next. The write takes the loaded scan's manager instead, and goes to the same
            // path the next pass reads.
            OrbelleLandmarkManager manager;
            manager.DisableProcessing();
            Tessarin::Tellarion::PatientRecord record;
            std::string error;
            OrbelleLandmarkManager* saved = scan.GetOrbelleLandmarkManager();
            reads.push_back(
                SecondsOf([&] { return OrbelleFile::Read(&workflow, f.projectPath, &manager, record, error); }, ok));
            writes.push_back(
                SecondsOf([&] { return OrbelleFile::Write(&workflow, f.projectPath, saved, record, error); }, ok));
            manager.Stop();
        }
    });
    std::printf("OrbelleFile::Read of the project file %.2f ms, OrbelleFile::Write %.2f ms (medians of ten)\n",
                LumivaneBench::Median(reads) * 1e3, LumivaneBench::Median(writes) * 1e3);
}

void BM_PeerCopyAndSync(benchmark::State& state)
{
    OpenSaveFixture& f = Fixture();
    // && lets a failed cp fail the whole command, and naming the file limits sync to the copy
    // instead of flushing every file system.
    const std::string command = "cp '" + f.projectPath.GetFullPath() + "' copy.qlmr && sync copy.qlmr";
    std::vector<double> runs;
    bool ok = true;
    for (auto _ : state) {
        runs.clear();
        for (int i = 0; i < 10; ++i)
            runs.push_back(SecondsOf([&] { return LumivaneBench::RunPeer(f.folder, command); }, ok));
        state.SetIterationTime(LumivaneBench::Median(runs));
    }
    if (!ok)
        state.SkipWithError("cp or sync failed");
}

}  // namespace

// UseManualTime and Iterations(1) add "/iterations:1/manual_time" to the registered names, and
// main looks the results up by those full names. If either setting changes here alone, the lookup
// finds no time and the ratio line is left out without a message.
BENCHMARK(BM_OursLoadStudy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PeerCat)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_OursSave)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PeerCopyAndSync)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv)
{
    // Each ratio is our time over the peer's, so 0.30 s against 0.10 s prints 3.00. The goals are
    // only printed beside it: a ratio above its goal does not change the exit code.
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"Open of a 512 x 512 x 300 CT with a project of 1,000 landmarks (median of 3)",
          "BM_OursLoadStudy/iterations:1/manual_time", "BM_PeerCat/iterations:1/manual_time",
          "cat of the 300 files and the project file", "at most 3x"},
         {"Save after one landmark moved (median of 10)", "BM_OursSave/iterations:1/manual_time",
          "BM_PeerCopyAndSync/iterations:1/manual_time", "cp of the project file and sync of the copy",
          "at most 1.5x"}});
}
