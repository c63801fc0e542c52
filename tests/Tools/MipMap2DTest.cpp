/*
 * Builds image pyramids from byte, short and colour images and checks level sizes, padding,
 * reduction arithmetic, refusals and copies. A region is copied into level 0 and padded to powers
 * of two, then each level is reduced from the one above until the mode, the level count or a
 * single pixel ends it. The stage at which a call fails decides what remains: early checks keep
 * the old pyramid, level 0 failures empty it, and later ones keep the levels already built. Small
 * helpers make the images and read pixels back from the raw rows.
 */
#include "Tools/MipMap2D.h"

#include "MipMapTesting.h"
#include "Tools/Array2D.h"
#include "Tools/Array2DLarge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Tessarin::Tools;
using namespace MipMapTesting;
using Rgba = ColorRgba<unsigned char>;

namespace {

// A w x h image whose pixel (x, y) is value(x, y).
template <typename T, typename F>
Array2D<T> Image(int w, int h, F value)
{
    Array2D<T> image;
    image.Allocate(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image[y][x] = value(x, y);
    return image;
}

template <typename T>
Array2D<T> LevelView(const MipMap2D& map, int level)
{
    Array2D<T> view;
    // The size used is the padded one, so the view covers the padding too. Its rows are those of
    // the map's own buffer, so the map must keep the level while the view is in use.
    view.AttachRows(*map.GetLevelBuffer(level), map.GetSize(level).x, map.GetSize(level).y);
    return view;
}

template <typename T>
T Pixel(const MipMap2D& map, int level, int x, int y)
{
    // Reinterprets the raw row bytes, so T must be the pixel type the map was built from; nothing
    // here checks it.
    return reinterpret_cast<const T*>(map.GetLevelBuffer(level)->GetRow(y).GetData())[x];
}

// The value the second level takes from a 2 x 2 image of the four pixels in callback order.
template <typename T>
T Reduced(T f0, T f1, T f2, T f3, int mode)
{
    // f0 and f1 form the top row, f2 and f3 the bottom one. 2 x 2 needs no padding, so the single
    // pixel of level 1 depends on these four values alone.
    Array2D<T> image = Image<T>(2, 2, [&](int x, int y) { return y == 0 ? (x == 0 ? f0 : f1) : (x == 0 ? f2 : f3); });
    MipMap2D map;
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(map.SetData(image, mode, -1, Quiet(), true).IsTrue());
    EXPECT_EQ(map.GetNumberOfLevels(), 2);
    return Pixel<T>(map, 1, 0, 0);
}

class MipMap2DTest : public MipMapFixture {};

}  // namespace

TEST_F(MipMap2DTest, LevelsHalveThePaddedRegionDownToOnePixel)
{
    MipMap2D map;
    const Array2D<unsigned char> image = Image<unsigned char>(9, 9, [](int x, int y) { return x + y; });
    ASSERT_TRUE(map.SetData(image, Box2D<int>(2, 3, 5, 3), 1, -1, Quiet(), true).IsTrue());
    // The 5 x 3 region pads to 8 x 4. Its valid part halves separately, rounding down but not
    // below one: 5 x 3, 2 x 1, 1 x 1, 1 x 1.
    EXPECT_EQ(Shapes(map), (std::vector<LevelShape>{
                               {8, 4, 0, 5, 3, 0}, {4, 2, 0, 2, 1, 0}, {2, 1, 0, 1, 1, 0}, {1, 1, 0, 1, 1, 0}}));
    // The levels take 32, 8, 2 and 1 bytes. The argument names the last level to include, so 1
    // gives 32 + 8 = 40. -1 means all of them, other negative values count as level 0, and values
    // past the end count as the last level.
    EXPECT_EQ(map.GetMemorySize(0), 32);
    EXPECT_EQ(map.GetMemorySize(-1), 43);
    EXPECT_EQ(map.GetMemorySize(-5), 32);
    EXPECT_EQ(map.GetMemorySize(1), 40);
    EXPECT_EQ(map.GetMemorySize(99), 43);
    EXPECT_TRUE(map.IsComplete());

    MipMap2D colours;
    const Array2D<Rgba> rgba = Image<Rgba>(5, 3, [](int x, int y) { return Red(x * y); });
    ASSERT_TRUE(colours.SetData(rgba, Box2D<int>(0, 0, 5, 3), 1, -1, Quiet(), true).IsTrue());
    EXPECT_EQ(colours.GetMemorySize(0), 128);

    MipMap2D wide;
    const Array2D<short> flat = Image<short>(8, 2, [](int x, int) { return short(x); });
    ASSERT_TRUE(wide.SetData(flat, 1, -1, Quiet(), false).IsTrue());
    // Once the height reaches 1, the width goes on halving by itself.
    EXPECT_EQ(Shapes(wide), (std::vector<LevelShape>{
                                {8, 2, 0, 8, 2, 0}, {4, 1, 0, 4, 1, 0}, {2, 1, 0, 2, 1, 0}, {1, 1, 0, 1, 1, 0}}));
}

TEST_F(MipMap2DTest, OnePixelPadsToTwoByTwo)
{
    const Array2D<unsigned char> image = Image<unsigned char>(3, 3, [](int x, int y) { return 10 * y + x + 1; });
    for (bool replicate : {true, false}) {
        MipMap2D map;
        ASSERT_TRUE(map.SetData(image, Box2D<int>(1, 2, 1, 1), 1, -1, Quiet(), replicate).IsTrue());
        ASSERT_EQ(map.GetNumberOfLevels(), 2);
        EXPECT_TRUE(map.IsComplete());
        // The source pixel at (1, 2) is 10 * 2 + 1 + 1 = 22.
        const unsigned char padding = replicate ? 22 : 0;
        EXPECT_EQ(Pixel<unsigned char>(map, 0, 0, 0), 22);
        EXPECT_EQ(Pixel<unsigned char>(map, 0, 1, 0), padding);
        EXPECT_EQ(Pixel<unsigned char>(map, 0, 0, 1), padding);
        EXPECT_EQ(Pixel<unsigned char>(map, 0, 1, 1), padding);
        // With zero padding the pairs average to 11 and 0, and those to 5 after truncation.
        EXPECT_EQ(Pixel<unsigned char>(map, 1, 0, 0), replicate ? 22 : 5);
    }
}

TEST_F(MipMap2DTest, ReductionsTruncateAsTheirPixelTypeDoes)
{
    // The pairs (1, 0) and (1, 2) truncate to 0 and 1, and those to 0, although the plain mean of
    // the four is 1.
    EXPECT_EQ(Reduced<unsigned char>(1, 0, 1, 2, 1), 0) << "pairwise truncation, not the mean of the four";
    EXPECT_EQ(Reduced<unsigned char>(10, 20, 30, 40, 1), 25);
    // The mean is 25 and the minimum 10, so the midpoint 17.5 truncates to 17. Mode 3 uses the
    // maximum: 25 and 40 give 32.5, stored as 32.
    EXPECT_EQ(Reduced<unsigned char>(10, 20, 30, 40, 2), 17);
    EXPECT_EQ(Reduced<unsigned char>(10, 20, 30, 40, 3), 32);
    // Truncation goes towards zero: -1.5 becomes -1, where rounding down would give -2.
    EXPECT_EQ(Reduced<short>(-3, 0, -3, 0, 1), -1);
    // The pairs give -140 and 35, their mean truncates to -52, and the midpoint with the minimum
    // of -300 is -176.
    EXPECT_EQ(Reduced<short>(-300, 20, 30, 40, 2), -176);
    const short a = -3, b = 0;
    EXPECT_EQ(MipMap::Average(&a, &b), -1);
    EXPECT_EQ(Reduced<Rgba>(Red(0), Red(0), Red(0), Red(2), 1).red, 1) << "the mean of the four, rounded half up";
    EXPECT_EQ(Reduced<Rgba>(Red(0), Red(0), Red(0), Red(1), 1).red, 0);
    // Colours round the same midpoints up: 17.5 becomes 18, and 32.5 becomes 33 in the next line.
    EXPECT_EQ(Reduced<Rgba>(Red(10), Red(20), Red(30), Red(40), 2).red, 18);
    EXPECT_EQ(Reduced<Rgba>(Red(10), Red(20), Red(30), Red(40), 3).red, 33);
    const ColorRgba<float> zero(0, 0, 0, 0), one(1, 1, 1, 1);
    EXPECT_FLOAT_EQ(MipMap::Average(&zero, &one).green, 0.5f);
    EXPECT_FLOAT_EQ(MipMap::Maximum(&zero, &one).alpha, 1.0f);
}

// Level 0 holds the region at its corner; padding repeats the nearest edge pixel or is zero. Both source kinds.
template <typename T>
void CheckLevelZero(const Array2D<T>& source, const Box2D<int>& region, bool replicate)
{
    Array2DLarge<T> large;
    large.Allocate(source.GetWidth(), source.GetHeight());
    for (int y = 0; y < source.GetHeight(); ++y)
        for (int x = 0; x < source.GetWidth(); ++x)
            large.GetRow(y)[x] = source[y][x];
    MipMap2D fromImage, fromLarge;
    ASSERT_TRUE(fromImage.SetData(source, region, 0, -1, Quiet(), replicate).IsTrue());
    // Mode 0 stops after level 0, so nothing but the copy and its padding is under test. The large
    // source holds the same pixels, so one expected value serves both maps.
    ASSERT_TRUE(fromLarge.SetData(large, region, 0, -1, Quiet(), replicate).IsTrue());
    ASSERT_EQ(fromImage.GetNumberOfLevels(), 1);
    const Array2D<T> level = LevelView<T>(fromImage, 0);
    const Array2D<T> other = LevelView<T>(fromLarge, 0);
    const int w = region.size.x, h = region.size.y;
    for (int y = 0; y < level.GetHeight(); ++y)
        for (int x = 0; x < level.GetWidth(); ++x) {
            const bool data = x < w && y < h;
            // Clamping the coordinates to the region finds the nearest edge pixel. For the region
            // at (1, 2) of size 5 x 3, level pixel (7, 3) comes from source pixel (1 + 4, 2 + 2) =
            // (5, 4), not from the image outside the region.
            const T expected = data || replicate
                                   ? source[region.position.y + Min(y, h - 1)][region.position.x + Min(x, w - 1)]
                                   : T();
            ASSERT_TRUE(level[y][x] == expected) << x << ", " << y;
            ASSERT_TRUE(other[y][x] == expected) << x << ", " << y;
        }
}

TEST_F(MipMap2DTest, PaddingRepeatsTheNearestEdgePixelOrIsZero)
{
    // No byte pixel is 0, so zero padding cannot be mistaken for copied data.
    const Array2D<unsigned char> bytes = Image<unsigned char>(7, 6, [](int x, int y) { return 1 + x + 7 * y; });
    const Array2D<short> shorts = Image<short>(7, 6, [](int x, int y) { return short(-100 * x + y); });
    const Array2D<Rgba> colours = Image<Rgba>(7, 6, [](int x, int y) { return Rgba(x, y, x * y, 200); });
    for (bool replicate : {true, false})
        for (const Box2D<int>& region : {Box2D<int>(1, 2, 5, 3), Box2D<int>(0, 0, 7, 6), Box2D<int>(6, 5, 1, 1)}) {
            CheckLevelZero(bytes, region, replicate);
            CheckLevelZero(shorts, region, replicate);
            CheckLevelZero(colours, region, replicate);
        }
}

TEST_F(MipMap2DTest, RefusalsBeforeLevelZeroKeepThePyramid)
{
    const Array2D<unsigned char> image = Image<unsigned char>(6, 4, [](int x, int) { return x; });
    MipMap2D map;
    ASSERT_TRUE(map.SetData(image, 1, -1, Quiet(), true).IsTrue());
    const std::vector<LevelShape> before = Shapes(map);

    // A level count of 0 is turned down before anything is touched, even though the region is
    // valid.
    ExpectFalse(map.SetData(image, Box2D<int>(0, 0, 2, 2), 1, 0, Quiet(), true));
    EXPECT_EQ(Shapes(map), before);
    // On the 6 x 4 image these run past the right edge, run past the bottom, start before the left
    // edge and start beyond the right one.
    for (const Box2D<int>& outside : {Box2D<int>(1, 0, 6, 4), Box2D<int>(0, 1, 6, 4), Box2D<int>(-1, 0, 2, 2),
                                      Box2D<int>(7, 0, 1, 1)}) {
        ExpectRefusal(map.SetData(image, outside, 1, -1, Quiet(), true), "MipMap2D", "SetData", "Invalid sub region");
        EXPECT_EQ(Shapes(map), before);
    }
    // 2 + 4 = 6 and 1 + 3 = 4, so the region ends exactly at both edges and is allowed.
    EXPECT_TRUE(map.SetData(image, Box2D<int>(2, 1, 4, 3), 1, -1, Quiet(), true).IsTrue()) << "ends at the edges";
}

TEST_F(MipMap2DTest, RefusalsAtLevelZeroEmptyTheMap)
{
    const Array2D<unsigned char> image = Image<unsigned char>(6, 4, [](int x, int) { return x; });
    MipMap2D map;
    ASSERT_TRUE(map.SetData(image, 1, -1, Quiet(), true).IsTrue());
    // A region without width lies inside the image, so it passes the bounds check. Level 0 then
    // refuses it, and by that time the old levels have been removed.
    ExpectRefusal(map.SetData(image, Box2D<int>(2, 2, 0, 1), 1, -1, Quiet(), true), "MipMap2D", "SetData",
                  "Invalid sub region");
    EXPECT_EQ(map.GetNumberOfLevels(), 0);

    // Rebuilt first, so that the empty image below has levels to clear.
    ASSERT_TRUE(map.SetData(image, 1, -1, Quiet(), true).IsTrue());
    const Array2D<unsigned char> empty;
    ExpectFalse(map.SetData(empty, Box2D<int>(0, 0, 0, 0), 1, -1, Quiet(), true));
    EXPECT_EQ(map.GetNumberOfLevels(), 0);
    EXPECT_FALSE(map.IsComplete());
    EXPECT_EQ(map.GetMemorySize(-1), 0);
}

TEST_F(MipMap2DTest, RegionsPastTheSupportedSizeAreRefusedBeforeAnyAllocation)
{
    // Sources that claim huge rows without holding them: the check must come before any pixel is read.
    Array2DLarge<unsigned char> wide;
    wide.Allocate(0, 1);
    wide.GetRow(0).Attach(nullptr, (1 << 30) + 1);
    Array2D<unsigned char> wideView;
    // The view claims its width over a null pointer, so reading even one pixel would crash the
    // test instead of failing an expectation.
    ASSERT_TRUE(wideView.SetData(nullptr, (1 << 30) + 1, 1));
    Array2D<Rgba> colourView;
    // Colours take 4 bytes per pixel, and here a width of about half that of the byte view is
    // already refused.
    ASSERT_TRUE(colourView.SetData(nullptr, (1 << 29) + 1, 1));
    MipMap2D map;
    ExpectRefusal(map.SetData(wideView, 1, -1, Quiet(), true), "MipMap2D", "SetData", "Invalid sub region");
    ExpectRefusal(map.SetData(colourView, 1, -1, Quiet(), true), "MipMap2D", "SetData", "Invalid sub region");
    EXPECT_EQ(map.GetNumberOfLevels(), 0);
    // No notice was raised, so the refusals did not come from a failed allocation.
    EXPECT_EQ(m_notices, 0);
}

TEST_F(MipMap2DTest, ModeAndLevelCountBoundThePyramid)
{
    const Array2D<short> image = Image<short>(16, 8, [](int x, int y) { return short(x * y); });
    struct Case {
        int mode, levels, expected;
    };
    // A 16 x 8 image has at most five levels: 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1. Modes 0 and 7
    // stop at the first whatever count is asked for, and a count of 99 is cut to five. Just the
    // full chain counts as complete.
    for (const Case& c : {Case{0, -1, 1}, Case{7, 5, 1}, Case{1, 1, 1}, Case{2, 2, 2}, Case{3, 3, 3},
                          Case{1, 99, 5}}) {
        MipMap2D map;
        ASSERT_TRUE(map.SetData(image, c.mode, c.levels, Quiet(), true).IsTrue());
        EXPECT_EQ(map.GetNumberOfLevels(), c.expected) << "mode " << c.mode << ", levels " << c.levels;
        EXPECT_EQ(map.IsComplete(), c.expected == 5);
    }
    MipMap2D map;
    // A count of 0 fails even with a mode that would ignore the count otherwise.
    ExpectFalse(map.SetData(image, 7, 0, Quiet(), true));
}

TEST_F(MipMap2DTest, AFailingAllocationKeepsTheLevelsBuiltSoFar)
{
    const Array2D<unsigned char> image = Image<unsigned char>(16, 16, [](int x, int y) { return x ^ y; });
    MipMap2D map;
    // Byte rows are 16, 8 and 4 bytes long on the first three levels, so the block size picks the
    // level that fails.
    FailByteBlocksOf(4);  // the rows of level 2
    ExpectRefusal(map.SetData(image, 1, -1, Quiet(), true), "MipMap2D", "ComputeMipMap",
                  "Could not allocate mipmap buffer");
    EXPECT_EQ(map.GetNumberOfLevels(), 2);
    EXPECT_EQ(map.GetSize(1).x, 8);
    EXPECT_EQ(m_notices, 1);

    // The rows of level 2 can exist by then, yet a level whose view cannot be made must not stay
    // in the pyramid.
    FailPointerTablesOf(4);  // the row table of the view of level 2
    ExpectRefusal(map.SetData(image, 1, -1, Quiet(), true), "MipMap2D", "ComputeMipMap",
                  "Could not allocate mipmap buffer");
    EXPECT_EQ(map.GetNumberOfLevels(), 2);

    // Failing this early is reported by SetData rather than ComputeMipMap, and no level remains.
    FailByteBlocksOf(16);  // the rows of level 0
    ExpectRefusal(map.SetData(image, 1, -1, Quiet(), true), "MipMap2D", "SetData", "Could not allocate mipmap buffer");
    EXPECT_EQ(map.GetNumberOfLevels(), 0);
}

TEST_F(MipMap2DTest, ACopyOwnsEqualLevels)
{
    const Array2D<Rgba> image = Image<Rgba>(5, 3, [](int x, int y) { return Rgba(x, y, 7, 255); });
    MipMap2D map;
    ASSERT_TRUE(map.SetData(image, 1, -1, Quiet(), true).IsTrue());
    MipMap2D copy(map);
    ASSERT_EQ(Shapes(copy), Shapes(map));
    for (int level = 0; level < map.GetNumberOfLevels(); ++level) {
        EXPECT_NE(copy.GetLevelBuffer(level), map.GetLevelBuffer(level));
        const Array2D<Rgba> a = LevelView<Rgba>(map, level), b = LevelView<Rgba>(copy, level);
        for (int y = 0; y < a.GetHeight(); ++y)
            for (int x = 0; x < a.GetWidth(); ++x)
                EXPECT_TRUE(a[y][x] == b[y][x]);
    }
    // (4, 2) is the last valid pixel of the 5 x 3 image. It is saved now because the map is
    // rebuilt from another image next, which the copy must not notice.
    const Rgba corner = Pixel<Rgba>(map, 0, 4, 2);
    ASSERT_TRUE(map.SetData(Image<Rgba>(2, 2, [](int, int) { return Red(1); }), 1, -1, Quiet(), true).IsTrue());
    EXPECT_TRUE(Pixel<Rgba>(copy, 0, 4, 2) == corner);
    EXPECT_EQ(copy.GetNumberOfLevels(), 4);

    MipMap2D& self = copy;
    // Self-assignment must not release the levels before copying them.
    copy = self;
    EXPECT_EQ(copy.GetNumberOfLevels(), 4);
    EXPECT_TRUE(Pixel<Rgba>(copy, 0, 4, 2) == corner);
    // Indices outside 0 to 3 are ignored.
    copy.RemoveLevel(-1);
    copy.RemoveLevel(4);
    EXPECT_EQ(copy.GetNumberOfLevels(), 4);
    // The later levels move down by one, so index 1 now holds the former level 2. The assignment
    // below has to carry over this chain with its gap as it stands.
    copy.RemoveLevel(1);
    EXPECT_EQ(Shapes(copy)[1], (LevelShape{2, 1, 0, 1, 1, 0}));
    map = copy;
    EXPECT_EQ(Shapes(map), Shapes(copy));
}
