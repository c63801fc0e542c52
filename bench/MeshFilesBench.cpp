// Reading the 1,045,556-triangle surface of the mesh building benchmark from the files a user brings: a binary
// STL (52.3 MB) and a binary little-endian PLY (float x y z, uchar list of int indices), both written by VTK.
// What a user pays comes first: StlFile::LoadFromFile with merging in a fresh process of its own, against a fresh
// Python process whose vtkSTLReader (merging points, its default) reads the same file, pairs interleaved, medians of
// five, each with its peak resident memory; beside it the load alone as each fresh process timed it, and the peer's
// process without the load (the interpreter importing the reader). Beside it, from this process: the warmed whole load,
// its reading and merging (up to the progress step after the last facet), the closing PerformWork of the load timed on
// a fresh copy of the mesh read, and the first pick of the loaded mesh (which builds its octree); the first pick
// after the file is opened into a scan as the product opens it, which builds its derived data (all but the vertex
// lists, which wait for their first query) before it shows the mesh; then, on the copy,
// the derived data as the scan's load makes them before it shows the mesh, and the first pick after them. A
// grid-aligned surface (corners 100 um apart, as a micro-CT surface in micrometres lies) loads at 75,076 and 300,304
// corners: the merge is linear in the corners. PlyFile::LoadFromFile races open3d's read_triangle_mesh, timed inside its Python
// process. The files are in the page cache for all. Minor page faults of each of our loads are given as a counter.
#include "PeerTools.h"
#include "RatioReporter.h"

#include "../tests/Lumivane/Support/SourceTestWorkflow.h"

#include "ToolsGL/PlyFile.h"
#include "Tools/Ray3D.h"
#include "Tools/ProgressManager.h"
#include "ToolsGL/StlFile.h"
#include "ToolsGL/TriangleMesh.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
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

// A flat square grid of side x side corners 100 apart, two facets per cell, as a binary STL soup: every inner
// corner is named by six facets.
void WriteGridSoup(const std::string& path, int side)
{
    std::ofstream out(path, std::ios::binary);
    char header[80] = {};
    out.write(header, 80);
    const uint32_t count = 2u * uint32_t(side - 1) * uint32_t(side - 1);
    out.write(reinterpret_cast<const char*>(&count), 4);
    auto at = [](int x, int y) { return std::array<float, 3>{float(x) * 100.0f, float(y) * 100.0f, 0.0f}; };
    auto facet = [&](std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c) {
        float values[12] = {0, 0, 1, a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]};
        out.write(reinterpret_cast<const char*>(values), sizeof(values));
        const uint16_t attributes = 0;
        out.write(reinterpret_cast<const char*>(&attributes), 2);
    };
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            facet(at(x, y), at(x + 1, y), at(x + 1, y + 1));
            facet(at(x, y), at(x + 1, y + 1), at(x, y + 1));
        }
}

constexpr int kGridSide = 274;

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
        const std::string fresh = R"(
import sys
import time
from vtkmodules.vtkIOGeometry import vtkSTLReader
reader = vtkSTLReader()
reader.SetFileName('surface.stl')
start = time.perf_counter()
reader.Update()
seconds = time.perf_counter() - start
open('fresh_vtk.txt', 'w').write('%f\n' % seconds)
sys.exit(0 if reader.GetOutput().GetNumberOfCells() > 0 else 1)
)";
        // The peer's process without the load: the interpreter and the reader's module, as its fresh figure pays.
        const std::string startup = R"(
from vtkmodules.vtkIOGeometry import vtkSTLReader
reader = vtkSTLReader()
)";
        f.folder.Write("startup_vtk.py", startup.data(), startup.size());
        f.folder.Write("peer_vtk.py", vtk.data(), vtk.size());
        f.folder.Write("fresh_vtk.py", fresh.data(), fresh.size());
        WriteGridSoup(f.folder.File("grid.stl"), kGridSide);
        WriteGridSoup(f.folder.File("grid4.stl"), 2 * kGridSide);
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
double g_stlFirstPick = 0;
double g_stlSurfaceWork = 0;
double g_stlPickAfterSurfaceWork = 0;

// The whole load and its reading and merging, then the load's closing PerformWork timed on a fresh copy of the
// mesh read, and the first pick of the loaded mesh, which builds the octree the load leaves for later.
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
        // Both meshes are freed while the clock is paused: the load, not the destruction, is timed.
        auto owned = std::make_unique<TriangleMesh>();
        TriangleMesh& mesh = *owned;
        auto copy = std::make_unique<TriangleMesh>();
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
        const auto pick = std::chrono::steady_clock::now();
        int triangle = -1;
        Point3D<float> hit;
        mesh.Pick(Ray3D<float>(Point3D<float>(3.6f, 3.6f, 5.0f), Vector3D<float>(0, 0, -1)), triangle, hit, 0);
        g_stlFirstPick = Seconds(pick);
        FreshCopy(mesh, *copy);
        const auto start = std::chrono::steady_clock::now();
        copy->PerformWork(TriangleMesh::kDisplayWork, nullptr);
        g_stlPerformWork = Seconds(start);
        // The scan's load of a mesh file goes on to make the mesh's derived data before it shows it.
        const auto examine = std::chrono::steady_clock::now();
        copy->PerformWork(Scan::kSurfaceWork, nullptr);
        g_stlSurfaceWork = Seconds(examine);
        const auto scanPick = std::chrono::steady_clock::now();
        copy->Pick(Ray3D<float>(Point3D<float>(3.6f, 3.6f, 5.0f), Vector3D<float>(0, 0, -1)), triangle, hit, 0);
        g_stlPickAfterSurfaceWork = Seconds(scanPick);
        owned.reset();
        copy.reset();
        state.ResumeTiming();
    }
}

double g_scanOpen = 0;
double g_scanFirstPick = 0;
double g_scanLaterPick = 0;
bool g_scanPicksAgree = false;

// The STL opened into a scan of a data source as the product opens it (read, then all of the surface's derived
// data before the scan shows it), then the first pick of the 3-D view on the surface as the scan makes it
// (hits in front of the ray's origin), and the same pick again.
void BM_StlScanOpenAndFirstPick(benchmark::State& state)
{
    Files& files = GetFiles();
    if (!files.ready) {
        state.SkipWithError("python3-vtk9 is not installed");
        return;
    }
    const Ray3D<float> ray(Point3D<float>(3.6f, 3.6f, 5.0f), Vector3D<float>(0, 0, -1));
    for (auto _ : state) {
        state.PauseTiming();
        auto workflow = std::make_unique<LumivaneTest::SourceTestWorkflow>();
        auto source = std::make_unique<OrbelleSource>();
        state.ResumeTiming();
        const auto open = std::chrono::steady_clock::now();
        const int id = workflow->OpenSpecimen(*source, LumivaneTest::SeriesOfFiles({files.folder.File("surface.stl")}));
        g_scanOpen = Seconds(open);
        if (id < 0)
            state.SkipWithError("the STL did not open into a scan");
        workflow->WithSelectedScan(*source, [&](Scan& scan) {
            const auto& surfaces = scan.GetSurfaces();
            if (surfaces.empty() || surfaces.begin()->second.meshes.empty())
                return;
            TriangleMesh& mesh = *surfaces.begin()->second.meshes.front();
            int first = -1, later = -1;
            Point3D<float> firstHit, laterHit;
            const auto pick = std::chrono::steady_clock::now();
            mesh.Pick(ray, first, firstHit, 1);
            g_scanFirstPick = Seconds(pick);
            const auto again = std::chrono::steady_clock::now();
            mesh.Pick(ray, later, laterHit, 1);
            g_scanLaterPick = Seconds(again);
            g_scanPicksAgree = first >= 0 && first == later && firstHit == laterHit;
        });
        state.PauseTiming();
        source->DeleteScan(id);
        source.reset();
        workflow.reset();
        state.ResumeTiming();
    }
    state.counters["first pick ms"] = 1000 * g_scanFirstPick;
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

void BM_StlFirstPick(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(std::max(g_stlFirstPick, 1e-9));
}

void BM_StlSurfaceWork(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(std::max(g_stlSurfaceWork, 1e-9));
}

void BM_StlPickAfterSurfaceWork(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(std::max(g_stlPickAfterSurfaceWork, 1e-9));
}

struct FreshRuns {
    LumivaneBench::ProcessCost ours;
    LumivaneBench::ProcessCost vtk;
    // The peer's process that only starts and imports its reader.
    LumivaneBench::ProcessCost vtkStartup;
    // The load alone, as each fresh process timed it around its call.
    double oursInside = 0;
    double vtkInside = 0;
};

double ReadSeconds(const Files& files, const char* name)
{
    double seconds = 0;
    std::ifstream in(files.folder.File(name));
    in >> seconds;
    return seconds;
}

// Five interleaved runs of each fresh process, each figure the median of its five.
const FreshRuns& GetFreshRuns()
{
    static const FreshRuns runs = [] {
        FreshRuns r;
        Files& files = GetFiles();
        if (!files.ready)
            return r;
        const std::string program = LumivaneBench::OwnProgram();
        std::vector<double> ours[3], vtk[3], startup[2];
        bool ok = true;
        for (int pair = 0; pair < 5 && ok; ++pair) {
            const LumivaneBench::ProcessCost a =
                LumivaneBench::RunFreshProcess(files.folder, {program, "--load-stl", "surface.stl"});
            ours[2].push_back(ReadSeconds(files, "fresh_ours.txt"));
            const LumivaneBench::ProcessCost b =
                LumivaneBench::RunFreshProcess(files.folder, {"/usr/bin/python3", "fresh_vtk.py"});
            vtk[2].push_back(ReadSeconds(files, "fresh_vtk.txt"));
            const LumivaneBench::ProcessCost c =
                LumivaneBench::RunFreshProcess(files.folder, {"/usr/bin/python3", "startup_vtk.py"});
            ok = a.ok && b.ok && c.ok;
            ours[0].push_back(a.seconds);
            ours[1].push_back(a.peakMiB);
            vtk[0].push_back(b.seconds);
            vtk[1].push_back(b.peakMiB);
            startup[0].push_back(c.seconds);
            startup[1].push_back(c.peakMiB);
        }
        if (!ok)
            return r;
        r.ours = {true, LumivaneBench::Median(ours[0]), LumivaneBench::Median(ours[1])};
        r.vtk = {true, LumivaneBench::Median(vtk[0]), LumivaneBench::Median(vtk[1])};
        r.vtkStartup = {true, LumivaneBench::Median(startup[0]), LumivaneBench::Median(startup[1])};
        r.oursInside = LumivaneBench::Median(ours[2]);
        r.vtkInside = LumivaneBench::Median(vtk[2]);
        return r;
    }();
    return runs;
}

// The fresh process of a specimen opened and closed as the product does it: the STL opened into a scan of a data
// source (the scan's load, with all of the surface's derived data), then the scan deleted. It writes its resident
// memory before the open, after it and after the close to open_close.txt beside the file.
int OpenAndClose(const char* file)
{
    const double before = LumivaneBench::ResidentMiB();
    LumivaneTest::SourceTestWorkflow workflow;
    OrbelleSource source;
    const int id = workflow.OpenSpecimen(source, LumivaneTest::SeriesOfFiles({file}));
    const double opened = LumivaneBench::ResidentMiB();
    source.DeleteScan(id);
    const double closed = LumivaneBench::ResidentMiB();
    std::ofstream("open_close.txt") << before << " " << opened << " " << closed << "\n";
    return id >= 0 ? 0 : 1;
}

// The median figures of three fresh processes that open and close the STL.
struct OpenClose {
    bool ok = false;
    double before = 0;
    double opened = 0;
    double closed = 0;
};

OpenClose MeasureOpenAndClose()
{
    OpenClose result;
    Files& files = GetFiles();
    if (!files.ready)
        return result;
    std::vector<double> figures[3];
    for (int run = 0; run < 3; ++run) {
        if (!LumivaneBench::RunFreshProcess(files.folder, {LumivaneBench::OwnProgram(), "--open-close-stl", "surface.stl"}).ok)
            return result;
        std::ifstream in(files.folder.File("open_close.txt"));
        for (std::vector<double>& figure : figures) {
            double value = 0;
            in >> value;
            figure.push_back(value);
        }
    }
    result = {true, LumivaneBench::Median(figures[0]), LumivaneBench::Median(figures[1]),
              LumivaneBench::Median(figures[2])};
    return result;
}

// Reports one side of the fresh pairs.
void ReportFresh(benchmark::State& state, const LumivaneBench::ProcessCost& cost)
{
    for (auto _ : state)
        state.SetIterationTime(std::max(cost.seconds, 1e-9));
    if (!cost.ok)
        state.SkipWithError("a fresh load failed (or python3-vtk9 is not installed)");
    state.counters["peak MiB"] = cost.peakMiB;
}

void BM_StlFreshProcess(benchmark::State& state)
{
    ReportFresh(state, GetFreshRuns().ours);
}

void BM_PeerVtkFreshProcess(benchmark::State& state)
{
    ReportFresh(state, GetFreshRuns().vtk);
}

double g_gridSeconds[2] = {0, 0};

// The grid-aligned surface at 274 x 274 corners (argument 0) and at 548 x 548 (argument 1), warmed once.
void BM_StlGridMerge(benchmark::State& state)
{
    Files& files = GetFiles();
    const int which = int(state.range(0));
    const FilePath path(files.folder.File(which == 0 ? "grid.stl" : "grid4.stl"));
    {
        TriangleMesh warm;
        StlFile().LoadFromFile(path, warm, true, nullptr, nullptr);
    }
    for (auto _ : state) {
        TriangleMesh mesh;
        const auto begin = std::chrono::steady_clock::now();
        if (!StlFile().LoadFromFile(path, mesh, true, nullptr, nullptr))
            state.SkipWithError("the grid STL file did not load");
        g_gridSeconds[which] = Seconds(begin);
        state.counters["vertices"] = mesh.GetNumberOfVertices();
    }
}

// Four times the small grid's time: what a load linear in the corners takes for the large one.
void BM_StlGridLinear(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(std::max(4 * g_gridSeconds[0], 1e-9));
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

BENCHMARK(BM_StlFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PeerVtkFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_StlLoadFromFile)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StlScanOpenAndFirstPick)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StlReadAndMerge)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_StlPerformWork)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_StlFirstPick)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_StlSurfaceWork)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_StlPickAfterSurfaceWork)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PeerVtkSTLReader)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_StlGridMerge)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(0)->Arg(1);
BENCHMARK(BM_StlGridLinear)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PlyLoadFromFile)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeerOpen3dReadTriangleMesh)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

int main(int argc, char** argv)
{
    // The fresh process of our load: one whole StlFile::LoadFromFile with merging into a fresh mesh.
    // It writes the seconds of the call to fresh_ours.txt beside the file.
    if (argc == 3 && std::strcmp(argv[1], "--open-close-stl") == 0)
        return OpenAndClose(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--load-stl") == 0) {
        TriangleMesh mesh;
        const auto start = std::chrono::steady_clock::now();
        const bool ok = StlFile().LoadFromFile(FilePath(argv[2]), mesh, true, nullptr, nullptr);
        const double seconds = Seconds(start);
        std::ofstream("fresh_ours.txt") << seconds << "\n";
        return ok && mesh.GetNumberOfTriangles() > 0 ? 0 : 1;
    }
    const int result = LumivaneBench::RunWithRatios(
        argc, argv,
        {{"STL whole load, fresh process", "BM_StlFreshProcess/iterations:1/manual_time",
          "BM_PeerVtkFreshProcess/iterations:1/manual_time", "vtkSTLReader (merging) in a fresh python3",
          "at most 0.5x"},
         {"STL whole load, warmed in this process, beside", "BM_StlLoadFromFile/iterations:1",
          "BM_PeerVtkSTLReader/iterations:1/manual_time", "vtkSTLReader (merging), warmed"},
         {"STL read and merge, beside", "BM_StlReadAndMerge/iterations:1/manual_time",
          "BM_PeerVtkSTLReader/iterations:1/manual_time", "vtkSTLReader (merging), warmed"},
         {"STL closing PerformWork of the load, beside", "BM_StlPerformWork/iterations:1/manual_time",
          "BM_PeerVtkSTLReader/iterations:1/manual_time", "vtkSTLReader (merging), warmed"},
         {"STL first pick after the load (octree build), beside", "BM_StlFirstPick/iterations:1/manual_time",
          "BM_PeerVtkSTLReader/iterations:1/manual_time", "vtkSTLReader (merging), warmed"},
         {"STL all derived data after the load, as the scan's load makes them, beside",
          "BM_StlSurfaceWork/iterations:1/manual_time", "BM_PeerVtkSTLReader/iterations:1/manual_time",
          "vtkSTLReader (merging), warmed"},
         {"STL first pick after them (the query alone), beside", "BM_StlPickAfterSurfaceWork/iterations:1/manual_time",
          "BM_PeerVtkSTLReader/iterations:1/manual_time", "vtkSTLReader (merging), warmed"},
         {"STL grid-aligned surface, 300,304 corners against 4x the time of 75,076",
          "BM_StlGridMerge/1/iterations:1", "BM_StlGridLinear/iterations:1/manual_time", "linear growth",
          "at most 1.5x"},
         {"PLY read", "BM_PlyLoadFromFile/iterations:1", "BM_PeerOpen3dReadTriangleMesh/iterations:1/manual_time",
          "open3d read_triangle_mesh", "at most 1.0x"}});
    if (g_scanOpen > 0)
        std::printf("STL first pick after the file is opened into a scan as the product opens it: ours %.4f s (goal "
                    "under 0.100 s), the same pick again %.4f s, %s; the open itself %.3f s\n",
                    g_scanFirstPick, g_scanLaterPick, g_scanPicksAgree ? "the same hit" : "NOT THE SAME HIT",
                    g_scanOpen);
    if (g_stlFirstPick > 0)
        std::printf("  beside: the first pick on a mesh StlFile::LoadFromFile read alone, which builds the pick's "
                    "structures on demand: %.4f s\n",
                    g_stlFirstPick);
    const OpenClose openClose = MeasureOpenAndClose();
    if (openClose.ok)
        std::printf("STL of 1.05 M triangles opened into a scan and closed, fresh process: %.1f MiB resident before, "
                    "%.1f MiB open, %.1f MiB after the close: %.1f MiB left behind (goal at most 20 MiB)\n",
                    openClose.before, openClose.opened, openClose.closed, openClose.closed - openClose.before);
    const FreshRuns& runs = GetFreshRuns();
    if (runs.ours.ok && runs.vtk.ok) {
        std::printf("STL load peak memory, fresh process: ours %.1f MiB, vtkSTLReader in python3 %.1f MiB, ratio "
                    "%.2f (goal at most 1.3x)\n",
                    runs.ours.peakMiB, runs.vtk.peakMiB, runs.ours.peakMiB / runs.vtk.peakMiB);
        std::printf("STL load alone, timed inside each fresh process, beside: ours %.4f s, vtkSTLReader %.4f s, "
                    "ratio %.2f (goal at most 0.5x)\n",
                    runs.oursInside, runs.vtkInside, runs.oursInside / runs.vtkInside);
        std::printf("  the peer's fresh process without the load (python3 importing vtkSTLReader), beside: %.4f s, "
                    "%.1f MiB\n",
                    runs.vtkStartup.seconds, runs.vtkStartup.peakMiB);
    }
    return result;
}
