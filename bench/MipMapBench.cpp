// The complete pyramid (mode 1, edges replicated) of a 4096x4096 ColorRgba<unsigned char> image and of a
// 4096x4096 unsigned char image, as the 2-D textures fill theirs. Peer: libvips making the same pyramid from a
// memory image, level 0 copied into memory and each further level by vips_shrink by 2 from the one before,
// every level computed into memory, on one thread (vips_concurrency_set(1)) as our fill runs on one.
// Also, without a peer: ComputeOffsetToB between two 256x256 short pyramids with the functional-MRI settings.

#include "Tools/Array2D.h"
#include "Tools/Array2DLarge.h"
#include "Tools/MipMap2D.h"
#include "Tools/NullProgressManager.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace Tessarin::Tools;
using Rgba = ColorRgba<unsigned char>;

namespace {

constexpr int kSide = 4096;

uint8_t Sample(int x, int y, int channel)
{
    return uint8_t((x * (3 + channel) + y * (5 + 2 * channel) + ((x ^ y) & 31)) & 255);
}

template <typename T>
struct Source {
    Array2DLarge<T> large;
    std::vector<uint8_t> packed;

    Source() : packed(size_t(kSide) * kSide * sizeof(T))
    {
        large.Allocate(kSide, kSide);
        uint8_t* out = packed.data();
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                T value;
                if constexpr (sizeof(T) == 4)
                    value = T(Sample(x, y, 0), Sample(x, y, 1), Sample(x, y, 2), Sample(x, y, 3));
                else
                    value = T(Sample(x, y, 0));
                large.GetRow(y)[x] = value;
                std::memcpy(out, &value, sizeof(T));
                out += sizeof(T);
            }
    }
};

template <typename T>
Source<T>& Shared()
{
    static Source<T> source;
    return source;
}

template <typename T>
bool FillOurs(const Source<T>& source)
{
    MipMap2D map;
    const Box2D<int> whole(0, 0, kSide, kSide);
    const bool filled = map.SetData(source.large, whole, 1, -1, &NullProgressManager::GetInstance(), true).IsTrue();
    benchmark::DoNotOptimize(map.GetLevelBuffer(map.GetNumberOfLevels() - 1));
    return filled;
}

// One untimed fill first, for ours and the peer alike: the first touch of fresh pages is not the work measured.
template <typename T>
void BM_MipMap2DComplete(benchmark::State& state)
{
    Source<T>& source = Shared<T>();
    FillOurs(source);
    for (auto _ : state)
        if (!FillOurs(source))
            state.SkipWithError("SetData failed");
}
BENCHMARK(BM_MipMap2DComplete<Rgba>)->Name("BM_MipMap2DCompleteRgba")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MipMap2DComplete<unsigned char>)->Name("BM_MipMap2DCompleteLuminance")->Unit(benchmark::kMillisecond);

// Every level of the vips pyramid in memory; level 0 is a memory copy of the input, as ours is.
template <typename T>
bool FillPeer(Source<T>& source)
{
    VipsImage* input = vips_image_new_from_memory(source.packed.data(), source.packed.size(), kSide, kSide,
                                                  int(sizeof(T)), VIPS_FORMAT_UCHAR);
    VipsImage* level = input ? vips_image_copy_memory(input) : nullptr;
    std::vector<VipsImage*> levels{input, level};
    while (level && (level->Xsize > 1 || level->Ysize > 1)) {
        VipsImage* shrunk = nullptr;
        if (vips_shrink(level, &shrunk, level->Xsize > 1 ? 2.0 : 1.0, level->Ysize > 1 ? 2.0 : 1.0, nullptr))
            break;
        level = vips_image_copy_memory(shrunk);
        levels.push_back(shrunk);
        levels.push_back(level);
    }
    const bool filled = level && level->Xsize == 1 && level->Ysize == 1;
    for (VipsImage* image : levels)
        if (image)
            g_object_unref(image);
    return filled;
}

template <typename T>
void BM_PeerVipsShrink(benchmark::State& state)
{
    Source<T>& source = Shared<T>();
    FillPeer(source);
    for (auto _ : state)
        if (!FillPeer(source))
            state.SkipWithError(vips_error_buffer());
}
BENCHMARK(BM_PeerVipsShrink<Rgba>)->Name("BM_PeerVipsShrinkRgba")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerVipsShrink<unsigned char>)->Name("BM_PeerVipsShrinkLuminance")->Unit(benchmark::kMillisecond);

MipMap2D ShortPyramid(int sx, int sy)
{
    Array2D<short> image;
    image.Allocate(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const double u = x - sx, v = y - sy;
            image[y][x] = short(1000 + 600 * std::sin(u / 19.0) * std::cos(v / 23.0) + 2 * u - v);
        }
    MipMap2D map;
    map.SetData(image, 3, -1, &NullProgressManager::GetInstance(), true);
    return map;
}

void BM_ComputeOffsetToB(benchmark::State& state)
{
    const MipMap2D a = ShortPyramid(0, 0);
    const MipMap2D b = ShortPyramid(7, -3);
    MipMap2D::OffsetParams params;
    params.maxLevel = 5;
    params.minSize = 8;
    params.searchRadius = 3;
    for (auto _ : state) {
        float x = 0, y = 0;
        a.ComputeOffsetToB<short>(b, x, y, &NullProgressManager::GetInstance(), params);
        benchmark::DoNotOptimize(x + y);
    }
}
BENCHMARK(BM_ComputeOffsetToB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (VIPS_INIT(argv[0])) {
        std::fprintf(stderr, "libvips would not start\n");
        return 1;
    }
    vips_concurrency_set(1);
    vips_cache_set_max(0);
    const int result = LumivaneBench::RunWithRatios(
        argc, argv,
        {{"complete pyramid of a 4096x4096 RGBA image", "BM_MipMap2DCompleteRgba", "BM_PeerVipsShrinkRgba",
          "libvips vips_shrink", "at most 1.5"},
         {"complete pyramid of a 4096x4096 8-bit image", "BM_MipMap2DCompleteLuminance", "BM_PeerVipsShrinkLuminance",
          "libvips vips_shrink", "at most 1.5"}});
    vips_shutdown();
    return result;
}
