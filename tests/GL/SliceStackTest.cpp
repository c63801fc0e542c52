/*
 * Checks the stack of slices that a 3D texture builds for a view, and the geometry buffers that
 * hold it. The fixture fills a small texture for each test; Build then sets a view, has the
 * texture rebuild its slices and splits the triangle list back into one polygon per slice. Slices
 * lie at whole multiples of the spacing from the eye and are stored from the farthest to the
 * nearest. One test compares them corner by corner with the polygon computed separately for the
 * same plane.
 */
#include "FixedSliceAvatar.h"
#include "GL/Texture3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Tessarin;
using GL::Texture3D;
using Tools::Box3D;
using Tools::Frame3D;
using Tools::Point3D;

namespace {

using Corner = Texture3D::SliceGeometry::Corner;

// One slice of a stack: its corners in the order they were emitted.
struct StackSlice {
    std::vector<Point3D<float>> positions;
    std::vector<Point3D<float>> texCoords;
};

// The fans of the geometry, one per slice: each fan's triangles share its first vertex.
std::vector<StackSlice> SlicesOf(const Texture3D::SliceGeometry& geometry)
{
    // A fan of n triangles uses n + 2 consecutive vertices, starting at the shared one. Triangles
    // (3, 4, 5), (3, 5, 6) and (3, 6, 7) give vertices 3 to 7, a polygon of five corners. This
    // needs each polygon's vertices stored together and in order. The outer loop advances because
    // triangle t matches itself.
    std::vector<StackSlice> slices;
    const Texture3D::Triangle* triangles = geometry.GetTriangles();
    for (int32_t t = 0; t < geometry.GetTriangleCount();) {
        const int32_t first = triangles[t].index[0];
        int32_t fan = 0;
        while (t + fan < geometry.GetTriangleCount() && triangles[t + fan].index[0] == first)
            ++fan;
        StackSlice slice;
        for (int32_t v = first; v < first + fan + 2; ++v) {
            const Texture3D::Vertex& p = geometry.GetVertices()[v];
            const Texture3D::TexCoord& c = geometry.GetTexCoords()[v];
            slice.positions.emplace_back(p.x, p.y, p.z);
            slice.texCoords.emplace_back(c.s, c.t, c.r);
        }
        slices.push_back(slice);
        t += fan;
    }
    return slices;
}

class SliceStackTest : public testing::Test {
protected:
    void SetUp() override
    {
        Tools::Array3DLarge<unsigned char> volume;
        // The comparison with ComputeSlicePolygon repeats these dimensions and the texture size 8
        // x 8 x 4 that goes with them, so they have to change together.
        ASSERT_TRUE(volume.Allocate(6, 5, 4));
        volume.Fill(1);
        ASSERT_TRUE(texture.SetData(volume, Box3D<int>(0, 0, 0, 6, 5, 4), GL_LUMINANCE, GL_LUMINANCE,
                                    GL_UNSIGNED_BYTE, 0, 1, nullptr));
        texture.SetBounds(Box3D<float>(0, 0, 0, 1, 1, 1));
    }
    std::vector<StackSlice> Build(const Point3D<float>& eye, const Point3D<float>& direction, float spacing)
    {
        Texture3D::VolumeRenderParams params;
        params.viewRay = Tools::Ray3D<float>(eye, Tools::Vector3D<float>(direction));
        // Replaces the geometry inside the shared texture, so the slices are returned as copies
        // that outlast the next Build.
        texture.BuildSliceStack(params, spacing);
        return SlicesOf(texture.GetSliceGeometry());
    }

    Texture3D texture{8};
};

// Fewer than three corners are accepted but add nothing. Three and five corners then make 8
// vertices and 1 + 3 triangles, with the second fan starting at vertex 3.
TEST(SliceGeometry, PolygonsBecomeFansAroundTheirFirstCorner)
{
    Texture3D::SliceGeometry geometry;
    Corner corners[5];
    for (int c = 0; c < 5; ++c)
        corners[c].vertex.x = float(c);
    EXPECT_TRUE(geometry.AddPolygon(corners, 2));
    EXPECT_EQ(geometry.GetVertexCount(), 0);
    ASSERT_TRUE(geometry.AddPolygon(corners, 3));
    ASSERT_TRUE(geometry.AddPolygon(corners, 5));
    EXPECT_EQ(geometry.GetVertexCount(), 8);
    ASSERT_EQ(geometry.GetTriangleCount(), 4);
    const int32_t expected[4][3] = {{0, 1, 2}, {3, 4, 5}, {3, 5, 6}, {3, 6, 7}};
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(geometry.GetTriangles()[t].index[i], expected[t][i]) << t << " " << i;
    EXPECT_EQ(geometry.GetVertices()[7].x, 4.0f);

    // The four corners added later need less room than the eight stored before, so the address can
    // stay the same.
    const uint8_t* vertices = geometry.GetVertexBuffer().GetData();
    geometry.Clear();
    EXPECT_EQ(geometry.GetTriangleCount(), 0);
    ASSERT_TRUE(geometry.AddPolygon(corners, 4));
    EXPECT_EQ(geometry.GetVertexBuffer().GetData(), vertices) << "Clear keeps the memory";
    geometry.FreeMemory();
    EXPECT_EQ(geometry.GetVertexBuffer().GetSize(), 0u);
}

// The box lies at depths 2.1 to 3.1 from the eye. The multiples of 0.25 in that range are 2.25,
// 2.5, 2.75 and 3, so the slices are at z 0.9, 0.65, 0.4 and 0.15, the farthest first.
TEST_F(SliceStackTest, LookingAlongZTheSlicesAreQuadsOfTheZFacesFromTheFarFaceTowardTheEye)
{
    const std::vector<StackSlice> slices = Build(Point3D<float>(0.5f, 0.5f, -2.1f), Point3D<float>(0, 0, 1), 0.25f);
    ASSERT_EQ(slices.size(), 4u);
    float previous = 10.0f;
    for (const StackSlice& slice : slices) {
        ASSERT_EQ(slice.positions.size(), 4u);
        const float z = slice.positions[0].z;
        EXPECT_LT(z, previous);
        previous = z;
        for (size_t c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(slice.positions[c].z, z);
            // r runs from the first data voxel's centre at z 0 to the last one's at z 1.
            EXPECT_NEAR(slice.texCoords[c].z, 0.5f / 4 + z * (3.0f / 4), 1e-5f);
        }
    }
    // The slices lie at whole multiples of the spacing from the eye.
    EXPECT_NEAR(slices.front().positions[0].z, 0.9f, 1e-5f);
    EXPECT_NEAR(slices.back().positions[0].z, 0.15f, 1e-5f);
}

// With 1.5 the one multiple between the depths 2.1 and 3.1 is 3, so at most one slice is left.
TEST_F(SliceStackTest, SpacingDecidesTheCountAndNoSpacingOrViewDrawsNothing)
{
    EXPECT_LE(Build(Point3D<float>(0.5f, 0.5f, -2.1f), Point3D<float>(0, 0, 1), 1.5f).size(), 1u);
    EXPECT_TRUE(Build(Point3D<float>(0.5f, 0.5f, -2.1f), Point3D<float>(0, 0, 1), 0.0f).empty());
    EXPECT_TRUE(Build(Point3D<float>(0.5f, 0.5f, -2.1f), Point3D<float>(0, 0, 1), -0.25f).empty());
    EXPECT_TRUE(Build(Point3D<float>(0.5f, 0.5f, -2.1f), Point3D<float>(0, 0, 0), 0.25f).empty());
}

// A plane x + y + z = s cuts the unit cube in a triangle for s below 1 or above 2 and in a hexagon
// between them, so the end slices sit close to two opposite corners.
TEST_F(SliceStackTest, AlongTheBodyDiagonalTheEndsAreTrianglesAndTheMiddleHexagons)
{
    const std::vector<StackSlice> slices = Build(Point3D<float>(-1.03f, -1.03f, -1.03f), Point3D<float>(1, 1, 1), 0.1f);
    ASSERT_GE(slices.size(), 12u);
    EXPECT_EQ(slices.front().positions.size(), 3u);
    EXPECT_EQ(slices.back().positions.size(), 3u);
    EXPECT_EQ(slices[slices.size() / 2].positions.size(), 6u);
}

TEST_F(SliceStackTest, FromEachFarthestCornerEverySliceIsThePolygonOfItsPlane)
{
    const Box3D<float> bounds = texture.GetBounds();
    for (int farthest = 0; farthest < 8; ++farthest) {
        // Looking from outside the corner opposite the farthest one, slightly off the diagonal.
        const Point3D<float> corner = bounds.GetCorner(farthest);
        const Point3D<float> centre = bounds.GetCenter();
        // On the exact diagonal the three corners next to the farthest one would be equally deep.
        // The uneven offset gives them different depths.
        Point3D<float> direction = corner - centre + Point3D<float>(0.05f, -0.03f, 0.02f);
        direction.Normalize();
        const Point3D<float> eye = centre - direction * 3.0f;
        const float spacing = 0.13f;
        const std::vector<StackSlice> slices = Build(eye, direction, spacing);
        ASSERT_FALSE(slices.empty()) << farthest;

        LumivaneTest::FixedSliceAvatar avatar;
        avatar.frame.zAxis = direction;
        Texture3D::SliceAvatarParams params;
        params.avatar = &avatar;
        // The first slice is the farthest whole multiple of the spacing inside the box.
        float top = -1e9f;
        // The deepest corner is about 3.86 from the eye along the view, and 3.86 / 0.13 = 29.7, so
        // the first level is 29. Truncating rounds down because the eye stands 3 units before the
        // centre, which keeps the depths positive.
        for (int k = 0; k < 8; ++k)
            top = std::max(top, (bounds.GetCorner(k) - eye).Dot(direction));
        const int firstLevel = int(std::trunc(top / spacing));
        for (size_t s = 0; s < slices.size(); ++s) {
            avatar.frame.origin = eye + direction * (float(firstLevel - int(s)) * spacing);
            GL::SlicePolygon polygon;
            ASSERT_TRUE(Texture3D::ComputeSlicePolygon(params, bounds, Point3D<int>(6, 5, 4), Point3D<int>(8, 8, 4),
                                                       polygon)
                            .IsTrue())
                << farthest << " slice " << s;
            const StackSlice& slice = slices[s];
            ASSERT_EQ(slice.positions.size(), polygon.size()) << farthest << " slice " << s;
            // The same corners in the same turn, from any starting corner.
            const size_t n = polygon.size();
            size_t start = 0;
            // Stops at n if no corner matches, and the assertion then ends the test before the
            // index is used.
            while (start < n && !(Point3D<float>(polygon[start].origin) == slice.positions[0]))
                ++start;
            ASSERT_LT(start, n) << farthest << " slice " << s;
            // The second corner tells which way round the stack stored the polygon; either turn is
            // accepted as long as the rest follows it. Adding n before subtracting c keeps the
            // unsigned index from wrapping: n = 4, start = 1 and c = 3 give 2.
            const bool reversed = n > 2 && !(Point3D<float>(polygon[(start + 1) % n].origin) == slice.positions[1]);
            for (size_t c = 0; c < n; ++c) {
                const size_t p = reversed ? (start + n - c) % n : (start + c) % n;
                EXPECT_EQ(Point3D<float>(polygon[p].origin), slice.positions[c]) << farthest << " slice " << s;
                EXPECT_EQ(Point3D<float>(polygon[p].direction), slice.texCoords[c]) << farthest << " slice " << s;
            }
        }
    }
}

TEST_F(SliceStackTest, TheSameViewTwiceGivesTheSameTrianglesWithoutAllocating)
{
    const Point3D<float> eye(-1.03f, -1.07f, -1.01f);
    const std::vector<StackSlice> first = Build(eye, Point3D<float>(1, 1, 1), 0.05f);
    // This reference shows the new state after the second Build, so addresses and sizes are noted
    // before it. Equal addresses mean that the buffers were reused.
    const Texture3D::SliceGeometry& geometry = texture.GetSliceGeometry();
    const uint8_t* data[3] = {geometry.GetTexCoordBuffer().GetData(), geometry.GetVertexBuffer().GetData(),
                              geometry.GetTriangleBuffer().GetData()};
    const uint64_t sizes[3] = {geometry.GetTexCoordBuffer().GetSize(), geometry.GetVertexBuffer().GetSize(),
                               geometry.GetTriangleBuffer().GetSize()};
    const std::vector<StackSlice> second = Build(eye, Point3D<float>(1, 1, 1), 0.05f);
    EXPECT_EQ(geometry.GetTexCoordBuffer().GetData(), data[0]);
    EXPECT_EQ(geometry.GetVertexBuffer().GetData(), data[1]);
    EXPECT_EQ(geometry.GetTriangleBuffer().GetData(), data[2]);
    EXPECT_EQ(geometry.GetTexCoordBuffer().GetSize(), sizes[0]);
    EXPECT_EQ(geometry.GetVertexBuffer().GetSize(), sizes[1]);
    EXPECT_EQ(geometry.GetTriangleBuffer().GetSize(), sizes[2]);
    ASSERT_EQ(first.size(), second.size());
    for (size_t s = 0; s < first.size(); ++s)
        EXPECT_EQ(first[s].positions, second[s].positions) << s;
}

}  // namespace
