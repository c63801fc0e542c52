// Isosurface extraction from a 256^3 int16 CT-like phantom of our own (soft tissue, a skull-like shell, dense
// spheres, a trabecular block, scanner noise) at iso value 300: Isosurface::ExtractSurface on one thread per
// processor and on one thread, beside VTK's vtkFlyingEdges3D with normals, gradients and scalars off
// (python3-vtk9, the median of three Update() calls inside the Python process, same run; it uses every core).
// The minor page faults of each of our runs are printed beside it.
#include "PeerTools.h"
#include "RatioReporter.h"

#include "Tools/Isosurface.h"
#include "Tools/NullProgressManager.h"
#include "Tools/TriangleMesh.h"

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

constexpr int kSize = 256;
constexpr float kIso = 300;

const std::vector<int16_t>& Phantom()
{
    static const std::vector<int16_t> volume = [] {
        std::vector<int16_t> v(size_t(kSize) * kSize * kSize);
        uint32_t noise = 2463534242u;
        const double c = kSize / 2.0;
        for (int z = 0; z < kSize; ++z)
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    const double dx = (x - c) / 110, dy = (y - c) / 95, dz = (z - c) / 118;
                    const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
                    double value = -1000;
                    if (r < 1)
                        value = 40 + 15 * std::sin(x * 0.11) * std::cos(y * 0.07 + z * 0.05);
                    if (r > 0.86 && r < 0.95)
                        value = 1100 + 150 * std::sin(z * 0.21);
                    for (const auto& [sx, sy, sz, sr] : {std::array<double, 4>{100, 120, 90, 14},
                                                         std::array<double, 4>{150, 110, 160, 9},
                                                         std::array<double, 4>{128, 160, 128, 20}}) {
                        const double ex = x - sx, ey = y - sy, ez = z - sz;
                        if (ex * ex + ey * ey + ez * ez < sr * sr)
                            value = 800;
                    }
                    if (x > 140 && x < 190 && y > 80 && y < 130 && z > 100 && z < 150) {
                        const double t = std::sin(x * 0.9) + std::sin(y * 0.8 + 1) + std::sin(z * 0.7 + 2);
                        value = t > 0.6 ? 600 : 120;
                    }
                    noise ^= noise << 13;
                    noise ^= noise >> 17;
                    noise ^= noise << 5;
                    value += double(int(noise % 61) - 30);
                    v[(size_t(z) * kSize + y) * kSize + x] = int16_t(std::lround(value));
                }
        return v;
    }();
    return volume;
}

class PhantomGrid : public Isosurface::IGrid {
public:
    Point3D<int> GetMinimumIndex() override { return Point3D<int>(0, 0, 0); }
    Point3D<int> GetMaximumIndex() override { return Point3D<int>(kSize - 1, kSize - 1, kSize - 1); }
    Point3D<float> GetOrigin() override { return Point3D<float>(0, 0, 0); }
    Point3D<float> GetSpacing() override { return Point3D<float>(1, 1, 1); }
    void GetCubeValues(int i, int j, int k, float v[8]) override
    {
        const int16_t* p = Phantom().data() + (size_t(k) * kSize + j) * kSize + i;
        constexpr size_t row = kSize, slice = size_t(kSize) * kSize;
        v[0] = p[0];
        v[1] = p[1];
        v[2] = p[row + 1];
        v[3] = p[row];
        v[4] = p[slice];
        v[5] = p[slice + 1];
        v[6] = p[slice + row + 1];
        v[7] = p[slice + row];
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
        Isosurface::ExtractSurface(kIso, grid, mesh, NullProgressManager::GetInstance(), threads);
        const std::chrono::duration<double, std::milli> firstTime = std::chrono::steady_clock::now() - first;
        state.counters["fresh_mesh_ms"] = firstTime.count();
        state.counters["fresh_mesh_faults"] = double(LumivaneBench::MinorFaults() - fresh);
        std::vector<std::pair<double, long>> runs;
        for (int i = 0; i < 5; ++i) {
            const long before = LumivaneBench::MinorFaults();
            const auto start = std::chrono::steady_clock::now();
            Isosurface::ExtractSurface(kIso, grid, mesh, NullProgressManager::GetInstance(), threads);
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

struct PeerRun {
    double seconds = 0;
    long points = 0;
    long cells = 0;
};

// The median of three Update() calls of vtkFlyingEdges3D over the same voxels; 0 s when VTK is missing.
const PeerRun& Peer()
{
    static const PeerRun run = [] {
        PeerRun r;
        LumivaneBench::ScratchFolder folder;
        folder.Write("phantom.raw", Phantom().data(), Phantom().size() * sizeof(int16_t));
        const std::string script = R"(
import time
import numpy
from vtkmodules.vtkCommonDataModel import vtkImageData
from vtkmodules.vtkFiltersCore import vtkFlyingEdges3D
from vtkmodules.util import numpy_support
n = 256
voxels = numpy.fromfile('phantom.raw', dtype=numpy.int16)
image = vtkImageData()
image.SetDimensions(n, n, n)
image.GetPointData().SetScalars(numpy_support.numpy_to_vtk(voxels, deep=1))
times = []
for i in range(3):
    edges = vtkFlyingEdges3D()
    edges.SetInputData(image)
    edges.SetValue(0, 300)
    edges.ComputeNormalsOff()
    edges.ComputeGradientsOff()
    edges.ComputeScalarsOff()
    start = time.perf_counter()
    edges.Update()
    times.append(time.perf_counter() - start)
out = edges.GetOutput()
open('times.txt', 'w').write('%f %d %d\n' % (sorted(times)[1], out.GetNumberOfPoints(), out.GetNumberOfCells()))
)";
        folder.Write("peer.py", script.data(), script.size());
        if (LumivaneBench::RunPeer(folder, "/usr/bin/python3 peer.py")) {
            std::ifstream in(folder.File("times.txt"));
            in >> r.seconds >> r.points >> r.cells;
        }
        return r;
    }();
    return run;
}

void BM_PeerVtkFlyingEdges3D(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(Peer().seconds);
    if (Peer().seconds <= 0) {
        state.SkipWithError("python3-vtk9 is not installed");
        return;
    }
    state.counters["vertices"] = double(Peer().points);
    state.counters["triangles"] = double(Peer().cells);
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
