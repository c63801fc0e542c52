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
// The saves and loads are measured first as a user pays them: each in a fresh process of its own (forked before
// this one has made anything of them), five interleaved with the plain write or read, each in its own process;
// the medians of the first runs give the ratio beside the goal, the warmed second run of each process is printed
// beside it. Then, in this process, each is the median of three runs; the minor page faults of the median run are
// printed beside it, and the first run's time and faults (first_ms, first_faults) beside those.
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
#include "ToolsGL/TriangleMesh.h"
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

// The folder of the stores and the plain file, shared with the fresh processes.
LumivaneBench::ScratchFolder& Scratch()
{
    static LumivaneBench::ScratchFolder folder;
    return folder;
}

// An uncompressed store in the scratch folder: made anew with one item (for the section or the scan), or an
// existing one opened again with the item it already holds.
struct StoreOnDisk {
    explicit StoreOnDisk(const char* label) : store(kIdentification)
    {
        const Tools::FilePath path(Scratch().File(std::string(label) + ".kes"));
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
    StoreOnDisk(const char* label, Tools::Kestrow::Handle existing) : store(kIdentification), item(existing)
    {
        file.OpenForReadWrite(Tools::FilePath(Scratch().File(std::string(label) + ".kes")));
        store.Connect(&file, &NullProgressManager::GetInstance(), 0);
    }
    ~StoreOnDisk() { store.Disconnect(); }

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

// The operations timed, each answering whether it did its work; the in-process benchmarks and the fresh
// processes run the same ones.
bool SaveSection(DicomSection& section, Tools::Kestrow& store)
{
    section.SetHeavyDirty();
    return section.SaveHeavy(store, &NullProgressManager::GetInstance());
}

bool LoadSection(DicomSection& loaded, Tools::Kestrow& store)
{
    return loaded.LoadHeavy(store, &NullProgressManager::GetInstance()) && loaded.GetVoxels().GetDepth() == kCtSlices;
}

bool SaveWholeScan(DicomScan& scan, Tools::Kestrow& store)
{
    NullProgressManager& progress = NullProgressManager::GetInstance();
    scan.SetDirty();
    scan.GetSection(0)->SetDirty();
    return scan.AssignHandles(store) && scan.SaveLight(store, &progress) && scan.SaveHeavy(store, &progress);
}

bool LoadWholeScan(DicomScan& loaded, Tools::Kestrow& store)
{
    NullProgressManager& progress = NullProgressManager::GetInstance();
    return loaded.LoadLight(store, &progress) && loaded.LoadHeavy(store, &progress) &&
           loaded.GetSectionDepth(0) == kCtSlices && loaded.GetSection(0)->IsTextureAllocated();
}

void PrepareSavedSection(DicomSection& section, Tools::Kestrow::Handle item)
{
    section.SetID(item);
    section.SetHeavyLoaded(true);
}

void PrepareSavedScan(DicomScan& scan, Tools::Kestrow::Handle item)
{
    scan.SetID(item);
    scan.SetHeavyLoaded(true);
    scan.GetSection(0)->SetHeavyLoaded(true);
}

std::vector<int16_t>& PlainBytes();
const char* const kPlainFile = "plain.raw";

// The bytes written over a file that already holds as many, as the store writes over its item's block in place.
bool WritePlain(const std::vector<int16_t>& bytes)
{
    Tools::File file;
    const bool written = file.OpenForReadWrite(Tools::FilePath(Scratch().File(kPlainFile))) &&
                         file.WriteRaw(bytes.data(), bytes.size() * 2);
    return file.Close() && written;
}

// The bytes read into fresh memory on huge pages each time, as a load reads into a section's fresh voxels.
bool ReadPlain(size_t length)
{
    void* block = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return false;
    madvise(block, length, MADV_HUGEPAGE);
    Tools::File file;
    const bool read = file.OpenForRead(Tools::FilePath(Scratch().File(kPlainFile))) && file.ReadRaw(block, length);
    file.Close();
    munmap(block, length);
    return read;
}

void BM_SaveHeavy(benchmark::State& state)
{
    DicomSection& section = CtSection();
    PrepareSavedSection(section, Store().item);
    MedianOfThree(state, [&] {
        if (!SaveSection(section, Store().store))
            state.SkipWithError("SaveHeavy failed");
    });
}

void BM_LoadHeavy(benchmark::State& state)
{
    DicomSection loaded;
    loaded.SetID(Store().item);
    MedianOfThree(state, [&] {
        if (!LoadSection(loaded, Store().store))
            state.SkipWithError("LoadHeavy failed");
    });
}

void BM_SaveScan(benchmark::State& state)
{
    CtScan scan;
    PrepareSavedScan(scan, ScanStore().item);
    MedianOfThree(state, [&] {
        if (!SaveWholeScan(scan, ScanStore().store))
            state.SkipWithError("saving the scan failed");
    });
}

void BM_LoadScan(benchmark::State& state)
{
    DicomScan loaded;
    loaded.SetID(ScanStore().item);
    MedianOfThree(state, [&] {
        if (!LoadWholeScan(loaded, ScanStore().store))
            state.SkipWithError("loading the scan failed or filled no texture");
    });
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

void BM_PlainWrite(benchmark::State& state)
{
    std::vector<int16_t>& bytes = PlainBytes();
    {
        Tools::File file;
        file.OpenForWrite(Tools::FilePath(Scratch().File(kPlainFile)));
        file.WriteRaw(bytes.data(), bytes.size() * 2);
        file.Close();
    }
    MedianOfThree(state, [&] {
        if (!WritePlain(bytes))
            state.SkipWithError("the plain write failed");
    });
}

void BM_PlainRead(benchmark::State& state)
{
    MedianOfThree(state, [&] {
        if (!ReadPlain(PlainBytes().size() * 2))
            state.SkipWithError("the plain read failed");
    });
}

// What a user pays in a process of their own, measured before this process has made any of it: a child first
// writes the two stores and the plain file, then every row runs in fresh children, ours and the plain side taking
// turns, five of each; the medians are printed beside the goals.
struct FreshRow {
    const char* title;
    const char* plainName;
    double goal;
    std::function<LumivaneBench::FreshRun()> ours;
    std::function<LumivaneBench::FreshRun()> plain;
};

// An operation on an object in a fresh process: the store opened again and the object prepared outside the
// clock, then the operation timed twice.
template <typename Object, typename Prepare, typename Operation>
std::function<LumivaneBench::FreshRun()> FreshOperation(const char* label, Tools::Kestrow::Handle item,
                                                         Prepare prepare, Operation operation)
{
    return [=] {
        StoreOnDisk store(label, item);
        Object object;
        prepare(object, item);
        return LumivaneBench::TimeTwice([&] { return operation(object, store.store); });
    };
}

std::vector<std::string>& FreshLines()
{
    static std::vector<std::string> lines;
    return lines;
}

void MeasureFreshRows()
{
    // The folder is made here, so that every child uses the same one.
    if (Scratch().Path().empty())
        return;
    struct Stored {
        Tools::Kestrow::Handle section = 0;
        Tools::Kestrow::Handle scan = 0;
    };
    const Stored stored = LumivaneBench::RunForked([] {
        PrepareSavedSection(CtSection(), Store().item);
        CtScan scan;
        PrepareSavedScan(scan, ScanStore().item);
        Tools::File file;
        const bool ok = SaveSection(CtSection(), Store().store) && SaveWholeScan(scan, ScanStore().store) &&
                        file.OpenForWrite(Tools::FilePath(Scratch().File(kPlainFile))) &&
                        file.WriteRaw(PlainBytes().data(), PlainBytes().size() * 2) && file.Close();
        return ok ? Stored{Store().item, ScanStore().item} : Stored{};
    });
    if (stored.section == 0 || stored.scan == 0) {
        std::printf("The fresh-process runs were left out: the stores could not be written\n");
        return;
    }
    using LumivaneBench::TimeTwice;
    const size_t length = size_t(kCtSize) * kCtSize * kCtSlices * 2;
    auto plainWrite = [] {
        std::vector<int16_t>& bytes = PlainBytes();
        return TimeTwice([&] { return WritePlain(bytes); });
    };
    auto plainRead = [length] { return TimeTwice([&] { return ReadPlain(length); }); };
    using Handle = Tools::Kestrow::Handle;
    const std::vector<FreshRow> rows = {
        {"SaveHeavy of 157.3 MB", "plain write in place", 1.2,
         FreshOperation<DicomSection>(
             "section", stored.section,
             [](DicomSection& section, Handle item) {
                 section = CtSection();
                 PrepareSavedSection(section, item);
             },
             SaveSection),
         plainWrite},
        {"LoadHeavy of 157.3 MB", "plain read into fresh pages", 1.5,
         FreshOperation<DicomSection>(
             "section", stored.section, [](DicomSection& loaded, Handle item) { loaded.SetID(item); }, LoadSection),
         plainRead},
        {"scan of one 512x512x300 section, whole save (both passes)", "plain write in place", 1.5,
         FreshOperation<CtScan>("scan", stored.scan, PrepareSavedScan, SaveWholeScan), plainWrite},
        {"scan of one 512x512x300 section, whole load (both passes, texture bricks filled)",
         "plain read into fresh pages", 1.5,
         FreshOperation<DicomScan>(
             "scan", stored.scan, [](DicomScan& loaded, Handle item) { loaded.SetID(item); }, LoadWholeScan),
         plainRead},
    };
    for (const FreshRow& row : rows) {
        std::vector<LumivaneBench::FreshRun> ours, plain;
        for (int round = 0; round < 5; ++round) {
            ours.push_back(LumivaneBench::RunForked(row.ours));
            plain.push_back(LumivaneBench::RunForked(row.plain));
        }
        const LumivaneBench::FreshRun a = LumivaneBench::MedianRun(ours), b = LumivaneBench::MedianRun(plain);
        if (a.first <= 0 || b.first <= 0) {
            std::printf("%s, fresh process: a run failed\n", row.title);
            continue;
        }
        char line[512];
        std::snprintf(line, sizeof line,
                      "%s, fresh process, first run: ours %.4f s (%ld faults; warmed %.4f s), %s %.4f s (%ld faults; "
                      "warmed %.4f s), ratio %.2f (goal at most %.1fx; warmed ratio %.2f)",
                      row.title, a.first, a.firstFaults, a.warmed, row.plainName, b.first, b.firstFaults, b.warmed,
                      a.first / b.first, row.goal, a.warmed / b.warmed);
        FreshLines().push_back(line);
    }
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
    // The fresh processes first, while this one has made nothing of what they measure.
    MeasureFreshRows();
    const char* suffix = "/iterations:1/manual_time";
    auto name = [&](const char* benchmark) { return std::string(benchmark) + suffix; };
    LumivaneBench::RunWithRatios(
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
    for (const std::string& line : FreshLines())
        std::printf("%s\n", line.c_str());
    return 0;
}
