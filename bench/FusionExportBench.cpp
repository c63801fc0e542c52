// The fusion export of the data source: the 256^3 int16 marching-cubes phantom opened twice as scans (a NIfTI file
// through the scan's own loading), the second placed by a rotation of 3 degrees about z through the far corner of
// the volume, so that the fused region is the whole atlas and the grid is 256^3 as well. Ours: OrbelleSource::
// FusionExport, the super-sampling step (every voxel the weighted mean of both scans' trilinear samples) and the
// whole export (allocation, sampling, the TIFF stack written and synced, the project file), median of three.
// Peer: scipy's ndimage.map_coordinates (order 1) resampling the same two volumes (their voxels dumped from the
// loaded scans) through the same inverse matrices at the same grid points, slab by slab, and averaging them into
// int16, timed inside its Python process, median of three (python3-scipy from scripts/install-bench-deps.sh).
#include "MarchingCubesPhantom.h"
#include "PeerTools.h"
#include "RatioReporter.h"

#include "../tests/Lumivane/NiftiFixtures.h"
#include "../tests/Lumivane/Support/SourceTestWorkflow.h"

#include "OrbelleSource/OrbelleSource.h"
#include "Scan/Scan.h"

#include "Platform/Testing.h"
#include "Tools/Matrix4x4.h"
#include "Tools/ProgressManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace Tessarin;
using Clock = std::chrono::steady_clock;

constexpr float kRotationDegrees = 3.0f;

// Notes when the top level's step changes, for the time of the sampling step.
class StepClock : public Tools::ProgressManager {
public:
    StepClock() : ProgressManager(2, false, 1000) {}
    void OnStatusText(const std::vector<std::string>& lines) override
    {
        if (lines.empty())
            return;
        if (lines.front() == "Super Sampling" && samplingStart == Clock::time_point())
            samplingStart = Clock::now();
        if (lines.front() == "Saving Results" && samplingEnd == Clock::time_point())
            samplingEnd = Clock::now();
    }
    bool SetPosition(int32_t) override { return true; }
    double SamplingSeconds() const { return std::chrono::duration<double>(samplingEnd - samplingStart).count(); }

    Clock::time_point samplingStart;
    Clock::time_point samplingEnd;
};

// Both scans, the fusion set up, and the voxels and placement the peer needs, made once.
struct FusionScene {
    FusionScene()
    {
        const int n = LumivaneBench::kPhantomSize;
        NiftiFixtures::NiftiFile file;
        file.dims[1] = file.dims[2] = file.dims[3] = int16_t(n);
        file.pixdim[0] = file.pixdim[1] = file.pixdim[2] = 1.0f;
        file.sclSlope = 0.0f;
        file.samples = LumivaneBench::Phantom();
        files.folder.Write("phantom.nii",
                           file.Header() + std::string(size_t(file.voxOffset) - 348, '\0') + file.Voxels());
        for (int i = 0; i < 2; ++i)
            if (workflow.OpenSpecimen(source, files.SeriesOf({"phantom.nii"})) != i)
                std::abort();
        workflow.Select(SelectionSet_OrbelleSource::FusionAtlas(), 0, false).IsTrue();
        workflow.Select(SelectionSet_OrbelleSource::FusionOpen(), 1, false).IsTrue();
        source.GetFusion().FusionMoveRight(&workflow);

        workflow.SelectScan(0);
        workflow.WithSelectedScan(source, [&](Scan& scan) {
            const Medical::DicomSection::Sampler& sampler = scan.GetSection(0)->GetSampler();
            bounds = sampler.GetBounds();
            spacing = sampler.GetSpacing();
            size = sampler.GetSize();
            const Tools::Array3DLarge<short>& voxels = scan.GetSection(0)->GetVoxels();
            std::ofstream raw(peer.File("volume.raw"), std::ios::binary);
            for (int z = 0; z < size.z; ++z)
                for (int y = 0; y < size.y; ++y)
                    raw.write(reinterpret_cast<const char*>(voxels.GetSlice(z).GetRow(y)),
                              std::streamsize(size.x) * 2);
        });
        const Tools::Point3D<float> corner(bounds.GetMaxX(), bounds.GetMaxY(), bounds.GetMaxZ());
        placement = Math::Matrix4x4<float>(nullptr);
        placement.Translate(corner);
        placement.RotateZ(kRotationDegrees * 3.14159265f / 180.0f);
        placement.Translate(Tools::Point3D<float>(-corner.x, -corner.y, -corner.z));
        source.GetFusion().SetFusionTransform(0, 1, placement);
    }

    // One export into a new out.tif (the save dialog would ask before replacing one); false when it wrote nothing.
    bool Export(StepClock& progress)
    {
        std::filesystem::remove(out.File("out.tif"));
        std::filesystem::remove(out.File("out.qlmr"));
        Platform::Testing::QueueFileAnswer({out.File("out.tif")});
        source.GetFusion().FusionExport(&workflow, progress);
        return std::filesystem::exists(out.File("out.qlmr"));
    }

    LumivaneTest::SpecimenFiles files;
    LumivaneTest::SourceTestWorkflow workflow;
    OrbelleSource source;
    LumivaneBench::ScratchFolder out;
    LumivaneBench::ScratchFolder peer;
    Tools::Box3D<float> bounds;
    Tools::Point3D<float> spacing;
    Tools::Point3D<int> size;
    Math::Matrix4x4<float> placement;
};

FusionScene& Scene()
{
    static FusionScene* scene = new FusionScene;
    return *scene;
}

struct OurRuns {
    double sampling = 0;
    double whole = 0;
};

// Three exports, each step's median.
const OurRuns& Ours()
{
    static const OurRuns runs = [] {
        std::vector<double> sampling, whole;
        for (int i = 0; i < 3; ++i) {
            StepClock progress;
            const Clock::time_point start = Clock::now();
            if (!Scene().Export(progress))
                std::abort();
            whole.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            sampling.push_back(progress.SamplingSeconds());
        }
        std::sort(sampling.begin(), sampling.end());
        std::sort(whole.begin(), whole.end());
        return OurRuns{sampling[1], whole[1]};
    }();
    return runs;
}

void BM_FusionSuperSampling(benchmark::State& state)
{
    const double seconds = Ours().sampling;
    for (auto _ : state)
        state.SetIterationTime(seconds);
}

void BM_FusionExport(benchmark::State& state)
{
    const double seconds = Ours().whole;
    for (auto _ : state)
        state.SetIterationTime(seconds);
    // 256^3 16-bit voxels and the file's own few bytes: the grid was the atlas's.
    state.counters["stack_MB"] = double(std::filesystem::file_size(Scene().out.File("out.tif"))) / 1e6;
}

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}

// The grid of our export (its region is the atlas's bounds at the atlas's spacing), each point carried into the
// fused scan's voxels through the inverse of the placement, as ours does.
void BM_PeerMapCoordinates(benchmark::State& state)
{
    FusionScene& scene = Scene();
    Math::Matrix4x4<float> inverse = scene.placement;
    inverse.Invert();
    std::string matrix;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            matrix += Number(inverse.GetValue(r, c)) + ", ";
    const std::string script =
        "nx, ny, nz = " + std::to_string(scene.size.x) + ", " + std::to_string(scene.size.y) + ", " +
        std::to_string(scene.size.z) + "\norigin = (" + Number(scene.bounds.GetX()) + ", " +
        Number(scene.bounds.GetY()) + ", " + Number(scene.bounds.GetZ()) + ")\nspacing = (" +
        Number(scene.spacing.x) + ", " + Number(scene.spacing.y) + ", " + Number(scene.spacing.z) +
        ")\nm = [" + matrix + "]\n" + R"(import time
import numpy as np
from scipy import ndimage
v = np.fromfile('volume.raw', dtype='<i2').reshape(nz, ny, nx)
m = np.array(m, dtype=np.float64).reshape(3, 4)
def fuse():
    out = np.empty((nz, ny, nx), dtype=np.int16)
    slab = 16
    j, i = np.mgrid[0:ny, 0:nx]
    for k0 in range(0, nz, slab):
        k1 = min(nz, k0 + slab)
        k = np.arange(k0, k1)[:, None, None]
        x = np.broadcast_to(origin[0] + i * spacing[0], (k1 - k0, ny, nx))
        y = np.broadcast_to(origin[1] + j * spacing[1], (k1 - k0, ny, nx))
        z = np.broadcast_to(origin[2] + k * spacing[2], (k1 - k0, ny, nx))
        atlas = np.stack([(z - origin[2]) / spacing[2], (y - origin[1]) / spacing[1], (x - origin[0]) / spacing[0]])
        fx = m[0, 0] * x + m[0, 1] * y + m[0, 2] * z + m[0, 3]
        fy = m[1, 0] * x + m[1, 1] * y + m[1, 2] * z + m[1, 3]
        fz = m[2, 0] * x + m[2, 1] * y + m[2, 2] * z + m[2, 3]
        fused = np.stack([(fz - origin[2]) / spacing[2], (fy - origin[1]) / spacing[1], (fx - origin[0]) / spacing[0]])
        a = ndimage.map_coordinates(v, atlas, order=1, mode='constant', cval=0.0, output=np.float32)
        b = ndimage.map_coordinates(v, fused, order=1, mode='constant', cval=0.0, output=np.float32)
        out[k0:k1] = ((a + b) * 0.5).astype(np.int16)
    return out
times = []
for run in range(3):
    start = time.perf_counter()
    fused = fuse()
    times.append(time.perf_counter() - start)
open('times.txt', 'w').write('%f %d\n' % (sorted(times)[1], int(np.count_nonzero(fused))))
)";
    std::ofstream(scene.peer.File("fuse.py")) << script;
    double seconds = 0;
    long nonZero = 0;
    if (LumivaneBench::RunPeer(scene.peer, "/usr/bin/python3 fuse.py")) {
        std::ifstream in(scene.peer.File("times.txt"));
        in >> seconds >> nonZero;
    }
    for (auto _ : state)
        state.SetIterationTime(seconds);
    state.counters["nonzero"] = double(nonZero);
    if (seconds <= 0)
        state.SkipWithError("python3-scipy is not installed");
}

}  // namespace

BENCHMARK(BM_FusionSuperSampling)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_FusionExport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PeerMapCoordinates)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

int main(int argc, char** argv)
{
    auto name = [](const char* benchmark) { return std::string(benchmark) + "/iterations:1/manual_time"; };
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"fusion super-sampling, two 256^3 int16 scans onto a 256^3 grid", name("BM_FusionSuperSampling"),
          name("BM_PeerMapCoordinates"), "scipy map_coordinates x2 + mean", "at most 1.5x"},
         {"fusion export, the whole call (sampling, TIFF stack, project file)", name("BM_FusionExport"),
          name("BM_PeerMapCoordinates"), "scipy map_coordinates x2 + mean", "at most 1.5x"}});
}
