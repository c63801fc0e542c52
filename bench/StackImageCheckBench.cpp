// The check an image stack's slices get before the stack is saved: every file read as a picture from its header
// alone, its size compared with the first one's. Over 2,000 TIFF slices and 2,000 JPEG slices of 256 x 256 in one
// folder, against ImageMagick's `identify -ping` asked for the size of the same files, in one process per kind.

#include "PeerTools.h"
#include "RatioReporter.h"

#include "Tools/Image2DRgba.h"
#include "Tools/PictureSize.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace Tessarin::Tools;
using LumivaneBench::RunPeer;
using LumivaneBench::ScratchFolder;

namespace {

constexpr int kStackSlices = 2000;
constexpr int kStackSide = 256;

struct StackFolder {
    ScratchFolder folder;
    std::vector<FilePath> tiff;
    std::vector<FilePath> jpeg;
};

const StackFolder& Stack()
{
    static const StackFolder made = [] {
        StackFolder stack;
        Image2DRgba slice;
        slice.Allocate(kStackSide, kStackSide);
        for (int i = 0; i < kStackSlices; ++i) {
            slice.Fill(Image2DRgba::Pixel(uint8_t(i), uint8_t(i * 3), uint8_t(i * 7), 255));
            char name[32];
            std::snprintf(name, sizeof(name), "s%04d.tif", i);
            stack.tiff.emplace_back(stack.folder.File(name));
            slice.SaveTIFF(stack.tiff.back());
            std::snprintf(name, sizeof(name), "s%04d.jpg", i);
            stack.jpeg.emplace_back(stack.folder.File(name));
            slice.SaveJPEG(stack.jpeg.back(), 90);
        }
        return stack;
    }();
    return made;
}

// What the save's check does for each slice: a regular file whose header gives the first slice's size.
bool CheckSlices(const std::vector<FilePath>& files)
{
    int32_t firstWidth = 0;
    int32_t firstHeight = 0;
    for (const FilePath& file : files) {
        std::error_code error;
        int32_t width = 0;
        int32_t height = 0;
        if (!std::filesystem::is_regular_file(file.GetFullPath(), error) || !ReadPictureSize(file, width, height))
            return false;
        if (firstWidth == 0) {
            firstWidth = width;
            firstHeight = height;
        } else if (width != firstWidth || height != firstHeight) {
            return false;
        }
    }
    return true;
}

void BM_CheckTiffSlices(benchmark::State& state)
{
    const StackFolder& stack = Stack();
    for (auto _ : state)
        if (!CheckSlices(stack.tiff))
            state.SkipWithError("a slice did not read");
}
BENCHMARK(BM_CheckTiffSlices)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_CheckJpegSlices(benchmark::State& state)
{
    const StackFolder& stack = Stack();
    for (auto _ : state)
        if (!CheckSlices(stack.jpeg))
            state.SkipWithError("a slice did not read");
}
BENCHMARK(BM_CheckJpegSlices)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_PeerIdentifyTiff(benchmark::State& state)
{
    const StackFolder& stack = Stack();
    for (auto _ : state)
        if (!RunPeer(stack.folder, "identify -ping -format '%w %h\\n' s*.tif"))
            state.SkipWithError("identify failed");
}
BENCHMARK(BM_PeerIdentifyTiff)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_PeerIdentifyJpeg(benchmark::State& state)
{
    const StackFolder& stack = Stack();
    for (auto _ : state)
        if (!RunPeer(stack.folder, "identify -ping -format '%w %h\\n' s*.jpg"))
            state.SkipWithError("identify failed");
}
BENCHMARK(BM_PeerIdentifyJpeg)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

std::string Timed(const std::string& name)
{
    return name + "/iterations:5/real_time";
}

}  // namespace

int main(int argc, char** argv)
{
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"check of 2,000 TIFF slices", Timed("BM_CheckTiffSlices"), Timed("BM_PeerIdentifyTiff"), "identify -ping"},
         {"check of 2,000 JPEG slices", Timed("BM_CheckJpegSlices"), Timed("BM_PeerIdentifyJpeg"),
          "identify -ping"}});
}
