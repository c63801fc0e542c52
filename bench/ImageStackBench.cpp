// Grey image stacks against the tools a user would pick, on the same files in the same run:
// - a 300-slice 512 x 512 16-bit TIFF (150 MiB): the signed multi-directory load and the signed save, against
//   tiffcp (which reads and writes the file) and ImageMagick's convert (to and from raw 16-bit grey);
// - 300 JPEG slices of 512 x 512: LoadImageStackJPG against a loop of djpeg over the same files;
// - the out-of-core stack over 300 and 1,200 one-slice TIFF files, budget 10,000,000 bytes, every slice in order
//   and then 1,000 random ones, against the file-list load of the same files.
// Peak memory of each load is measured in a forked child that does only that work (getrusage's ru_maxrss). The
// signed load is also timed as a whole fresh process of its own against tiffcp in one, seven interleaved pairs
// (goal at most 1.5x).

#include "FreshPairs.h"
#include "PeerTools.h"
#include "RatioReporter.h"

#include "Tools/GrayScaleTiff.h"
#include "Tools/Image2DRgba.h"
#include "Tools/ImageStackJPG.h"
#include "Tools/OutOfCoreImageStack.h"
#include "Tools/TiffStackFile.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace Tessarin::Tools;
using LumivaneBench::PeakMiB;
using LumivaneBench::RunPeer;
using LumivaneBench::ScratchFolder;

namespace {

// Writes synthetic grey slices as one multi-directory TIFF, as raw data, as 1,200 single TIFF
// files and as JPEGs, then measures loads and saves of them. The small bool functions such as
// LoadStack and WalkOutOfCore do the work once per call, so both the timed loops and ReportPeaks
// can use them. main first handles the --load-tiff child, then prints the peaks, which builds the
// shared fixture, and runs the benchmarks last. Several benchmarks call Shared() only inside their
// timed loop and so depend on that order.
constexpr int kSide = 512;
constexpr int kSlices = 300;
constexpr int kManySlices = 1200;
// One slice takes 512 * 512 * 2 = 524,288 bytes, so the pixels of at most 19 slices fit the
// budget, far fewer than the 300 or 1,200 walked.
constexpr uint32_t kBudget = 10000000;
constexpr int kRandomAccesses = 1000;

using Grey = Gray_Base<short>;

// A CT-like slice: a disc of soft values with a little noise.
void FillSlice(Array2D<short>& slice, int z)
{
    // Seeded by z alone, so a slice is the same wherever it is made: stack.tif and the single
    // files agree for slices 0 to 299.
    uint32_t noise = 12345u + uint32_t(z);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int dx = x - 256, dy = y - 256;
            // Inside a circle of radius 200 around (256, 256) values run from 1000 to 1078: 1000,
            // plus a pattern of 0 to 63, plus noise of 0 to 15. Outside, the value is -1000. The
            // noise uses bits 16 to 19 because the lowest bits of such a generator repeat after a
            // few steps.
            slice[y][x] = short(dx * dx + dy * dy < 200 * 200 ? 1000 + (x ^ y ^ z) % 64 + ((noise >> 16) & 15) : -1000);
        }
}

std::string SliceName(int i)
{
    char name[32];
    std::snprintf(name, sizeof(name), "slices/s%04d.tif", i);
    return name;
}

// Reads one slice file with the TIFF stack record; saves nothing.
class TiffSliceIO : public OutOfCoreImageStack<Grey>::SliceIO {
public:
    // The caller owns the new object. There is no state to copy, and WalkOutOfCore passes
    // Initialize a temporary that is gone after the call.
    SliceIO* Clone() const override { return new TiffSliceIO; }
    bool LoadSlice(const FilePath& name, Array2D<Grey>& slice, int32_t) override
    {
        TiffStackFile file;
        Array2D<short> view;
        // The order matters: width and height are asked for only after the file is open and
        // directory 0 is read, and the slice needs its memory before the view can point at it.
        if (!file.OpenForRead(name) || !file.ReadSlice(0) ||
            !slice.Allocate(int32_t(file.GetWidth()), int32_t(file.GetHeight())))
            return false;
        // The view lets TiffBufferToSlice write shorts straight into the slice's memory. The cast
        // depends on Gray_Base<short> holding nothing but one short.
        view.SetData(reinterpret_cast<short*>(slice.GetData()), slice.GetWidth(), slice.GetHeight());
        return TiffBufferToSlice(file, view);
    }
    bool SaveSlice(const FilePath&, const Array2D<Grey>&) override { return true; }
};

struct Fixture {
    ScratchFolder folder;
    std::vector<FilePath> slices;
    std::vector<FilePath> jpegs;

    Fixture()
    {
        Array3DLarge<short> stack;
        stack.Allocate(kSide, kSide, kSlices);
        for (int z = 0; z < kSlices; ++z)
            FillSlice(stack.GetSlice(z), z);
        SaveGrayScaleTiff(Path("stack.tif"), stack, nullptr).IsTrue();
        std::vector<uint8_t> raw;
        raw.reserve(size_t(kSide) * kSide * 2 * kSlices);
        for (int z = 0; z < kSlices; ++z)
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    // Shifts the signed range up to 0..65535 and keeps the order: -1000 becomes
                    // 31768, or 0x7C18, stored as the bytes 0x7C and 0x18.
                    const uint16_t v = uint16_t(stack.GetSlice(z)[y][x] + 32768);
                    raw.push_back(uint8_t(v >> 8));  // ImageMagick's raw grey is most significant byte first
                    raw.push_back(uint8_t(v));
                }
        folder.Write("stack.raw", raw.data(), raw.size());
        // Assigning a new vector gives the 150 MiB back; clear() would keep the capacity.
        raw = std::vector<uint8_t>();
        RunPeer(folder, "mkdir -p slices jpeg");
        Array3DLarge<short> one;
        one.Allocate(kSide, kSide, 1);
        for (int i = 0; i < kManySlices; ++i) {
            FillSlice(one.GetSlice(0), i);
            slices.emplace_back(folder.File(SliceName(i)));
            SaveGrayScaleTiff(slices.back(), one, nullptr).IsTrue();
        }
        Image2DRgba image;
        image.Allocate(kSide, kSide);
        for (int i = 0; i < kSlices; ++i) {
            // The shift by 4 brings the disc's 1000..1078 down to 62..67 in the red channel; the
            // background's -1000 becomes -63, which wraps to 193.
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    image.GetRow(y)[x] = Image2DRgba::Pixel(uint8_t(stack.GetSlice(i)[y][x] >> 4), 0, 0, 255);
            char name[32];
            std::snprintf(name, sizeof(name), "jpeg/j%04d.jpg", i);
            jpegs.emplace_back(folder.File(name));
            image.SaveJPEG(jpegs.back(), 95);
        }
    }

    FilePath Path(const std::string& name) const { return FilePath(folder.File(name)); }
    // The first n files; n must not exceed the 1,200 that were written, or the range runs past the
    // end of the vector.
    std::vector<FilePath> Slices(int n) const { return std::vector<FilePath>(slices.begin(), slices.begin() + n); }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void Fail(benchmark::State& state, Tessarin::Type::Result result)
{
    if (!result.IsTrue())
        state.SkipWithError(result.GetMessages().c_str());
}

bool LoadStack()
{
    Array3DLarge<short> stack;
    return LoadGrayScaleTiff(Shared().Path("stack.tif"), stack, nullptr).IsTrue();
}

bool LoadJpegs()
{
    Array3DLarge<short> stack;
    return LoadImageStackJPG(Shared().jpegs, stack, nullptr).IsTrue();
}

bool LoadList(int n)
{
    Array3DLarge<short> stack;
    return LoadGrayScaleTiff(Shared().Slices(n), stack, nullptr).IsTrue();
}

// Every slice in order, then 1,000 at random, each copied out as the DICOM loader does.
bool WalkOutOfCore(int n)
{
    OutOfCoreImageStack<Grey> stack(kBudget);
    stack.Initialize(kSide, kSide, Shared().Slices(n), 1, TiffSliceIO());
    Array2D<Grey> copy;
    bool ok = true;
    // CopySlice stands left of && so that it runs even after a failure; the other way round, one
    // bad slice would skip the rest of the work.
    for (int i = 0; i < n; ++i)
        ok = stack.CopySlice(i, copy) && ok;
    // The fixed seed gives every run the same sequence of accesses, and the remainder keeps each
    // index in 0..n-1.
    std::mt19937 random(7);
    for (int i = 0; i < kRandomAccesses; ++i)
        ok = stack.CopySlice(int32_t(random() % uint32_t(n)), copy) && ok;
    return ok;
}

const LumivaneBench::FreshPair& FreshStackLoads()
{
    static const LumivaneBench::FreshPair pair = LumivaneBench::RunFreshPairs(
        Shared().folder, {LumivaneBench::OwnProgram(), "--load-tiff", Shared().folder.File("stack.tif")},
        {"/usr/bin/tiffcp", "stack.tif", "peer.tif"});
    return pair;
}

void BM_LoadStackFreshProcess(benchmark::State& state)
{
    LumivaneBench::ReportFreshSide(state, FreshStackLoads().ours);
}
BENCHMARK(BM_LoadStackFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_PeerTiffcpFreshProcess(benchmark::State& state)
{
    LumivaneBench::ReportFreshSide(state, FreshStackLoads().peer);
}
BENCHMARK(BM_PeerTiffcpFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_LoadStack(benchmark::State& state)
{
    Shared();
    for (auto _ : state)
        if (!LoadStack())
            state.SkipWithError("the load failed");
}
void BM_SaveStack(benchmark::State& state)
{
    // Loaded outside the loop, so only the save is timed.
    Array3DLarge<short> stack;
    Fail(state, LoadGrayScaleTiff(Shared().Path("stack.tif"), stack, nullptr));
    for (auto _ : state)
        Fail(state, SaveGrayScaleTiff(Shared().Path("ours.tif"), stack, nullptr));
}
void BM_PeerTiffcp(benchmark::State& state)
{
    // This one time is the peer in both the load and the save rows of main.
    for (auto _ : state)
        if (!RunPeer(Shared().folder, "tiffcp stack.tif peer.tif"))
            state.SkipWithError("tiffcp failed");
}
void BM_PeerConvertFromTiff(benchmark::State& state)
{
    for (auto _ : state)
        if (!RunPeer(Shared().folder, "convert stack.tif -depth 16 gray:peer.raw"))
            state.SkipWithError("convert failed");
}
void BM_PeerConvertToTiff(benchmark::State& state)
{
    for (auto _ : state)
        if (!RunPeer(Shared().folder, "convert -size 512x512 -depth 16 gray:stack.raw peer.tif"))
            state.SkipWithError("convert failed");
}
void BM_LoadJpegStack(benchmark::State& state)
{
    for (auto _ : state)
        if (!LoadJpegs())
            state.SkipWithError("the load failed");
}
void BM_PeerDjpegLoop(benchmark::State& state)
{
    // Without exit 1 the shell would return only the last djpeg's status and hide an earlier
    // failure. The time includes one process start per slice.
    for (auto _ : state)
        if (!RunPeer(Shared().folder, "for f in jpeg/*.jpg; do djpeg -outfile /dev/null \"$f\" || exit 1; done"))
            state.SkipWithError("djpeg failed");
}
void BM_OutOfCore(benchmark::State& state)
{
    // Each iteration builds a new stack, so no slices it held carry over to the next; for 300
    // slices it makes 300 + 1,000 copies, while the file-list peer is handed each file once.
    for (auto _ : state)
        if (!WalkOutOfCore(int(state.range(0))))
            state.SkipWithError("a slice failed");
}
void BM_FileList(benchmark::State& state)
{
    for (auto _ : state)
        if (!LoadList(int(state.range(0))))
            state.SkipWithError("the load failed");
}

#define STACK_BENCHMARK(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)
STACK_BENCHMARK(BM_LoadStack);
STACK_BENCHMARK(BM_SaveStack);
STACK_BENCHMARK(BM_PeerTiffcp);
STACK_BENCHMARK(BM_PeerConvertFromTiff);
STACK_BENCHMARK(BM_PeerConvertToTiff);
STACK_BENCHMARK(BM_LoadJpegStack);
STACK_BENCHMARK(BM_PeerDjpegLoop);
STACK_BENCHMARK(BM_OutOfCore)->Arg(kSlices)->Arg(kManySlices);
STACK_BENCHMARK(BM_FileList)->Arg(kSlices)->Arg(kManySlices);

void ReportPeaks()
{
    // The fixture has to exist before PeakMiB forks; otherwise each child would build its own and
    // count that memory in its peak.
    Shared();
    const double mib = 1024.0 * 1024.0;
    // Comes to exactly 150 MiB, so the goal is 166; the budget is about 9.5 MiB, so its goal is
    // about 25.5.
    const double stackMiB = double(kSide) * kSide * 2 * kSlices / mib;
    const double budgetMiB = kBudget / mib;
    struct Case {
        const char* work;
        std::function<bool()> run;
        double data;
        double goal;
    } cases[] = {
        {"signed load of the 300-slice TIFF", LoadStack, stackMiB, stackMiB + 16},
        {"300 JPEG slices", LoadJpegs, stackMiB, stackMiB + 16},
        {"file-list load of 300 slices", [] { return LoadList(kSlices); }, stackMiB, stackMiB + 16},
        {"out-of-core walk over 300 slices", [] { return WalkOutOfCore(kSlices); }, budgetMiB, budgetMiB + 16},
        {"out-of-core walk over 1,200 slices", [] { return WalkOutOfCore(kManySlices); }, budgetMiB, budgetMiB + 16},
    };
    for (const Case& c : cases) {
        const double peak = PeakMiB(c.run);
        std::printf("peak RSS, %s: %.1f MiB, %.2fx the %.1f MiB of data or budget (goal under %.1f MiB)\n", c.work,
                    peak, peak / c.data, c.data, c.goal);
    }
}

std::string Run(const std::string& name)
{
    return name + "/iterations:3/real_time";
}

}  // namespace

int main(int argc, char** argv)
{
    // The fresh process of our load: one signed multi-directory load into a fresh stack.
    if (argc == 3 && std::strcmp(argv[1], "--load-tiff") == 0) {
        // Returning from this branch keeps the child from measuring peaks and running the
        // benchmarks, which would start further children.
        Array3DLarge<short> stack;
        // The depth check makes a load that yields a number of slices other than 300 count as
        // failed, through exit code 1.
        return LoadGrayScaleTiff(FilePath(argv[2]), stack, nullptr).IsTrue() && stack.GetDepth() == kSlices ? 0 : 1;
    }
    ReportPeaks();
    // Arg() puts the slice count into the name, as in BM_OutOfCore/300/iterations:3/real_time, so
    // these rows cannot use Run().
    const std::string few = std::to_string(kSlices);
    const std::string many = std::to_string(kManySlices);
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"signed load, 300 x 512x512 TIFF, fresh process", LumivaneBench::FreshRun("BM_LoadStackFreshProcess"),
          LumivaneBench::FreshRun("BM_PeerTiffcpFreshProcess"), "tiffcp, fresh process", "at most 1.5x"},
         {"signed load, 300 x 512x512 TIFF, in this process", Run("BM_LoadStack"), Run("BM_PeerTiffcp"), "tiffcp",
          "at most 1.0x"},
         {"signed load, 300 x 512x512 TIFF", Run("BM_LoadStack"), Run("BM_PeerConvertFromTiff"), "convert",
          "at most 1.0x"},
         {"signed save, 300 x 512x512 TIFF", Run("BM_SaveStack"), Run("BM_PeerTiffcp"), "tiffcp", "at most 1.0x"},
         {"signed save, 300 x 512x512 TIFF", Run("BM_SaveStack"), Run("BM_PeerConvertToTiff"), "convert",
          "at most 1.0x"},
         {"300 JPEG slices", Run("BM_LoadJpegStack"), Run("BM_PeerDjpegLoop"), "djpeg loop", "at most 1.0x"},
         {"out-of-core, 300 slices", "BM_OutOfCore/" + few + "/iterations:3/real_time",
          "BM_FileList/" + few + "/iterations:3/real_time", "file-list load", "at most 1.1x"},
         {"out-of-core, 1,200 slices", "BM_OutOfCore/" + many + "/iterations:3/real_time",
          "BM_FileList/" + many + "/iterations:3/real_time", "file-list load", "at most 1.1x"}});
}
