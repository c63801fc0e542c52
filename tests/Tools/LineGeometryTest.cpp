#include "Tools/Geometry.h"
#include "Tools/Line3D.h"
#include "Tools/Ray3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Tessarin::Tools;
using Tessarin::Math::Line3D;

using P = Point3D<float>;

TEST(Angles, AngleAndSignedAngle)
{
    EXPECT_FLOAT_EQ(Angle(P(1, 0, 0), P(0, 1, 0)), std::numbers::pi_v<float> / 2);
    EXPECT_EQ(CosAngle(P(0.1f, 0.7f, 0.3f), P(0.2f, 1.4f, 0.6f)), 1.0f);
    EXPECT_EQ(Angle(P(0.1f, 0.7f, 0.3f), P(0.3f, 2.1f, 0.9f)), 0.0f);
    EXPECT_FLOAT_EQ(SignedAngle(P(0, 0, -1), P(0, 1, 0), P(0, 0, 1)), 3 * std::numbers::pi_v<float> / 2);
    EXPECT_FLOAT_EQ(SignedAngle(P(0, 0, 1), P(0, 1, 0), P(0, 0, 1)), std::numbers::pi_v<float> / 2);
    EXPECT_EQ(SignedAngle(P(0, 2, 0), P(0, 1, 0), P(0, 0, 1)), 0.0f);
    EXPECT_TRUE(std::isnan(SignedAngle(P(0, 0, 0), P(0, 1, 0), P(0, 0, 1))));
}

TEST(Line3D, ClosestPoints)
{
    const Line3D<double> xAxis({0, 0, 0}, {1, 0, 0});
    double s = 7;
    double t = 7;
    EXPECT_FALSE(xAxis.ClosestPoints(Line3D<double>({0, 1, 0}, {2, 0, 0}), s, t, false, 100));
    EXPECT_EQ(s, 7);
    const Line3D<double> above({0, 0, 1}, {0, 1, 0});
    EXPECT_TRUE(xAxis.ClosestPoints(above, s, t, false, 1.0));
    EXPECT_EQ(s, 0);
    EXPECT_EQ(t, 0);
    EXPECT_FALSE(xAxis.ClosestPoints(above, s, t, false, 0.9));

    // With segments: a parameter just above 1 passes, one just below 0 fails but is still written.
    EXPECT_TRUE(xAxis.ClosestPoints(Line3D<double>({1 + 5e-9, -0.5, 1}, {0, 1, 0}), s, t, true, 2));
    EXPECT_FALSE(xAxis.ClosestPoints(Line3D<double>({-1e-10, -0.5, 1}, {0, 1, 0}), s, t, true, 2));
    EXPECT_DOUBLE_EQ(s, -1e-10);
}

TEST(Line3D, IntersectPlane)
{
    const Line3D<double> floor({0, 0, 0}, {0, 0, 1});
    double t = 9;
    EXPECT_TRUE(Line3D<double>({1, 1, 4}, {0, 0, -2}).IntersectPlane(floor, t));
    EXPECT_DOUBLE_EQ(t, 2);
    EXPECT_TRUE(Line3D<double>({3, 3, 0}, {1, 0, 0}).IntersectPlane(floor, t));
    EXPECT_EQ(t, 0);
    t = 9;
    EXPECT_FALSE(Line3D<double>({0, 0, 1}, {1, 0, 0}).IntersectPlane(floor, t));
    EXPECT_EQ(t, 9);
}

TEST(Line3D, IntersectUnitSphere)
{
    const Sphere3D<double> unit({0, 0, 0}, 1);
    struct Case {
        Point3D<double> origin;
        double t;
    };
    const Case cases[] = {{{0, 0, -5}, 4}, {{0, 0, 0}, 1}, {{0, 0, 5}, -4}, {{0, 0, -1}, 0}};
    for (const Case& c : cases) {
        double t = 99;
        EXPECT_TRUE(Line3D<double>(c.origin, {0, 0, 1}).IntersectSphere(unit, t)) << c.origin.z;
        EXPECT_DOUBLE_EQ(t, c.t) << c.origin.z;
    }
    double t = 99;
    EXPECT_FALSE(Line3D<double>({0, 2, -5}, {0, 0, 1}).IntersectSphere(unit, t));
    EXPECT_EQ(t, 99);
    // An origin on the sphere: q is 0 and the far root is not a number, yet the answer is the origin.
    EXPECT_TRUE(Line3D<double>({1, 0, 0}, {0, 0, 1}).IntersectSphere(unit, t));
    EXPECT_EQ(t, 0);
}

TEST(Line3D, IntersectCylinder)
{
    double t = 0;
    double fraction = 0;
    const Line3D<double> across({-5, 0, 0.5}, {1, 0, 0});
    EXPECT_TRUE(across.IntersectCylinder({0, 0, 0}, {0, 0, 1}, 1, t, fraction, true));
    EXPECT_DOUBLE_EQ(t, 4);
    EXPECT_DOUBLE_EQ(fraction, 0.5);
    EXPECT_FALSE(Line3D<double>({0.5, 0, 0}, {0, 0, 1}).IntersectCylinder({0, 0, 0}, {0, 0, 1}, 1, t, fraction,
                                                                            false));
    EXPECT_FALSE(Line3D<double>({-5, 2, 0.5}, {1, 0, 0}).IntersectCylinder({0, 0, 0}, {0, 0, 1}, 1, t, fraction,
                                                                            false));
    const Line3D<double> beyond({-5, 0, 3}, {1, 0, 0});
    EXPECT_TRUE(beyond.IntersectCylinder({0, 0, 0}, {0, 0, 1}, 1, t, fraction, false));
    EXPECT_DOUBLE_EQ(fraction, 3);
    EXPECT_FALSE(beyond.IntersectCylinder({0, 0, 0}, {0, 0, 1}, 1, t, fraction, true));
}

TEST(Ray3D, QueriesNarrowTheLineResults)
{
    const Ray3D<float> ray({0, 0, -5}, {0, 0, 1});
    float t = 0;
    EXPECT_TRUE(ray.IntersectSphere(Sphere3D<float>({0, 0, 0}, 1), t));
    EXPECT_EQ(t, 4.0f);
    EXPECT_TRUE(ray.IntersectPlane(Ray3D<float>({0, 0, 2}, {0, 0, -1}), t));
    EXPECT_EQ(t, 7.0f);
    float s = 0;
    EXPECT_TRUE(ray.ClosestApproach(Ray3D<float>({0, 1, 0}, {1, 0, 0}), &s, nullptr, false, 2));
    EXPECT_EQ(s, 5.0f);
    const Ray3D<float> back = ray.ToLine3D();
    EXPECT_TRUE(back.origin == ray.origin);
}

TEST(Ray3D, IntersectCylinderTakesTheNearerRootFromOutsideAndWritesOnlyOnAHit)
{
    const P a(0, 0, 0);
    const P b(0, 0, 10);
    struct Case {
        Ray3D<float> ray;
        bool finite;
        bool hit;
        float t;
        float u;
    };
    const Case cases[] = {
        {{{-5, 0, 5}, {1, 0, 0}}, true, true, 4, 0.5f},    // from outside: the nearer root
        {{{0.5f, 0, 5}, {1, 0, 0}}, true, true, 0.5f, 0.5f},  // from inside: the farther root
        {{{-5, 0, 5}, {2, 0, 0}}, true, true, 2, 0.5f},    // parameters count in direction lengths
        {{{0.5f, 0, -3}, {0, 0, 1}}, false, false, 0, 0},  // parallel to the axis, inside the radius
        {{{-5, 2, 5}, {1, 0, 0}}, false, false, 0, 0},     // passes too far from the axis
        {{{-5, 0, 12}, {1, 0, 0}}, true, false, 0, 0},     // beyond b with the segment's limit
        {{{-5, 0, 12}, {1, 0, 0}}, false, true, 4, 1.2f},  // and without it
        {{{-5, 0, -5}, {1, 0, 0}}, false, true, 4, 0.5f},  // behind a: u is a length, never negative
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ray.origin.x << " " << c.ray.origin.y << " " << c.ray.origin.z);
        float t = -7;
        float u = -7;
        EXPECT_EQ(c.ray.IntersectCylinder(a, b, 1, t, u, c.finite), c.hit);
        EXPECT_FLOAT_EQ(t, c.hit ? c.t : -7);
        EXPECT_FLOAT_EQ(u, c.hit ? c.u : -7);
    }
}

TEST(Ray3D, IntersectBoxTakesTheSmallestAbsoluteParameter)
{
    const Box3D<float> unit(0, 0, 0, 1, 1, 1);
    float t = 9;
    EXPECT_TRUE(Ray3D<float>({0.5f, 0.5f, -1}, {0, 0, 1}).IntersectBox(unit, t));
    EXPECT_FLOAT_EQ(t, 1);
    EXPECT_TRUE(Ray3D<float>({0.5f, 0.5f, 0.5f}, {0, 0, 1}).IntersectBox(unit, t));
    EXPECT_FLOAT_EQ(t, -0.5f);
    EXPECT_TRUE(Ray3D<float>({-3, 0.5f, 0.5f}, {1, 0, 0}).IntersectBox(unit, t));
    EXPECT_FLOAT_EQ(t, 3);
    t = 9;
    EXPECT_FALSE(Ray3D<float>({2, 2, -1}, {0, 0, 1}).IntersectBox(unit, t));
    EXPECT_FALSE(Ray3D<float>({0.5f, 0.5f, -1}, {0, 0, 0}).IntersectBox(unit, t));
    EXPECT_EQ(t, 9);
}

TEST(PlaneCutsBox, CutTouchAndMiss)
{
    const Box3D<float> unit(0, 0, 0, 1, 1, 1);
    EXPECT_TRUE(PlaneCutsBox(Ray3D<float>({0.5f, 0.5f, 0.5f}, {1, 1, 0}), unit));
    EXPECT_TRUE(PlaneCutsBox(Ray3D<float>({0, 0, 1}, {0, 0, 1}), unit));
    EXPECT_FALSE(PlaneCutsBox(Ray3D<float>({0, 0, 2}, {0, 0, 1}), unit));
    EXPECT_FALSE(PlaneCutsBox(Ray3D<float>({0, 0, 0.5f}, {0, 0, 0}), unit));
}
