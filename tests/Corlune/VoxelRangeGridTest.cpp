/*
 * Builds VoxelRangeGrid from small bricks in memory and checks which box of voxels it keeps for a
 * predicate on value ranges. Build pulls the data through a callback that returns one z slice at a
 * time, and KeptVoxels then hands the predicate a low and a high value scaled to the unit range.
 * Data that Build refuses must leave the grid empty.
 */
#include "Corlune/Volume/VoxelRangeGrid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace Tessarin;
using Corlune::VoxelRangeGrid;
using Tools::Box3D;
using Tools::Point3D;

namespace {

// A 20^3 brick of bytes stored in 24x20 slices, 10 everywhere but where hot lists 250.
struct ByteBrick {
    static constexpr int kEdge = 20;
    static constexpr int kPadded = 24;
    std::vector<unsigned char> bytes = std::vector<unsigned char>(size_t(kPadded) * kEdge * kEdge, 10);
    void Set(int x, int y, int z, unsigned char value) { bytes[(size_t(z) * kEdge + y) * kPadded + x] = value; }
    bool Build(VoxelRangeGrid& grid, GLenum format = GL_LUMINANCE, GLenum type = GL_UNSIGNED_BYTE) const
    {
        // The first size is the stored slice, 24 bytes wide, and the second the brick of 20
        // voxels, so the last 4 bytes of each row are padding outside the brick.
        return grid.Build([this](int z) { return bytes.data() + size_t(z) * kEdge * kPadded; },
                          Point3D<int>(kPadded, kEdge, 1), Point3D<int>(kEdge, kEdge, kEdge), format, type);
    }
};

bool AboveHalf(float, float high)
{
    return high > 0.5f;
}

}  // namespace

TEST(VoxelRangeGrid, KeepsTheCellsAroundKeptValuesOnly)
{
    struct Case {
        const char* what;
        std::vector<Point3D<int>> hot;
        Box3D<int> kept;
    };
    // Cells are 4 voxels apart; a cell judged with its neighbours reaches one cell past the hot voxel's.
    const Case cases[] = {
        {"nothing hot", {}, Box3D<int>()},
        {"one voxel inside a cell", {{9, 9, 9}}, Box3D<int>(4, 4, 4, 13, 13, 13)},
        {"a voxel on a cell boundary belongs to both", {{8, 1, 18}}, Box3D<int>(0, 0, 12, 17, 9, 8)},
        {"two corners span the brick", {{0, 0, 0}, {19, 19, 19}}, Box3D<int>(0, 0, 0, 20, 20, 20)},
    };
    for (const Case& c : cases) {
        ByteBrick brick;
        for (const Point3D<int>& p : c.hot)
            brick.Set(p.x, p.y, p.z, 250);
        VoxelRangeGrid grid;
        ASSERT_TRUE(brick.Build(grid)) << c.what;
        EXPECT_EQ(grid.KeptVoxels(AboveHalf), c.kept) << c.what;
    }
}

TEST(VoxelRangeGrid, SignedShortsAreShiftedIntoTheUnitRange)
{
    constexpr int kEdge = 5;
    std::vector<int16_t> shorts(size_t(kEdge) * kEdge * kEdge, -32767);
    shorts.back() = 32767;
    VoxelRangeGrid grid;
    ASSERT_TRUE(grid.Build(
        [&](int z) { return reinterpret_cast<const unsigned char*>(shorts.data() + size_t(z) * kEdge * kEdge); },
        Point3D<int>(kEdge, kEdge, 1), Point3D<int>(kEdge, kEdge, kEdge), GL_LUMINANCE, GL_SHORT));
    // Both start outside the unit range, so the checks fail if the predicate is never asked. It
    // only records the ranges and keeps nothing.
    float low = 2;
    float high = -1;
    grid.KeptVoxels([&](float l, float h) {
        low = std::min(low, l);
        high = std::max(high, h);
        return false;
    });
    EXPECT_NEAR(low, 0.0f, 1e-4f);
    EXPECT_NEAR(high, 1.0f, 1e-4f);
}

TEST(VoxelRangeGrid, DataItIsNotMadeForKeepTheWholeBrick)
{
    ByteBrick brick;
    VoxelRangeGrid grid;
    EXPECT_FALSE(brick.Build(grid, GL_RGBA, GL_UNSIGNED_BYTE));
    EXPECT_FALSE(brick.Build(grid, GL_LUMINANCE, GL_FLOAT));
    EXPECT_TRUE(grid.IsEmpty());
    ASSERT_FALSE(grid.Build([](int) { return nullptr; }, Point3D<int>(8, 8, 1), Point3D<int>(8, 8, 8), GL_LUMINANCE,
                            GL_UNSIGNED_BYTE));
    EXPECT_TRUE(grid.IsEmpty()) << "a missing slice leaves no partial grid";
}
