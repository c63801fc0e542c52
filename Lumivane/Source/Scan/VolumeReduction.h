#pragma once

#include "Tools/Array3DLarge.h"
#include "Tools/Point3D.h"

#include <vector>

namespace Tessarin::Tools {
class ProgressManager;
}

// Loaded volumes longer than this along some axis are reduced to a coarser level of their pyramid.
constexpr int32_t kLargestLoadedAxis = 1024;

// The level of a pyramid (valid sizes, finest first) that a loaded volume is reduced to: the first one whose
// smallest axis is below 8 voxels or whose largest is at most 1024, else the last.
int ChooseVolumeLevel(const std::vector<Tessarin::Tools::Point3D<int>>& levelSizes);

// Reduces a volume whose largest axis exceeds 1024 through a pyramid of four pairwise-averaged levels and scales
// the spacing of each axis whose size changed by (old size - 1) / (new size - 1). False, volume and spacing as
// they were, when the volume needs no reduction, the pyramid cannot be built or the reduced copy cannot be
// allocated beside the full volume; false with an empty volume only when, the full volume and the pyramid
// freed, the smaller volume still cannot be had.
bool ReduceLargeVolume(Tessarin::Tools::Array3DLarge<short>& volume, Tessarin::Tools::Point3D<float>& spacing,
                       Tessarin::Tools::ProgressManager* progress);
