// Reading the 1,045,556-triangle surface of the mesh building benchmark from the files a user brings: a binary
// STL (52.3 MB) and a binary little-endian PLY (float x y z, uchar list of int indices), both written by VTK.
// StlFile::LoadFromFile with merging races vtkSTLReader, which merges points by default: the reading and merging
// end at the progress step that follows the last facet, and the closing PerformWork(31) of our loader is printed
// beside, timed on a fresh copy of the mesh read. PlyFile::LoadFromFile races open3d's read_triangle_mesh.
// The peers are timed inside their Python processes (python3-vtk9, python3-open3d) in the same run, with the
// files in the page cache for both. Minor page faults of each of our loads are given as a counter.
#include "PeerTools.h"
#include "RatioReporter.h"

#include "Tools/PlyFile.h"
#include "Tools/ProgressManager.h"
#include "Tools/StlFile.h"
#include "Tools/TriangleMesh.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

using namespace Tessarin::Tools;

namespace {

constexpr int kGrid = 723;
constexpr int kExtraQuads = 49;

// The wavy height field of the mesh building benchmark as a binary STL soup, which VTK then rewrites.
void WriteSoup(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    char header[80] = {};
    out.write(header, 80);
    const uint32_t count = 2u * (kGrid * kGrid + kExtraQuads);
    out.write(reinterpret_cast<const char*>(&count), 4);
    auto at = [](int x, int y) {
        return std::array<float, 3>{float(x) * 0.01f, float(y) * 0.01f,
                                    0.05f * std::sin(float(x) * 0.05f) * std::cos(float(y) * 0.07f)};
    };
    auto facet = [&](std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c) {
        float values[12] = {0, 0, 0, a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]};
        out.write(reinterpret_cast<const char*>(values), sizeof(values));
        const uint16_t attributes = 0;
        out.write(reinterpret_cast<const char*>(&attributes), 2);
    };
    auto quad = [&](int x, int y) {
        facet(at(x, y), at(x + 1, y), at(x + 1, y + 1));
        facet(at(x, y), at(x + 1, y + 1), at(x, y + 1));
    };
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x)
            quad(x, y);
    for (int x = 0; x < kExtraQuads; ++x)
        quad(x, kGrid);
}

struct Files {
    LumivaneBench::ScratchFolder folder;
    bool ready = false;
    double vtkStl = 0;
    double open3dPly = 0;
};

// VTK writes the two files and times its STL reader; open3d times its PLY reader. Each peer reads twice and
// keeps the second time, as ours does, so that both find the file in the page cache.
Files& GetFiles()
{
    static Files files = [] {
        Files f;
        WriteSoup(f.folder.File("soup.stl"));
        const std::string vtk = R"(
import time
from vtkmodules.vtkIOGeometry import vtkSTLReader, vtkSTLWriter
from vtkmodules.vtkIOPLY import vtkPLYWriter
reader = vtkSTLReader()
reader.SetFileName('soup.stl')
reader.Update()
stl = vtkSTLWriter()
stl.SetInputData(reader.GetOutput())
stl.SetFileTypeToBinary()
stl.SetFileName('surface.stl')
stl.Write()
ply = vtkPLYWriter()
ply.SetInputData(reader.GetOutput())
ply.SetFileTypeToBinary()
ply.SetDataByteOrderToLittleEndian()
ply.SetFileName('surface.ply')
ply.Write()
for run in range(2):
    peer = vtkSTLReader()
    peer.SetFileName('surface.stl')
    start = time.perf_counter()
    peer.Update()
    seconds = time.perf_counter() - start
open('vtk.txt', 'w').write('%f %d\n' % (seconds, peer.GetOutput().GetNumberOfCells()))
)";
        const std::string open3d = R"(
import time
import open3d
for run in range(2):
    start = time.perf_counter()
    mesh = open3d.io.read_triangle_mesh('surface.ply')
    seconds = time.perf_counter() - start
open('open3d.txt', 'w').write('%f %d\n' % (seconds, len(mesh.triangles)))
)";
        f.folder.Write("peer_vtk.py", vtk.data(), vtk.size());
        f.folder.Write("peer_open3d.py", open3d.data(), open3d.size());
        f.ready = LumivaneBench::RunPeer(f.folder, "/usr/bin/python3 peer_vtk.py");
        if (f.ready) {
            std::ifstream in(f.folder.File("vtk.txt"));
            in >> f.vtkStl;
        }
        if (f.ready && LumivaneBench::RunPeer(f.folder, "/usr/bin/python3 peer_open3d.py")) {
            std::ifstream in(f.folder.File("open3d.txt"));
            in >> f.open3dPly;
        }
        return f;
    }();
    return files;
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Marks the progress step that follows the last facet: the reader steps once per facet and once after them, and
// the closing PerformWork reports to a manager of its own.
class FacetsRead : public ProgressManager {
public:
    FacetsRead() : ProgressManager(2, false, 1000) {}
    void OnStatusText(const std::vector<std::string>&) override {}
    bool SetPosition(int32_t) override { return true; }
    bool SetStatusText(const char*, ...) override { return true; }
    void Reset(int32_t total) override
    {
        m_total = total;
        m_steps = 0;
    }
    bool Increment() override
    {
        if (++m_steps == int64_t(m_total) + 1)
            m_end = std::chrono::steady_clock::now();
        return true;
    }
    std::chrono::steady_clock::time_point End() const { return m_end; }

private:
    int32_t m_total = 0;
    int64_t m_steps = 0;
    std::chrono::steady_clock::time_point m_end;
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A mesh with the same vertices and triangles as the one given, its derived data all out of date.
void FreshCopy(const TriangleMesh& from, TriangleMesh& to)
{
    to.Reserve(from.GetNumberOfVertices(), from.GetNumberOfTriangles());
    for (int v = 0; v < from.GetNumberOfVertices(); ++v) {
        Point3D<float> p;
        from.GetVertexPosition(v, p);
        to.AddVertex(p, false);
    }
    for (int t = 0; t < from.GetNumberOfTriangles(); ++t) {
        TriangleMesh::Triangle triangle;
        from.GetTriangle(t, triangle);
        to.AddTriangle(triangle[0], triangle[1], triangle[2], true);
    }
}

double g_stlReadAndMerge = 0;
double g_stlPerformWork = 0;

// The whole load and its reading and merging, then PerformWork(31) timed on a fresh copy of the mesh read.
void BM_StlLoadFromFile(benchmark::State& state)
{
    Files& files = GetFiles();
    if (!files.ready) {
        state.SkipWithError("python3-vtk9 is not installed");
        return;
    }
    const FilePath path(files.folder.File("surface.stl"));
    {
        TriangleMesh warm;
        StlFile().LoadFromFile(path, warm, true, nullptr, nullptr);
    }
    for (auto _ : state) {
        TriangleMesh mesh;
        FacetsRead progress;
        const long faults = MinorFaults();
        const auto begin = std::chrono::steady_clock::now();
        if (!StlFile().LoadFromFile(path, mesh, true, &progress, nullptr))
            state.SkipWithError("the STL file did not load");
        g_stlReadAndMerge = std::chrono::duration<double>(progress.End() - begin).count();
        state.counters["minor faults"] = double(MinorFaults() - faults);
        state.counters["triangles"] = mesh.GetNumberOfTriangles();
        state.counters["vertices"] = mesh.GetNumberOfVertices();
        state.PauseTiming();
        TriangleMesh copy;
        FreshCopy(mesh, copy);
        const auto start = std::chrono::steady_clock::now();
        copy.PerformWork(TriangleMesh::kAllWork, nullptr);
        g_stlPerformWork = Seconds(start);
        state.ResumeTiming();
    }
}

void BM_StlReadAndMerge(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(std::max(g_stlReadAndMerge, 1e-9));
}

void BM_StlPerformWork(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(std::max(g_stlPerformWork, 1e-9));
}

void BM_PlyLoadFromFile(benchmark::State& state)
{
    Files& files = GetFiles();
    if (!files.ready) {
        state.SkipWithError("python3-vtk9 is not installed");
        return;
    }
    const FilePath path(files.folder.File("surface.ply"));
    {
        TriangleMesh warm;
        PlyFile().LoadFromFile(path, warm, nullptr, nullptr);
    }
    for (auto _ : state) {
        TriangleMesh mesh;
        const long faults = MinorFaults();
        if (!PlyFile().LoadFromFile(path, mesh, nullptr, nullptr))
            state.SkipWithError("the PLY file did not load");
        state.counters["minor faults"] = double(MinorFaults() - faults);
        state.counters["triangles"] = mesh.GetNumberOfTriangles();
    }
}

void BM_PeerVtkSTLReader(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(GetFiles().vtkStl);
    if (GetFiles().vtkStl <= 0)
        state.SkipWithError("python3-vtk9 is not installed");
}

void BM_PeerOpen3dReadTriangleMesh(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(GetFiles().open3dPly);
    if (GetFiles().open3dPly <= 0)
        state.SkipWithError("python3-open3d is not installed");
}

}  // namespace

BENCHMARK(BM_StlLoadFromFile)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StlReadAndMerge)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_StlPerformWork)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PeerVtkSTLReader)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PlyLoadFromFile)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeerOpen3dReadTriangleMesh)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

int main(int argc, char** argv)
{
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"STL read and merge", "BM_StlReadAndMerge/iterations:1/manual_time",
          "BM_PeerVtkSTLReader/iterations:1/manual_time", "vtkSTLReader (merging)", "at most 0.5x"},
         {"STL closing PerformWork(31), beside", "BM_StlPerformWork/iterations:1/manual_time",
          "BM_PeerVtkSTLReader/iterations:1/manual_time", "vtkSTLReader (merging)"},
         {"STL whole load", "BM_StlLoadFromFile/iterations:1", "BM_PeerVtkSTLReader/iterations:1/manual_time",
          "vtkSTLReader (merging)"},
         {"PLY read", "BM_PlyLoadFromFile/iterations:1", "BM_PeerOpen3dReadTriangleMesh/iterations:1/manual_time",
          "open3d read_triangle_mesh", "at most 1.0x"}});
}
