/*
 * Checks the polygon in which an avatar's plane cuts the bounds of a volume, and the texture
 * coordinate at each corner. The fixture keeps the avatar, the parameters that point to it and the
 * resulting polygon; its helpers set up a plane, run the cut and leave the corners in that polygon
 * for the test to inspect. Each corner is a ray whose origin is the position and whose direction
 * is the texture coordinate.
 */
#include "FixedSliceAvatar.h"

#include "GL/ISliceAvatar3D.h"
#include "GL/Texture3D.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tessarin;
using GL::SlicePolygon;
using GL::Texture3DSliceAvatarParams;
using Tools::Box3D;
using Tools::Frame3D;
using Tools::Point3D;

namespace {

class SlicePolygonTest : public testing::Test {
protected:
    // A plane through the point normal to the frame's z axis (plane kind XY).
    Type::Result Cut(const Point3D<float>& point, const Point3D<float>& normal, const Box3D<float>& bounds,
                     const Point3D<int>& data, const Point3D<int>& texture)
    {
        // Origin and z axis are replaced here, while spacing and hasFrame keep what the test set
        // before the call. The plane kind is overwritten too, so a test of another kind has to
        // call ComputeSlicePolygon itself.
        avatar.frame.origin = point;
        avatar.frame.zAxis = normal;
        params.avatar = &avatar;
        params.planeKind = Texture3DSliceAvatarParams::PlaneXY;
        return GL::Texture3D::ComputeSlicePolygon(params, bounds, data, texture, polygon);
    }
    Type::Result CutCube(const Point3D<float>& point, const Point3D<float>& normal)
    {
        return Cut(point, normal, Box3D<float>(0, 0, 0, 1, 1, 1), Point3D<int>(4, 4, 4), Point3D<int>(4, 4, 4));
    }

    // The normal component of the polygon's area vector: negative when the corners run clockwise seen from the
    // side the normal points to.
    float SignedArea(const Point3D<float>& normal) const
    {
        // Half the sum of the cross products of consecutive corners, with the modulo closing the
        // loop. The result is a true area for a unit normal; with (1, 1, 1) just its sign counts.
        Point3D<float> area;
        for (size_t k = 0; k < polygon.size(); ++k)
            area += Point3D<float>::Cross(polygon[k].origin, polygon[(k + 1) % polygon.size()].origin);
        return area.Dot(normal) * 0.5f;
    }

    LumivaneTest::FixedSliceAvatar avatar;
    Texture3DSliceAvatarParams params;
    SlicePolygon polygon;
};

// 100 data voxels in a texture of 128 run from centre 0.5 to centre 99.5, so x = 0 maps to 0.5 /
// 128 and x = 10 to 99.5 / 128. The single data voxel in a depth of 2 has one centre, at 0.5 / 2 =
// 0.25.
TEST_F(SlicePolygonTest, TextureCoordinatesRunBetweenTheCentresOfTheDataVoxels)
{
    const Box3D<float> bounds(0, 0, 0, 10, 6, 1);
    ASSERT_TRUE(Cut(Point3D<float>(5, 3, 0.5f), Point3D<float>(0, 0, 1), bounds, Point3D<int>(100, 60, 1),
                    Point3D<int>(128, 64, 2))
                    .IsTrue());
    ASSERT_EQ(polygon.size(), 4u);
    for (const Tools::Ray3D<float>& corner : polygon) {
        EXPECT_FLOAT_EQ(corner.origin.z, 0.5f);
        const bool lowX = corner.origin.x < 5;
        const bool lowY = corner.origin.y < 3;
        EXPECT_FLOAT_EQ(corner.origin.x, lowX ? 0.0f : 10.0f);
        EXPECT_FLOAT_EQ(corner.origin.y, lowY ? 0.0f : 6.0f);
        EXPECT_FLOAT_EQ(corner.direction.x, lowX ? 0.5f / 128 : 99.5f / 128);
        EXPECT_FLOAT_EQ(corner.direction.y, lowY ? 0.5f / 64 : 59.5f / 64);
        EXPECT_FLOAT_EQ(corner.direction.z, 0.25f);
    }
    // Sorted by angle: neighbours share an edge of the box, and they run clockwise about the normal.
    for (size_t k = 0; k < 4; ++k) {
        const Point3D<float>& a = polygon[k].origin;
        const Point3D<float>& b = polygon[(k + 1) % 4].origin;
        // Exactly one coordinate may agree: both would be the same corner twice, neither a
        // diagonal.
        EXPECT_TRUE((a.x == b.x) != (a.y == b.y)) << k;
    }
    EXPECT_FLOAT_EQ(SignedArea(Point3D<float>(0, 0, 1)), -60.0f);
}

TEST_F(SlicePolygonTest, PlaneKindChoosesTheAvatarAxis)
{
    avatar.frame = Frame3D<float>(Point3D<float>(0.25f, 0.5f, 0.75f), Point3D<float>(1, 0, 0),
                                  Point3D<float>(0, 1, 0), Point3D<float>(0, 0, 1));
    params.avatar = &avatar;
    struct Case {
        int32_t kind;
        // Selects the coordinate that is fixed on the plane, so one loop can check each kind. For
        // y = 0.5 the texture coordinate is 0.25 + 0.5 * 0.5 = 0.5.
        float Point3D<float>::*axis;
        float at;
    };
    const Case cases[] = {{Texture3DSliceAvatarParams::PlaneXZ, &Point3D<float>::y, 0.5f},
                          {Texture3DSliceAvatarParams::PlaneZY, &Point3D<float>::x, 0.25f},
                          {Texture3DSliceAvatarParams::PlaneXY, &Point3D<float>::z, 0.75f},
                          {4, &Point3D<float>::z, 0.75f}};
    for (const Case& c : cases) {
        params.planeKind = c.kind;
        ASSERT_TRUE(GL::Texture3D::ComputeSlicePolygon(params, Box3D<float>(0, 0, 0, 1, 1, 1),
                                                       Point3D<int>(2, 2, 2), Point3D<int>(2, 2, 2), polygon)
                        .IsTrue());
        ASSERT_EQ(polygon.size(), 4u) << c.kind;
        for (const Tools::Ray3D<float>& corner : polygon) {
            EXPECT_FLOAT_EQ(corner.origin.*c.axis, c.at) << c.kind;
            // Half a voxel in from each face of a fully used texture of 2.
            EXPECT_FLOAT_EQ(corner.direction.*c.axis, 0.25f + 0.5f * c.at) << c.kind;
        }
    }
}

TEST_F(SlicePolygonTest, PlanesThatMissOrTouchTheBoxGiveFalseAndNoCorners)
{
    // A leftover corner, so the first case also shows that a miss empties the polygon.
    polygon.emplace_back();
    struct Case {
        Point3D<float> point;
        Point3D<float> normal;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 1, 1}},      // through one corner only
        {{1, 1, 1}, {1, 1, 1}},      // through the far corner only
        {{0, 0, 2}, {0, 0, 1}},      // above the box
        {{3, 0.5f, 0.5f}, {1, 0, 0}},  // beside it
        {{0.5f, 0.5f, 0.5f}, {0, 0, 0}},  // no normal
    };
    for (const Case& c : cases) {
        Type::Result result = CutCube(c.point, c.normal);
        EXPECT_FALSE(result.IsTrue()) << c.point.x << " " << c.point.y << " " << c.point.z;
        EXPECT_TRUE(polygon.empty());
    }
}

// The box has no thickness and lies in the plane, yet each corner has to come out once. The sums
// do not depend on the order: two corners at x = 4 give 8, two at y = 3 give 6.
TEST_F(SlicePolygonTest, FlatVolumeCutByItsOwnPlaneGivesItsFace)
{
    ASSERT_TRUE(Cut(Point3D<float>(1, 1, 2), Point3D<float>(0, 0, 1), Box3D<float>(0, 0, 2, 4, 3, 0),
                    Point3D<int>(4, 3, 1), Point3D<int>(4, 4, 2))
                    .IsTrue());
    ASSERT_EQ(polygon.size(), 4u);
    float xs = 0;
    float ys = 0;
    for (const Tools::Ray3D<float>& corner : polygon) {
        EXPECT_FLOAT_EQ(corner.origin.z, 2.0f);
        EXPECT_FLOAT_EQ(corner.direction.z, 0.25f);
        xs += corner.origin.x;
        ys += corner.origin.y;
    }
    EXPECT_FLOAT_EQ(xs, 8.0f);
    EXPECT_FLOAT_EQ(ys, 6.0f);
}

// The plane x + y + z = 1 meets the box at three of its corners, and three edges end in each.
// Repeated hits have to be merged to leave 3 corners.
TEST_F(SlicePolygonTest, CornerCutOffThroughThreeBoxCornersKeepsEachOnce)
{
    ASSERT_TRUE(CutCube(Point3D<float>(1, 0, 0), Point3D<float>(1, 1, 1)).IsTrue());
    ASSERT_EQ(polygon.size(), 3u);
    Point3D<float> sum;
    for (const Tools::Ray3D<float>& corner : polygon)
        sum += corner.origin;
    EXPECT_EQ(sum, Point3D<float>(1, 1, 1));
    EXPECT_LT(SignedArea(Point3D<float>(1, 1, 1)), 0.0f);
}

// The plane x + y + z = 1.5 crosses six edges at their midpoints. That has to hold for each
// spacing listed and for a normal that is not of unit length.
TEST_F(SlicePolygonTest, SpacingScalesOnlyTheTolerance)
{
    // A plane through the centre normal to a diagonal cuts a hexagon; spacing zero or negative counts as 1.
    for (float spacing : {1.0f, 0.001f, 0.0f, -2.0f, 1000.0f}) {
        avatar.spacing = Point3D<float>(spacing, spacing, spacing);
        ASSERT_TRUE(CutCube(Point3D<float>(0.5f, 0.5f, 0.5f), Point3D<float>(2, 2, 2)).IsTrue()) << spacing;
        EXPECT_EQ(polygon.size(), 6u) << spacing;
        EXPECT_LT(SignedArea(Point3D<float>(1, 1, 1)), 0.0f) << spacing;
    }
}

TEST_F(SlicePolygonTest, ParametersWithoutAnAvatarOrAFrameLeaveThePolygonUntouched)
{
    // Bad parameters keep the old corner, unlike a plane that misses the box, which clears it. The
    // call goes past Cut because Cut would set the avatar.
    polygon.emplace_back();
    Type::Result noAvatar = GL::Texture3D::ComputeSlicePolygon(params, Box3D<float>(0, 0, 0, 1, 1, 1),
                                                               Point3D<int>(2, 2, 2), Point3D<int>(2, 2, 2), polygon);
    EXPECT_FALSE(noAvatar.IsTrue());
    EXPECT_EQ(noAvatar.GetLastCode(), -4);
    ASSERT_EQ(noAvatar.GetMessageEntries().size(), 1u);
    EXPECT_EQ(noAvatar.GetMessageEntries()[0].second, "SliceAvatarParams params IsValid() returned false.");
    EXPECT_NE(noAvatar.GetDetails().find("[Texture3D::GetSlicePlane](-4)"), std::string::npos);
    EXPECT_EQ(polygon.size(), 1u);

    // Cut now supplies the avatar, so the missing frame is the one reason left to fail.
    avatar.hasFrame = false;
    EXPECT_FALSE(CutCube(Point3D<float>(0.5f, 0.5f, 0.5f), Point3D<float>(0, 0, 1)).IsTrue());
    EXPECT_EQ(polygon.size(), 1u);
}

}  // namespace
