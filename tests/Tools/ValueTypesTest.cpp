/*
 * Covers the small value types for geometry and colour: points, vectors, rays, frames and RGBA
 * colours with their HLS form. Equality on their floating-point versions is tolerant, so a check
 * with == only shows that values are close; where the exact value matters, the tests compare
 * single components with EXPECT_EQ. Several types convert implicitly into each other, and the
 * tests show where this loses precision.
 */
#include "Tools/ColorRgba.h"
#include "Tools/Frame3D.h"
#include "Tools/Point3D.h"
#include "Tools/Ray3D.h"
#include "Tools/Vector2D.h"
#include "Tools/Vector3D.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tessarin::Tools;

TEST(Point3D, NormalizeLeavesVectorsWithinTheToleranceAlone)
{
    Point3D<float> p(3, 4, 0);
    EXPECT_TRUE(p.Normalize());
    EXPECT_FLOAT_EQ(p.x, 0.6f);
    EXPECT_FLOAT_EQ(p.y, 0.8f);
    EXPECT_EQ(p.z, 0.0f);

    Point3D<float> tiny(1e-6f, 0, 0);
    // A length of 1e-6 is within the tolerance, so the vector stays as it was. Callers that need a
    // unit vector have to look at the result.
    EXPECT_FALSE(tiny.Normalize());
    EXPECT_EQ(tiny.x, 1e-6f);

    Point3D<float> zero;
    zero.Normalize();
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_FALSE(std::isnan(zero.y));

    Point3D<float> notANumber(std::nanf(""), 0, 0);
    notANumber.Normalize();
    EXPECT_TRUE(std::isnan(notANumber.x));
    // Dividing by the NaN length would have made y NaN too, so this shows that the vector was left
    // alone.
    EXPECT_EQ(notANumber.y, 0.0f);
}

TEST(Point3D, EqualityIsTolerantAndNaNIsLeftOutOfIsNotEqual)
{
    const Point3D<float> a(1, 2, 3);
    // A difference of 1e-6 is within the tolerance, and one of 1e-4 is not.
    EXPECT_TRUE(a == Point3D<float>(1.000001f, 2, 3));
    EXPECT_FALSE(a == Point3D<float>(1.0001f, 2, 3));
    const Point3D<float> withNaN(std::nanf(""), 2, 3);
    EXPECT_TRUE(withNaN != a);
    // With NaN the two forms disagree: != is true, while IsNotEqual is false. They cannot be
    // swapped where NaN may occur.
    EXPECT_FALSE(withNaN.IsNotEqual(a));
    EXPECT_TRUE(Point3D<float>(1.0001f, 2, 3).IsNotEqual(a));
}

TEST(Point3D, CrossProjectionAndDistance)
{
    const Point3D<double> c = Point3D<double>::Cross({1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(c.x, 0.0);
    EXPECT_EQ(c.y, 0.0);
    EXPECT_EQ(c.z, 1.0);
    // The factor is the dot product over the squared length of the second vector, 8 / 16 = 0.5. It
    // counts multiples of that vector, so the projection is 0.5 * (4, 0, 0).
    EXPECT_DOUBLE_EQ(Point3D<double>::ProjectionFactor({2, 2, 0}, {4, 0, 0}), 0.5);
    const Point3D<double> projected = Point3D<double>::ProjectOnto({2, 2, 0}, {4, 0, 0});
    EXPECT_DOUBLE_EQ(projected.x, 2.0);
    // The difference is (3, 4, 0), which has length 5.
    EXPECT_FLOAT_EQ(Point3D<float>::Distance({1, 1, 1}, {4, 5, 1}), 5.0f);
}

TEST(Point3D, DoubleToFloatRoundsAndDoesNotRoundTrip)
{
    const Point3D<double> d(0.1, 0.2, 0.3);
    const Point3D<float> f = d;
    const Vector3D<float> v = d;
    EXPECT_EQ(f.x, 0.1f);
    EXPECT_EQ(v.z, 0.3f);
    const Point3D<double> back = f;
    // Widening keeps the value already rounded to float, so 0.1 does not come back.
    EXPECT_NE(back.x, 0.1);
    EXPECT_EQ(back.x, double(0.1f));
}

TEST(Vector2D, IntegerComparisonIsExactAndConvertsToFloat)
{
    EXPECT_TRUE(Vector2D<int>(2, 3) == Vector2D<int>(2, 3));
    EXPECT_FALSE(Vector2D<int>(2, 3) == Vector2D<int>(2, 4));
    const Vector2D<float> f = Vector2D<int>(2, 3);
    EXPECT_EQ(f.y, 3.0f);
    EXPECT_FLOAT_EQ(Vector2D<float>(3, 4).Length(), 5.0f);
}

TEST(Ray3D, GetPointIsInMultiplesOfTheDirection)
{
    // The direction is not normalized: with length 10, parameter 1 gives z = 3 + 10 = 13, and -0.5
    // goes behind the origin to 3 - 5 = -2.
    const Ray3D<float> ray({1, 2, 3}, {0, 0, 10});
    EXPECT_TRUE(ray.GetPoint(0) == ray.origin);
    EXPECT_TRUE(ray.GetPoint(1) == Point3D<float>(1, 2, 13));
    EXPECT_TRUE(ray.GetPoint(-0.5f) == Point3D<float>(1, 2, -2));
}

TEST(Frame3D, DefaultIsTheWorldFrameAndLocalAndWorldFormsAreInverse)
{
    const Frame3D<float> world;
    EXPECT_TRUE(world.xAxis == Point3D<float>(1, 0, 0));
    EXPECT_TRUE(world.zAxis == Point3D<float>(0, 0, 1));
    // Axes of length 2 along -Y, +X and +Z around (1, 1, 1).
    const Frame3D<float> f({1, 1, 1}, {0, -2, 0}, {2, 0, 0}, {0, 0, 2});
    // Relative to the origin the point is (2, -1, 1). Its dot products with the axes are 2, 4 and
    // 2, and dividing by the squared axis length 4 gives (0.5, 1, 0.5). Without that division,
    // axes that are not of unit length would give wrong coordinates.
    const Point3D<float> local = f.ToLocalPoint({3, 0, 2});
    EXPECT_TRUE(local == Point3D<float>(0.5f, 1, 0.5f));
    EXPECT_TRUE(f.ToWorldPoint(local.x, local.y, local.z) == Point3D<float>(3, 0, 2));
    // Vectors ignore the origin: the dot product with the x axis is -8, and -8 / 4 = -2.
    EXPECT_TRUE(f.ToLocalVector({0, 4, 0}) == Point3D<float>(-2, 0, 0));
    EXPECT_TRUE(f.ToWorldVector(-2, 0, 0) == Point3D<float>(0, 4, 0));
}

TEST(Frame3D, EqualityComparesOriginAndAllAxes)
{
    const Frame3D<float> f({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    Frame3D<float> g = f;
    EXPECT_TRUE(f == g);
    // Changes the last component of the last axis, which a comparison that stopped early would
    // miss.
    g.zAxis.z = 1.001f;
    EXPECT_TRUE(f != g);
}

TEST(ColorRgba, HlsFollowsTheLargestAndSmallestChannel)
{
    struct Case {
        ColorRgba<float> color;
        float hue, lightness, saturation;
    };
    // Hue is in degrees and lightness is the mean of the largest and smallest channel. For (0.2,
    // 0.1, 0.1) the saturation is 0.1 / 0.3; for (1, 0.8, 0.8) it is 0.2 / (2 - 1.8) = 1. Grey has
    // no hue and reports 0, and magenta gives 300 and not -60.
    const Case cases[] = {
        {{1, 0, 0, 1}, 0, 0.5f, 1},          {{0, 1, 0, 1}, 120, 0.5f, 1},
        {{0, 0, 1, 0.5f}, 240, 0.5f, 1},     {{0.5f, 0.5f, 0.5f, 1}, 0, 0.5f, 0},
        {{0.2f, 0.1f, 0.1f, 1}, 0, 0.15f, 1.0f / 3.0f},  // below half: range over the sum
        {{1, 0.8f, 0.8f, 1}, 0, 0.9f, 1},                // above half: range over 2 - sum
        {{1, 0, 1, 1}, 300, 0.5f, 1},
    };
    for (const Case& c : cases) {
        const ColorHls hls = c.color.ToHls();
        EXPECT_NEAR(hls.hue, c.hue, 1e-4f);
        EXPECT_NEAR(hls.lightness, c.lightness, 1e-6f);
        EXPECT_NEAR(hls.saturation, c.saturation, 1e-6f);
        EXPECT_EQ(hls.alpha, c.color.alpha);
        // Converting back has to restore every channel, with alpha passed through unchanged.
        const ColorRgba<float> back = ColorRgba<float>::FromHls(hls);
        EXPECT_NEAR(back.red, c.color.red, 1e-6f);
        EXPECT_NEAR(back.green, c.color.green, 1e-6f);
        EXPECT_NEAR(back.blue, c.color.blue, 1e-6f);
        EXPECT_EQ(back.alpha, c.color.alpha);
    }
}

TEST(ColorRgba, ArithmeticIsPerChannel)
{
    const ColorRgba<float> sum = ColorRgba<float>(0.1f, 0.2f, 0.3f, 0.5f) + ColorRgba<float>(0.1f, 0, 0, 0.5f);
    EXPECT_FLOAT_EQ(sum.red, 0.2f);
    EXPECT_FLOAT_EQ(sum.alpha, 1);
    ColorRgba<float> scaled(1, 0.5f, 0, 1);
    // Scales alpha along with the colour channels, so an opaque colour becomes half transparent.
    scaled *= 0.5f;
    EXPECT_TRUE(scaled == ColorRgba<float>(0.5f, 0.25f, 0, 0.5f));
}

TEST(ColorRgba, FromHlsClampsOutOfRangeInput)
{
    ColorHls hls;
    hls.hue = 480;  // wraps to 120
    hls.lightness = 1.3f;
    hls.saturation = 1;
    hls.alpha = 2;
    // Lightness is clamped to 1, which is white whatever the hue, and alpha 2 becomes 1.
    const ColorRgba<float> white = ColorRgba<float>::FromHls(hls);
    EXPECT_FLOAT_EQ(white.red, 1);
    EXPECT_FLOAT_EQ(white.green, 1);
    EXPECT_EQ(white.alpha, 1);
    hls.lightness = 0.5f;
    hls.alpha = -1;
    const ColorRgba<float> green = ColorRgba<float>::FromHls(hls);
    EXPECT_NEAR(green.green, 1, 1e-6f);
    EXPECT_NEAR(green.red, 0, 1e-6f);
    EXPECT_EQ(green.alpha, 0);
}
