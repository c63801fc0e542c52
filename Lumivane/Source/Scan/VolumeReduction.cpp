/*
 * Shrinks an oversized volume in place by swapping its voxels for those of a coarser pyramid level
 * and widening the spacing to match. ReduceLargeVolume builds the pyramid, lets ChooseVolumeLevel
 * pick from the level sizes, and copies the chosen level out before it frees anything. The
 * caller's spacing is written last.
 */
#include "Scan/VolumeReduction.h"

#include "Tools/MipMap3D.h"

#include <algorithm>
#include <cstring>

using Tessarin::Tools::Point3D;

namespace {

constexpr int kReductionLevels = 4;
constexpr int kReductionSmallestAxis = 8;
constexpr int kReductionPairwiseAverage = 1;

// Keeps the distance between the first and last voxel centres: 2001 voxels at 0.5 span 1000, and
// so do 1001 voxels at 1.0.
float ReducedSpacing(float spacing, int32_t oldSize, int32_t newSize)
{
    // Returning here also keeps an axis of one voxel away from the division by newSize - 1.
    if (oldSize == newSize)
        return spacing;
    return spacing * (float(oldSize - 1) / float(newSize - 1));
}

}  // namespace

int ChooseVolumeLevel(const std::vector<Point3D<int>>& levelSizes)
{
    const int last = int(levelSizes.size()) - 1;
    int level = 0;
    for (; level < last; ++level) {
        const Point3D<int>& size = levelSizes[size_t(level)];
        if (std::min({size.x, size.y, size.z}) < kReductionSmallestAxis ||
            std::max({size.x, size.y, size.z}) <= kLargestLoadedAxis)
            break;
    }
    return std::max(0, level);
}

bool ReduceLargeVolume(Tessarin::Tools::Array3DLarge<short>& volume, Point3D<float>& spacing,
                       Tessarin::Tools::ProgressManager* progress)
{
    const Point3D<int> full = volume.GetSize();
    if (std::max({full.x, full.y, full.z}) <= kLargestLoadedAxis)
        return false;
    Tessarin::Tools::MipMap3D mipMap;
    if (!mipMap.SetData(volume, kReductionPairwiseAverage, kReductionLevels, progress, true).IsTrue() ||
        mipMap.GetNumberOfLevels() == 0)
        return false;
    std::vector<Point3D<int>> sizes;
    for (int level = 0; level < mipMap.GetNumberOfLevels(); ++level)
        sizes.push_back(mipMap.GetDataSize(level));
    // The levels passed over are released one by one, so that only the chosen one and those after it stay.
    for (int passed = ChooseVolumeLevel(sizes); passed > 0; --passed)
        mipMap.RemoveLevel(0);
    const Point3D<int> reducedSize = mipMap.GetDataSize(0);
    // The finest level was chosen, as for 2048 x 2048 x 5, whose thin axis forbids halving.
    if (reducedSize == full)
        return false;

    // The reduced copy is made before the full volume is let go, so that a refused allocation keeps the latter.
    Tessarin::Tools::Array3DLarge<short> reduced;
    if (!reduced.AllocateOnHugePages(reducedSize))
        return false;
    const Point3D<int> padded = mipMap.GetSize(0);
    const Tessarin::Tools::Array2DLarge<unsigned char>& samples = *mipMap.GetLevelBuffer(0);
    for (int32_t z = 0; z < reducedSize.z; ++z) {
        const short* block = reinterpret_cast<const short*>(samples.GetRow(z).GetData());
        // Buffer rows are padded.x long, so the valid part is copied row by row.
        for (int32_t y = 0; y < reducedSize.y; ++y)
            std::memcpy(reduced.GetSlice(z).GetRow(y), block + size_t(y) * size_t(padded.x),
                        size_t(reducedSize.x) * sizeof(short));
    }
    // Both are freed before the new allocation, so only the reduced copy is held beside it. The
    // samples reference is dead from here on.
    mipMap.FreeMemory();
    volume.FreeMemory();
    if (!volume.AllocateOnHugePages(reducedSize))
        return false;
    for (int32_t z = 0; z < reducedSize.z; ++z)
        std::memcpy(volume.GetSlice(z).GetData(), reduced.GetSlice(z).GetData(),
                    size_t(reducedSize.x) * size_t(reducedSize.y) * sizeof(short));
    spacing = Point3D<float>(ReducedSpacing(spacing.x, full.x, reducedSize.x),
                             ReducedSpacing(spacing.y, full.y, reducedSize.y),
                             ReducedSpacing(spacing.z, full.z, reducedSize.z));
    return true;
}
