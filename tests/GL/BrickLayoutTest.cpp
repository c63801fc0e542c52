/*
 * Checks how one texture axis is cut into bricks and how the bricks are laid out in world space.
 * BrickAxis::Of picks an edge from the dimension and the limit, and starts, sizes, lookups and
 * placement follow from that edge. Neighbouring bricks share one texel, so starts advance by edge
 * - 1.
 */
#include "GL/BrickLayout.h"

#include <gtest/gtest.h>

#include <vector>

using Tessarin::GL::BrickAxis;
using Tessarin::GL::ComputeSubTextureSize;

namespace {

struct AxisCase {
    int32_t dimension;
    int32_t limit;
    int32_t edge;
    std::vector<int32_t> starts;
    std::vector<int32_t> sizes;
};

}  // namespace

TEST(BrickLayout, AxesAreCutIntoBricksThatShareOneTexel)
{
    const AxisCase cases[] = {
        {10, 256, 64, {0}, {10}},
        {1, 256, 64, {0}, {1}},
        {300, 256, 256, {0, 255}, {256, 45}},
        {511, 256, 256, {0, 255}, {256, 256}},
        {512, 256, 256, {0, 255, 510}, {256, 256, 2}},
        {1000, 128, 128, {0, 127, 254, 381, 508, 635, 762, 889}, {128, 128, 128, 128, 128, 128, 128, 111}},
        // Two-dimensional and one-dimensional limits.
        {100, 1024, 128, {0}, {100}},
        {50, 1024, 64, {0}, {50}},
        {3000, 1024, 1024, {0, 1023, 2046}, {1024, 1024, 954}},
        {1024, 1024, 1024, {0}, {1024}},
        {1025, 1024, 1024, {0, 1023}, {1024, 2}},
        // A limit below the smallest edge, or none at all, still gives edge 64.
        {1000, 16, 64, {}, {}},
        {200, 0, 64, {}, {}},
        {0, 256, 64, {}, {}},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dimension << " with limit " << c.limit);
        const BrickAxis axis = BrickAxis::Of(c.dimension, c.limit);
        EXPECT_EQ(axis.edge, c.edge);
        // The two rows with an unusable limit check the edge alone; a zero dimension goes on and
        // must give a count of 0.
        if (c.starts.empty() && c.dimension != 0)
            continue;
        ASSERT_EQ(axis.count, int32_t(c.starts.size()));
        for (int32_t i = 0; i < axis.count; ++i) {
            EXPECT_EQ(axis.GetStart(i), c.starts[size_t(i)]);
            EXPECT_EQ(axis.GetSize(i), c.sizes[size_t(i)]);
        }
    }
}

TEST(BrickLayout, EdgesOfLargeDimensionsDoNotOverflow)
{
    EXPECT_EQ(ComputeSubTextureSize(int64_t(3) << 40, 256), 256);
    EXPECT_EQ(ComputeSubTextureSize(2147483647, 1 << 30), 1 << 30);
    // The last of these bricks starts at 2147483520 and holds 127 texels; a full edge of 256 added
    // to that start would no longer fit in 32 bits.
    const BrickAxis axis = BrickAxis::Of(2147483647, 256);
    EXPECT_EQ(int64_t(axis.GetStart(axis.count - 1)) + axis.GetSize(axis.count - 1), 2147483647);
}

TEST(BrickLayout, ATexelLiesInTheBrickThatStartsAtIt)
{
    const BrickAxis axis = BrickAxis::Of(512, 256);
    for (int32_t k = 0; k < axis.count; ++k) {
        // Texel 255 is the last of brick 0 and the first of brick 1; the lookup must choose brick
        // 1, at offset 0.
        EXPECT_EQ(axis.GetBrickOf((axis.edge - 1) * k), k);
        EXPECT_EQ((axis.edge - 1) * k - axis.GetStart(k), 0);
    }
    EXPECT_EQ(axis.GetBrickOf(511), axis.count - 1);
    EXPECT_LT(511 - axis.GetStart(axis.count - 1), axis.GetSize(axis.count - 1));
    // The last texel of a dimension that fills its last brick exactly stays in that brick.
    const BrickAxis exact = BrickAxis::Of(511, 256);
    // 510 / 255 gives 2, but only bricks 0 and 1 exist, so the index has to stay at the last one.
    EXPECT_EQ(exact.GetBrickOf(510), 1);
}

TEST(BrickLayout, BricksArePlacedFromTheCentreOfTheirFirstTexelToThatOfTheirLast)
{
    float origin = -1.0f, size = -1.0f;
    // 299 world units over 299 texel gaps make one unit per gap: brick 1 starts at 10 + 255 and
    // its 45 texels span 44.
    BrickAxis::Of(300, 256).Place(1, 10.0f, 299.0f, origin, size);
    EXPECT_FLOAT_EQ(origin, 265.0f);
    EXPECT_FLOAT_EQ(size, 44.0f);
    BrickAxis::Of(300, 256).Place(0, 10.0f, 299.0f, origin, size);
    EXPECT_FLOAT_EQ(origin, 10.0f);
    EXPECT_FLOAT_EQ(size, 255.0f);
    // A single texel has no extent and sits at the world origin.
    BrickAxis::Of(1, 256).Place(0, 5.0f, 3.0f, origin, size);
    EXPECT_FLOAT_EQ(origin, 5.0f);
    EXPECT_FLOAT_EQ(size, 0.0f);
}
