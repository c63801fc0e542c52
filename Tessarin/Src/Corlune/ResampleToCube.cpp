/*
 * Reduces a voxel volume to a cube whose side n is the shortest source dimension, taking the
 * nearest source voxel for each cell and mapping it through a lookup table. The two public
 * overloads share one template and differ in the divisor that brings their integer type to a unit
 * range. The result is n, or 0 when the table or scale is refused or the cube cannot be allocated.
 */
#include "Corlune/ResampleToCube.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Tessarin::Corlune {

namespace {

// The source index of each output index along an axis of the given length.
std::vector<int64_t> NearestSamples(int32_t length, int32_t n, float step)
{
    std::vector<int64_t> samples(static_cast<size_t>(n));
    const float last = static_cast<float>(length - 1);
    // Adding 0.5 before the truncating cast rounds to the nearest index: length 4 with n 3 and
    // step 0.5 gives 0, 2 and 3.
    for (int32_t i = 0; i < n; ++i)
        samples[size_t(i)] = static_cast<int64_t>(last * static_cast<float>(i) * step + 0.5f);
    return samples;
}

template <typename T>
int32_t ResampleVoxels(std::span<const float> table, Tools::Array3D<float>& cube, const T* voxels,
                       const Tools::Point3D<int>& dimensions, const std::atomic<bool>* cancel, float scale,
                       float offset, float normaliser)
{
    // An empty table would make size() - 1 wrap around, and scale is a divisor below.
    if (table.empty() || !std::isfinite(scale) || !(scale > 0.0f))
        return 0;
    const int32_t n = std::max(0, std::min({dimensions.x, dimensions.y, dimensions.z}));
    if (!cube.Allocate(n, n, n))
        return 0;
    // A single sample has no spacing; the 1 avoids a division by zero.
    const float step = n > 1 ? 1.0f / static_cast<float>(n - 1) : 1.0f;
    const float last = static_cast<float>(table.size() - 1);
    const std::vector<int64_t> columns = NearestSamples(dimensions.x, n, step);
    const std::vector<int64_t> rows = NearestSamples(dimensions.y, n, step);
    const std::vector<int64_t> slices = NearestSamples(dimensions.z, n, step);
    const int64_t rowLength = dimensions.x;
    const int64_t sliceLength = rowLength * int64_t(dimensions.y);
    for (int32_t i = 0; i < n; ++i) {
        // A cancelled run still returns n, with the slices from i onwards not filled.
        if (cancel && cancel->load(std::memory_order_relaxed))
            break;
        float** target = cube.GetSlice(i);
        for (int32_t j = 0; j < n; ++j) {
            const T* row = voxels + slices[size_t(i)] * sliceLength + rows[size_t(j)] * rowLength;
            float* out = target[j];
            for (int32_t k = 0; k < n; ++k) {
                const float value = static_cast<float>(row[columns[size_t(k)]]) / normaliser;
                // With 256 entries, scale 2 and offset 1, a value of 0 gives 255 * 1 / 2 = 127.5,
                // cut to entry 127; -1 gives entry 0 and 1 gives entry 255.
                const float t = last * (value + offset) / scale;
                // Written so that a NaN lands on the first entry.
                const float clamped = t > 0.0f ? std::min(t, last) : 0.0f;
                out[k] = table[size_t(clamped)];
            }
        }
    }
    return n;
}

}  // namespace

int32_t ResampleToCube(std::span<const float> lookupTable, Tools::Array3D<float>& cube, const uint8_t* voxels,
                       const Tools::Point3D<int>& dimensions, const std::atomic<bool>* cancel, float scale,
                       float offset)
{
    return ResampleVoxels(lookupTable, cube, voxels, dimensions, cancel, scale, offset, 255.0f);
}

int32_t ResampleToCube(std::span<const float> lookupTable, Tools::Array3D<float>& cube, const int16_t* voxels,
                       const Tools::Point3D<int>& dimensions, const std::atomic<bool>* cancel, float scale,
                       float offset)
{
    return ResampleVoxels(lookupTable, cube, voxels, dimensions, cancel, scale, offset, 32767.0f);
}

}  // namespace Tessarin::Corlune
