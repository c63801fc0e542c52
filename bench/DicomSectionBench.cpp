// A DICOM section's own work against what a user would otherwise run:
// - ExtractIsosurface of the 256^3 int16 phantom of the marching-cubes benchmark as a section (iso 300, limit 256:
//   the full voxels) beside VTK's vtkFlyingEdges3D with normals, gradients and scalars off (python3-vtk9, the median
//   of three Update() calls inside the Python process, same run); a 512 x 512 x 300 CT body phantom in Hounsfield
//   units at the same iso value and limit (the mip-map path) is printed beside it.
// - SaveHeavy and LoadHeavy of a 512 x 512 x 300 section (157.3 MB) in an uncompressed block store on disk,
//   against a plain write of the same bytes over a file of that size (in place, as the store writes its item) and a
//   plain read of them into fresh memory on huge pages (as a load reads into fresh voxels), through File in the
//   same folder: the floor of any store.
// - The whole save of a scan of that one section (handles, then the light and the heavy pass) and its whole load
//   (the light pass, then the heavy pass with the filling of the texture's bricks), against the same plain write
//   and read.
// Each is the median of three runs; the minor page faults of the median run are printed beside it, and the first
// run's time and faults (first_ms, first_faults: what the first save or load in a process pays) beside those.
#include "MarchingCubesPhantom.h"
#include "PeerTools.h"
#include "RatioReporter.h"

#include "Medical/Dicom/DicomScan.h"
#include "Medical/Dicom/DicomSection.h"
#include "Tools/File.h"
#include "Tools/FilePath.h"
#include "Tools/Kestrow.h"
#include "Tools/MemoryFile.h"
#include "Tools/NullProgressManager.h"
#include "Tools/TriangleMesh.h"
#include "Tools/WriterLock.h"

#include <benchmark/benchmark.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

using namespace Tessarin;
using Medical::DicomScan;
using Medical::DicomSection;
using Tools::Box3D;
using Tools::NullProgressManager;
using Tools::Point3D;

namespace {

const char* const kIdentification = "Quorvalen Tessarin Kestrow(TM)";
constexpr int kCtSize = 512;
constexpr int kCtSlices = 300;

DicomSection& PhantomSection()
{
    static DicomSection section = [] {
        DicomSection s;
        const int n = LumivaneBench::kPhantomSize;
        s.Allocate(Box3D<float>(0, 0, 0, float(n - 1), float(n - 1), float(n - 1)), Point3D<int>(n, n, n));
        const std::vector<int16_t>& voxels = LumivaneBench::Phantom();
        for (int z = 0; z < n; ++z)
            std::memcpy(s.GetVoxels().GetSlice(z).GetData(), voxels.data() + size_t(z) * n * n,
                        size_t(n) * n * sizeof(int16_t));
        return s;
    }();
    return section;
}

DicomSection& CtSection()
{
    static DicomSection section = [] {
        DicomSection s;
        s.Allocate(Box3D<float>(0, 0, 0, 350, 350, 299), Point3D<int>(kCtSize, kCtSize, kCtSlices));
        // The slices in Hounsfield units, as a load with the rescale applied holds them.
        uint32_t noise = 77;
        std::vector<uint8_t> bytes(size_t(kCtSize) * kCtSize * 2);
        for (int z = 0; z < kCtSlices; ++z) {
            LumivaneBench::MakeCtSlice(z, noise, bytes.data());
            short* slice = s.GetVoxels().GetSlice(z).GetData();
            for (size_t i = 0; i < size_t(kCtSize) * kCtSize; ++i)
                slice[i] = short(int(bytes[2 * i] | (bytes[2 * i + 1] << 8)) - 1024);
        }
        return s;
    }();
    return section;
}

// Runs work three times and reports the median, with the minor page faults of that run.
void MedianOfThree(benchmark::State& state, const std::function<void()>& work)
{
    for (auto _ : state) {
        std::vector<std::pair<double, long>> runs;
        for (int i = 0; i < 3; ++i) {
            const long before = LumivaneBench::MinorFaults();
            const auto start = std::chrono::steady_clock::now();
            work();
            const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
            runs.emplace_back(seconds.count(), LumivaneBench::MinorFaults() - before);
        }
        // The first run, the one a user's first save or load in a process pays, beside the median.
        state.counters["first_ms"] = runs[0].first * 1000;
        state.counters["first_faults"] = double(runs[0].second);
        std::sort(runs.begin(), runs.end());
        state.SetIterationTime(runs[1].first);
        state.counters["minor_faults"] = double(runs[1].second);
    }
}

void BM_SectionIsosurface(benchmark::State& state)
{
    DicomSection& section = PhantomSection();
    Tools::TriangleMesh mesh;
    MedianOfThree(state, [&] {
        section.ExtractIsosurface(LumivaneBench::kPhantomIso, mesh, 256, NullProgressManager::GetInstance());
    });
    state.counters["triangles"] = mesh.GetNumberOfTriangles();
}

void BM_SectionIsosurfaceMipMapped(benchmark::State& state)
{
    DicomSection& section = CtSection();
    Tools::TriangleMesh mesh;
    MedianOfThree(state, [&] {
        section.ExtractIsosurface(LumivaneBench::kPhantomIso, mesh, 256, NullProgressManager::GetInstance());
    });
    state.counters["triangles"] = mesh.GetNumberOfTriangles();
    state.counters["grid_x"] = section.GetGridSize().x;
}

void BM_PeerVtkFlyingEdges3D(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(LumivaneBench::PeerFlyingEdges().seconds);
    if (LumivaneBench::PeerFlyingEdges().seconds <= 0)
        state.SkipWithError("python3-vtk9 is not installed");
}

// One uncompressed store in the scratch folder with one item, for the section or the scan.
struct StoreOnDisk {
    explicit StoreOnDisk(const char* label) : store(kIdentification)
    {
        const Tools::FilePath path(folder.File(std::string(label) + ".kes"));
        Tools::File fresh;
        fresh.OpenForWrite(path);
        Tools::Kestrow::InitializeFile(fresh, "bench", 0, kIdentification);
        fresh.Close();
        file.OpenForReadWrite(path);
        store.Connect(&file, &NullProgressManager::GetInstance(), 0);
        Tools::MemoryFile empty;
        empty.OpenForReadWrite("empty");
        store.WriteNewFileData(0, label, empty, item, &NullProgressManager::GetInstance());
    }
    ~StoreOnDisk() { store.Disconnect(); }

    LumivaneBench::ScratchFolder folder;
    Tools::File file;
    Tools::Kestrow store;
    Tools::Kestrow::Handle item = 0;
};

StoreOnDisk& Store()
{
    static StoreOnDisk store("section");
    return store;
}

StoreOnDisk& ScanStore()
{
    static StoreOnDisk store("scan");
    return store;
}

// A scan of one section holding the CT phantom.
class CtScan : public DicomScan {
public:
    CtScan()
    {
        auto* section = new DicomSection();
        *section = CtSection();
        Tools::WriterLock lock(&GetSectionList(), "CtScan");
        AdoptSection(section);
        GetSectionList().push_back(section);
    }
};

void BM_SaveHeavy(benchmark::State& state)
{
    DicomSection& section = CtSection();
    section.SetID(Store().item);
    section.SetHeavyLoaded(true);
    MedianOfThree(state, [&] {
        section.SetHeavyDirty();
        if (!section.SaveHeavy(Store().store, &NullProgressManager::GetInstance()))
            state.SkipWithError("SaveHeavy failed");
    });
}

void BM_LoadHeavy(benchmark::State& state)
{
    DicomSection loaded;
    loaded.SetID(Store().item);
    MedianOfThree(state, [&] {
        if (!loaded.LoadHeavy(Store().store, &NullProgressManager::GetInstance()))
            state.SkipWithError("LoadHeavy failed");
    });
    if (loaded.GetVoxels().GetDepth() != kCtSlices)
        state.SkipWithError("LoadHeavy read no voxels");
}

void BM_SaveScan(benchmark::State& state)
{
    CtScan scan;
    scan.SetID(ScanStore().item);
    scan.SetHeavyLoaded(true);
    scan.GetSection(0)->SetHeavyLoaded(true);
    Tools::Kestrow& store = ScanStore().store;
    NullProgressManager& progress = NullProgressManager::GetInstance();
    MedianOfThree(state, [&] {
        scan.SetDirty();
        scan.GetSection(0)->SetDirty();
        if (!scan.AssignHandles(store) || !scan.SaveLight(store, &progress) || !scan.SaveHeavy(store, &progress))
            state.SkipWithError("saving the scan failed");
    });
}

void BM_LoadScan(benchmark::State& state)
{
    DicomScan loaded;
    loaded.SetID(ScanStore().item);
    Tools::Kestrow& store = ScanStore().store;
    NullProgressManager& progress = NullProgressManager::GetInstance();
    MedianOfThree(state, [&] {
        if (!loaded.LoadLight(store, &progress) || !loaded.LoadHeavy(store, &progress))
            state.SkipWithError("loading the scan failed");
    });
    if (loaded.GetSectionDepth(0) != kCtSlices || !loaded.GetSection(0)->IsTextureAllocated())
        state.SkipWithError("the scan's load read no voxels or filled no texture");
}

std::vector<int16_t>& PlainBytes()
{
    static std::vector<int16_t> bytes = [] {
        std::vector<int16_t> all(size_t(kCtSize) * kCtSize * kCtSlices);
        for (int z = 0; z < kCtSlices; ++z)
            std::memcpy(all.data() + size_t(z) * kCtSize * kCtSize, CtSection().GetVoxels().GetSlice(z).GetData(),
                        size_t(kCtSize) * kCtSize * 2);
        return all;
    }();
    return bytes;
}

// The bytes written over a file that already holds as many, as the store writes over its item's block in place.
void BM_PlainWrite(benchmark::State& state)
{
    std::vector<int16_t>& bytes = PlainBytes();
    const Tools::FilePath path(Store().folder.File("plain.raw"));
    {
        Tools::File file;
        file.OpenForWrite(path);
        file.WriteRaw(bytes.data(), bytes.size() * 2);
        file.Close();
    }
    MedianOfThree(state, [&] {
        Tools::File file;
        if (!file.OpenForReadWrite(path) || !file.WriteRaw(bytes.data(), bytes.size() * 2))
            state.SkipWithError("the plain write failed");
        file.Close();
    });
}

// The bytes read into fresh memory on huge pages each time, as a load reads into a section's fresh voxels.
void BM_PlainRead(benchmark::State& state)
{
    const size_t length = PlainBytes().size() * 2;
    MedianOfThree(state, [&] {
        void* block = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) {
            state.SkipWithError("no memory for the plain read");
            return;
        }
        madvise(block, length, MADV_HUGEPAGE);
        Tools::File file;
        if (!file.OpenForRead(Tools::FilePath(Store().folder.File("plain.raw"))) || !file.ReadRaw(block, length))
            state.SkipWithError("the plain read failed");
        file.Close();
        munmap(block, length);
    });
}

}  // namespace

BENCHMARK(BM_SectionIsosurface)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PeerVtkFlyingEdges3D)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_SectionIsosurfaceMipMapped)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_SaveHeavy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_LoadHeavy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_SaveScan)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_LoadScan)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

int main(int argc, char** argv)
{
    const char* suffix = "/iterations:1/manual_time";
    auto name = [&](const char* benchmark) { return std::string(benchmark) + suffix; };
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"section isosurface, 256^3 phantom at 300, limit 256", name("BM_SectionIsosurface"),
          name("BM_PeerVtkFlyingEdges3D"), "vtkFlyingEdges3D", "at most 1.0x"},
         {"section isosurface, 512x512x300 at limit 256 (mip-map)", name("BM_SectionIsosurfaceMipMapped"),
          name("BM_PeerVtkFlyingEdges3D"), "vtkFlyingEdges3D of 256^3"},
         {"SaveHeavy of 157.3 MB", name("BM_SaveHeavy"), name("BM_PlainWrite"), "plain write in place",
          "at most 1.2x"},
         {"LoadHeavy of 157.3 MB", name("BM_LoadHeavy"), name("BM_PlainRead"), "plain read into fresh pages",
          "at most 1.5x"},
         {"scan of one 512x512x300 section, whole save (both passes)", name("BM_SaveScan"), name("BM_PlainWrite"),
          "plain write in place", "at most 1.5x"},
         {"scan of one 512x512x300 section, whole load (both passes, texture bricks filled)", name("BM_LoadScan"),
          name("BM_PlainRead"), "plain read into fresh pages", "at most 1.5x"}});
}
