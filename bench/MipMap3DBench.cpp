// The complete pyramid (mode 1, edges replicated, as the 3-D texture fills it) of a 512x512x300 short volume,
// and 64 bricks of 64^3 filled from the regions of a 256^3 short volume, as the volume renderer fills its bricks.
// Peer: ITK 5's BinShrinkImageFilter by 2 per level (1 on an axis already 1 long) down to one voxel on the same
// voxels, with four work units for the volume, as our fill splits levels of 8 MiB and more over up to four
// threads, and one for the bricks, which ours fills on one thread; each brick is first copied out with
// RegionOfInterestImageFilter, as our level 0 copies it. Our level 0 is padded to 512 slices, the peer's is not.

#include "Tools/Array3DLarge.h"
#include "Tools/MipMap3D.h"
#include "Tools/NullProgressManager.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <itkBinShrinkImageFilter.h>
#include <itkImage.h>
#include <itkImportImageFilter.h>
#include <itkMultiThreaderBase.h>
#include <itkRegionOfInterestImageFilter.h>

#include <cstdint>
#include <vector>

using namespace Tessarin::Tools;

namespace {

using ItkVolume = itk::Image<short, 3>;

short VoxelValue(int x, int y, int z)
{
    const int dx = x - 256, dy = y - 256;
    return dx * dx + dy * dy < 200 * 200 ? short(1000 + (x ^ y ^ z) % 64) : short(0);
}

// One volume in both forms: our slices and one flat block for the peer.
struct Volume {
    int w, h, d;
    Array3DLarge<short> large;
    std::vector<short> flat;
    ItkVolume::Pointer itk;

    Volume(int width, int height, int depth) : w(width), h(height), d(depth), flat(size_t(width) * height * depth)
    {
        large.Allocate(w, h, d);
        for (int z = 0; z < d; ++z)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const short value = VoxelValue(x, y, z);
                    large.GetSlice(z).GetRow(y)[x] = value;
                    flat[(size_t(z) * h + y) * w + x] = value;
                }
        using Import = itk::ImportImageFilter<short, 3>;
        Import::Pointer import = Import::New();
        Import::SizeType size;
        size[0] = w;
        size[1] = h;
        size[2] = d;
        Import::IndexType start;
        start.Fill(0);
        import->SetRegion(Import::RegionType(start, size));
        import->SetImportPointer(flat.data(), flat.size(), false);
        import->Update();
        itk = import->GetOutput();
    }
};

Volume& Large()
{
    static Volume volume(512, 512, 300);
    return volume;
}

Volume& Bricked()
{
    static Volume volume(256, 256, 256);
    return volume;
}

bool FillOurs(const Volume& volume, const Box3D<int>& region)
{
    MipMap3D map;
    const bool filled = map.SetData(volume.large, region, 1, -1, &NullProgressManager::GetInstance(), true).IsTrue();
    benchmark::DoNotOptimize(map.GetLevelBuffer(map.GetNumberOfLevels() - 1));
    return filled;
}

// Every level of the peer's pyramid, each computed in full before the next.
bool FillPeer(ItkVolume::Pointer level, int workUnits)
{
    using Shrink = itk::BinShrinkImageFilter<ItkVolume, ItkVolume>;
    for (;;) {
        const ItkVolume::SizeType size = level->GetLargestPossibleRegion().GetSize();
        if (size[0] == 1 && size[1] == 1 && size[2] == 1)
            return true;
        Shrink::Pointer shrink = Shrink::New();
        Shrink::ShrinkFactorsType factors;
        for (unsigned axis = 0; axis < 3; ++axis)
            factors[axis] = size[axis] > 1 ? 2 : 1;
        shrink->SetShrinkFactors(factors);
        shrink->SetNumberOfWorkUnits(workUnits);
        shrink->SetInput(level);
        shrink->Update();
        level = shrink->GetOutput();
        level->DisconnectPipeline();
    }
}

ItkVolume::Pointer PeerBrick(const Volume& volume, int bx, int by, int bz)
{
    using Extract = itk::RegionOfInterestImageFilter<ItkVolume, ItkVolume>;
    Extract::Pointer extract = Extract::New();
    ItkVolume::IndexType start;
    start[0] = bx * 64;
    start[1] = by * 64;
    start[2] = bz * 64;
    ItkVolume::SizeType size;
    size.Fill(64);
    extract->SetRegionOfInterest(ItkVolume::RegionType(start, size));
    extract->SetNumberOfWorkUnits(1);
    extract->SetInput(volume.itk);
    extract->Update();
    ItkVolume::Pointer brick = extract->GetOutput();
    brick->DisconnectPipeline();
    return brick;
}

// One untimed run first, for ours and the peer alike: the first touch of fresh pages is not the work measured.
void BM_MipMap3DVolume(benchmark::State& state)
{
    Volume& volume = Large();
    const Box3D<int> whole(0, 0, 0, volume.w, volume.h, volume.d);
    FillOurs(volume, whole);
    for (auto _ : state)
        if (!FillOurs(volume, whole))
            state.SkipWithError("SetData failed");
}
BENCHMARK(BM_MipMap3DVolume)->Unit(benchmark::kMillisecond);

void BM_PeerItkBinShrinkVolume(benchmark::State& state)
{
    Volume& volume = Large();
    FillPeer(volume.itk, 4);
    for (auto _ : state)
        FillPeer(volume.itk, 4);
}
BENCHMARK(BM_PeerItkBinShrinkVolume)->Unit(benchmark::kMillisecond);

void BM_MipMap3DBricks(benchmark::State& state)
{
    Volume& volume = Bricked();
    auto all = [&] {
        bool filled = true;
        for (int bz = 0; bz < 4; ++bz)
            for (int by = 0; by < 4; ++by)
                for (int bx = 0; bx < 4; ++bx)
                    filled = FillOurs(volume, Box3D<int>(bx * 64, by * 64, bz * 64, 64, 64, 64)) && filled;
        return filled;
    };
    all();
    for (auto _ : state)
        if (!all())
            state.SkipWithError("SetData failed");
}
BENCHMARK(BM_MipMap3DBricks)->Unit(benchmark::kMillisecond);

void BM_PeerItkBinShrinkBricks(benchmark::State& state)
{
    Volume& volume = Bricked();
    auto all = [&] {
        for (int bz = 0; bz < 4; ++bz)
            for (int by = 0; by < 4; ++by)
                for (int bx = 0; bx < 4; ++bx)
                    FillPeer(PeerBrick(volume, bx, by, bz), 1);
    };
    all();
    for (auto _ : state)
        all();
}
BENCHMARK(BM_PeerItkBinShrinkBricks)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(1);
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"complete pyramid of a 512x512x300 short volume", "BM_MipMap3DVolume", "BM_PeerItkBinShrinkVolume",
          "ITK BinShrinkImageFilter", "at most 2"},
         {"64 bricks of 64^3 from a 256^3 short volume", "BM_MipMap3DBricks", "BM_PeerItkBinShrinkBricks",
          "ITK BinShrinkImageFilter", "at most 2"}});
}
