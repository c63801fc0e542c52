/*
 * Cuts a texture axis into bricks with power-of-two edges, where neighbours share one texel, and
 * places each brick in world space. Place measures between the first and last texel, so that
 * adjoining bricks meet at the shared one.
 */
#include "GL/BrickLayout.h"

#include <algorithm>

namespace Tessarin::GL {

namespace {

constexpr int32_t kSmallestBrickEdge = 64;

}  // namespace

int32_t ComputeSubTextureSize(int64_t dimension, int32_t limit)
{
    int64_t edge = 2;
    while (edge < dimension)
        edge *= 2;
    while (edge > limit && edge > 0)
        edge /= 2;
    // The minimum wins over the limit: a limit of 32 still gives 64.
    return static_cast<int32_t>(std::max<int64_t>(edge, kSmallestBrickEdge));
}

BrickAxis BrickAxis::Of(int32_t dimension, int32_t limit)
{
    BrickAxis axis;
    axis.dimension = std::max(dimension, 0);
    axis.edge = ComputeSubTextureSize(axis.dimension, limit);
    if (axis.dimension == 0)
        return axis;
    const int32_t step = axis.edge - 1;
    axis.count = std::max((axis.dimension - 1) / step, 1);
    // Dimension 300 with edge 256 gives 299 / 255 = 1 brick, which covers only 256 texels, so a
    // second is added.
    if (int64_t(axis.count - 1) * step + axis.edge < axis.dimension)
        ++axis.count;
    return axis;
}

int32_t BrickAxis::GetSize(int32_t brick) const
{
    return std::min(edge, dimension - GetStart(brick));
}

int32_t BrickAxis::GetBrickOf(int32_t texel) const
{
    // The axis's last texel can divide to one past the last brick, as 255 / 255 does for dimension
    // 256.
    return std::min(texel / (edge - 1), count - 1);
}

void BrickAxis::Place(int32_t brick, float worldOrigin, float worldSize, float& origin, float& size) const
{
    if (dimension < 2) {
        origin = worldOrigin;
        size = 0.0f;
        return;
    }
    const float last = static_cast<float>(dimension - 1);
    origin = worldOrigin + (static_cast<float>(GetStart(brick)) / last) * worldSize;
    size = (static_cast<float>(GetSize(brick) - 1) / last) * worldSize;
}

}  // namespace Tessarin::GL
