#pragma once

#include <cstdint>

namespace Tessarin::GL {

// The brick edge of a bricked texture along an axis of the given dimension: the next power of two (at least 2),
// halved while above the limit, and never below 64.
int32_t ComputeSubTextureSize(int64_t dimension, int32_t limit);

// How a bricked texture cuts one axis: bricks of the edge start every edge - 1 texels, so that neighbours share
// one plane of texels, and only the last may be shorter.
struct BrickAxis {
    int32_t dimension = 0;
    int32_t edge = 0;
    // 0 for a dimension of 0 or less.
    int32_t count = 0;

    static BrickAxis Of(int32_t dimension, int32_t limit);

    int32_t GetStart(int32_t brick) const { return (edge - 1) * brick; }
    // The brick's length, cut where it would pass the dimension.
    int32_t GetSize(int32_t brick) const;
    // The brick that holds a texel: the texel's index over edge - 1, capped at the last brick.
    int32_t GetBrickOf(int32_t texel) const;
    // The brick's world extent along the axis, from the centre of its first texel to the centre of its last,
    // within a world extent whose ends are the centres of the axis' first and last texel.
    void Place(int32_t brick, float worldOrigin, float worldSize, float& origin, float& size) const;
};

}  // namespace Tessarin::GL
