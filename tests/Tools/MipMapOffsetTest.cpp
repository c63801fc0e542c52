/*
 * Checks how MipMap2D finds the offset between two slices, from the whole coarse-to-fine search
 * down to its single steps. Pyramid builds slices shifted by a known amount, so the searched
 * offset can be compared with the true one. The other tests use the search's early exits and call
 * Refine, SearchCentre and PixelDifference directly with small numbers whose results can be worked
 * out by hand.
 */
#include "Tools/MipMap2D.h"

#include "MipMapTesting.h"
#include "Tools/Array2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Tessarin::Tools;
using namespace MipMapTesting;
using Candidate = MipMap2D::OffsetCandidate;
using Params = MipMap2D::OffsetParams;

namespace {

// A smooth 16-bit slice, as a scanner gives: broad waves and a bright blob.
short Smooth(double x, double y)
{
    // The blob peaks at (120, 140), inside the 256-pixel slice, and breaks the repetition of the
    // waves.
    const double blob = std::exp(-((x - 120) * (x - 120) + (y - 140) * (y - 140)) / 1800.0);
    return short(1000 + 600 * std::sin(x / 19.0) * std::cos(y / 23.0) + 900 * blob + 2 * x - y);
}

// The complete pyramid (mode 3, edges replicated) of a size x size slice whose pixel (x, y) is Smooth(x - sx,
// y - sy), so that it is the plain slice shifted by (sx, sy).
MipMap2D Pyramid(int size, int sx, int sy)
{
    Array2D<short> image;
    image.Allocate(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image[y][x] = Smooth(x - sx, y - sy);
    MipMap2D map;
    EXPECT_TRUE(map.SetData(image, 3, -1, Quiet(), true).IsTrue());
    return map;
}

Params ScannerParams()
{
    Params params;
    // A 256-pixel slice is 8 pixels wide at level 5, exactly minSize and still more than twice the
    // search radius.
    params.maxLevel = 5;
    params.minSize = 8;
    params.searchRadius = 3;
    return params;
}

}  // namespace

TEST(MipMapOffset, FindsTheShiftOfASmoothSliceCoarseToFine)
{
    const MipMap2D a = Pyramid(256, 0, 0);
    const MipMap2D b = Pyramid(256, 7, -3);
    float x = 0, y = 0;
    // The offset is where a's content lies in b, so it equals b's shift, and exchanging the maps
    // below negates it. One pixel of error is allowed.
    ASSERT_TRUE(a.ComputeOffsetToB<short>(b, x, y, Quiet(), ScannerParams()).IsTrue());
    EXPECT_NEAR(x, 7.0f, 1.0f);
    EXPECT_NEAR(y, -3.0f, 1.0f);
    ASSERT_TRUE(b.ComputeOffsetToB<short>(a, x, y, Quiet(), ScannerParams()).IsTrue());
    EXPECT_NEAR(x, -7.0f, 1.0f);
    EXPECT_NEAR(y, 3.0f, 1.0f);
}

TEST(MipMapOffset, LevelsThatCannotBeSearchedHandBackTheGivenEstimate)
{
    const MipMap2D a = Pyramid(16, 0, 0);
    const MipMap2D b = Pyramid(16, 1, 1);
    MipMap2D single;
    Array2D<short> image;
    image.Allocate(16, 16);
    image.Fill(4);
    ASSERT_TRUE(single.SetData(image, 0, -1, Quiet(), true).IsTrue());
    const MipMap2D empty;
    // The case holds a reference, so the maps must outlive the list.
    struct Case {
        const char* what;
        const MipMap2D& other;
        int level, maxLevel, minSize, radius;
    };
    // For the size cases the side is 16: it is below a minSize of 32 and below twice the radius 9,
    // which is 18.
    const std::vector<Case> cases{
        {"level above maxLevel", b, 4, 3, 1, 1},
        {"too few levels", single, 1, 3, 1, 1},
        {"no levels", empty, 0, 3, 1, 1},
        {"below minSize", b, 0, 3, 32, 2},
        {"below twice the radius", b, 0, 3, 1, 9},
        {"no radius", b, 0, 3, 1, 0},
        {"negative radius", b, 0, 3, 1, -2},
    };
    for (const Case& c : cases) {
        Params params;
        params.level = c.level;
        params.maxLevel = c.maxLevel;
        params.minSize = c.minSize;
        params.searchRadius = c.radius;
        params.offsetX = 1.5f;
        params.offsetY = -2.25f;
        float x = 0, y = 0;
        // Not being able to search is no failure: the call succeeds and must overwrite the zeros
        // in x and y with the given estimate.
        EXPECT_TRUE(a.ComputeOffsetToB<short>(c.other, x, y, Quiet(), params).IsTrue()) << c.what;
        EXPECT_EQ(x, 1.5f) << c.what;
        EXPECT_EQ(y, -2.25f) << c.what;
    }
}

TEST(MipMapOffset, TheBestFourCandidatesWeighByTheirErrors)
{
    float x = 0, y = 0;
    // Each candidate is x, y and error. The expected weights are ((5 - error) / (5 - 1)) squared,
    // from the best error 1 to the fourth best 5: errors 1, 2, 3 and 5 weigh 1, 0.5625, 0.25 and
    // 0. So (4, 1) adds nothing and y stays 0, and the candidate with error 7 is dropped.
    MipMap2D::Refine({{9, 9, 7}, {3, 0, 3}, {1, 0, 1}, {4, 1, 5}, {2, 0, 2}}, x, y);
    EXPECT_FLOAT_EQ(x, (1 + 0.5625f * 2 + 0.25f * 3) / 1.8125f);
    EXPECT_FLOAT_EQ(y, 0.0f);

    MipMap2D::Refine({{5, -2, 1e-6f}}, x, y);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(y, -2.0f);
    // Here the best and worst errors coincide, so that ratio would be 0 / 0; plain averaging gives
    // (2, 0) instead.
    MipMap2D::Refine({{1, 2, 4}, {3, -2, 4}}, x, y);
    EXPECT_EQ(x, 2.0f) << "equal errors above the tolerance weigh 1 each";
    EXPECT_EQ(y, 0.0f);
    MipMap2D::Refine({{6, 2, 4}}, x, y);
    EXPECT_EQ(x, 6.0f);
    // An empty list writes zeros rather than leaving the previous 6 in x.
    MipMap2D::Refine({}, x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
}

TEST(MipMapOffset, SearchCentresRoundHalfAwayFromZero)
{
    EXPECT_EQ(MipMap2D::SearchCentre(2.5f), 3);
    // Adding 0.5 and truncating would give -2 here, making the search lopsided between positive
    // and negative offsets.
    EXPECT_EQ(MipMap2D::SearchCentre(-2.5f), -3);
    EXPECT_EQ(MipMap2D::SearchCentre(-0.4f), 0);
    EXPECT_EQ(MipMap2D::SearchCentre(1.49f), 1);
}

TEST(MipMapOffset, WithoutClampingShiftsOutsideBAddNoCandidate)
{
    const MipMap2D a = Pyramid(32, 0, 0);
    const MipMap2D b = Pyramid(32, 0, 0);
    Params params;
    // Only level 0 is searched. The slices are equal, but their true offset 0 is far out of reach
    // from 1000.
    params.maxLevel = 0;
    params.minSize = 8;
    params.clampToEdge = false;
    params.offsetX = 1000;
    float x = 0, y = 0;
    ASSERT_TRUE(a.ComputeOffsetToB<short>(b, x, y, Quiet(), params).IsTrue());
    EXPECT_EQ(x, 1000.0f) << "no candidate: the doubled coarser estimate";
    EXPECT_EQ(y, 0.0f);

    // Centred on B's last padded column and row, only the shift (-2, -2) still meets B: the refinement is that
    // shift, added to the estimate itself (30.5), not to its rounded centre (31).
    params.offsetX = 30.5f;
    params.offsetY = 30.5f;
    ASSERT_TRUE(a.ComputeOffsetToB<short>(b, x, y, Quiet(), params).IsTrue());
    // 30.5 - 2 = 28.5; starting from the rounded centre would give 29.
    EXPECT_FLOAT_EQ(x, 28.5f);
    EXPECT_FLOAT_EQ(y, 28.5f);
}

TEST(MipMapOffset, ColourDifferencesAreWeightedByAlpha)
{
    using Rgba = ColorRgba<unsigned char>;
    // The channels differ by 100 and 30, and the result is the larger difference, not their sum
    // 130.
    EXPECT_FLOAT_EQ(MipMap2D::PixelDifference(Rgba(200, 10, 0, 255), Rgba(100, 40, 0, 255)), 100.0f);
    // One opaque pixel is enough for full weight, and the difference in alpha itself is not
    // counted. Only when both are transparent, as below, does the colour stop mattering.
    EXPECT_FLOAT_EQ(MipMap2D::PixelDifference(Rgba(200, 10, 0, 0), Rgba(100, 40, 0, 255)), 100.0f);
    EXPECT_FLOAT_EQ(MipMap2D::PixelDifference(Rgba(200, 10, 0, 0), Rgba(100, 40, 0, 0)), 0.0f);
    EXPECT_FLOAT_EQ(MipMap2D::PixelDifference<short>(-5, 7), 12.0f);
}
