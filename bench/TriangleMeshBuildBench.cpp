// Building a triangle mesh from a triangle soup: merging the 3.1 M corners of a 1,045,556-triangle surface
// through AddVertex, then PerformWork(31) (box, vertex triangles, normals, octree, components), beside VTK's
// vtkCleanPolyData and vtkPolyDataNormals on the same soup (python3-vtk9, timed inside the Python process, in the
// same run). Each of ours is timed first in a fresh process of its own (the figure a user pays), with the run in
// this process beside it. The merging time is what the STL reader's goal rests on.
#include "HeightFieldSurface.h"
#include "PeerTools.h"
#include "RatioReporter.h"

#include "ToolsGL/TriangleMesh.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

using namespace Tessarin::Tools;

namespace {

using LumivaneBench::HeightFieldSoup;
using LumivaneBench::MergeHeightField;

void BM_MergeCorners(benchmark::State& state)
{
    for (auto _ : state) {
        TriangleMesh mesh;
        MergeHeightField(mesh);
        state.counters["vertices"] = mesh.GetNumberOfVertices();
    }
}

void BM_PerformWork(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TriangleMesh mesh;
        MergeHeightField(mesh);
        state.ResumeTiming();
        mesh.PerformWork(31, nullptr);
    }
}

// The soup as binary STL, which VTK reads without merging (MergingOff) so that its clean filter does the merge.
void WriteStl(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    char header[80] = {};
    out.write(header, 80);
    const uint32_t count = static_cast<uint32_t>(HeightFieldSoup().size());
    out.write(reinterpret_cast<const char*>(&count), 4);
    for (const auto& t : HeightFieldSoup()) {
        float values[12] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            values[3 + 3 * k] = t[k].x;
            values[4 + 3 * k] = t[k].y;
            values[5 + 3 * k] = t[k].z;
        }
        out.write(reinterpret_cast<const char*>(values), sizeof(values));
        const uint16_t attributes = 0;
        out.write(reinterpret_cast<const char*>(&attributes), 2);
    }
}

// Seconds of vtkCleanPolyData and of vtkPolyDataNormals, timed inside one Python run; 0 when VTK is missing.
struct VtkTimes {
    double clean = 0;
    double normals = 0;
};

const VtkTimes& PeerTimes()
{
    static const VtkTimes times = [] {
        VtkTimes t;
        LumivaneBench::ScratchFolder folder;
        WriteStl(folder.File("soup.stl"));
        const std::string script = R"(
import time
from vtkmodules.vtkIOGeometry import vtkSTLReader
from vtkmodules.vtkFiltersCore import vtkCleanPolyData, vtkPolyDataNormals
reader = vtkSTLReader()
reader.SetFileName('soup.stl')
reader.MergingOff()
reader.Update()
clean = vtkCleanPolyData()
clean.SetInputData(reader.GetOutput())
start = time.perf_counter()
clean.Update()
middle = time.perf_counter()
normals = vtkPolyDataNormals()
normals.SetInputData(clean.GetOutput())
normals.SplittingOff()
normals.ConsistencyOff()
normals.Update()
end = time.perf_counter()
open('times.txt', 'w').write('%f %f\n' % (middle - start, end - middle))
)";
        folder.Write("peer.py", script.data(), script.size());
        if (LumivaneBench::RunPeer(folder, "/usr/bin/python3 peer.py")) {
            std::ifstream in(folder.File("times.txt"));
            in >> t.clean >> t.normals;
        }
        return t;
    }();
    return times;
}

void BM_PeerVtkCleanPolyData(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(PeerTimes().clean);
    if (PeerTimes().clean <= 0)
        state.SkipWithError("python3-vtk9 is not installed");
}

void BM_PeerVtkPolyDataNormals(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(PeerTimes().normals);
    if (PeerTimes().normals <= 0)
        state.SkipWithError("python3-vtk9 is not installed");
}

// Our merge and the PerformWork after it, each timed inside a fresh process of its own (the soup is made there
// first, untimed): medians of three runs.
struct FreshTimes {
    double merge = 0;
    double work = 0;
};

const FreshTimes& OurFreshTimes()
{
    static const FreshTimes times = [] {
        FreshTimes t;
        LumivaneBench::ScratchFolder folder;
        std::vector<double> merge, work;
        for (int run = 0; run < 3; ++run) {
            const LumivaneBench::ProcessCost cost =
                LumivaneBench::RunFreshProcess(folder, {LumivaneBench::OwnProgram(), "--fresh-build"});
            std::ifstream in(folder.File("fresh.txt"));
            double m = 0, w = 0;
            if (!cost.ok || !(in >> m >> w))
                return FreshTimes{};
            merge.push_back(m);
            work.push_back(w);
        }
        t.merge = LumivaneBench::Median(merge);
        t.work = LumivaneBench::Median(work);
        return t;
    }();
    return times;
}

void BM_FreshMergeCorners(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(std::max(OurFreshTimes().merge, 1e-9));
    if (OurFreshTimes().merge <= 0)
        state.SkipWithError("the fresh process failed");
}

void BM_FreshPerformWork(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(std::max(OurFreshTimes().work, 1e-9));
    if (OurFreshTimes().work <= 0)
        state.SkipWithError("the fresh process failed");
}

// The fresh process: merges the soup into a fresh mesh, runs PerformWork(31), and writes both times to fresh.txt.
int RunFreshBuild()
{
    HeightFieldSoup();
    TriangleMesh mesh;
    const auto start = std::chrono::steady_clock::now();
    MergeHeightField(mesh);
    const auto merged = std::chrono::steady_clock::now();
    mesh.PerformWork(31, nullptr);
    const auto end = std::chrono::steady_clock::now();
    std::ofstream("fresh.txt") << std::chrono::duration<double>(merged - start).count() << " "
                               << std::chrono::duration<double>(end - merged).count() << "\n";
    return mesh.GetNumberOfVertices() > 0 ? 0 : 1;
}

}  // namespace

BENCHMARK(BM_FreshMergeCorners)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_FreshPerformWork)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_MergeCorners)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PerformWork)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeerVtkCleanPolyData)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PeerVtkPolyDataNormals)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--fresh-build") == 0)
        return RunFreshBuild();
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"merging 3.1 M corners, fresh process", "BM_FreshMergeCorners/iterations:1/manual_time",
          "BM_PeerVtkCleanPolyData/iterations:1/manual_time", "vtkCleanPolyData"},
         {"PerformWork(31), fresh process", "BM_FreshPerformWork/iterations:1/manual_time",
          "BM_PeerVtkPolyDataNormals/iterations:1/manual_time", "vtkPolyDataNormals"},
         {"merging 3.1 M corners, in this process, beside", "BM_MergeCorners/iterations:1",
          "BM_PeerVtkCleanPolyData/iterations:1/manual_time", "vtkCleanPolyData"},
         {"PerformWork(31), in this process, beside", "BM_PerformWork/iterations:1",
          "BM_PeerVtkPolyDataNormals/iterations:1/manual_time", "vtkPolyDataNormals"}});
}
