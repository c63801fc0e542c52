// Isosurface extraction from a 256^3 int16 CT-like phantom of our own (soft tissue, a skull-like shell, dense
// spheres, a trabecular block, scanner noise) at iso value 300: Isosurface::ExtractSurface on one thread per
// processor and on one thread, beside VTK's vtkFlyingEdges3D with normals, gradients and scalars off
// (python3-vtk9, the median of three Update() calls inside the Python process, same run; it uses every core).
// The minor page faults of each of our runs are printed beside it.
#include "MarchingCubesPhantom.h"
#include "PeerTools.h"
#include "RatioReporter.h"

#include "ToolsGL/Isosurface.h"
#include "Tools/NullProgressManager.h"
#include "ToolsGL/TriangleMesh.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <utility>
#include <vector>

using namespace Tessarin::Tools;

namespace {

using LumivaneBench::kPhantomIso;
using LumivaneBench::kPhantomSize;
using LumivaneBench::Phantom;
using LumivaneBench::PeerFlyingEdges;

class PhantomGrid : public Isosurface::IGrid {
public:
    Point3D<int> GetMinimumIndex() override { return Point3D<int>(0, 0, 0); }
    Point3D<int> GetMaximumIndex() override
    {
        return Point3D<int>(kPhantomSize - 1, kPhantomSize - 1, kPhantomSize - 1);
    }
    Point3D<float> GetOrigin() override { return Point3D<float>(0, 0, 0); }
    Point3D<float> GetSpacing() override { return Point3D<float>(1, 1, 1); }
    void GetCubeValues(int i, int j, int k, float v[8]) override
    {
        const int16_t* p = Phantom().data() + (size_t(k) * kPhantomSize + j) * kPhantomSize + i;
        constexpr size_t row = kPhantomSize, slice = size_t(kPhantomSize) * kPhantomSize;
        v[0] = p[0];
        v[1] = p[1];
        v[2] = p[row + 1];
        v[3] = p[row];
        v[4] = p[slice];
        v[5] = p[slice + 1];
        v[6] = p[slice + row + 1];
        v[7] = p[slice + row];
    }
    void GetRowValues(int j, int k, float* values) override
    {
        const int16_t* p = Phantom().data() + (size_t(k) * kPhantomSize + j) * kPhantomSize;
        for (int i = 0; i < kPhantomSize; ++i)
            values[i] = p[i];
    }
};

// The median of five extractions into the same mesh object (as a preview extracts again and again), with the
// minor page faults of the median one; the first, into a fresh mesh, is shown apart.
void Extract(benchmark::State& state, int threads)
{
    PhantomGrid grid;
    Phantom();
    TriangleMesh mesh;
    for (auto _ : state) {
        const long fresh = LumivaneBench::MinorFaults();
        const auto first = std::chrono::steady_clock::now();
        Isosurface::ExtractSurface(kPhantomIso, grid, mesh, NullProgressManager::GetInstance(), threads);
        const std::chrono::duration<double, std::milli> firstTime = std::chrono::steady_clock::now() - first;
        state.counters["fresh_mesh_ms"] = firstTime.count();
        state.counters["fresh_mesh_faults"] = double(LumivaneBench::MinorFaults() - fresh);
        std::vector<std::pair<double, long>> runs;
        for (int i = 0; i < 5; ++i) {
            const long before = LumivaneBench::MinorFaults();
            const auto start = std::chrono::steady_clock::now();
            Isosurface::ExtractSurface(kPhantomIso, grid, mesh, NullProgressManager::GetInstance(), threads);
            const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
            runs.emplace_back(seconds.count(), LumivaneBench::MinorFaults() - before);
        }
        std::sort(runs.begin(), runs.end());
        state.SetIterationTime(runs[2].first);
        state.counters["minor_faults"] = double(runs[2].second);
    }
    state.counters["vertices"] = mesh.GetNumberOfVertices();
    state.counters["triangles"] = mesh.GetNumberOfTriangles();
}

void BM_ExtractSurface(benchmark::State& state)
{
    Extract(state, 0);
}

void BM_ExtractSurfaceOneThread(benchmark::State& state)
{
    Extract(state, 1);
}

void BM_PeerVtkFlyingEdges3D(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(PeerFlyingEdges().seconds);
    if (PeerFlyingEdges().seconds <= 0) {
        state.SkipWithError("python3-vtk9 is not installed");
        return;
    }
    state.counters["vertices"] = double(PeerFlyingEdges().points);
    state.counters["triangles"] = double(PeerFlyingEdges().cells);
}

}  // namespace

BENCHMARK(BM_ExtractSurface)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_ExtractSurfaceOneThread)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PeerVtkFlyingEdges3D)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

int main(int argc, char** argv)
{
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"marching cubes, 256^3 int16 phantom at 300", "BM_ExtractSurface/iterations:1/manual_time",
          "BM_PeerVtkFlyingEdges3D/iterations:1/manual_time", "vtkFlyingEdges3D", "at most 1.0x"},
         {"marching cubes on one thread", "BM_ExtractSurfaceOneThread/iterations:1/manual_time",
          "BM_PeerVtkFlyingEdges3D/iterations:1/manual_time", "vtkFlyingEdges3D"}});
}
