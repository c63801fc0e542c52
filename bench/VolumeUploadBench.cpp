// LargeTexture3D::SetData of a 512^3 8-bit and a 512 x 512 x 300 16-bit volume into bricks with every mip level
// (mode 1, the mean), beside VTK's vtkImageShrink3D with averaging chained 2 x 2 x 2 down to one voxel on the
// same raw voxels (python3-vtk9, the median of three chains timed inside the Python process, same run).

#include "PeerTools.h"
#include "RatioReporter.h"

#include "GL/LargeTexture3D.h"
#include "Tools/Array3DLarge.h"
#include "Tools/NullProgressManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <vector>

using namespace Tessarin;

namespace {

// The Python script in Peer() repeats these sizes as literals (extents up to 511, depths 512 and
// 300), so a change here must be made there too.
constexpr int kSide = 512;
constexpr int kShortDepth = 300;

// The body phantom of the other volume benchmarks, as 16-bit values and as bytes (its top eight bits).
const std::vector<uint8_t>& ShortBytes()
{
    // Built once, on the first call, and shared by both voxel types and by the peer's raw file, so
    // all sides work on the same data. It holds 512 * 512 * 300 two-byte values, 157,286,400
    // bytes.
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> all(size_t(kSide) * kSide * 2 * kShortDepth);
        uint32_t noise = 12345;
        for (int z = 0; z < kShortDepth; ++z)
            LumivaneBench::MakeCtSlice(z, noise, all.data() + size_t(z) * kSide * kSide * 2);
        return all;
    }();
    return bytes;
}

template <typename T>
Tools::Array3DLarge<T>& Volume(int depth)
{
    // There is one static per T, so depth counts only on the first call for that type; a later
    // call with another depth would get the first volume back. The callers keep to kSide for bytes
    // and kShortDepth for shorts.
    static Tools::Array3DLarge<T>* volume = [depth] {
        auto* made = new Tools::Array3DLarge<T>;
        if (!made->Allocate(kSide, kSide, depth))
            std::abort();
        const std::vector<uint8_t>& source = ShortBytes();
        for (int z = 0; z < depth; ++z)
            for (int y = 0; y < kSide; ++y) {
                // The source has only 300 slices, so a deeper volume repeats them: slice 300 is
                // slice 0 again. For z = 1, y = 2 the row starts at byte (512 + 2) * 512 * 2 =
                // 526,336.
                const uint8_t* row = source.data() + ((size_t(z % kShortDepth) * kSide + y) * kSide) * 2;
                T* target = made->GetSlice(z)[y];
                for (int x = 0; x < kSide; ++x) {
                    // Low byte first, the order the peer's reader is told to expect in shorts.raw.
                    const int value = row[2 * x] | (row[2 * x + 1] << 8);
                    // Bytes drop the low four bits and saturate: 4095 gives 255, while 4096 would
                    // give 256 and is held at 255 rather than wrapping to 0.
                    target[x] = sizeof(T) == 1 ? T(std::min(value >> 4, 255)) : T(value);
                }
            }
        return made;
    }();
    return *volume;
}

template <typename T>
void Upload(benchmark::State& state, int depth, GLenum internalFormat, GLenum type)
{
    // Fetched before the loop, so that filling the volume stays out of the measured time.
    Tools::Array3DLarge<T>& volume = Volume<T>(depth);
    for (auto _ : state) {
        // A new texture for each iteration, so that no run starts from bricks an earlier one left.
        GL::LargeTexture3D texture;
        const auto start = std::chrono::steady_clock::now();
        const bool done = texture.SetData(volume, internalFormat, GL_LUMINANCE, type, 1, -1,
                                          &Tools::NullProgressManager::GetInstance());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!done)
            state.SkipWithError("SetData failed");
        // The manual time is already set; the pause keeps the release out of the CPU time, which
        // the library measures by itself.
        state.PauseTiming();
        texture.FreeMemory();
        state.ResumeTiming();
    }
}

void BM_SetDataBytes(benchmark::State& state)
{
    Upload<unsigned char>(state, kSide, GL_LUMINANCE, GL_UNSIGNED_BYTE);
}

void BM_SetDataShorts(benchmark::State& state)
{
    Upload<short>(state, kShortDepth, GL_LUMINANCE16, GL_SHORT);
}

// The median of three shrink chains of vtkImageShrink3D with averaging over the voxels, per volume; 0 s when VTK
// is missing.
const std::vector<double>& Peer()
{
    // Both peer benchmarks share this one run of the script: entry 0 is the byte volume, entry 1
    // the shorts. The zeros remain when the run fails, and PeerRun takes them as failure.
    static const std::vector<double> seconds = [] {
        std::vector<double> found(2, 0.0);
        LumivaneBench::ScratchFolder folder;
        const Tools::Array3DLarge<unsigned char>& bytes = Volume<unsigned char>(kSide);
        // The reader wants one unbroken block with x running fastest, so the rows are copied one
        // by one, without assuming how the volume spaces them.
        std::vector<uint8_t> flat(size_t(kSide) * kSide * kSide);
        for (int z = 0; z < kSide; ++z)
            for (int y = 0; y < kSide; ++y)
                std::memcpy(flat.data() + (size_t(z) * kSide + y) * kSide, bytes.GetSlice(z)[y],
                            kSide);
        folder.Write("bytes.raw", flat.data(), flat.size());
        folder.Write("shorts.raw", ShortBytes().data(), ShortBytes().size());
        // Reading the file is outside the timed part. An axis already down to one voxel gets
        // factor 1: a depth of 300 reaches 1 after eight halvings, while 512 needs nine, so the
        // last step there shrinks 2 x 2 x 1 by (2, 2, 1). The list keep holds each level until its
        // chain ends, and sorted(times)[1] is the median of three.
        const std::string script = R"(
import time
from vtkmodules.vtkIOImage import vtkImageReader2
from vtkmodules.vtkImagingCore import vtkImageShrink3D

def chain(path, shorts, depth):
    reader = vtkImageReader2()
    reader.SetFileName(path)
    reader.SetFileDimensionality(3)
    reader.SetDataExtent(0, 511, 0, 511, 0, depth - 1)
    reader.SetDataByteOrderToLittleEndian()
    if shorts:
        reader.SetDataScalarTypeToShort()
    else:
        reader.SetDataScalarTypeToUnsignedChar()
    reader.Update()
    image = reader.GetOutput()
    times = []
    for run in range(3):
        start = time.perf_counter()
        level = image
        keep = []
        while max(level.GetDimensions()) > 1:
            shrink = vtkImageShrink3D()
            shrink.SetInputData(level)
            shrink.SetShrinkFactors(*[2 if d > 1 else 1 for d in level.GetDimensions()])
            shrink.AveragingOn()
            shrink.Update()
            level = shrink.GetOutput()
            keep.append(shrink)
        times.append(time.perf_counter() - start)
    return sorted(times)[1]

open('times.txt', 'w').write('%f %f\n' % (chain('bytes.raw', False, 512), chain('shorts.raw', True, 300)))
)";
        folder.Write("peer.py", script.data(), script.size());
        if (LumivaneBench::RunPeer(folder, "/usr/bin/python3 peer.py")) {
            std::ifstream in(folder.File("times.txt"));
            in >> found[0] >> found[1];
        }
        return found;
    }();
    return seconds;
}

void PeerRun(benchmark::State& state, size_t index)
{
    // The first call to Peer() runs the whole script inside this loop, but only the seconds it
    // reported count, since the time is set by hand.
    for (auto _ : state)
        state.SetIterationTime(Peer()[index]);
    if (Peer()[index] <= 0)
        state.SkipWithError("python3-vtk9 is not installed");
}

void BM_PeerVtkShrinkBytes(benchmark::State& state)
{
    PeerRun(state, 0);
}

void BM_PeerVtkShrinkShorts(benchmark::State& state)
{
    PeerRun(state, 1);
}

}  // namespace

// The iteration count and manual timing become part of the benchmark's name
// ("/iterations:3/manual_time"), which main spells out, so the two must change together.
BENCHMARK(BM_SetDataBytes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_SetDataShorts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_PeerVtkShrinkBytes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PeerVtkShrinkShorts)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

int main(int argc, char** argv)
{
    // Each row pairs one of our benchmarks with the peer on the same voxels, by full registered
    // name.
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"bricked upload, 512^3 8-bit, mode 1, all levels", "BM_SetDataBytes/iterations:3/manual_time",
          "BM_PeerVtkShrinkBytes/iterations:1/manual_time", "vtkImageShrink3D chain", "at most 1.0x"},
         {"bricked upload, 512x512x300 16-bit, mode 1, all levels", "BM_SetDataShorts/iterations:3/manual_time",
          "BM_PeerVtkShrinkShorts/iterations:1/manual_time", "vtkImageShrink3D chain", "at most 1.0x"}});
}
