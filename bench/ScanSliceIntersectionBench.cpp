// The work a scan does on its worker and after a load, against what a user would run instead:
// - the polylines where the isosurface of the 256^3 marching-cubes phantom (at 300, its normals and
//   octree made first) meets three slice planes through the volume's centre, each polyline prepared for drawing,
//   beside VTK's vtkCutter with three vtkPlanes on the same triangles (read from a binary PLY before the clock
//   starts);
// - the data histogram of a 512 x 512 x 300 CT body phantom (two passes, the second over the observed range),
//   beside two numpy.histogram passes over the same voxels (the second with the bin count of the first's span).
// Peers run in python3-vtk9 and python3-numpy, each the median of three runs timed inside the Python process;
// ours the median of three in the same run.
#include "MarchingCubesPhantom.h"
#include "PeerTools.h"
#include "RatioReporter.h"

#include "Medical/Dicom/DicomSection.h"
#include "Scan/Scan.h"
#include "Tools/NullProgressManager.h"
#include "ToolsGL/PlyFile.h"
#include "Tools/WriterLock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

using namespace Tessarin;
using Tools::Box3D;
using Tools::Point3D;
using Tools::Ray3D;
using Tools::Vector3D;

namespace {

constexpr int kCtSize = 512;
constexpr int kCtSlices = 300;

// Opens the scan's worker, intersection buffers and counters to the benchmarks, so that they can
// hand the worker a job and read its result themselves.
class CuttingScan : public Scan {
public:
    ScanWorkerThread& Worker() { return m_worker; }
    IntersectionBuffer& Buffer(int plane, int index) { return m_sliceIntersections[size_t(plane)][size_t(index)]; }
    std::atomic<int32_t>* Current(int plane) { return &m_currentIntersection[size_t(plane)]; }
    // The caller's voxels must hold size.x * size.y * size.z values, x running fastest and slices
    // following one another without gaps; for a 512 x 512 slice, slice 1 starts at value 262144.
    void AddVolume(const Box3D<float>& box, const Point3D<int>& size, const int16_t* voxels)
    {
        Medical::DicomSection* section = CreateSection();
        section->Allocate(box, size);
        for (int z = 0; z < size.z; ++z)
            std::memcpy(section->GetVoxels().GetSlice(z).GetData(), voxels + size_t(z) * size.x * size.y,
                        size_t(size.x) * size.y * sizeof(int16_t));
        // The section is filled before the lock is taken, so the lock covers only the adoption,
        // the list entry and the volume flag.
        Tools::WriterLock lock(&GetSectionList(), "CuttingScan::AddVolume");
        AdoptSection(section);
        GetSectionList().push_back(section);
        m_hasVolume = true;
    }
};

// The phantom's isosurface as the scan's surface 0, also written as a PLY for the peer.
struct PhantomSurface {
    CuttingScan scan;
    LumivaneBench::ScratchFolder folder;
    int64_t triangles = 0;
    std::array<Ray3D<float>, 3> planes;

    PhantomSurface()
    {
        // The section is needed only to make the mesh and goes away with the constructor. The scan
        // gets the finished surface without a volume.
        const int n = LumivaneBench::kPhantomSize;
        Medical::DicomSection section;
        section.Allocate(Box3D<float>(0, 0, 0, float(n - 1), float(n - 1), float(n - 1)), Point3D<int>(n, n, n));
        for (int z = 0; z < n; ++z)
            std::memcpy(section.GetVoxels().GetSlice(z).GetData(), LumivaneBench::Phantom().data() + size_t(z) * n * n,
                        size_t(n) * n * sizeof(int16_t));
        auto* mesh = new Tools::TriangleMesh();
        // The cutoff of 32768 is far above the phantom's size, so the surface is extracted at full
        // resolution.
        section.ExtractIsosurface(LumivaneBench::kPhantomIso, *mesh, 32768, Tools::NullProgressManager::GetInstance());
        // Has to come before the mesh is handed to the scan and its box is read, so that the timed
        // intersection finds the derived data ready and does not pay for it.
        mesh->PerformWork(Scan::kSurfaceWork, nullptr);
        triangles = mesh->GetNumberOfTriangles();
        Tools::PlyFile().SaveToFile(Tools::FilePath(folder.File("surface.ply")), *mesh, nullptr);
        // The second argument is the id that the intersection job later names as surfaceId 0.
        Scan::Surface surface(300, 0);
        surface.meshes.push_back(mesh);
        scan.AddSurface(surface);
        Box3D<float> box;
        mesh->GetBoundingBox(box);
        // The planes pass through the centre of the mesh's own bounding box, with normals along z,
        // y and x. The peer gets these same origins and normals.
        const Point3D<float> centre = box.GetCenter();
        planes = {Ray3D<float>(centre, Vector3D<float>(0, 0, 1)), Ray3D<float>(centre, Vector3D<float>(0, 1, 0)),
                  Ray3D<float>(centre, Vector3D<float>(1, 0, 0))};
    }
};

// Built on the first call and shared by both intersection benchmarks, so that the worker and VTK
// cut the same triangles with the same planes.
PhantomSurface& Surface()
{
    static PhantomSurface* surface = new PhantomSurface();
    return *surface;
}

void BM_ScanIsoSurfaceIntersection(benchmark::State& state)
{
    PhantomSurface& phantom = Surface();
    CuttingScan& scan = phantom.scan;
    size_t polylines = 0;
    LumivaneBench::MedianOfThreeRuns(state, [] {}, [&] {
        Scan::ScanWork work;
        work.kind = Scan::ScanWork::kIsoSurfaceIntersection;
        work.surfaceId = 0;
        work.planes = phantom.planes;
        for (int k = 0; k < 3; ++k) {
            // Each plane has two buffers and a counter whose lowest bit names the current one. The
            // job carries the counter's address, the value it had when the job was made, and the
            // other buffer as target: at counter 0 the target is buffer 1, at counter 1 it is
            // buffer 0. The counter is loaded anew in each run, since a finished job may have
            // moved it.
            work.currentIndex[size_t(k)] = scan.Current(k);
            work.generation[size_t(k)] = scan.Current(k)->load();
            work.target[size_t(k)] = &scan.Buffer(k, work.generation[size_t(k)] % 2 == 0 ? 1 : 0);
        }
        // Called directly instead of being queued, so the timing holds the work itself and no
        // waiting for a thread.
        scan.Worker().IsoSurfaceIntersection(work);
        // Starts again in each run, so the reported number is that of the last run and not a sum
        // of three. It counts the vertices of the polylines, not the polylines.
        polylines = 0;
        for (int k = 0; k < 3; ++k)
            for (const auto& polygon : scan.Buffer(k, scan.Current(k)->load() & 1))
                polylines += size_t(polygon->GetNumberOfVertices());
    });
    state.counters["triangles"] = double(phantom.triangles);
    state.counters["points"] = double(polylines);
}

LumivaneBench::PeerRun RunVtkCutter()
{
    LumivaneBench::PeerRun run;
    PhantomSurface& phantom = Surface();
    std::string planes;
    // Writes each plane as a Python tuple of origin and normal with six decimals. The comma left
    // after the last tuple is legal in a Python list.
    for (const Ray3D<float>& plane : phantom.planes)
        planes += "(" + std::to_string(plane.origin.x) + ", " + std::to_string(plane.origin.y) + ", " +
                  std::to_string(plane.origin.z) + ", " + std::to_string(plane.direction.x) + ", " +
                  std::to_string(plane.direction.y) + ", " + std::to_string(plane.direction.z) + "), ";
    // New cutters are made for each run because a VTK filter that is already up to date does
    // nothing on a second Update(). They are set up before the clock starts, so only the cutting
    // is timed. The raw string keeps the \n as two characters for Python to read.
    const std::string script = "planes = [" + planes + R"(]
import time
from vtkmodules.vtkCommonDataModel import vtkPlane
from vtkmodules.vtkFiltersCore import vtkCutter
from vtkmodules.vtkIOPLY import vtkPLYReader
reader = vtkPLYReader()
reader.SetFileName('surface.ply')
reader.Update()
surface = reader.GetOutput()
times = []
for i in range(3):
    cutters = []
    for (x, y, z, nx, ny, nz) in planes:
        plane = vtkPlane()
        plane.SetOrigin(x, y, z)
        plane.SetNormal(nx, ny, nz)
        cutter = vtkCutter()
        cutter.SetInputData(surface)
        cutter.SetCutFunction(plane)
        cutters.append(cutter)
    start = time.perf_counter()
    for cutter in cutters:
        cutter.Update()
    times.append(time.perf_counter() - start)
points = sum(c.GetOutput().GetNumberOfPoints() for c in cutters)
open('times.txt', 'w').write('%f %d %d\n' % (sorted(times)[1], points, surface.GetNumberOfCells()))
)";
    // The script names surface.ply and times.txt without a path, so it is put into the folder that
    // already holds the PLY.
    phantom.folder.Write("cutter.py", script.data(), script.size());
    if (LumivaneBench::RunPeer(phantom.folder, "/usr/bin/python3 cutter.py")) {
        // The order of the three values must stay that of the script's write: median seconds, cut
        // points, surface triangles.
        std::ifstream in(phantom.folder.File("times.txt"));
        in >> run.seconds >> run.points >> run.cells;
    }
    return run;
}

void BM_PeerVtkCutter(benchmark::State& state)
{
    // The peer has already been timed inside Python when the loop starts; the loop only passes
    // that time on, which needs UseManualTime() at the registration.
    const LumivaneBench::PeerRun run = RunVtkCutter();
    for (auto _ : state)
        state.SetIterationTime(run.seconds);
    state.counters["triangles"] = double(run.cells);
    state.counters["points"] = double(run.points);
    if (run.seconds <= 0)
        state.SkipWithError("python3-vtk9 is not installed");
}

void BM_ScanComputeHistogram(benchmark::State& state)
{
    CuttingScan scan;
    // The volume is built outside the timed part, so the three runs measure the histogram alone.
    scan.AddVolume(Box3D<float>(0, 0, 0, 350, 350, 299), Point3D<int>(kCtSize, kCtSize, kCtSlices),
                   LumivaneBench::CtPhantomHounsfield().data());
    LumivaneBench::MedianOfThreeRuns(state, [] {}, [&] { scan.ComputeHistogram(); });
    state.counters["bins"] = double(scan.GetHistogram().GetNumberOfBins());
}

void BM_PeerNumpyHistogram(benchmark::State& state)
{
    LumivaneBench::PeerRun run;
    LumivaneBench::ScratchFolder folder;
    const std::vector<int16_t>& voxels = LumivaneBench::CtPhantomHounsfield();
    // The voxels go out as they lie in memory, and the script reads them as little-endian 16-bit
    // integers, so this expects a little-endian machine.
    folder.Write("volume.raw", voxels.data(), voxels.size() * sizeof(int16_t));
    // The second pass takes 256 bins for each 16384 values of span, kept between 256 and 1024: a
    // span of 4000 gives 62 and is raised to 256, a span of 32768 gives 512. Finding the minimum
    // and maximum is part of the time.
    const std::string script = R"(import time
import numpy as np
v = np.fromfile('volume.raw', dtype='<i2')
times = []
for i in range(3):
    start = time.perf_counter()
    counts, edges = np.histogram(v, bins=1024, range=(-32768, 32767))
    lo, hi = int(v.min()), int(v.max())
    bins = min(max(int(256 * (hi - lo) / 16384), 256), 1024)
    counts, edges = np.histogram(v, bins=bins, range=(lo, hi))
    times.append(time.perf_counter() - start)
open('times.txt', 'w').write('%f %d %d\n' % (sorted(times)[1], bins, v.size))
)";
    folder.Write("histogram.py", script.data(), script.size());
    if (LumivaneBench::RunPeer(folder, "/usr/bin/python3 histogram.py")) {
        std::ifstream in(folder.File("times.txt"));
        in >> run.seconds >> run.points >> run.cells;
    }
    for (auto _ : state)
        state.SetIterationTime(run.seconds);
    // The script writes its bin count in second place, where the cutter script has its points, so
    // it arrives in run.points.
    state.counters["bins"] = double(run.points);
    if (run.seconds <= 0)
        state.SkipWithError("python3-numpy is not installed");
}

}  // namespace

BENCHMARK(BM_ScanIsoSurfaceIntersection)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PeerVtkCutter)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_ScanComputeHistogram)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PeerNumpyHistogram)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

int main(int argc, char** argv)
{
    // Adds the suffix the library gives to benchmarks registered with Iterations(1) and
    // UseManualTime(); without it the names would not match.
    auto name = [](const char* benchmark) { return std::string(benchmark) + "/iterations:1/manual_time"; };
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"slice intersections, phantom isosurface at 300, three planes through its centre",
          name("BM_ScanIsoSurfaceIntersection"), name("BM_PeerVtkCutter"), "vtkCutter x3", "at most 1.0x"},
         {"data histogram, 512x512x300 CT phantom, two passes", name("BM_ScanComputeHistogram"),
          name("BM_PeerNumpyHistogram"), "numpy.histogram x2", "at most 1.0x"}});
}
