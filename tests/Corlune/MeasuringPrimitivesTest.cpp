/*
 * Checks the text of measured lengths, areas and angles, and the plane that PlanePrimitive fits
 * through its marks. PlaneFixture puts points into a manager and hands their identifiers to the
 * plane, which looks the positions up again when FitPlane or Update3D is called. Frame and bounds
 * are therefore out of date until one of these runs after the marks are set. The last test follows
 * the fitted values through the stored form, where the plane's own fields come before those of its
 * base.
 */
#include "LandmarkManagerTestSupport.h"

#include "Corlune/Landmark/LandmarkFormats.h"
#include "Corlune/Landmark/LandmarkRenderParams.h"
#include "Corlune/Landmark/PlanePrimitive.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace CorluneTest;
using Tessarin::Tools::Point3D;

TEST(LandmarkFormats, LabelsTakeTheirDigitsFieldAndUnit)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    const double pi = 3.14159265358979323846;
    // Arguments are the value, its unit, the unit to show and the digits. Digits are held between
    // 0 and 6, so 9 prints six and -1 none. The number is padded to the digits plus 4 characters:
    // one digit gives "  1.2", five wide. An area converts by the square of the length factor, so
    // 2 square centimetres become 200 square millimetres. Angles come in as radians.
    const std::vector<Case> cases = {
        {FormatLength(12.3456, 2, 2, 9), " 12.345600 mm"},
        {FormatLength(12.3456, 2, 2, -1), "  12 mm"},
        {FormatLength(12.3456, 2, 3, 1), "  1.2 cm"},
        {FormatLength(0, 2, 3, 1), "  0.0 cm"},
        {FormatArea(2, 3, 2, 1), "200.0 mm\xB2"},
        {FormatAngle(pi / 2, 1, 2, 1), " 90.0 deg"},
        {FormatAngle(1, 1, 1, 2), "  1.00 rad"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

namespace {

// Marks are appended in the order of the points, which matters because the first three decide the
// direction of the normal.
struct PlaneFixture {
    explicit PlaneFixture(const std::vector<Point3D<float>>& points)
    {
        for (const Point3D<float>& p : points)
            marks.push_back(AddPoint(manager, p.x, p.y, p.z));
        for (int32_t mark : marks)
            plane.AppendMark(mark);
    }
    TestManager manager;
    std::vector<int> marks;
    PlanePrimitive plane;
};

// Compares with a tolerance, as the frame comes out of divisions and square roots; the text says
// which vector differs.
void ExpectPoint(const Point3D<float>& actual, const Point3D<float>& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

}  // namespace

TEST(PlanePrimitive, ThreeMarksGiveTheFrameAndBoundsOfTheirPlane)
{
    PlaneFixture f({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    f.plane.Update3D(f.manager, nullptr);
    const auto frame = f.plane.GetFrame();
    const float s = 1.0f / std::sqrt(2.0f);
    // The origin is the mean of the marks. Z is the cross product of the edges from the first
    // mark, (1,0,0) x (0,1,0) = (0,0,1). Y here points from the origin towards the first mark,
    // from (1/3, 1/3, 0) to (0,0,0), which has the unit form (-s, -s, 0).
    ExpectPoint(frame.origin, {1.0f / 3, 1.0f / 3, 0}, "origin");
    ExpectPoint(frame.zAxis, {0, 0, 1}, "Z");
    ExpectPoint(frame.yAxis, {-s, -s, 0}, "Y");
    ExpectPoint(frame.xAxis, Tessarin::Tools::Cross(frame.yAxis, frame.zAxis), "X = Y x Z");
    const auto bounds = f.plane.GetBounds();
    ExpectPoint(bounds.GetPosition(), {0, 0, 0}, "bounds position");
    ExpectPoint(Point3D<float>(bounds.GetWidth(), bounds.GetHeight(), bounds.GetDepth()), {1, 1, 0}, "bounds size");
    EXPECT_NEAR(Point3D<float>(bounds.GetWidth(), bounds.GetHeight(), bounds.GetDepth()).Length() * 0.6f,
                0.6f * std::sqrt(2.0f), 1e-5f);
}

TEST(PlanePrimitive, LaterTriplesTakeTheSignOfTheFirstAndCollinearMarksGiveNoAxes)
{
    // In index order the four possible triples of these points have normals with z of -1, -1, 1
    // and 1, which would cancel in a plain sum. Turning each to the side of the first gives (0, 0,
    // -1).
    PlaneFixture coplanar({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}});
    coplanar.plane.FitPlane(coplanar.manager);
    ExpectPoint(coplanar.plane.GetFrame().zAxis, {0, 0, -1}, "the first three's sign");

    // Points on one line have a zero cross product. The axes must come out as zero vectors, not as
    // the NaN that dividing by a zero length would give.
    PlaneFixture collinear({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    collinear.plane.FitPlane(collinear.manager);
    const auto frame = collinear.plane.GetFrame();
    ExpectPoint(frame.zAxis, {0, 0, 0}, "Z");
    ExpectPoint(frame.xAxis, {0, 0, 0}, "X");
    ExpectPoint(frame.yAxis, {0, 0, 0}, "Y");
}

TEST(PlanePrimitive, MarksWithoutALandmarkAreLeftOut)
{
    PlaneFixture f({{0, 0, 3}, {1, 0, 3}, {0, 1, 3}});
    // No landmark has the identifier 99. Counting it in the mean would give 2.25 for z instead of
    // 3.
    f.plane.AppendMark(99);
    f.plane.FitPlane(f.manager);
    ExpectPoint(f.plane.GetFrame().origin, {1.0f / 3, 1.0f / 3, 3}, "the mean of the found marks");

    PlaneFixture two({{5, 5, 5}, {6, 5, 5}});
    // Three marks but only two positions: what counts is the number of landmarks found, and the
    // frame keeps its initial origin.
    two.plane.AppendMark(98);
    two.plane.FitPlane(two.manager);
    EXPECT_EQ(two.plane.GetFrame().origin, Point3D<float>(0, 0, 0)) << "fewer than three found: no fit";
}

TEST(PlanePrimitive, ItsOwnFieldsAreStoredBeforeItsBase)
{
    PlaneFixture f({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    f.plane.FitPlane(f.manager);
    auto file = Stream();
    ASSERT_TRUE(f.plane.Write(*file));
    const std::string bytes = Contents(*file);
    // The plane's part is its version (4), four vectors of the frame (48) and position and size of
    // the bounds (24), so the base starts at 76. The base adds 35 bytes without marks, which makes
    // 111, and each mark 4 more.
    EXPECT_EQ(bytes.size(), 111u + 4u * 3u);
    EXPECT_EQ(bytes.substr(0, 4), Int(256));
    EXPECT_EQ(bytes.substr(76, 4), Int(256)) << "the base after frame and bounds";

    PlanePrimitive read;
    file->Rewind();
    ASSERT_TRUE(read.Read(*file));
    EXPECT_EQ(read.GetFrame(), f.plane.GetFrame());
    EXPECT_EQ(read.GetMarks(), f.plane.GetMarks());
    // Only the plane's own leading version is raised here; the rest stays readable, so the refusal
    // can come from nothing else.
    auto newer = Stream(Int(257) + bytes.substr(4));
    EXPECT_FALSE(read.Read(*newer));

    PlanePrimitive empty;
    auto emptyFile = Stream();
    ASSERT_TRUE(empty.Write(*emptyFile));
    EXPECT_EQ(Contents(*emptyFile).size(), 111u);
    // A plane without marks has nothing to draw, and that counts as success.
    EXPECT_TRUE(empty.RenderOnSlice(f.manager, LandmarkRenderParams(), Tessarin::Tools::Ray3D<float>(), 1.0f));
    // The qualified name calls LandmarkManager3D's own version directly, even if TestManager
    // overrides it.
    EXPECT_NE(f.manager.LandmarkManager3D::CreatePrimitive(ClassID_PlanePrimitive()), nullptr);
}
