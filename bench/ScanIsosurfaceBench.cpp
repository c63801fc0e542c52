// A scan's isosurface extraction, the whole call a user waits for (mesh extracted, then its normals, octree,
// components and box; the vertex lists wait for their first query), against what a user would run instead:
// - the 256^3 int16 marching-cubes phantom in a one-section scan at 300, full resolution, beside VTK's
//   vtkFlyingEdges3D with its default normals on the same voxels;
// - a 512 x 512 x 300 CT body phantom at the resample cutoff 256 (a halved mip-map level), beside
//   vtkImageShrink3D (averaging, factor 2) feeding vtkFlyingEdges3D.
// Each also beside the same filters with vtkFlyingEdges3D's normals off and vtkPolyDataNormals after it with
// splitting and consistency off, the vertex normals of the mesh as ours makes them. Each line prints both sides'
// triangles.
// Peers run in python3-vtk9, each the median of three Update() calls timed inside the Python process (the
// volume is read before the clock starts); ours the median of three in the same run.
#include "MarchingCubesPhantom.h"
#include "PeerTools.h"
#include "RatioReporter.h"

#include "Medical/Dicom/DicomSection.h"
#include "Platform/Testing.h"
#include "Scan/Scan.h"
#include "Tools/MipMap3D.h"
#include "Tools/NullProgressManager.h"
#include "Tools/WriterLock.h"
#include "Identifiers/ViewOptionsIdentifiers.h"
#include "Workflow/SelectionContext.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace Tessarin;
using Medical::DicomSection;
using Tools::Box3D;
using Tools::Point3D;

namespace {

constexpr int kCtSize = 512;
constexpr int kCtSlices = 300;

// A scan of one section whose voxels the caller fills.
class BenchScan : public Scan {
public:
    BenchScan(const Box3D<float>& box, const Point3D<int>& size)
    {
        auto* section = CreateSection();
        section->Allocate(box, size);
        Tools::WriterLock lock(&GetSectionList(), "BenchScan");
        AdoptSection(section);
        GetSectionList().push_back(section);
    }
    // The surfaces made so far, dropped between runs so that each extraction starts alike.
    void DropSurfaces()
    {
        for (auto& [id, surface] : m_surfaces)
            surface.FreeMeshes();
        m_surfaces.clear();
    }
};

BenchScan& PhantomScan()
{
    static BenchScan* scan = [] {
        const int n = LumivaneBench::kPhantomSize;
        auto* s = new BenchScan(Box3D<float>(0, 0, 0, float(n - 1), float(n - 1), float(n - 1)), Point3D<int>(n, n, n));
        const std::vector<int16_t>& voxels = LumivaneBench::Phantom();
        for (int z = 0; z < n; ++z)
            std::memcpy(s->GetSection(0)->GetVoxels().GetSlice(z).GetData(), voxels.data() + size_t(z) * n * n,
                        size_t(n) * n * sizeof(int16_t));
        return s;
    }();
    return *scan;
}

BenchScan& CtScan()
{
    static BenchScan* scan = [] {
        auto* s = new BenchScan(Box3D<float>(0, 0, 0, 350, 350, 299), Point3D<int>(kCtSize, kCtSize, kCtSlices));
        for (int z = 0; z < kCtSlices; ++z)
            std::memcpy(s->GetSection(0)->GetVoxels().GetSlice(z).GetData(),
                        LumivaneBench::CtPhantomHounsfield().data() + size_t(z) * kCtSize * kCtSize,
                        size_t(kCtSize) * kCtSize * 2);
        return s;
    }();
    return *scan;
}

// The view options a user's main workflow holds, with the resample cutoff selected.
class CutoffSelection : public Workflow::SelectionContext {
public:
    explicit CutoffSelection(int cutoff)
    {
        CreateSelectionSet(SelectionSet_ViewOptions::ResampleCutoff(), true, cutoff, true, true).IsTrue();
        Select(SelectionSet_ViewOptions::ResampleCutoff(), cutoff, false).IsTrue();
    }
};

void ExtractAndReport(benchmark::State& state, BenchScan& scan, int cutoff)
{
    CutoffSelection selection(cutoff);
    int id = -1;
    LumivaneBench::MedianOfThreeRuns(
        state,
        [&] {
            scan.DropSurfaces();
            // The large-scan question, answered as a user keeping the cutoff would.
            Platform::Testing::ClearAnswers();
            Platform::Testing::QueueButtonAnswer(IDNO);
        },
        [&] { id = scan.ExtractIsoSurfaces(LumivaneBench::kPhantomIso, &selection, Tools::NullProgressManager::GetInstance(), nullptr); });
    state.counters["triangles"] = double(scan.GetSurfaceTriangleCount(id));
    state.counters["grid_x"] = scan.GetSection(0)->GetGridSize().x;
}

// Where the whole call's time goes: the marching cubes into a fresh mesh (for a cutoff below the volume's size,
// the mip-map alone first, then the extraction that makes it again), then each piece of the mesh's work in the
// order PerformWork runs them; milliseconds, each the median of three runs.
void Breakdown(benchmark::State& state, DicomSection& section, int cutoff)
{
    for (auto _ : state) {
        std::map<std::string, std::vector<double>> times;
        Tools::NullProgressManager& progress = Tools::NullProgressManager::GetInstance();
        auto timed = [&](const char* counter, const std::function<void()>& work) {
            const auto start = std::chrono::steady_clock::now();
            work();
            times[counter].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        };
        for (int run = 0; run < 3; ++run) {
            Tools::TriangleMesh mesh;
            if (cutoff < kCtSize)
                timed("mipmap_ms", [&] {
                    Tools::MipMap3D map;
                    const Point3D<int> size = section.GetVoxels().GetSize();
                    map.SetCoarserData(section.GetVoxels(), Box3D<int>(0, 0, 0, size.x, size.y, size.z), 1, 1,
                                       &progress, true);
                });
            timed("extract_ms", [&] { section.ExtractIsosurface(LumivaneBench::kPhantomIso, mesh, cutoff, progress); });
            timed("box_ms", [&] { mesh.ComputeBoundingBox(&progress); });
            timed("lists_ms", [&] { mesh.BuildVertexTriangles(&progress); });
            timed("normals_ms", [&] { mesh.ComputeVertexNormals(&progress); });
            timed("octree_ms", [&] { mesh.BuildOctree(&progress); });
            timed("components_ms", [&] { mesh.ComputeComponents(&progress); });
            timed("free_ms", [&] { mesh.FreeMemory(); });
        }
        for (auto& [counter, values] : times)
            state.counters[counter] = LumivaneBench::Median(values);
    }
}

void BM_ScanPhantomBreakdown(benchmark::State& state)
{
    Breakdown(state, *PhantomScan().GetSection(0), 32768);
}

void BM_ScanCtBreakdown(benchmark::State& state)
{
    Breakdown(state, *CtScan().GetSection(0), 256);
}

void BM_ScanPhantomFullResolution(benchmark::State& state)
{
    ExtractAndReport(state, PhantomScan(), 32768);
}

void BM_ScanCtAtCutoff256(benchmark::State& state)
{
    ExtractAndReport(state, CtScan(), 256);
}

void ReportPeer(benchmark::State& state, const LumivaneBench::PeerRun& run)
{
    for (auto _ : state)
        state.SetIterationTime(run.seconds);
    state.counters["triangles"] = double(run.cells);
    if (run.seconds <= 0)
        state.SkipWithError("python3-vtk9 is not installed");
}

void BM_PeerVtkFlyingEdgesWithNormals(benchmark::State& state)
{
    const int n = LumivaneBench::kPhantomSize;
    ReportPeer(state, LumivaneBench::RunVtkFlyingEdges(LumivaneBench::Phantom(), n, n, n, {}, 1));
}

void BM_PeerVtkFlyingEdgesAndPolyDataNormals(benchmark::State& state)
{
    const int n = LumivaneBench::kPhantomSize;
    ReportPeer(state, LumivaneBench::RunVtkFlyingEdges(LumivaneBench::Phantom(), n, n, n,
                                                       {"ComputeNormalsOff"}, 1, true));
}

void BM_PeerVtkShrinkFlyingEdgesAndPolyDataNormals(benchmark::State& state)
{
    ReportPeer(state, LumivaneBench::RunVtkFlyingEdges(LumivaneBench::CtPhantomHounsfield(), kCtSize, kCtSize,
                                                       kCtSlices, {"ComputeNormalsOff"}, 2, true));
}

void BM_PeerVtkShrinkThenFlyingEdges(benchmark::State& state)
{
    ReportPeer(state, LumivaneBench::RunVtkFlyingEdges(LumivaneBench::CtPhantomHounsfield(), kCtSize, kCtSize,
                                                       kCtSlices, {}, 2));
}

}  // namespace

BENCHMARK(BM_ScanPhantomBreakdown)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ScanCtBreakdown)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ScanPhantomFullResolution)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PeerVtkFlyingEdgesWithNormals)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_ScanCtAtCutoff256)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PeerVtkShrinkThenFlyingEdges)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PeerVtkFlyingEdgesAndPolyDataNormals)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PeerVtkShrinkFlyingEdgesAndPolyDataNormals)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

int main(int argc, char** argv)
{
    auto name = [](const char* benchmark) { return std::string(benchmark) + "/iterations:1/manual_time"; };
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"scan isosurface, 256^3 phantom at 300, full resolution", name("BM_ScanPhantomFullResolution"),
          name("BM_PeerVtkFlyingEdgesWithNormals"), "vtkFlyingEdges3D with normals", "at most 1.0x", "triangles"},
         {"scan isosurface, 512x512x300 CT at cutoff 256 (mip-map)", name("BM_ScanCtAtCutoff256"),
          name("BM_PeerVtkShrinkThenFlyingEdges"), "vtkImageShrink3D x2 + vtkFlyingEdges3D", "at most 1.0x", "triangles"},
         {"scan isosurface, 256^3 phantom at 300, full resolution", name("BM_ScanPhantomFullResolution"),
          name("BM_PeerVtkFlyingEdgesAndPolyDataNormals"), "vtkFlyingEdges3D + vtkPolyDataNormals (no splitting, no consistency)", "at most 1.0x", "triangles"},
         {"scan isosurface, 512x512x300 CT at cutoff 256 (mip-map)", name("BM_ScanCtAtCutoff256"),
          name("BM_PeerVtkShrinkFlyingEdgesAndPolyDataNormals"),
          "vtkImageShrink3D x2 + vtkFlyingEdges3D + vtkPolyDataNormals (no splitting, no consistency)", "at most 1.0x",
          "triangles"}});
}
