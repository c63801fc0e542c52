/*
 * Checks ResampleToCube, which picks the nearest voxels of a volume, sends each through a lookup
 * table under a scale and an offset, and fills a cube whose edge is the smallest dimension. It
 * returns that edge, or 0 when the input is refused. Tables and voxels are chosen so that an
 * output value shows which voxel or which table index was read.
 */
#include "Corlune/ResampleToCube.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

using Tessarin::Corlune::ResampleToCube;
using Tessarin::Tools::Array3D;
using Tessarin::Tools::Point3D;

namespace {

// A table whose entry i is i, so that the output shows the index it was read at.
std::vector<float> IdentityTable(size_t n)
{
    std::vector<float> table(n);
    for (size_t i = 0; i < n; ++i)
        table[i] = float(i);
    return table;
}

// Voxels that encode their own position.
std::vector<int16_t> PositionCodes(const Point3D<int>& d)
{
    // The codes stay unique while x is below 10 and y below 100, and the largest one must fit 16
    // bits: for 10 by 20 by 30 it is 9 + 190 + 29000 = 29199.
    std::vector<int16_t> voxels(size_t(d.x) * size_t(d.y) * size_t(d.z));
    for (int z = 0; z < d.z; ++z)
        for (int y = 0; y < d.y; ++y)
            for (int x = 0; x < d.x; ++x)
                voxels[size_t((z * d.y + y) * d.x + x)] = int16_t(x + 10 * y + 1000 * z);
    return voxels;
}

}  // namespace

TEST(ResampleToCube, SamplesTheNearestVoxelsOfTheSmallestDimension)
{
    const Point3D<int> dimensions(10, 20, 30);
    const std::vector<int16_t> voxels = PositionCodes(dimensions);
    // With scale 1 and an offset of half a step a short v lands at index trunc(v + 0.5) = v.
    const std::vector<float> table = IdentityTable(32768);
    Array3D<float> cube;
    ASSERT_EQ(ResampleToCube(table, cube, voxels.data(), dimensions, nullptr, 1.0f, 0.5f / 32767.0f), 10);
    ASSERT_EQ(cube.GetWidth(), 10);
    ASSERT_EQ(cube.GetDepth(), 10);
    // Index i of the cube reads round(i * 19 / 9) here and round(i * 29 / 9) for the slices, so
    // the first and last voxels are both hit. For i = 5 that gives 10.56, so row 11, and 16.11, so
    // slice 16.
    const int rows[] = {0, 2, 4, 6, 8, 11, 13, 15, 17, 19};
    const int slices[] = {0, 3, 6, 10, 13, 16, 19, 23, 26, 29};
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            for (int k = 0; k < 10; ++k)
                ASSERT_FLOAT_EQ(cube[i][j][k], float(k + 10 * rows[j] + 1000 * slices[i]))
                    << i << " " << j << " " << k;
}

TEST(ResampleToCube, BytesAreWindowedAcrossTheTable)
{
    const Point3D<int> dimensions(2, 2, 2);
    const std::vector<uint8_t> voxels = {0, 51, 102, 153, 200, 255, 255, 255};
    const std::vector<float> table = IdentityTable(11);
    Array3D<float> cube;
    // Level 0.2 and width 0.6: t = 10 (v / 255 - 0.2) / 0.6, clamped to the table.
    ASSERT_EQ(ResampleToCube(table, cube, voxels.data(), dimensions, nullptr, 0.6f, -0.2f), 2);
    EXPECT_FLOAT_EQ(cube[0][0][0], 0.0f);
    EXPECT_FLOAT_EQ(cube[0][0][1], 0.0f);
    EXPECT_FLOAT_EQ(cube[0][1][0], 3.0f);
    EXPECT_FLOAT_EQ(cube[0][1][1], 6.0f);
    EXPECT_FLOAT_EQ(cube[1][0][0], 9.0f);
    EXPECT_FLOAT_EQ(cube[1][1][1], 10.0f);
}

TEST(ResampleToCube, ASingleVoxelDimensionGivesTheFirstVoxel)
{
    // With an edge of 1 the spacing (d - 1) / (edge - 1) would divide by zero, so the first voxel
    // has to be chosen without it. It holds 255, which reads the last table entry, 2.
    const Point3D<int> dimensions(4, 1, 3);
    const std::vector<uint8_t> voxels = {255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<float> table = {1.0f, 2.0f};
    Array3D<float> cube;
    ASSERT_EQ(ResampleToCube(table, cube, voxels.data(), dimensions, nullptr, 1.0f, 0.0f), 1);
    EXPECT_FLOAT_EQ(cube[0][0][0], 2.0f);
}

TEST(ResampleToCube, ACancelAllocatesButWritesNothing)
{
    const Point3D<int> dimensions(3, 3, 3);
    // Each voxel would map to 2, so a -7 left in the cube can't be a resampled value.
    const std::vector<uint8_t> voxels(27, 255);
    const std::vector<float> table = {1.0f, 2.0f};
    const std::atomic<bool> cancel{true};
    Array3D<float> cube;
    // Already has the size the call will ask for, so allocating again keeps these marks and any
    // later write would show.
    cube.Allocate(3, 3, 3);
    for (int i = 0; i < 27; ++i)
        cube[i / 9][(i / 3) % 3][i % 3] = -7.0f;
    // The edge is returned even when cancelled, so a caller can't tell a cancelled run from a
    // finished one by the result and has to look at its own flag.
    ASSERT_EQ(ResampleToCube(table, cube, voxels.data(), dimensions, &cancel, 1.0f, 0.0f), 3);
    EXPECT_FLOAT_EQ(cube[2][2][2], -7.0f);
    EXPECT_FLOAT_EQ(cube[0][0][0], -7.0f);
}

TEST(ResampleToCube, ABadWindowOrAnEmptyTableIsRefusedWithTheOutputUntouched)
{
    const Point3D<int> dimensions(2, 2, 2);
    const std::vector<int16_t> voxels(8, 100);
    const std::vector<float> table = {1.0f, 2.0f};
    struct Case {
        float scale;
        bool emptyTable;
    };
    // The scale is a divisor, so zero, negative, NaN and infinite values are all refused; the last
    // case has a good scale and fails on the table alone.
    const Case cases[] = {{0.0f, false},
                          {-1.0f, false},
                          {std::numeric_limits<float>::quiet_NaN(), false},
                          {std::numeric_limits<float>::infinity(), false},
                          {1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Array3D<float> cube;
        const std::vector<float> used = c.emptyTable ? std::vector<float>() : table;
        EXPECT_EQ(ResampleToCube(used, cube, voxels.data(), dimensions, nullptr, c.scale, 0.0f), 0);
        EXPECT_EQ(cube.GetWidth(), 0);
    }
    // A NaN level reads the table's first entry rather than outside it.
    Array3D<float> cube;
    // A NaN offset is not refused like a NaN scale. It has to be caught before the conversion to
    // an index, because converting NaN to an integer is undefined.
    ASSERT_EQ(ResampleToCube(table, cube, voxels.data(), dimensions, nullptr, 1.0f,
                             std::numeric_limits<float>::quiet_NaN()),
              2);
    EXPECT_FLOAT_EQ(cube[1][1][1], 1.0f);
}
