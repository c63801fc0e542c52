// Curves: the spline fits, sampling and projection of semi-landmarks onto a scan's surface, the curve primitive
// with its names, stored form and display rules, and the semi-landmark worker's queue.
#include "SemiLandmarkFixtures.h"
#include "StandInPrimitives.h"

#include "Landmark/BezierCurve.h"
#include "Landmark/Curve.h"
#include "Landmark/OrbelleThreadedSingleton.h"
#include "Landmark/PiecewiseSpline.h"
#include "Identifiers/MainWorkflowIdentifiers.h"
#include "Medical/Dicom/DicomSection.h"
#include "Scan/Scan.h"
#include "Tools/MathFunctions.h"
#include "ToolsGL/TriangleMesh.h"
#include "Tools/WriterLock.h"
#include "Workflow/SelectionContext.h"
#include "Workflow/SelectionContextSnapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

using namespace StandIns;
using namespace SemiLandmarkFixtures;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;
using Tessarin::Tools::TriangleMesh;
using Tessarin::Tools::Vector3D;
using Rays = std::vector<Ray3D<float>>;

namespace {

// Lets a test set the placed points and reach the geometry's sets and operations directly.
class TestSpline : public PiecewiseSpline {
public:
    ~TestSpline() = default;
    Rays Sample(int count)
    {
        Rays out;
        SampleCurve(count, out, nullptr, 0);
        return out;
    }
    Rays Controls() const
    {
        Rays out;
        GetControlPoints(out);
        return out;
    }
};

class TestBezier : public BezierCurve {
public:
    ~TestBezier() = default;
    Rays Controls() const
    {
        Rays out;
        GetControlPoints(out);
        return out;
    }
};

// A spline whose projection the test gives: every sample moves by its own offset.
class FixedProjectionSpline : public PiecewiseSpline {
public:
    ~FixedProjectionSpline() = default;
    bool ProjectSemiLandmarksToSurface(int, Rays& rays, int, Scan*) override
    {
        // Offsets are matched to samples by index; samples beyond the end of the list stay where
        // they are, and directions are not touched.
        for (size_t i = 0; i < rays.size() && i < offsets.size(); ++i)
            rays[i].origin += offsets[i];
        // Reports success even when an offset is zero, so the caller has to tell from the sample's
        // position that it was left alone.
        return true;
    }
    std::vector<Point3D<float>> offsets;
};

// The order of the marks is the order along the curve. Nothing is computed here: a test that wants
// semi-landmarks or a length must run UpdateAndWait first.
Curve CurveOver(const std::vector<int32_t>& marks, int density)
{
    Curve curve;
    for (int32_t mark : marks)
        curve.AppendMark(mark);
    curve.SetDensityPerSegment(density);
    return curve;
}

std::vector<std::string> CurveNames(const std::vector<SemiLandmark>& semis)
{
    std::vector<std::string> names;
    for (const SemiLandmark& semi : semis)
        names.push_back(semi.name);
    return names;
}

}  // namespace

// ---- Geometry ----

TEST(CurveGeometry, TwoPointsAreTheirOwnControlPointsAndInterpolateLinearly)
{
    TestSpline spline;
    spline.SetUserPlacedPoints({CurveRay(0, 0, 0, 0, 0, 1), CurveRay(4, 0, 0, 1, 0, 0)}, 1.0f);
    const Rays controls = spline.Controls();
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_TRUE(SamePoint(controls[1].origin, {4, 0, 0}));
    // A quarter of the way the origin is 4 x 0.25 = 1 along x, and the direction is three parts z
    // to one part x. Evaluate leaves that blend at its length of about 0.79.
    const Ray3D<float> quarter = spline.Evaluate(0.25f, true);
    EXPECT_TRUE(SamePoint(quarter.origin, {1, 0, 0}));
    EXPECT_TRUE(SamePoint(quarter.direction, {0.25f, 0, 0.75f}));
    const Rays samples = spline.Sample(5);
    ASSERT_EQ(samples.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(SamePoint(samples[size_t(i)].origin, {float(i), 0, 0})) << "evenly spaced on the segment";
    // Halfway the blend is (0.5, 0, 0.5), about 0.71 long, so a length of 1 shows that sampling
    // normalises where Evaluate does not.
    EXPECT_NEAR(samples[2].direction.Length(), 1.0f, kCurveTolerance) << "sampled directions are normalised";
}

TEST(CurveGeometry, ThreePointsGiveSevenControlPointsWithThePointsAtZeroThreeAndSix)
{
    TestSpline spline;
    const Rays points = {CurveRay(0, 0, 0), CurveRay(5, 3, 0), CurveRay(10, 0, 1)};
    spline.SetUserPlacedPoints(points, 1.0f);
    const Rays controls = spline.Controls();
    // Two cubic segments of four control points share the one in the middle: 3 x 2 + 1 = 7.
    ASSERT_EQ(controls.size(), 7u);
    for (int j = 0; j < 3; ++j)
        EXPECT_TRUE(SamePoint(controls[size_t(3 * j)].origin, points[size_t(j)].origin));
    EXPECT_TRUE(SamePoint(spline.Evaluate(0.5f, true).origin, points[1].origin)) << "segments share the parameter";
    EXPECT_TRUE(SamePoint(spline.Evaluate(1.0f, true).origin, points[2].origin));
    // The inner tangent at the middle point is parallel to the chord of its neighbours.
    const Point3D<float> tangent = controls[4].origin - controls[2].origin;
    // Controls 2 and 4 lie on either side of the placed point at 3. A cross product of zero means
    // that the line through them is parallel to the chord, so the curve passes the joint without a
    // corner.
    EXPECT_NEAR(Tessarin::Tools::Cross(tangent, points[2].origin - points[0].origin).Length(), 0.0f, 1e-3f);
}

TEST(CurveGeometry, SegmentsOfFourPointsAndOfMoreAgreeWithTheBernsteinSum)
{
    // Every coordinate differs, so that a coordinate taken from the wrong place shows.
    const Rays controls = {CurveRay(0, 1, 2, 1, 0, 0), CurveRay(3, 7, -2, 0, 1, 0), CurveRay(6, -4, 5, 0, 0, 1),
                           CurveRay(9, 2, 8, 1, 1, 0), CurveRay(11, 5, 1, 0, 1, 1)};
    // The reference value: the plain weighted sum over the first count controls, of degree count -
    // 1, for origins and directions alike.
    auto bernstein = [&](size_t count, float u) {
        Ray3D<float> sum(Point3D<float>(0, 0, 0), Vector3D<float>(0, 0, 0));
        for (size_t i = 0; i < count; ++i) {
            const float b = Tessarin::Math::BernsteinPolynomial(int(count - 1), int(i), u);
            sum.origin += controls[i].origin * b;
            sum.direction += controls[i].direction * b;
        }
        return sum;
    };
    // Four points make a cubic segment and five one of degree four, so both sizes are held to the
    // same sum.
    for (size_t count : {4u, 5u})
        for (float u : {0.0f, 0.3f, 0.5f, 0.85f, 1.0f}) {
            Ray3D<float> out;
            // The last argument is the index of the last control point, not a count: 3 for four
            // points.
            EvaluateBezierSegment(out, controls, u, true, 0, int(count - 1));
            const Ray3D<float> expected = bernstein(count, u);
            EXPECT_TRUE(SamePoint(out.origin, expected.origin)) << count << " points at " << u;
            EXPECT_TRUE(SamePoint(out.direction, expected.direction)) << count << " points at " << u;
            // Without the flag the direction is the last step's blend of the first two directions.
            EvaluateBezierSegment(out, controls, u, false, 0, int(count - 1));
            EXPECT_TRUE(SamePoint(out.origin, expected.origin));
            // At u = 0.3 this is (0.7, 0.3, 0), whether the segment has four points or five.
            EXPECT_TRUE(SamePoint(out.direction, controls[0].direction * (1 - u) + controls[1].direction * u));
        }
}

TEST(CurveGeometry, ABezierCurvePassesThroughEachPointAtItsParameter)
{
    TestBezier curve;
    // The parameters are unevenly spaced, so a fit that assumed equal steps would miss the points
    // at 0.2 and 0.7.
    const std::vector<BezierCurve::ParameterizedPoint> points = {
        {0.0f, CurveRay(0, 0, 0, 0, 0, 1)}, {0.2f, CurveRay(2, 3, 0, 0, 1, 0)},
        {0.7f, CurveRay(7, 1, 2, 1, 0, 0)}, {1.0f, CurveRay(10, 0, 0, 0, 0, 1)}};
    curve.SetUserPlacedPoints(points, 1.0f, true);
    for (const auto& [t, ray] : points) {
        const Ray3D<float> at = curve.Evaluate(t, true);
        EXPECT_TRUE(SamePoint(at.origin, ray.origin, 1e-3f)) << "t = " << t;
        EXPECT_TRUE(SamePoint(at.direction, ray.direction, 1e-3f)) << "t = " << t;
    }
    // Half the longest gap of consecutive control points: the placed-point set of a Bezier curve is empty.
    const Rays controls = curve.Controls();
    float longest = 0;
    for (size_t i = 1; i < controls.size(); ++i)
        longest = std::max(longest, Tessarin::Tools::Distance(controls[i].origin, controls[i - 1].origin));
    EXPECT_NEAR(curve.GetMaxProjectionDistance(), longest * 0.5f, 1e-4f);
}

TEST(CurveGeometry, ASingularBezierFitKeepsThePlacedRaysAsControlPoints)
{
    TestBezier curve;
    // Two different rays at the parameter 0.5 ask the curve to be in two places at once, so the
    // equations of the fit have no solution. The three rays then come back unchanged as the
    // control points.
    curve.SetUserPlacedPoints({{0.0f, CurveRay(0, 0, 0)}, {0.5f, CurveRay(1, 1, 0)}, {0.5f, CurveRay(2, 0, 0)}}, 1.0f,
                              true);
    const Rays controls = curve.Controls();
    ASSERT_EQ(controls.size(), 3u);
    EXPECT_TRUE(SamePoint(controls[1].origin, {1, 1, 0}));
    EXPECT_TRUE(SamePoint(controls[2].origin, {2, 0, 0}));
}

TEST(CurveGeometry, ThePolylineCountIsClampedBetweenTwicePointsAndTwoHundred)
{
    // The count follows length over step, within limits: 20 / 100 is raised to twice the three
    // points, 20 / 2 = 10 is taken as it is, and 20 / 0.01 = 2000 is cut to 200. A step of 0,
    // which cannot be divided by, also ends at 200.
    struct Case {
        float step;
        size_t points;
    };
    // Three points 10 apart: 20 units of length.
    for (const Case& c : {Case{100.0f, 6u}, Case{2.0f, 10u}, Case{0.01f, 200u}, Case{0.0f, 200u}}) {
        TestSpline spline;
        spline.SetUserPlacedPoints({CurveRay(0, 0, 0), CurveRay(10, 0, 0), CurveRay(20, 0, 0)}, c.step);
        std::vector<Point3D<float>> drawn;
        spline.GetCurvePoints(drawn);
        EXPECT_EQ(drawn.size(), c.points) << "step " << c.step;
    }
}

TEST(CurveGeometry, MaxProjectionDistanceIsHalfTheLongestGap)
{
    TestSpline one;
    // A single point has no gap, so the distance is 0 rather than something undefined.
    one.SetUserPlacedPoints({CurveRay(3, 3, 3)}, 1.0f);
    EXPECT_EQ(one.GetMaxProjectionDistance(), 0.0f);
    TestSpline three;
    // The gaps are 2 and 6, and half of the longer is 3.
    three.SetUserPlacedPoints({CurveRay(0, 0, 0), CurveRay(2, 0, 0), CurveRay(2, 6, 0)}, 1.0f);
    EXPECT_FLOAT_EQ(three.GetMaxProjectionDistance(), 3.0f);
}

TEST(CurveGeometry, FlipTwiceRestoresEverySet)
{
    CurveScan scan;
    TestSpline spline;
    spline.SetUserPlacedPoints({CurveRay(0, 0, 0), CurveRay(5, 3, 0, 1, 0, 0), CurveRay(10, 0, 1)}, 1.0f);
    // Two segments at density 3 give 2 x 3 + 1 = 7 semi-landmarks, so that this set too has
    // something to reverse.
    spline.ComputeAndProjectSemiLandmarkPoints(3, 0, &scan);
    Rays placed, controls, semis;
    std::vector<Point3D<float>> drawn;
    spline.GetUserPlacedPoints(placed), spline.GetControlPoints(controls), spline.GetSemiLandmarks(semis);
    spline.GetCurvePoints(drawn);
    spline.Flip();
    Rays flipped;
    spline.GetSemiLandmarks(flipped);
    ASSERT_EQ(flipped.size(), 7u);
    EXPECT_TRUE(SamePoint(flipped.front().origin, semis.back().origin)) << "one flip reverses";
    EXPECT_TRUE(SamePoint(flipped.front().direction, semis.back().direction)) << "directions are kept";
    spline.Flip();
    Rays placed2, controls2, semis2;
    std::vector<Point3D<float>> drawn2;
    spline.GetUserPlacedPoints(placed2), spline.GetControlPoints(controls2), spline.GetSemiLandmarks(semis2);
    spline.GetCurvePoints(drawn2);
    // Compares with exact equality, not within a tolerance: flipping twice has to put the very
    // same values back, which a set calculated anew might miss by a rounding error.
    auto same = [](const Rays& a, const Rays& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto& x, auto& y) {
                   return x.origin == y.origin && x.direction == y.direction;
               });
    };
    EXPECT_TRUE(same(placed, placed2));
    EXPECT_TRUE(same(controls, controls2));
    EXPECT_TRUE(same(semis, semis2));
    EXPECT_EQ(drawn, drawn2);

    TestBezier bezier;
    bezier.SetUserPlacedPoints({{0.0f, CurveRay(0, 0, 0)}, {0.4f, CurveRay(4, 2, 0)}, {1.0f, CurveRay(9, 0, 0)}}, 1.0f,
                               true);
    std::vector<BezierCurve::ParameterizedPoint> before, after;
    bezier.GetParameterizedPoints(before);
    bezier.Flip();
    bezier.GetParameterizedPoints(after);
    // The ray placed last, at 1.0, now stands first and still carries its 1.0; the parameters are
    // not renumbered from 0.
    EXPECT_EQ(after.front().first, 1.0f) << "parameters travel with their rays";
    bezier.Flip();
    bezier.GetParameterizedPoints(after);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[1].first, before[1].first);
    EXPECT_TRUE(same(bezier.Controls(), TestBezier(bezier).Controls()));
}

// ---- Semi-landmarks ----

TEST(CurveSemiLandmarks, WithoutSurfaceTheSamplesStayOnTheCurveAndEveryDensityStepIsAPlacedPoint)
{
    CurveScan scan;
    TestSpline spline;
    // The directions have lengths 2, 3 and 1, so the check for unit length below would fail if
    // they were passed through as placed.
    const Rays points = {CurveRay(0, 0, 0, 0, 0, 2), CurveRay(5, 3, 0, 0, 3, 0), CurveRay(10, 0, 1, 0, 0, 1)};
    spline.SetUserPlacedPoints(points, 1.0f);
    spline.ComputeAndProjectSemiLandmarkPoints(3, 0, &scan);
    Rays semis;
    spline.GetSemiLandmarks(semis);
    ASSERT_EQ(semis.size(), 7u);
    for (int j = 0; j < 3; ++j)
        EXPECT_TRUE(SamePoint(semis[size_t(3 * j)].origin, points[size_t(j)].origin));
    for (const Ray3D<float>& semi : semis)
        EXPECT_NEAR(semi.direction.Length(), 1.0f, kCurveTolerance);
    // Seven samples make six equal steps of the parameter over the whole curve, so sample 1 is at
    // 1/6 and the placed points fall on samples 0, 3 and 6.
    EXPECT_TRUE(SamePoint(semis[1].origin, spline.Evaluate(1.0f / 6.0f, false).origin));

    struct Case {
        int density;
        size_t count;
    };
    // Density 1 leaves just the three placed points. Zero and a negative density empty the set
    // that the earlier call had filled.
    for (const Case& c : {Case{1, 3u}, Case{0, 0u}, Case{-2, 0u}}) {
        spline.ComputeAndProjectSemiLandmarkPoints(c.density, 0, &scan);
        spline.GetSemiLandmarks(semis);
        EXPECT_EQ(semis.size(), c.count) << "density " << c.density;
    }
    // The set is already empty from the density of -2, and without a scan it stays so.
    spline.ComputeAndProjectSemiLandmarkPoints(3, 0, nullptr);
    spline.GetSemiLandmarks(semis);
    EXPECT_TRUE(semis.empty()) << "no scan changes nothing";
}

TEST(CurveSemiLandmarks, OnASphereTheyLieOnTheSurfaceEvenlySpacedInEverySegment)
{
    CurveScan scan;
    const float radius = 10.0f;
    scan.AddMesh(0, CurveSphere(radius, 60, 120));
    TestSpline spline;
    // Three points on a great circle in the x-z plane, the second segment twice as long as the first.
    auto onSphere = [&](float angle) {
        // The position on the sphere and, as the direction, the outward normal there; angle 0 is
        // the top, on the z axis.
        return CurveRay(radius * std::sin(angle), 0, radius * std::cos(angle), std::sin(angle), 0, std::cos(angle));
    };
    const Rays points = {onSphere(-0.4f), onSphere(0.0f), onSphere(0.8f)};
    spline.SetUserPlacedPoints(points, 1.0f);
    spline.ComputeAndProjectSemiLandmarkPoints(4, 0, &scan);
    Rays semis;
    spline.GetSemiLandmarks(semis);
    ASSERT_EQ(semis.size(), 9u);
    for (const Ray3D<float>& semi : semis) {
        // The mesh has flat faces that dip slightly below the true sphere, hence the allowance of
        // 0.05.
        EXPECT_NEAR(Point3D<float>(semi.origin).Length(), radius, 0.05f) << "on the sphere";
        // A unit direction along the outward normal gives a dot product equal to the radius; nine
        // tenths of it allows about 26 degrees of tilt and rules out a normal that faces inwards.
        EXPECT_GT(semi.direction.Dot(semi.origin), 0.9f * radius) << "the outward surface normal";
    }
    for (int j = 0; j < 3; ++j)
        EXPECT_TRUE(SamePoint(semis[size_t(4 * j)].origin, points[size_t(j)].origin)) << "placed points stay";
    // Each segment aims at its own fractions: equal steps of arc within the segment.
    for (int segment = 0; segment < 2; ++segment) {
        // Steps are compared within one segment and not across the two: the first spans 0.4
        // radians and the second 0.8, so their steps differ by a factor of two.
        float steps[4];
        for (int k = 0; k < 4; ++k)
            steps[k] = Tessarin::Tools::Distance(semis[size_t(4 * segment + k + 1)].origin,
                                                 semis[size_t(4 * segment + k)].origin);
        for (int k = 1; k < 4; ++k)
            EXPECT_NEAR(steps[k], steps[0], 0.02f * steps[0]) << "segment " << segment << " step " << k;
    }
    // Without a scan the projection reports failure, and the list keeps its number of samples.
    Rays unchanged = semis;
    EXPECT_FALSE(spline.ProjectSemiLandmarksToSurface(4, unchanged, 0, nullptr));
    EXPECT_EQ(unchanged.size(), semis.size());
}

TEST(CurveSemiLandmarks, ASampleTheProjectionLeavesStaysOnTheCurveAndWithAVolumeFacesAgainstTheGradient)
{
    for (bool withVolume : {false, true}) {
        CurveScan scan;
        // The mesh has no faces, and needs none: the overridden projection ignores the scan and
        // moves the samples by the offsets set below.
        scan.AddMesh(0, std::make_unique<TriangleMesh>());
        if (withVolume)
            scan.AddRampVolume();
        FixedProjectionSpline spline;
        spline.SetUserPlacedPoints({CurveRay(1, 5, 5), CurveRay(9, 5, 5)}, 1.0f);
        // Forty steps: every sample but one is laid 0.01 away, a far one 6 away; one is left where it was.
        spline.offsets.assign(41, Point3D<float>(0, 0, 0.01f));
        spline.offsets[12] = Point3D<float>(0, 0, 6);
        // A zero offset leaves sample 17 exactly on the curve, as a projection that finds nothing
        // would.
        spline.offsets[17] = Point3D<float>(0, 0, 0);
        spline.ComputeAndProjectSemiLandmarkPoints(40, 0, &scan);
        Rays semis;
        spline.GetSemiLandmarks(semis);
        ASSERT_EQ(semis.size(), 41u);
        EXPECT_NEAR(semis[16].origin.z, 5.01f, 1e-4f) << "laid";
        EXPECT_NEAR(semis[12].origin.z, 11.0f, 1e-4f) << "the projection is trusted however far it laid it";
        EXPECT_NEAR(semis[17].origin.z, 5.0f, 1e-4f) << "left: the sample on the curve";
        // With a volume the direction is the unit vector along (-3, -2, 0), whose length is the
        // root of 13; without one it is the direction the curve itself has there.
        const Point3D<float> expected =
            withVolume ? Point3D<float>(-3, -2, 0) / std::sqrt(13.0f) : Point3D<float>(0, 0, 1);
        EXPECT_TRUE(SamePoint(semis[17].direction, expected, 1e-3f)) << (withVolume ? "volume" : "no volume");
        EXPECT_TRUE(SamePoint(semis[16].direction, Point3D<float>(0, 0, 1), 1e-3f)) << "a laid one keeps its own";
    }
}

namespace {

// A curve on the outer face of a shell of radius 10 (inner radius 9) whose hole spans 0.25 radians about +x, its
// points at angles from +x in the x-z plane, facing out.
Rays OnShell(std::initializer_list<float> angles)
{
    Rays points;
    for (float angle : angles)
        points.push_back(
            CurveRay(10.0f * std::cos(angle), 0, 10.0f * std::sin(angle), std::cos(angle), 0, std::sin(angle)));
    return points;
}

// The parameter is clamped, so past the ends the distance is to the nearer end point and not to
// the endless line. The two ends must differ, since their squared distance is the divisor.
float DistanceToChord(const Point3D<float>& p, const Point3D<float>& a, const Point3D<float>& b)
{
    const Point3D<float> ab = b - a;
    const float t = std::clamp((p - a).Dot(ab) / ab.Dot(ab), 0.0f, 1.0f);
    return Tessarin::Tools::Distance(p, a + ab * t);
}

}  // namespace

TEST(CurveSemiLandmarks, ASpanAcrossAHoleKeepsItsSemiLandmarksBetweenItsPointsInsteadOfTheFarSide)
{
    CurveScan scan;
    scan.AddMesh(0, ShellWithHole(10.0f, 9.0f, 0.25f));
    // The first span crosses the hole: its two inner samples, cast inwards, meet only the far side's inner face.
    for (const Rays& points : {OnShell({-0.45f, 0.45f, 0.9f}), OnShell({-0.9f, -0.45f, 0.45f})}) {
        TestSpline spline;
        // At density 3 the span from -0.45 to 0.45 has its inner samples near -0.15 and 0.15, both
        // within the hole's 0.25. The second list puts the same span last, so the result must not
        // depend on where it comes.
        spline.SetUserPlacedPoints(points, 1.0f);
        spline.ComputeAndProjectSemiLandmarkPoints(3, 0, &scan);
        Rays semis;
        spline.GetSemiLandmarks(semis);
        ASSERT_EQ(semis.size(), 7u);
        float chords = 0.0f;
        for (size_t j = 0; j + 1 < points.size(); ++j) {
            const float chord = Tessarin::Tools::Distance(points[j].origin, points[j + 1].origin);
            chords += chord;
            for (size_t k = 1; k < 3; ++k)
                EXPECT_LE(DistanceToChord(semis[3 * j + k].origin, points[j].origin, points[j + 1].origin),
                          0.5f * chord)
                    << "span " << j << " sample " << k;
        }
        for (const Ray3D<float>& semi : semis) {
            const float radius = Point3D<float>(semi.origin).Length();
            // The angle from +x decides which rule holds. The limit of 0.3 is the hole's 0.25 plus
            // the 0.05 by which the jagged rim may vary.
            if (std::acos(semi.origin.x / radius) > 0.3f)
                EXPECT_NEAR(radius, 10.0f, 0.05f) << "beside the hole they lie on the outer face";
            else
                EXPECT_NEAR(std::acos(semi.origin.x / radius), 0.25f, 0.05f) << "over the hole, on its jagged rim";
            EXPECT_NEAR(semi.direction.Length(), 1.0f, kCurveTolerance);
        }
        // A single sample on the far side would add a trip of nearly 20 units each way, far beyond
        // the tenth allowed here.
        EXPECT_NEAR(spline.ComputeLength(), chords, 0.1f * chords);
    }
}

TEST(CurveSemiLandmarks, ACurveBesideTheHoleIsLaidWhereTheRayCastLaidIt)
{
    CurveScan scan;
    scan.AddMesh(0, ShellWithHole(10.0f, 9.0f, 0.25f));
    TestSpline spline;
    // All three angles are well outside the hole's 0.25, so the hole must make no difference to
    // this curve.
    spline.SetUserPlacedPoints(OnShell({0.6f, 1.1f, 1.9f}), 1.0f);
    spline.ComputeAndProjectSemiLandmarkPoints(4, 0, &scan);
    Rays semis;
    spline.GetSemiLandmarks(semis);
    // What the ray cast along the curve's directions gave: the section through each span finds the same points,
    // facing as the faces there do.
    const float expected[][6] = {
        {0x1.081b7ep+3f, 0x0p+0f, 0x1.695f06p+2f, 0x1.a69264p-1f, 0x0p+0f, 0x1.2118d2p-1f},
        {0x1.def596p+2f, 0x1.9e2f0cp-15f, 0x1.a8533ap+2f, 0x1.85403cp-1f, 0x1.462ep-6f, 0x1.4c7386p-1f},
        {0x1.a64a2ep+2f, 0x1.6475a6p-16f, 0x1.e0b29cp+2f, 0x1.4c7818p-1f, 0x1.16971cp-6f, 0x1.85459p-1f},
        {0x1.6707acp+2f, 0x1.e3eedcp-20f, 0x1.08c79ep+3f, 0x1.21f7d6p-1f, 0x1.e5fa64p-7f, 0x1.a5e8p-1f},
        {0x1.224d2ep+2f, 0x0p+0f, 0x1.1d2fb6p+3f, 0x1.d07b7ep-2f, 0x0p+0f, 0x1.c84c56p-1f},
        {0x1.565c4cp+1f, 0x1.388f46p-15f, 0x1.3446bcp+3f, 0x1.22d26ep-2f, 0x1.e7693ep-8f, 0x1.eae702p-1f},
        {0x1.6a22c2p-1f, 0x1.24d0a2p-18f, 0x1.3f1924p+3f, 0x1.415cccp-4f, 0x1.0d4c9p-9f, 0x1.fe6bbp-1f},
        {-0x1.49c08ap+0f, 0x1.589542p-17f, 0x1.3d395ep+3f, -0x1.0b50e6p-3f, 0x1.bffdaep-9f, 0x1.fb9deap-1f},
        {-0x1.9dcf84p+1f, 0x0p+0f, 0x1.2ed0e8p+3f, -0x1.4b0c6ap-2f, 0x0p+0f, 0x1.e48172p-1f},
    };
    // Each row holds the origin's x, y and z, then the direction's. Rows 0, 4 and 8 are the placed
    // points: 10 x cos 0.6 = 8.25 is the first number of row 0.
    ASSERT_EQ(semis.size(), std::size(expected));
    for (size_t i = 0; i < semis.size(); ++i) {
        const Ray3D<float>& s = semis[i];
        const float got[6] = {s.origin.x, s.origin.y, s.origin.z, s.direction.x, s.direction.y, s.direction.z};
        for (int c = 0; c < 6; ++c)
            EXPECT_NEAR(got[c], expected[i][c], c < 3 ? 1e-3f : 0.05f) << "semi-landmark " << i << " coordinate " << c;
    }
}

// ---- The curve primitive ----

TEST(CurvePrimitive, ThreeMarksAtDensityThreeGiveSevenNamedSemiLandmarksOnTheMarks)
{
    CurveScan scan;
    CurveManager manager(&scan);
    const std::vector<int32_t> marks = {manager.Add(CurveRay(0, 0, 0)), manager.Add(CurveRay(5, 3, 0)),
                                        manager.Add(CurveRay(10, 0, 0))};
    Curve curve = CurveOver(marks, 3);
    // The list starts with an entry of its own, which shows that a failed call leaves it alone and
    // a successful one appends.
    std::vector<SemiLandmark> semis{SemiLandmark{CurveRay(9, 9, 9), "kept"}};
    EXPECT_FALSE(curve.GetSemiLandmarks(manager, "C.5", semis)) << "never computed";
    ASSERT_EQ(semis.size(), 1u);
    // The semi-landmarks are computed by the worker, so they can be read only once the request has
    // been run.
    UpdateAndWait(curve, manager);
    ASSERT_TRUE(curve.GetSemiLandmarks(manager, "C.5", semis));
    ASSERT_EQ(semis.size(), 8u) << "appended to what the list held";
    EXPECT_EQ(semis[1].name, "C.5.1");
    EXPECT_EQ(semis[7].name, "C.5.7");
    EXPECT_TRUE(SamePoint(semis[1].ray.origin, {0, 0, 0}));
    // The kept entry shifts everything by one, so the marks, three steps apart, are at 1, 4 and 7.
    EXPECT_TRUE(SamePoint(semis[4].ray.origin, {5, 3, 0}));
    EXPECT_TRUE(SamePoint(semis[7].ray.origin, {10, 0, 0}));

    // After a flip the names run from the other end.
    curve.Flip();
    // The names are checked after a new update, so that what is read belongs to the flipped curve.
    UpdateAndWait(curve, manager);
    semis.clear();
    ASSERT_TRUE(curve.GetSemiLandmarks(manager, "C.5", semis));
    EXPECT_TRUE(SamePoint(semis[0].ray.origin, {10, 0, 0}));
    EXPECT_TRUE(curve.IsModified());
}

TEST(CurvePrimitive, NamesArePaddedToTheDigitsOfTheCount)
{
    CurveScan scan;
    CurveManager manager(&scan);
    const std::vector<int32_t> marks = {manager.Add(CurveRay(0, 0, 0)), manager.Add(CurveRay(10, 0, 0))};
    struct Case {
        int density;
        const char* first;
        const char* last;
    };
    // One segment gives density + 1 names: 12 need two digits, 100 need three and 9 need one. The
    // digits come from the count, so all names of one curve have the same width.
    for (const Case& c : {Case{11, "C.5.01", "C.5.12"}, Case{99, "C.5.001", "C.5.100"}, Case{8, "C.5.1", "C.5.9"}}) {
        Curve curve = CurveOver(marks, c.density);
        UpdateAndWait(curve, manager);
        std::vector<SemiLandmark> semis;
        ASSERT_TRUE(curve.GetSemiLandmarks(manager, "C.5", semis));
        EXPECT_EQ(semis.front().name, c.first);
        EXPECT_EQ(semis.back().name, c.last);
    }
    Curve percent = CurveOver(marks, 1);
    UpdateAndWait(percent, manager);
    std::vector<SemiLandmark> semis;
    ASSERT_TRUE(percent.GetSemiLandmarks(manager, "%s%n", semis));
    EXPECT_EQ(CurveNames(semis), (std::vector<std::string>{"%s%n.1", "%s%n.2"})) << "the base name is no format";
}

TEST(CurvePrimitive, MarksWithoutA3DLandmarkAreSkippedAndPlainLandmarksStayOffTheSurface)
{
    CurveScan scan;
    scan.AddMesh(0, CurveSphere(3.0f, 20, 40));
    CurveManager manager(&scan);
    // Plain 3-D landmarks well outside the sphere: no ScanLandmark gives no surface, so nothing is projected.
    const std::vector<int32_t> marks = {manager.AddPlain(CurveRay(0, 0, 5)), 999, manager.AddPlain(CurveRay(6, 0, 5))};
    Curve curve = CurveOver(marks, 2);
    EXPECT_EQ(curve.GetSurfaceID(manager), -1);
    UpdateAndWait(curve, manager);
    std::vector<SemiLandmark> semis;
    ASSERT_TRUE(curve.GetSemiLandmarks(manager, "C", semis));
    ASSERT_EQ(semis.size(), 3u) << "the missing mark is skipped";
    // With the middle mark skipped, one segment at density 2 remains, from (0, 0, 5) to (6, 0, 5),
    // and its middle sample is at x = 3.
    EXPECT_TRUE(SamePoint(semis[1].ray.origin, {3, 0, 5})) << "on the straight curve";

    const int32_t onSurface = manager.Add(CurveRay(0, 0, 3), 7);
    // The first mark is plain and names no surface, so the answer has to come from the second.
    EXPECT_EQ(CurveOver({marks[0], onSurface}, 1).GetSurfaceID(manager), 7);
}

TEST(CurvePrimitive, TheLengthTextIsGivenInTheCurvesUnits)
{
    CurveScan scan;
    CurveManager manager(&scan);
    Curve curve = CurveOver({manager.Add(CurveRay(0, 0, 0)), manager.Add(CurveRay(12.34f, 0, 0))}, 3);
    UpdateAndWait(curve, manager);
    EXPECT_NEAR(curve.GetLength(), 12.34f, 1e-4f);
    // 12.34 is shown as 1.2 cm, with one decimal and the number padded to five characters; the
    // leading blanks are part of the text.
    EXPECT_EQ(curve.GetLengthText(), "  1.2 cm");
    curve.SetPreferredLengthUnits(2);
    EXPECT_FALSE(curve.IsModified()) << "units mark nothing modified";
    // The text is read after another update, so the test does not promise that changing the units
    // rewrites it at once.
    UpdateAndWait(curve, manager);
    EXPECT_EQ(curve.GetLengthText(), " 12.3 mm");
}

TEST(CurvePrimitive, TheStoredFormKeepsDensityAndMarksAndRefusesALaterVersion)
{
    Curve curve = CurveOver({4, 8, 15}, 5);
    auto file = Stream();
    ASSERT_TRUE(curve.Write(*file));
    EXPECT_FALSE(curve.IsModified());
    // Writing leaves the stream at its end, so it has to go back to the start before it is read.
    file->Rewind();
    Curve read;
    ASSERT_TRUE(read.Read(*file));
    EXPECT_EQ(read.GetDensityPerSegment(), 5);
    EXPECT_EQ(read.GetMarks(), (std::vector<int32_t>{4, 8, 15}));

    // A version of 257 followed by a density of 9. The density must stay at its default, which
    // shows that reading stopped at the version.
    auto later = Stream(Int(257) + Int(9));
    Curve refused;
    EXPECT_FALSE(refused.Read(*later));
    EXPECT_EQ(refused.GetDensityPerSegment(), Curve::kDefaultDensity) << "nothing after the version is read";

    read.SetModified(false);
    read.SetDensityPerSegment(5);
    EXPECT_FALSE(read.IsModified()) << "the same density again";
    read.SetDensityPerSegment(6);
    EXPECT_TRUE(read.IsModified());
}

TEST(CurvePrimitive, ReplaceMarkPutsTheNewLandmarkInTheOldPlace)
{
    CurveManager manager(nullptr);
    Curve curve = CurveOver({4, 8, 15}, 3);
    // Mark 16 is not in the curve, so the call reports failure and the list stays as it was.
    EXPECT_FALSE(curve.ReplaceMark(16, 23, manager, 0));
    EXPECT_EQ(curve.GetMarks(), (std::vector<int32_t>{4, 8, 15}));
    EXPECT_TRUE(curve.ReplaceMark(8, 42, manager, 0));
    // The new mark has to take the same index, because the order of the marks gives the course of
    // the curve.
    EXPECT_EQ(curve.GetMarks(), (std::vector<int32_t>{4, 42, 15}));
}

TEST(CurvePrimitive, IsShownOnTheLandmarksTabOnlyWithCurvesChosen)
{
    Tessarin::Workflow::SelectionContext selection;
    selection.CreateSelectionSet(SelectionSet_MainWorkflow::Tab(), true, 0, true, true).IsTrue();
    selection.CreateSelectionSet(SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), true, 1, true, true).IsTrue();
    struct Case {
        int tab;
        int primitiveClass;
        bool shown;
    };
    Curve curve;
    // On tab 4 the curve shows with class 2 and not with 1 or 3; on tab 3 it shows although the
    // class is 1, so the class counts on tab 4 but not there.
    for (const Case& c : {Case{4, 1, false}, Case{4, 3, false}, Case{4, 2, true}, Case{3, 1, true}}) {
        selection.Select(SelectionSet_MainWorkflow::Tab(), c.tab, false).IsTrue();
        selection.Select(SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), c.primitiveClass, false).IsTrue();
        // Taken after both selections of the round, so that it holds this case's tab and class.
        Tessarin::Workflow::SelectionContextSnapshot snapshot(&selection);
        EXPECT_EQ(curve.IsShown(snapshot), c.shown) << "tab " << c.tab << ", class " << c.primitiveClass;
    }
}

TEST(CurvePrimitive, TheManagerMakesCurvesAndACloneHasNoSemiLandmarks)
{
    CurveScan scan;
    CurveManager manager(&scan);
    std::unique_ptr<Tessarin::Corlune::LandmarkPrimitive> made = manager.CreatePrimitive(ClassID_Curve());
    ASSERT_NE(dynamic_cast<Curve*>(made.get()), nullptr);
    Curve curve = CurveOver({manager.Add(CurveRay(0, 0, 0)), manager.Add(CurveRay(1, 0, 0))}, 4);
    UpdateAndWait(curve, manager);
    std::unique_ptr<Tessarin::Corlune::LandmarkPrimitive> clone = curve.Clone();
    auto* copy = dynamic_cast<Curve*>(clone.get());
    ASSERT_NE(copy, nullptr);
    std::vector<SemiLandmark> semis;
    // The clone has the density and the length text of its source but must be updated itself
    // before it can give semi-landmarks.
    EXPECT_FALSE(copy->GetSemiLandmarks(manager, "C", semis));
    EXPECT_EQ(copy->GetDensityPerSegment(), 4);
    EXPECT_EQ(copy->GetLengthText(), curve.GetLengthText());
}

// ---- The worker ----

class CurveWorkerTest : public ::testing::Test {
protected:
    // Holds the manager's lock so that the worker, once it takes a request, waits before running it.
    void HoldWorker()
    {
        // The lock comes before the request; the other way round the worker could finish the
        // request before it is held up.
        m_hold = std::make_unique<Tessarin::Tools::WriterLock>(&m_blocker, "CurveWorkerTest");
        m_blockerCurve->Update3D(m_blocker, nullptr);
        // Waits until the worker has taken the blocker's request. Otherwise that request could
        // still be in the queue and be counted with those of the test.
        ASSERT_TRUE(LumivaneTest::WaitUntil([] { return CurveWorker().IsBusy(); }));
    }
    // Without a held lock this does nothing, so TearDown can call it after a test that has already
    // released the worker or never held it.
    void ReleaseWorker() { m_hold.reset(); }
    void TearDown() override
    {
        // The lock must go first, or the worker would wait for it and never become idle. The queue
        // then has to run empty, because its requests point to the managers of this fixture.
        ReleaseWorker();
        ASSERT_TRUE(LumivaneTest::WaitUntil(
            [] { return !CurveWorker().IsBusy() && CurveWorker().GetWaitingWork().empty(); }));
    }

    // Members are destroyed from the last to the first: the lock before the manager it locks, and
    // the managers before the scan they point to.
    CurveScan m_scan;
    CurveManager m_blocker{&m_scan};
    CurveManager m_manager{&m_scan};
    std::unique_ptr<Curve> m_blockerCurve = std::make_unique<Curve>();
    std::unique_ptr<Tessarin::Tools::WriterLock> m_hold;
};

TEST_F(CurveWorkerTest, OneRequestPerCurveWaitsAndANewOneGoesToTheEnd)
{
    HoldWorker();
    OrbelleThreadedSingleton* worker = OrbelleThreadedSingleton::Get();
    EXPECT_EQ(OrbelleThreadedSingleton::Get(), worker) << "the cached instance";
    Curve a, b, c;
    // Three requests for the same curve leave one in the queue, which with the one for b makes
    // two.
    for (int i = 0; i < 3; ++i)
        a.Update3D(m_manager, nullptr);
    b.Update3D(m_manager, nullptr);
    std::vector<OrbelleThreadedSingleton::Work> waiting = CurveWorker().GetWaitingWork();
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[0].curve, &a);
    // A new request for a moves it from the front to behind b instead of adding a second entry.
    a.Update3D(m_manager, nullptr);
    c.Update3D(m_manager, nullptr);
    waiting = CurveWorker().GetWaitingWork();
    ASSERT_EQ(waiting.size(), 3u);
    EXPECT_EQ(waiting[0].curve, &b);
    EXPECT_EQ(waiting[1].curve, &a) << "A, B, A leaves B, then A";
    EXPECT_EQ(waiting[2].curve, &c);
    EXPECT_EQ(waiting[1].manager, &m_manager);

    // Read while the blocker's request is still held and so not yet counted. The four that follow
    // are the blocker, b, a and c.
    const int64_t before = CurveWorker().GetNumberOfItemsRun();
    ReleaseWorker();
    ASSERT_TRUE(LumivaneTest::WaitUntil([&] { return CurveWorker().GetNumberOfItemsRun() == before + 4; }));
}

TEST_F(CurveWorkerTest, ADestroyedCurvesWaitingOrTakenRequestIsNeverRun)
{
    HoldWorker();
    const int64_t before = CurveWorker().GetNumberOfItemsRun();
    {
        // The curve ends with this block, and its destructor has to take the waiting request out
        // of the queue, which would otherwise keep a pointer to a curve that is gone.
        Curve doomed;
        doomed.Update3D(m_manager, nullptr);
        ASSERT_EQ(CurveWorker().GetWaitingWork().size(), 1u);
    }
    EXPECT_TRUE(CurveWorker().GetWaitingWork().empty());
    // The blocker's request is taken and waits for the lock; its curve goes before it starts.
    m_blockerCurve.reset();
    ReleaseWorker();
    ASSERT_TRUE(LumivaneTest::WaitUntil([] { return !CurveWorker().IsBusy(); }));
    Curve probe;
    // The probe gives the worker something to run after both dropped requests; had either of them
    // run, the count would have risen by more than one.
    UpdateAndWait(probe, m_manager);
    EXPECT_EQ(CurveWorker().GetNumberOfItemsRun(), before + 1) << "only the probe ran";
}

TEST_F(CurveWorkerTest, DeletingACurveWhileItsRequestRunsWaitsForTheEnd)
{
    // The worker holds the manager's lock and waits for the scan's, which this test holds.
    m_scan.AddMesh(0, CurveSphere(2.0f, 10, 20));
    auto curve = std::make_unique<Curve>();
    curve->AppendMark(m_manager.Add(CurveRay(0, 0, 2)));
    curve->AppendMark(m_manager.Add(CurveRay(2, 0, 0)));
    // Locks the scan's DataContext base as reached through DicomScan. It must be taken before
    // Update3D, or the request could finish before the deletion starts.
    auto scanLock = std::make_unique<Tessarin::Tools::WriterLock>(
        static_cast<Tessarin::Workflow::DataContext*>(static_cast<Tessarin::Medical::DicomScan*>(&m_scan)),
        "CurveWorkerTest");
    const int64_t before = CurveWorker().GetNumberOfItemsRun();
    curve->Update3D(m_manager, nullptr);
    // Waits for this curve's request to be running, not just queued: a queued one would simply be
    // dropped, and the deletion would have nothing to wait for.
    ASSERT_TRUE(LumivaneTest::WaitUntil([&] { return CurveWorker().GetRunningWork().curve == curve.get(); }));
    std::atomic<bool> deleted{false};
    // The deletion needs a thread of its own. It blocks until the request ends, and the request
    // needs the scan lock held here, so deleting on this thread would never return.
    std::thread deleter([&] {
        curve.reset();
        deleted = true;
    });
    // Releasing the lock lets the request finish and then the deletion, so it has to come before
    // the join.
    scanLock.reset();
    deleter.join();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(CurveWorker().GetNumberOfItemsRun(), before + 1) << "the running request finished first";
}
