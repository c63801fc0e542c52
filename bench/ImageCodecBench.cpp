// A 4096 x 4096 photo-like picture (smooth gradients with noise) through the image readers and writers of
// Image2DRgba, against the command-line tools a user would pick, on the same files in the same run:
// LoadJPEG against djpeg, SaveJPEG (quality 99) against cjpeg -quality 99 from the same pixels as a PPM,
// LoadPNG and SavePNG against ImageMagick's convert to and from raw RGBA, LoadTIFF against tiff2rgba and convert.
// LoadJPEG is also timed as a whole fresh process of its own against djpeg decoding to /dev/null in one, seven
// interleaved pairs (goal at most 1.5x).

#include "FreshPairs.h"
#include "PeerTools.h"
#include "RatioReporter.h"

#include "Tools/Image2DRgba.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tessarin::Tools;
using LumivaneBench::RunPeer;
using LumivaneBench::ScratchFolder;

namespace {

// Builds one picture, saves it in the formats the codecs need, then times our Image2DRgba calls
// and the peers' commands on those files. Ours() and Peer() hold the timed loops, and their
// callers only supply a codec call or a command line. The fresh-process pair comes instead from
// one cached RunFreshPairs result, for which this program is started again with --load-jpeg and
// leaves main early. Files named photo.* are inputs, while ours.* and peer.* are outputs
// overwritten on each iteration.
constexpr int kSide = 4096;
// Raw RGBA has no header, so convert must be told size and depth; the numbers have to follow
// kSide.
const std::string kRawSize = "-size 4096x4096 -depth 8";

struct Fixture {
    ScratchFolder folder;
    Image2DRgba image;

    Fixture()
    {
        image.Allocate(kSide, kSide);
        // A xorshift generator with a fixed nonzero seed: every run gets the same picture, and the
        // state can never become 0, where it would stick.
        uint32_t noise = 2463534242u;
        std::vector<uint8_t> rgb;
        std::vector<uint8_t> rgba;
        rgb.reserve(size_t(kSide) * kSide * 3);
        rgba.reserve(size_t(kSide) * kSide * 4);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                const int n = int(noise & 15) - 8;
                // Clamps instead of wrapping: at x = 4095 the red gradient is 255, and with the
                // largest noise, n = 7, the sum 262 is stored as 255, where a plain cast would
                // give 6.
                const auto channel = [n](int v) { return uint8_t(v + n < 0 ? 0 : v + n > 255 ? 255 : v + n); };
                Image2DRgba::Pixel p(channel(x / 16), channel(y / 16), channel((x + y) / 32), 255);
                image.GetRow(y)[x] = p;
                rgb.insert(rgb.end(), {p.red, p.green, p.blue});
                rgba.insert(rgba.end(), {p.red, p.green, p.blue, p.alpha});
            }
        const std::string header = "P6\n4096 4096\n255\n";
        std::vector<uint8_t> ppm(header.begin(), header.end());
        ppm.insert(ppm.end(), rgb.begin(), rgb.end());
        folder.Write("photo.ppm", ppm.data(), ppm.size());
        folder.Write("photo.rgba", rgba.data(), rgba.size());
        // The inputs for both sides' loads come from our own savers, so these three files must
        // exist before any load is timed.
        image.SaveJPEG(Path("photo.jpg"), 99);
        image.SavePNG(Path("photo.png"));
        image.SaveTIFF(Path("photo.tif"));
    }

    FilePath Path(const std::string& name) const { return FilePath(folder.File(name)); }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// Loads start from an empty image, as a user's would; saves write the fixture's picture.
void Ours(benchmark::State& state, bool (*work)(Image2DRgba&, const FilePath&), const char* name)
{
    Fixture& f = Shared();
    // The file name picks the direction: photo.jpg starts with "photo." and is loaded into the
    // empty image, while ours.jpg does not and is written from the fixture's picture.
    const bool load = std::string(name).rfind("photo.", 0) == 0;
    for (auto _ : state) {
        Image2DRgba empty;
        if (!work(load ? empty : f.image, f.Path(name)))
            state.SkipWithError("the image operation failed");
    }
}

// Commands use bare file names, meant relative to the scratch folder. The time includes starting
// the peer's process, unlike in Ours().
void Peer(benchmark::State& state, const std::string& command)
{
    Fixture& f = Shared();
    for (auto _ : state)
        if (!RunPeer(f.folder, command))
            state.SkipWithError(("the peer failed: " + command).c_str());
}

void BM_LoadJPEG(benchmark::State& state)
{
    Ours(state, [](Image2DRgba& i, const FilePath& p) { return i.LoadJPEG(p); }, "photo.jpg");
}
void BM_PeerDjpeg(benchmark::State& state)
{
    Peer(state, "djpeg -outfile peer.ppm photo.jpg");
}
void BM_SaveJPEG(benchmark::State& state)
{
    Ours(state, [](Image2DRgba& i, const FilePath& p) { return i.SaveJPEG(p, 99); }, "ours.jpg");
}
void BM_PeerCjpeg(benchmark::State& state)
{
    Peer(state, "cjpeg -quality 99 -outfile peer.jpg photo.ppm");
}
void BM_LoadPNG(benchmark::State& state)
{
    Ours(state, [](Image2DRgba& i, const FilePath& p) { return i.LoadPNG(p); }, "photo.png");
}
void BM_PeerConvertFromPng(benchmark::State& state)
{
    // rgba: makes convert write plain four-byte pixels, so its time holds the decoding but no
    // second encoding.
    Peer(state, "convert photo.png -depth 8 rgba:peer.rgba");
}
void BM_SavePNG(benchmark::State& state)
{
    Ours(state, [](Image2DRgba& i, const FilePath& p) { return i.SavePNG(p); }, "ours.png");
}
void BM_PeerConvertToPng(benchmark::State& state)
{
    Peer(state, "convert " + kRawSize + " rgba:photo.rgba peer.png");
}
void BM_LoadTIFF(benchmark::State& state)
{
    Ours(state, [](Image2DRgba& i, const FilePath& p) { return i.LoadTIFF(p); }, "photo.tif");
}
void BM_PeerTiff2rgba(benchmark::State& state)
{
    Peer(state, "tiff2rgba photo.tif peer.tif");
}
void BM_PeerConvertFromTiff(benchmark::State& state)
{
    Peer(state, "convert photo.tif -depth 8 rgba:peer.rgba");
}

const LumivaneBench::FreshPair& FreshJpegLoads()
{
    static const LumivaneBench::FreshPair pair = [] {
        Fixture& f = Shared();
        return LumivaneBench::RunFreshPairs(f.folder, {LumivaneBench::OwnProgram(), "--load-jpeg", f.folder.File("photo.jpg")},
                                            {"/usr/bin/djpeg", "-outfile", "/dev/null", "photo.jpg"});
    }();
    return pair;
}
void BM_LoadJPEGFreshProcess(benchmark::State& state)
{
    LumivaneBench::ReportFreshSide(state, FreshJpegLoads().ours);
}
void BM_PeerDjpegFreshProcess(benchmark::State& state)
{
    LumivaneBench::ReportFreshSide(state, FreshJpegLoads().peer);
}
// With manual time the figure is the one ReportFreshSide supplies, not the time spent in the
// function, which for the first caller covers the whole set of runs.
BENCHMARK(BM_LoadJPEGFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PeerDjpegFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

#define CODEC_BENCHMARK(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)
CODEC_BENCHMARK(BM_LoadJPEG);
CODEC_BENCHMARK(BM_PeerDjpeg);
CODEC_BENCHMARK(BM_SaveJPEG);
CODEC_BENCHMARK(BM_PeerCjpeg);
CODEC_BENCHMARK(BM_LoadPNG);
CODEC_BENCHMARK(BM_PeerConvertFromPng);
CODEC_BENCHMARK(BM_SavePNG);
CODEC_BENCHMARK(BM_PeerConvertToPng);
CODEC_BENCHMARK(BM_LoadTIFF);
CODEC_BENCHMARK(BM_PeerTiff2rgba);
CODEC_BENCHMARK(BM_PeerConvertFromTiff);

// Fixed iterations and real time become part of a benchmark's name: BM_LoadPNG is reported as
// BM_LoadPNG/iterations:3/real_time. A change in CODEC_BENCHMARK has to be repeated here.
std::string Run(const std::string& name)
{
    return name + "/iterations:3/real_time";
}

}  // namespace

int main(int argc, char** argv)
{
    // The fresh process of our decode: one LoadJPEG into an empty image.
    if (argc == 3 && std::strcmp(argv[1], "--load-jpeg") == 0) {
        Image2DRgba image;
        // Groups as (loaded && width right) ? 0 : 1, so the exit code is 0 only for a picture of
        // the expected width.
        return image.LoadJPEG(FilePath(argv[2])) && image.GetWidth() == kSide ? 0 : 1;
    }
    using LumivaneBench::FreshRun;
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"LoadJPEG 4096x4096 q99, fresh process", FreshRun("BM_LoadJPEGFreshProcess"),
          FreshRun("BM_PeerDjpegFreshProcess"), "djpeg to /dev/null, fresh process", "at most 1.5x"},
         {"LoadJPEG 4096x4096 q99, in this process, beside", Run("BM_LoadJPEG"), Run("BM_PeerDjpeg"), "djpeg"},
         {"SaveJPEG 4096x4096 q99", Run("BM_SaveJPEG"), Run("BM_PeerCjpeg"), "cjpeg -quality 99", "at most 1.1x"},
         {"LoadPNG 4096x4096", Run("BM_LoadPNG"), Run("BM_PeerConvertFromPng"), "convert", "at most 1.0x"},
         {"SavePNG 4096x4096", Run("BM_SavePNG"), Run("BM_PeerConvertToPng"), "convert", "at most 1.1x"},
         {"LoadTIFF 4096x4096", Run("BM_LoadTIFF"), Run("BM_PeerTiff2rgba"), "tiff2rgba", "at most 1.0x"},
         {"LoadTIFF 4096x4096", Run("BM_LoadTIFF"), Run("BM_PeerConvertFromTiff"), "convert", "at most 1.0x"}});
}
