/*
 * Pins down the arithmetic of boxes in one, two and three dimensions, which are stored as a
 * position plus an extent. The cases concentrate on the borders: points on a face, boxes that
 * merely touch, flat or inverted boxes, and rounding when coordinate types change. Expected values
 * are written out as position first, then size.
 */
#include "Tools/Box1D.h"
#include "Tools/Box2D.h"
#include "Tools/Box3D.h"

#include <gtest/gtest.h>

using namespace Tessarin::Tools;

namespace {

void ExpectBox(const Box3D<float>& b, float x, float y, float z, float w, float h, float d)
{
    EXPECT_FLOAT_EQ(b.GetX(), x);
    EXPECT_FLOAT_EQ(b.GetY(), y);
    EXPECT_FLOAT_EQ(b.GetZ(), z);
    EXPECT_FLOAT_EQ(b.GetWidth(), w);
    EXPECT_FLOAT_EQ(b.GetHeight(), h);
    EXPECT_FLOAT_EQ(b.GetDepth(), d);
}

}  // namespace

TEST(Box3D, ContainsHonoursFlagsWithARelativeTolerance)
{
    // With flags 21 the low x face counts as inside and the high one does not. Being 5e-8 outside
    // still passes for an included face, 1e-6 does not, and with no flags the tolerance gives
    // nothing away. A point on the high z face needs that face's own flag; those of x and y do not
    // help.
    const Box3D<float> box(0, 0, 0, 10, 10, 10);
    struct Case {
        Point3D<float> p;
        int flags;
        bool inside;
    };
    const Case cases[] = {
        {{10, 5, 5}, 21, false}, {{10, 5, 5}, 63, true},   {{0, 5, 5}, 21, true},
        {{-5e-8f, 5, 5}, 21, true}, {{-1e-6f, 5, 5}, 21, false}, {{-5e-8f, 5, 5}, 0, false},
        {{5, 5, 10}, IncludeMaxX | IncludeMaxY, false}, {{5, 5, 10}, IncludeMaxZ, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(box.Contains(c.p, c.flags), c.inside) << c.p.x << "," << c.p.z << " flags " << c.flags;
    // A box without extent contains nothing, not even its own corner with all faces included.
    EXPECT_FALSE(Box3D<float>().Contains({0, 0, 0}, 63));
    // A NaN coordinate is never inside.
    EXPECT_FALSE(Box3D<float>(0, 0, 0, 1, 1, 1).Contains({std::nanf(""), 0.5f, 0.5f}, 63));
}

TEST(Box3D, IntersectGivesTheOverlapOrTheAllZeroBox)
{
    const Box3D<float> a(0, 0, 0, 1, 1, 1);
    // Touching faces give a box of zero width that keeps its place at x = 1, while a gap gives
    // zeros throughout.
    ExpectBox(a.Intersect({1, 0, 0, 1, 1, 1}), 1, 0, 0, 0, 1, 1);
    ExpectBox(a.Intersect({2, 0, 0, 1, 1, 1}), 0, 0, 0, 0, 0, 0);
    // On x the overlap runs from 0.5 to 1, on y from 0 to 0.5, and on z from 0.25 to 0.75.
    ExpectBox(a.Intersect({0.5f, -1, 0.25f, 2, 1.5f, 0.5f}), 0.5f, 0, 0.25f, 0.5f, 0.5f, 0.5f);
    const Box3D<int> vi(0, 0, 0, 4, 4, 4);
    EXPECT_TRUE(vi.Intersect({2, 2, 2, 4, 4, 4}) == Box3D<int>(2, 2, 2, 2, 2, 2));
    EXPECT_TRUE(vi.Intersect({0, 0, 5, 4, 4, 4}).IsEmpty());
}

TEST(Box3D, UnionKeepsFlatBoxesAndDropsBoxesWithoutRegion)
{
    const Box3D<float> a(0, 0, 0, 1, 1, 1);
    ExpectBox(a.Union({2, -1, 0, 1, 1, 3}), 0, -1, 0, 3, 2, 3);
    // The box of a one-slice section has zero depth and still widens the union.
    ExpectBox(a.Union({5, 5, 5, 1, 1, 0}), 0, 0, 0, 6, 6, 5);
    ExpectBox(Box3D<float>(5, 5, 5, 1, 1, 0).Union(a), 0, 0, 0, 6, 6, 5);
    ExpectBox(Box3D<float>().Union({5, 5, 5, 1, 1, 0}), 5, 5, 5, 1, 1, 0);
    // Two flat boxes at z = 0 and z = 3 span a depth of 3 between them.
    ExpectBox(Box3D<float>(5, 5, 0, 1, 1, 0).Union({5, 5, 3, 1, 1, 0}), 5, 5, 0, 1, 1, 3);
    // No extent at all, or an inverted axis, adds nothing.
    ExpectBox(Box3D<float>(9, 9, 9, 0, 0, 0).Union(a), 0, 0, 0, 1, 1, 1);
    ExpectBox(a.Union({9, 9, 9, 1, -1, 1}), 0, 0, 0, 1, 1, 1);
    ExpectBox(Box3D<float>(9, 9, 9, -1, 1, 1).Union(a), 0, 0, 0, 1, 1, 1);
}

TEST(Box3D, IncludeInflateAndCenter)
{
    Box3D<float> b(0, 0, 0, 1, 1, 1);
    b.Include({5, 5, 5});
    ExpectBox(b, 0, 0, 0, 5, 5, 5);
    Box3D<float> c(0, 0, 0, 1, 1, 1);
    // Moving the low side to -1 also widens the box to 2, so its right side stays at 1.
    c.Include({-1, 0, 0});
    ExpectBox(c, -1, 0, 0, 2, 1, 1);
    Box3D<float> d(0, 0, 0, 2, 2, 2);
    // Each face moves out by 1, so sizes grow by 2 and the center stays put.
    d.Inflate(1, 1, 1);
    ExpectBox(d, -1, -1, -1, 4, 4, 4);
    EXPECT_TRUE(d.GetCenter() == Point3D<float>(1, 1, 1));
}

TEST(Box3D, BoundsAlongATurnedFrame)
{
    const Box3D<float> b(0, 0, 0, 2, 2, 2);
    // The frame's origin at 7 leaves the result unshifted; here only the axis directions matter.
    const Frame3D<float> axes({7, 7, 7}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    ExpectBox(b.GetBoundsAlongFrame(axes), 0, 0, 0, 2, 2, 2);
    // Turned 45 degrees about Z: the cube's extent along each turned axis is the full diagonal.
    const float h = 0.70710678f;
    const Frame3D<float> turned({0, 0, 0}, {h, h, 0}, {-h, h, 0}, {0, 0, 1});
    const Box3D<float> r = b.GetBoundsAlongFrame(turned);
    // As h * h is 0.5, x starts at 1 - 2 = -1 and the width is 4. The turned square reaches 2h
    // from the center along both of its axes, and its corner lies (2h + 2h) * h = 2 away along x.
    EXPECT_NEAR(r.GetX(), 1 - 2 * h * 2 * h, 1e-5f);
    EXPECT_NEAR(r.GetWidth(), 4 * h * 2 * h, 1e-5f);
    EXPECT_NEAR(r.GetZ(), 0, 1e-6f);
    EXPECT_NEAR(r.GetDepth(), 2, 1e-6f);
}

TEST(Box2D, IntegerContainsIsExactAndArithmeticTouchesAllFields)
{
    const Box2D<int> r(0, 0, 10, 10);
    EXPECT_TRUE(r.Contains({10, 0}, IncludeMinX | IncludeMaxX | IncludeMinY | IncludeMaxY));
    EXPECT_FALSE(r.Contains({10, 0}, IncludeMinX | IncludeMinY));
    // Same rule as in three dimensions: no extent, no points, whatever the flags.
    EXPECT_FALSE(Box2D<int>(3, 3, 0, 0).Contains({3, 3}, 15));
    EXPECT_TRUE(r.Intersect({5, -5, 10, 10}) == Box2D<int>(5, 0, 5, 5));
    EXPECT_EQ(r.GetRight(), 10);

    const Box2D<float> sum = Box2D<float>(1, 2, 3, 4) + Box2D<float>(1, 1, 1, 1);
    EXPECT_TRUE(sum == Box2D<float>(2, 3, 4, 5));
    const Box2D<float> converted = Box2D<int>(1, 2, 3, 4);
    EXPECT_TRUE(converted * 2.0f == Box2D<float>(2, 4, 6, 8));
    EXPECT_TRUE(Box2D<float>(0, 0, 1, 1).Contains({0.5f, 1.0f}, IncludeMaxY));
    // Equality of float boxes tolerates a difference of a millionth at 1, but not one of 0.0001 at
    // 3.
    EXPECT_TRUE(Box2D<float>(1, 2, 3, 4) == Box2D<float>(1.000001f, 2, 3, 4));
    EXPECT_FALSE(Box2D<float>(1, 2, 3, 4) == Box2D<float>(1, 2, 3.0001f, 4));
    // Conversion to int cuts toward zero, so -1.5 becomes -1 and not -2.
    const Box2D<int> truncated = Box2D<float>(1.9f, -1.5f, 3.2f, 4.99f);
    EXPECT_TRUE(truncated == Box2D<int>(1, -1, 3, 4));
}

TEST(Box1D, TouchingRangesMeetInAnEmptyRange)
{
    const Box1D<int> a(0, 5);
    // The ranges 0 to 5 and 5 to 8 share just the point 5. The result is empty but keeps that
    // position, unlike the zeros returned for a real gap.
    const Box1D<int> touch = a.Intersect({5, 3});
    EXPECT_TRUE(touch == Box1D<int>(5, 0));
    EXPECT_TRUE(touch.IsEmpty());
    EXPECT_TRUE(a.Intersect({6, 3}) == Box1D<int>(0, 0));
    // The range 2 to 12 is cut off at 5, leaving a length of 3.
    EXPECT_TRUE(a.Intersect({2, 10}) == Box1D<int>(2, 3));
}
