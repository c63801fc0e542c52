/*
 * Builds small volumes from formulas, feeds them to MipMap3D and compares level shapes, voxels,
 * refusals and buffer addresses with values worked out by hand or by a plain second computation.
 * MakeVolume fills the source, SetData or SetCoarserData turns a region of it into levels, and
 * Voxel reads those levels back, so a test must name the same voxel type in all three steps. The
 * templated checks repeat one comparison with replicated and with zero padding for several voxel
 * types. Tests that arrange a failing allocation count on the fixture to clear the static hook
 * afterwards.
 */
#include "Tools/MipMap3D.h"

#include "MipMapTesting.h"
#include "Tools/Array3D.h"
#include "Tools/Array3DLarge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace Tessarin::Tools;
using namespace MipMapTesting;
using Rgba = ColorRgba<unsigned char>;

namespace {

// The result of value(x, y, z) is converted to T on assignment, so a lambda returning int can fill
// a volume of unsigned char.
template <typename T, typename F>
void MakeVolume(Array3DLarge<T>& volume, int w, int h, int d, F value)
{
    volume.Allocate(w, h, d);
    for (int z = 0; z < d; ++z)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                volume.GetSlice(z).GetRow(y)[x] = value(x, y, z);
}

template <typename T>
const T& Voxel(const MipMap3D& map, int level, int x, int y, int z)
{
    // Each row of a level buffer holds one whole slice, so z picks the row, and x and y are
    // flattened with the padded width, not the data width. In a level 4 voxels wide, (2, 1, z) is
    // element 6 of row z. T must be the type the map was filled with, and the reference is valid
    // only as long as the level's buffer.
    const Point3D<int>& size = map.GetSize(level);
    return reinterpret_cast<const T*>(map.GetLevelBuffer(level)->GetRow(z).GetData())[y * size.x + x];
}

// The value the second level takes from a 2 x 2 x 2 volume of the eight voxels in x-fastest order.
template <typename T>
T Reduced3D(const std::vector<T>& eight, int mode)
{
    Array3DLarge<T> volume;
    // Voxel (1, 0, 1) takes element 1 + 0 + 4 = 5. All sides are already powers of two, so no
    // padding enters the reduction.
    MakeVolume<T>(volume, 2, 2, 2, [&](int x, int y, int z) { return eight[size_t(x + 2 * y + 4 * z)]; });
    MipMap3D map;
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and therefore
    // need a void function.
    EXPECT_TRUE(map.SetData(volume, Box3D<int>(0, 0, 0, 2, 2, 2), mode, -1, Quiet(), true).IsTrue());
    EXPECT_EQ(map.GetNumberOfLevels(), 2);
    return Voxel<T>(map, 1, 0, 0, 0);
}

class MipMap3DTest : public MipMapFixture {};

}  // namespace

TEST_F(MipMap3DTest, LevelsHalveEveryAxisStillLongerThanOne)
{
    Array3DLarge<short> volume;
    MakeVolume<short>(volume, 7, 5, 3, [](int x, int y, int z) { return short(x + 10 * y + 100 * z); });
    MipMap3D map;
    // Each side is padded to a power of two and at least to 2: 5 x 3 x 1 becomes 8 x 4 x 2.
    ASSERT_TRUE(map.SetData(volume, Box3D<int>(1, 2, 1, 5, 3, 1), 1, -1, Quiet(), true).IsTrue());
    // The first three numbers are the padded size, the last three the data size. Both halve
    // rounding down and stop at 1, so the data side 5 goes 5, 2, 1, 1 while the padded side 8 goes
    // 8, 4, 2, 1.
    EXPECT_EQ(Shapes(map), (std::vector<LevelShape>{
                               {8, 4, 2, 5, 3, 1}, {4, 2, 1, 2, 1, 1}, {2, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}}));
    EXPECT_TRUE(map.IsComplete());
    // Bytes, not voxels: the last factor is the size of a short.
    EXPECT_EQ(map.GetMemorySize(0), 8 * 4 * 2 * 2);

    // Without a region the whole source is taken, and 7 x 5 x 3 pads to 8 x 8 x 4. Zero padding
    // changes the voxels but not the sizes.
    ASSERT_TRUE(map.SetData(volume, 1, -1, Quiet(), false).IsTrue());
    EXPECT_EQ(Shapes(map)[0], (LevelShape{8, 8, 4, 7, 5, 3}));
    ASSERT_TRUE(map.SetData(volume, Box3D<int>(0, 0, 0, 2, 2, 2), 1, -1, Quiet(), false).IsTrue());
    EXPECT_EQ(Shapes(map), (std::vector<LevelShape>{{2, 2, 2, 2, 2, 2}, {1, 1, 1, 1, 1, 1}}))
        << "a smaller region replaces the whole pyramid";
}

TEST_F(MipMap3DTest, ModeAndLevelCountBoundThePyramid)
{
    Array3DLarge<float> volume;
    MakeVolume<float>(volume, 8, 4, 16, [](int x, int y, int z) { return float(x * y - z); });
    struct Case {
        int mode, levels, expected;
    };
    // Mode 0 and the unknown mode 7 give level 0 alone, even when 9 levels are asked for. A
    // positive count caps the pyramid and includes level 0. With -1 it runs down to a single
    // voxel, and the longest side 16 needs 16, 8, 4, 2, 1, which is five levels.
    for (const Case& c : {Case{0, -1, 1}, Case{7, 9, 1}, Case{1, 1, 1}, Case{1, 2, 2}, Case{3, -1, 5}}) {
        MipMap3D map;
        ASSERT_TRUE(map.SetData(volume, c.mode, c.levels, Quiet(), true).IsTrue());
        EXPECT_EQ(map.GetNumberOfLevels(), c.expected) << "mode " << c.mode << ", levels " << c.levels;
    }
    MipMap3D map;
    ASSERT_TRUE(map.SetData(volume, 1, -1, Quiet(), true).IsTrue());
    // A request for zero levels is refused before the map is touched, so the five levels from the
    // previous fill must still be there.
    ExpectFalse(map.SetData(volume, 0, 0, Quiet(), true));
    EXPECT_EQ(map.GetNumberOfLevels(), 5);
}

TEST_F(MipMap3DTest, OneVoxelPadsToTwoCubed)
{
    Array3DLarge<short> volume;
    MakeVolume<short>(volume, 2, 2, 2, [](int x, int y, int z) { return short(1 + x + 2 * y + 4 * z); });
    for (bool replicate : {true, false}) {
        MipMap3D map;
        // The region is the single voxel (1, 1, 1), whose value is 1 + 1 + 2 + 4 = 8. The level
        // count -5 builds the full pyramid just as -1 does.
        ASSERT_TRUE(map.SetData(volume, Box3D<int>(1, 1, 1, 1, 1, 1), 1, -5, Quiet(), replicate).IsTrue());
        ASSERT_EQ(map.GetNumberOfLevels(), 2);
        // The bits of i are the coordinates: i = 5 is voxel (1, 0, 1). Only i = 0 is data, the
        // other seven are padding.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(Voxel<short>(map, 0, i & 1, (i >> 1) & 1, i >> 2), i == 0 || replicate ? 8 : 0) << i;
        // With zero padding, 8 is halved once per axis: 8 and 0 give 4, 4 and 0 give 2, 2 and 0
        // give 1.
        EXPECT_EQ(Voxel<short>(map, 1, 0, 0, 0), replicate ? 8 : 1);
    }
    // The same steps with the value 1 lose it at the first halving, since (1 + 0) / 2 truncates to
    // 0.
    Array3DLarge<short> one;
    MakeVolume<short>(one, 1, 1, 1, [](int, int, int) { return short(1); });
    MipMap3D map;
    ASSERT_TRUE(map.SetData(one, 1, -1, Quiet(), false).IsTrue());
    EXPECT_EQ(Voxel<short>(map, 1, 0, 0, 0), 0);
}

TEST_F(MipMap3DTest, ReductionsFollowTheirVoxelType)
{
    // The pairs give 0, 1, 0, 1, each half then gives (0 + 1) / 2 = 0, and the result is 0.
    // Dividing the sum 8 by eight would give 1.
    EXPECT_EQ(Reduced3D<short>({1, 0, 1, 2, 1, 0, 1, 2}, 1), 0) << "pairwise truncation, not the mean of the eight";
    // Each pair is -3 / 2 = -1, truncated toward zero, and stays -1 in the later steps. Rounding
    // down would give -2.
    EXPECT_EQ(Reduced3D<short>({-3, 0, -3, 0, -3, 0, -3, 0}, 1), -1);
    // The mean is 45 (pairs 15, 35, 55, 75, then 25 and 65). Mode 2 averages it with the minimum:
    // (45 + 10) / 2 = 27.
    EXPECT_EQ(Reduced3D<unsigned char>({10, 20, 30, 40, 50, 60, 70, 80}, 2), 27);
    // Mode 3 averages the mean with the maximum instead: (45 + 80) / 2 = 62.
    EXPECT_EQ(Reduced3D<unsigned char>({10, 20, 30, 40, 50, 60, 70, 80}, 3), 62);
    // Colour channels behave differently from the scalar types: the mean of all eight is rounded
    // to nearest, so a sum of 4 (0.5) gives 1 and the sum of 3 below (0.375) gives 0. Pairwise
    // truncation would turn the 4 into 0.
    EXPECT_EQ(Reduced3D<Rgba>({Red(0), Red(0), Red(0), Red(0), Red(0), Red(0), Red(0), Red(4)}, 1).red, 1);
    EXPECT_EQ(Reduced3D<Rgba>({Red(0), Red(0), Red(0), Red(0), Red(0), Red(0), Red(0), Red(3)}, 1).red, 0);
    // The sum 57 gives a mean of 7, and averaging with the minimum 1 gives 4.
    EXPECT_EQ(Reduced3D<Rgba>({Red(8), Red(8), Red(8), Red(8), Red(8), Red(8), Red(8), Red(1)}, 2).red, 4);

    const std::vector<float> eight{0.5f, 1, 2, 4, 8, 16, 32, -1};
    // The two halves average to 7.8125. Floats are not truncated, so mode 2 gives 3.90625 - 0.5 =
    // 3.40625 and mode 3 gives 3.90625 + 16 = 19.90625.
    const float mean = (1.875f + 13.75f) * 0.5f;  // the pairwise means of the first four and of the last four
    EXPECT_FLOAT_EQ(Reduced3D<float>(eight, 1), mean);
    EXPECT_FLOAT_EQ(Reduced3D<float>(eight, 2), mean * 0.5f + -1.0f * 0.5f);
    EXPECT_FLOAT_EQ(Reduced3D<float>(eight, 3), mean * 0.5f + 32.0f * 0.5f);
}

// Every voxel of level 0: the region at the corner, padding the nearest edge voxel or zero.
template <typename T, typename F>
void CheckLevelZero(const Box3D<int>& region, F value)
{
    Array3DLarge<T> volume;
    MakeVolume<T>(volume, 5, 4, 6, value);
    for (bool replicate : {true, false}) {
        MipMap3D map;
        // Mode 0 builds level 0 alone, which keeps the reductions out of this check. An ASSERT
        // failing in this helper ends the helper only; the calling test goes on with its next
        // call.
        ASSERT_TRUE(map.SetData(volume, region, 0, -1, Quiet(), replicate).IsTrue());
        Array3D<T> level;
        // The level is addressed with its padded size, so the loops below visit the padding as
        // well as the data.
        ASSERT_TRUE(level.AttachSlices(*map.GetLevelBuffer(0), map.GetSize(0)));
        const Point3D<int>& s = region.size;
        for (int z = 0; z < level.GetDepth(); ++z)
            for (int y = 0; y < level.GetHeight(); ++y)
                for (int x = 0; x < level.GetWidth(); ++x) {
                    const bool data = x < s.x && y < s.y && z < s.z;
                    // Clamping each axis on its own finds the nearest edge voxel. With position 1
                    // and side 3, padded to 4, x = 3 is clamped to 2 and reads source x = 3. The
                    // clamp changes nothing inside the data, so one expression serves both cases.
                    const T expected = data || replicate ? value(region.position.x + Min(x, s.x - 1),
                                                                 region.position.y + Min(y, s.y - 1),
                                                                 region.position.z + Min(z, s.z - 1))
                                                         : T();
                    ASSERT_TRUE(level[z][y][x] == expected) << x << ", " << y << ", " << z << " " << replicate;
                }
    }
}

TEST_F(MipMap3DTest, PaddingRepeatsTheNearestEdgeVoxelOrIsZero)
{
    // Within the 5 x 4 x 6 source this numbers the voxels 1 to 120 without repeats. A voxel taken
    // from the wrong place therefore shows, and none can pass for zero padding.
    auto distinct = [](int x, int y, int z) { return short(1 + x + 5 * y + 20 * z); };
    CheckLevelZero<short>(Box3D<int>(1, 1, 2, 3, 3, 3), distinct);
    // The whole source pads to 8 x 4 x 8, so y has no padding at all while x and z do.
    CheckLevelZero<short>(Box3D<int>(0, 0, 0, 5, 4, 6), distinct);
    CheckLevelZero<float>(Box3D<int>(2, 0, 1, 3, 3, 3), [](int x, int y, int z) { return 0.5f * x - y + 3.0f * z; });
    CheckLevelZero<Rgba>(Box3D<int>(1, 1, 1, 3, 3, 3), [](int x, int y, int z) { return Rgba(x, y, z, 200); });
    // A single voxel at the source's last corner: all seven padding voxels must repeat 4 + 3 + 5 =
    // 12 without reading past the source.
    CheckLevelZero<unsigned char>(Box3D<int>(4, 3, 5, 1, 1, 1), [](int x, int y, int z) { return x + y + z; });
}

TEST_F(MipMap3DTest, RegionsMustLieInsideTheSource)
{
    Array3DLarge<unsigned char> volume;
    MakeVolume<unsigned char>(volume, 6, 5, 4, [](int x, int, int) { return x; });
    MipMap3D map;
    // Position plus side equals the source side on every axis (2 + 4 = 6, 1 + 4 = 5, 1 + 3 = 4),
    // which is still inside.
    ASSERT_TRUE(map.SetData(volume, Box3D<int>(2, 1, 1, 4, 4, 3), 1, -1, Quiet(), true).IsTrue()) << "far faces";
    const std::vector<LevelShape> before = Shapes(map);
    // The first three regions overshoot one axis by a single voxel, one axis each. The last starts
    // at y = -1 although its far face is inside.
    for (const Box3D<int>& outside : {Box3D<int>(2, 1, 1, 5, 4, 3), Box3D<int>(2, 1, 1, 4, 5, 3),
                                      Box3D<int>(2, 1, 1, 4, 4, 4), Box3D<int>(0, -1, 0, 2, 2, 2)}) {
        ExpectRefusal(map.SetData(volume, outside, 1, -1, Quiet(), true), "MipMap3D", "SetData",
                      "Invalid sub region");
        EXPECT_EQ(Shapes(map), before);
    }
    // A region with an empty side gets the same message as one outside the source, but it also
    // empties the map instead of keeping the old levels.
    ExpectRefusal(map.SetData(volume, Box3D<int>(1, 1, 1, 2, 0, 2), 1, -1, Quiet(), true), "MipMap3D", "SetData",
                  "Invalid sub region");
    EXPECT_EQ(map.GetNumberOfLevels(), 0);

    // Refilled first, so that the zero count at the end shows that the refusal cleared the map.
    ASSERT_TRUE(map.SetData(volume, 1, -1, Quiet(), true).IsTrue());
    Array3DLarge<unsigned char> flat;
    flat.Allocate(4, 4, 0);
    // A source without slices fails quietly, with code -1 and no message, unlike the refusals
    // above.
    ExpectFalse(map.SetData(flat, Box3D<int>(0, 0, 0, 0, 0, 0), 1, -1, Quiet(), true));
    EXPECT_EQ(map.GetNumberOfLevels(), 0);
}

TEST_F(MipMap3DTest, RegionsPastTheSupportedSizeAreRefused)
{
    // The limits are asked with sizes alone, so these huge regions need no memory. This slice
    // takes 16384 * 32768 * 2 bytes, or 1 GiB.
    EXPECT_TRUE(MipMap::IsWithinLimits<short>(Point3D<int>(16384, 32768, 1), 2));
    // The padded size counts: 32769 rows become 65536, and 32768 * 65536 * 2 bytes is 4 GiB.
    EXPECT_FALSE(MipMap::IsWithinLimits<short>(Point3D<int>(32768, 32769, 1), 2)) << "a slice of 4 GiB";
    // One slice more than 2^30 would pad to 2^31, which no longer fits in an int.
    EXPECT_FALSE(MipMap::IsWithinLimits<unsigned char>(Point3D<int>(2, 2, (1 << 30) + 1), 2));
    EXPECT_TRUE(MipMap::IsWithinLimits<unsigned char>(Point3D<int>(1 << 30, 1, 1), 1));
}

TEST_F(MipMap3DTest, AFailingAllocationKeepsTheLevelsBuiltSoFar)
{
    Array3DLarge<short> volume;
    MakeVolume<short>(volume, 8, 8, 8, [](int x, int y, int z) { return short(x * y * z); });
    MipMap3D map;
    // Slices of levels 0 and 1 take 128 and 32 bytes, so 8 bytes first matches at level 2 and the
    // two finer levels succeed.
    FailByteBlocksOf(2 * 2 * 2);  // the slices of level 2 (2 x 2 shorts)
    // The function named in the refusal tells which stage failed: ComputeMipMap for a coarser
    // level, SetData for level 0.
    ExpectRefusal(map.SetData(volume, 1, -1, Quiet(), true), "MipMap3D", "ComputeMipMap",
                  "Could not allocate mipmap buffer");
    EXPECT_EQ(Shapes(map), (std::vector<LevelShape>{{8, 8, 8, 8, 8, 8}, {4, 4, 4, 4, 4, 4}}));
    EXPECT_EQ(m_notices, 1);

    // Now the slices of level 0 are refused. Nothing usable remains, so the two levels kept by the
    // previous attempt must be gone too.
    FailByteBlocksOf(8 * 8 * 2);
    ExpectRefusal(map.SetData(volume, 1, -1, Quiet(), true), "MipMap3D", "SetData", "Could not allocate mipmap buffer");
    EXPECT_EQ(map.GetNumberOfLevels(), 0);
}

TEST_F(MipMap3DTest, ACopyOwnsEqualLevels)
{
    Array3DLarge<float> volume;
    MakeVolume<float>(volume, 3, 3, 3, [](int x, int y, int z) { return float(x + y * z); });
    MipMap3D map;
    ASSERT_TRUE(map.SetData(volume, 1, -1, Quiet(), true).IsTrue());
    const MipMap3D copy(map);
    ASSERT_EQ(Shapes(copy), Shapes(map));
    // Distinct buffers show that the copy does not share the map's storage.
    EXPECT_NE(copy.GetLevelBuffer(0), map.GetLevelBuffer(0));
    EXPECT_EQ(Voxel<float>(copy, 0, 2, 2, 2), 6.0f);
    // Voxel (1, 1, 1) of level 1 reduces a block that is mostly padding, so the padding's effect
    // is compared in the copy as well.
    EXPECT_EQ(Voxel<float>(copy, 1, 1, 1, 1), Voxel<float>(map, 1, 1, 1, 1));
}

// A map that keeps its buffers refills levels of the same sizes where they lie, with the new voxels, and one of
// another size from fresh buffers, exactly as a fresh map fills them.
TEST_F(MipMap3DTest, AMapThatKeepsItsBuffersRefillsThemWithTheNewVoxels)
{
    Array3DLarge<short> first, second, larger;
    // The first two volumes have the same sides, so they pad to the same 8 x 8 x 4 level 0. The
    // side 9 of the third pads to 16 and changes the size of level 0 and the number of levels.
    MakeVolume<short>(first, 5, 6, 3, [](int x, int y, int z) { return short(x + 10 * y + 100 * z); });
    MakeVolume<short>(second, 5, 6, 3, [](int x, int y, int z) { return short(-x - 7 * y * z); });
    MakeVolume<short>(larger, 9, 6, 3, [](int x, int y, int z) { return short(3 * x - y + z); });
    // Shapes are compared first, because the byte comparison below reads both maps with the sizes
    // of the fresh one.
    auto sameAsFresh = [](const MipMap3D& map, const Array3DLarge<short>& volume) {
        MipMap3D fresh;
        EXPECT_TRUE(fresh.SetData(volume, 1, -1, Quiet(), true).IsTrue());
        ASSERT_EQ(Shapes(map), Shapes(fresh));
        for (int level = 0; level < fresh.GetNumberOfLevels(); ++level) {
            const Point3D<int>& size = fresh.GetSize(level);
            // Whole padded slices are compared, so padding left over from an earlier fill would
            // show as a difference.
            for (int z = 0; z < size.z; ++z)
                ASSERT_EQ(std::memcmp(map.GetLevelBuffer(level)->GetRow(z).GetData(),
                                      fresh.GetLevelBuffer(level)->GetRow(z).GetData(),
                                      size_t(size.x) * size.y * sizeof(short)),
                          0)
                    << "level " << level << ", slice " << z;
        }
    };
    MipMap3D map;
    map.KeepBuffersForRefill(true);
    ASSERT_TRUE(map.SetData(first, 1, -1, Quiet(), true).IsTrue());
    // The address of slice 0 in each level, to be compared after the refill.
    std::vector<const unsigned char*> rows;
    for (int level = 0; level < map.GetNumberOfLevels(); ++level)
        rows.push_back(map.GetLevelBuffer(level)->GetRow(0).GetData());

    ASSERT_TRUE(map.SetData(second, 1, -1, Quiet(), true).IsTrue());
    sameAsFresh(map, second);
    // Equal addresses mean the levels were rewritten in place. The comparison with a fresh map has
    // already shown that their contents are new.
    for (int level = 0; level < map.GetNumberOfLevels(); ++level)
        EXPECT_EQ(map.GetLevelBuffer(level)->GetRow(0).GetData(), rows[size_t(level)]) << level;

    // Level 0 alone after the pyramid, then a larger volume.
    ASSERT_TRUE(map.SetData(first, 0, -1, Quiet(), true).IsTrue());
    ASSERT_EQ(map.GetNumberOfLevels(), 1);
    EXPECT_EQ(map.GetLevelBuffer(0)->GetRow(0).GetData(), rows[0]);
    // The first volume has 254 here and the second -4 - 70 = -74, so the reused buffer must really
    // have been written again.
    EXPECT_EQ(Voxel<short>(map, 0, 4, 5, 2), short(4 + 50 + 200));
    ASSERT_TRUE(map.SetData(larger, 1, -1, Quiet(), true).IsTrue());
    sameAsFresh(map, larger);
}

// Levels past two huge pages are carved from blocks of 32 MiB: level 0 here (256 x 512 x 512 bytes) spans two.
// Every slice keeps its own voxels and padding, and a copy holds them after the map is gone.
TEST_F(MipMap3DTest, LargeLevelsKeepEverySliceApart)
{
    // The mask keeps the int result within an unsigned char, so the stored voxel equals the value
    // compared with it later. Neighbouring slices differ by 7 modulo 256.
    auto value = [](int x, int y, int z) { return (x + 3 * y + 7 * z) & 255; };
    Array3DLarge<unsigned char> volume;
    MakeVolume<unsigned char>(volume, 130, 260, 300, value);
    // Held by pointer so that the map can be destroyed before the end of the test while its copy
    // lives on.
    auto map = std::make_unique<MipMap3D>();
    ASSERT_TRUE(map->SetData(volume, 1, 2, Quiet(), true).IsTrue());
    // The sides 130, 260 and 300 pad to 256, 512 and 512, which makes 64 MiB in slices of 128 KiB.
    ASSERT_EQ(map->GetSize(0), Point3D<int>(256, 512, 512));
    const MipMap3D copy(*map);
    for (const MipMap3D* held : {static_cast<const MipMap3D*>(map.get()), &copy}) {
        for (int z = 0; z < 512; ++z) {
            // Slice 299 is the last with data; the 212 after it repeat it. In each slice the first
            // voxel, the last data voxel and the last padding voxel are checked.
            const int inside = Min(z, 299);
            ASSERT_EQ(Voxel<unsigned char>(*held, 0, 0, 0, z), value(0, 0, inside)) << z;
            ASSERT_EQ(Voxel<unsigned char>(*held, 0, 129, 259, z), value(129, 259, inside)) << z;
            ASSERT_EQ(Voxel<unsigned char>(*held, 0, 255, 511, z), value(129, 259, inside)) << z;
        }
        auto at = [&](int x, int y, int z) { return &Voxel<unsigned char>(*held, 0, x, y, z); };
        // The block starts at (20, 40, 400), in the padding along z, so this reduction reads
        // replicated slices.
        EXPECT_EQ(Voxel<unsigned char>(*held, 1, 10, 20, 200),
                  MipMap3D::Average8<unsigned char>(at(20, 40, 400), at(21, 40, 400), at(20, 41, 400),
                                                    at(21, 41, 400), at(20, 40, 401), at(21, 40, 401),
                                                    at(20, 41, 401), at(21, 41, 401)));
        // The map comes first in the loop and loses its level 0 once checked. The copy is checked
        // after that, so it must not depend on the removed buffer.
        if (held == map.get())
            map->RemoveLevel(0);
    }
    map.reset();
    EXPECT_EQ(Voxel<unsigned char>(copy, 0, 129, 259, 299), value(129, 259, 299));
}

// Every voxel of every coarser level against its mode's reduction of its block one level up (an axis of length
// 1 takes its voxel twice), on a region at the source's far corner whose axes reach length 1 at different levels.
template <typename T, typename F>
void CheckEveryLevelReducesItsBlocks(F value)
{
    Array3DLarge<T> volume;
    MakeVolume<T>(volume, 40, 7, 13, value);
    const Box3D<int> region(7, 2, 4, 33, 5, 9);  // padded to 64 x 8 x 16
    // Indexed by mode - 1: mode 1 is the plain average, mode 2 mixes in the minimum and mode 3 the
    // maximum.
    const MipMap3D::ReductionCallback<T> reductions[3] = {&MipMap3D::Average8<T>, &MipMap3D::AverageWithMinimum8<T>,
                                                          &MipMap3D::AverageWithMaximum8<T>};
    for (int mode = 1; mode <= 3; ++mode)
        for (bool replicate : {true, false}) {
            MipMap3D map;
            ASSERT_TRUE(map.SetData(volume, region, mode, -1, Quiet(), replicate).IsTrue());
            // The longest padded side 64 needs seven levels to reach 1. The y side gets there at
            // level 3, z at level 4 and x at level 6.
            ASSERT_EQ(map.GetNumberOfLevels(), 7);
            for (int level = 1; level < map.GetNumberOfLevels(); ++level) {
                const Point3D<int>& fine = map.GetSize(level - 1);
                const Point3D<int>& size = map.GetSize(level);
                // Reads the finer level from the map itself, so each level is judged against the
                // stored one before it and a mistake shows at the level where it arises.
                auto at = [&](int x, int y, int z) { return &Voxel<T>(map, level - 1, x, y, z); };
                for (int z = 0; z < size.z; ++z)
                    for (int y = 0; y < size.y; ++y)
                        for (int x = 0; x < size.x; ++x) {
                            // Level 3 is 8 x 1 x 2. For level 4 the y pair is therefore voxel 0
                            // twice, while x and z still pair 2 * i with 2 * i + 1.
                            const int x0 = fine.x > 1 ? 2 * x : x, x1 = fine.x > 1 ? x0 + 1 : x0;
                            const int y0 = fine.y > 1 ? 2 * y : y, y1 = fine.y > 1 ? y0 + 1 : y0;
                            const int z0 = fine.z > 1 ? 2 * z : z, z1 = fine.z > 1 ? z0 + 1 : z0;
                            // The order, x fastest, then y, then z, matters: truncating pairwise
                            // averages depend on which voxels are paired.
                            const T expected =
                                reductions[mode - 1](at(x0, y0, z0), at(x1, y0, z0), at(x0, y1, z0), at(x1, y1, z0),
                                                     at(x0, y0, z1), at(x1, y0, z1), at(x0, y1, z1), at(x1, y1, z1));
                            ASSERT_TRUE(Voxel<T>(map, level, x, y, z) == expected)
                                << "mode " << mode << ", level " << level << " at " << x << ", " << y << ", " << z;
                        }
            }
        }
}

TEST_F(MipMap3DTest, EveryLevelReducesTheBlocksOfTheOneAbove)
{
    CheckEveryLevelReducesItsBlocks<unsigned char>([](int x, int y, int z) { return (x * 37 + y * 11 + z * 5) & 255; });
    // The remainder keeps the value within 29999 either way, so the cast to short loses nothing.
    CheckEveryLevelReducesItsBlocks<short>([](int x, int y, int z) { return short((x * 977 - y * 3001 + z * 131) % 30000); });
    // The ends of the ranges, where sums leave the voxel type and odd negative sums truncate toward zero.
    CheckEveryLevelReducesItsBlocks<unsigned char>(
        [](int x, int y, int z) { return (x * 7 + y + z) % 3 == 0 ? 255 : (x + z) & 1; });
    CheckEveryLevelReducesItsBlocks<short>([](int x, int y, int z) {
        // Two voxels of -32768 sum to -65536, which does not fit in a short, and -32767 with 32767
        // or 1 tests sums of mixed sign.
        constexpr short ends[5] = {-32768, 32767, -1, 1, -32767};
        return ends[(x * 3 + y * 2 + z) % 5];
    });
    CheckEveryLevelReducesItsBlocks<float>([](int x, int y, int z) { return 0.25f * x - 3.0f * y + z * z; });
    // Red, green and blue each follow one axis, and alpha varies too, so exchanged axes or
    // channels would show.
    CheckEveryLevelReducesItsBlocks<Rgba>([](int x, int y, int z) { return Rgba(x * 7, y * 40, z * 19, 255 - x); });
}

namespace {

// Every level made without level 0, sizes and every voxel with its padding, against the level below level 0 of
// the full pyramid built from the same region.
template <typename T, typename F>
void CheckCoarserLevelsEqualThePyramid(const Point3D<int>& sides, const Box3D<int>& region, F value)
{
    Array3DLarge<T> volume;
    MakeVolume<T>(volume, sides.x, sides.y, sides.z, value);
    for (int mode = 1; mode <= 3; ++mode)
        for (bool replicate : {true, false})
            for (int levels : {-1, 2}) {
                MipMap3D full;
                // The full pyramid spends one level on level 0, so it is asked for one more: 3
                // levels against the 2 of the coarser map. The value -1 means no limit and must
                // stay as it is.
                ASSERT_TRUE(full.SetData(volume, region, mode, levels < 0 ? -1 : levels + 1, Quiet(), replicate).IsTrue());
                MipMap3D coarser;
                ASSERT_TRUE(coarser.SetCoarserData(volume, region, mode, levels, Quiet(), replicate).IsTrue());
                ASSERT_EQ(coarser.GetNumberOfLevels(), full.GetNumberOfLevels() - 1) << mode << replicate << levels;
                // Level i of the coarser map stands for level i + 1 of the full one.
                for (int level = 0; level < coarser.GetNumberOfLevels(); ++level) {
                    const Point3D<int>& size = coarser.GetSize(level);
                    ASSERT_EQ(size, full.GetSize(level + 1));
                    ASSERT_EQ(coarser.GetDataSize(level), full.GetDataSize(level + 1));
                    for (int z = 0; z < size.z; ++z)
                        for (int y = 0; y < size.y; ++y)
                            for (int x = 0; x < size.x; ++x)
                                ASSERT_TRUE(Voxel<T>(coarser, level, x, y, z) == Voxel<T>(full, level + 1, x, y, z))
                                    << "mode " << mode << ", replicate " << replicate << ", level " << level << " at "
                                    << x << ", " << y << ", " << z;
                }
            }
}

}  // namespace

TEST_F(MipMap3DTest, CoarserLevelsMadeWithoutLevelZeroEqualThePyramids)
{
    // A region at the source's far corner padded on every axis, with odd sides.
    const Box3D<int> corner(7, 2, 4, 33, 5, 9);
    CheckCoarserLevelsEqualThePyramid<unsigned char>({40, 7, 13}, corner, [](int x, int y, int z) { return (x * 37 + y * 11 + z * 5) & 255; });
    CheckCoarserLevelsEqualThePyramid<short>({40, 7, 13}, corner, [](int x, int y, int z) {
        constexpr short ends[5] = {-32768, 32767, -1, 1, -32767};
        // Where x + y is a multiple of 4 an extreme value is used, elsewhere a varied one, so
        // extremes meet ordinary values within one block.
        return (x + y) % 4 == 0 ? ends[(x * 3 + y * 2 + z) % 5] : short((x * 977 - y * 3001 + z * 131) % 30000);
    });
    CheckCoarserLevelsEqualThePyramid<float>({40, 7, 13}, corner, [](int x, int y, int z) { return 0.25f * x - 3.0f * y + z * z; });
    CheckCoarserLevelsEqualThePyramid<Rgba>({40, 7, 13}, corner, [](int x, int y, int z) { return Rgba(x * 7, y * 40, z * 19, 255 - x); });
    // A whole CT-like volume large enough to be reduced on several threads, padded along z alone.
    CheckCoarserLevelsEqualThePyramid<short>({256, 128, 150}, Box3D<int>(0, 0, 0, 256, 128, 150),
                                             [](int x, int y, int z) { return short((x * 131 + y * 29 - z * 7) % 3000 - 1000); });
}

TEST_F(MipMap3DTest, CoarserLevelsRefuseWhatTheFullPyramidRefuses)
{
    Array3DLarge<short> volume;
    MakeVolume<short>(volume, 6, 6, 6, [](int x, int y, int z) { return short(x + y + z); });
    const Box3D<int> whole(0, 0, 0, 6, 6, 6);
    MipMap3D map;
    ASSERT_TRUE(map.SetCoarserData(volume, whole, 1, -1, Quiet(), true).IsTrue());
    // The side 6 pads to 8, but level 0 of this map is already the first reduction, so it starts
    // at 4 and holds 4, 2 and 1.
    EXPECT_EQ(map.GetSize(0), Point3D<int>(4, 4, 4));
    EXPECT_EQ(map.GetNumberOfLevels(), 3);
    // No level asked for, or a region outside the source: the map keeps what it held.
    EXPECT_FALSE(map.SetCoarserData(volume, whole, 1, 0, Quiet(), true).IsTrue());
    // Along x, 2 + 6 = 8 passes the source side 6.
    EXPECT_FALSE(map.SetCoarserData(volume, Box3D<int>(2, 0, 0, 6, 6, 6), 1, -1, Quiet(), true).IsTrue());
    EXPECT_EQ(map.GetNumberOfLevels(), 3);
    // A mode without a reduction has nothing to make.
    EXPECT_FALSE(map.SetCoarserData(volume, whole, 0, -1, Quiet(), true).IsTrue());
    // Unlike the two refusals before it, this one leaves the map empty.
    EXPECT_EQ(map.GetNumberOfLevels(), 0);
}
