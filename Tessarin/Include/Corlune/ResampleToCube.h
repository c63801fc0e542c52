#pragma once

#include "Tools/Array3D.h"
#include "Tools/Point3D.h"

#include <atomic>
#include <cstdint>
#include <span>

namespace Tessarin::Corlune {

// Resamples a volume (voxels x fastest, then y, then z) onto a cube of n^3 floats, n the smallest dimension, by
// nearest neighbour, and maps each value through the lookup table with the window of the volume shaders: the
// value normalised to 0..1 (bytes over 255, shorts over 32767), plus offset, over scale, spread over the table.
// The output is indexed [slice][row][column]. A set cancel flag stops before the next slice. Answers n, also
// after a cancel; 0, with the output untouched, for a scale not above 0 or not finite, an empty table, or a cube
// that cannot be allocated (the low-memory notice is shown then).
int32_t ResampleToCube(std::span<const float> lookupTable, Tools::Array3D<float>& cube, const uint8_t* voxels,
                       const Tools::Point3D<int>& dimensions, const std::atomic<bool>* cancel, float scale,
                       float offset);
int32_t ResampleToCube(std::span<const float> lookupTable, Tools::Array3D<float>& cube, const int16_t* voxels,
                       const Tools::Point3D<int>& dimensions, const std::atomic<bool>* cancel, float scale,
                       float offset);

}  // namespace Tessarin::Corlune
