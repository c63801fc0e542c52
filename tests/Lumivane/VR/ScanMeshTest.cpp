/*
 * Feeds tiny hand-written depth frames to TriangulateDepthFrame and compares the triangles,
 * vertices and colours it makes, then checks how PushSmoothedBounds averages bounding boxes over a
 * history. FrameOf builds the depth and colour pair, MeshOf triangulates it and TrianglesOf reads
 * the result back. Vertices are numbered row by row over the pixels that are kept, so the expected
 * indices shift when a pixel drops out. The history belongs to the caller, and its earlier boxes
 * affect each new result.
 */
#include "Tools/CircularHistory.h"
#include "ToolsGL/TriangleMesh.h"
#include "VR/ScanMesh.h"

#include "KinectFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace Tessarin::VR;
using Tessarin::Tools::Box3D;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::TriangleMesh;
using LumivaneTest::KinectColour;
using LumivaneTest::KinectDepth;

namespace {

// A scale so large that neighbouring pixels lie at one place: an edge's length is then its depth difference.
const Point3D<float> kFlatScale(1e30f, 1e30f, 0.0f);

struct MeshFrame {
    KinectColour colour;
    KinectDepth depth;
};

// A frame of the given rows of depths, each pixel coloured (column, row, 7).
MeshFrame FrameOf(const std::vector<std::vector<uint16_t>>& rows)
{
    MeshFrame frame;
    // The width is taken from the first row, so there must be at least one row and none may be
    // shorter than the first.
    const int32_t height = int32_t(rows.size()), width = int32_t(rows[0].size());
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a function
    // that returns one.
    EXPECT_TRUE(frame.depth.Allocate(width, height));
    EXPECT_TRUE(frame.colour.Allocate(width, height));
    for (int32_t i = 0; i < height; ++i)
        for (int32_t j = 0; j < width; ++j) {
            frame.depth.GetRow(i)[j] = rows[size_t(i)][size_t(j)];
            frame.colour.GetRow(i)[j] = {uint8_t(j), uint8_t(i), 7};
        }
    return frame;
}

using Triangles = std::vector<std::array<int, 3>>;

// Plain arrays let a test compare the whole list at once, including the order of the triangles and
// of the corners within each.
Triangles TrianglesOf(const TriangleMesh& mesh)
{
    Triangles out;
    for (int32_t t = 0; t < mesh.GetNumberOfTriangles(); ++t) {
        TriangleMesh::Triangle triangle;
        mesh.GetTriangle(t, triangle);
        out.push_back({triangle[0], triangle[1], triangle[2]});
    }
    return out;
}

// The call has to succeed even when no triangle comes out, so an empty result here is never a
// hidden refusal.
Triangles MeshOf(const std::vector<std::vector<uint16_t>>& rows, const Point3D<float>& scale = kFlatScale,
                 uint16_t minimum = 300, uint16_t maximum = 10000)
{
    const MeshFrame frame = FrameOf(rows);
    TriangleMesh mesh;
    EXPECT_TRUE(TriangulateDepthFrame(frame.colour, frame.depth, minimum, maximum, scale, mesh));
    return TrianglesOf(mesh);
}

// Writes down what the triangulation reserves.
class ReservingMesh : public TriangleMesh {
public:
    // Notes the request and passes it on, so the mesh still works as usual. A pair of -1 would
    // mean that nothing was reserved.
    bool Reserve(int32_t vertices, int32_t triangles) override
    {
        reserved = {vertices, triangles};
        return TriangleMesh::Reserve(vertices, triangles);
    }
    std::array<int32_t, 2> reserved{-1, -1};
};

Box3D<float> BoxAt(float x, float width)
{
    // A height of 1 makes the area across x and y equal to the width, so a test chooses an area by
    // choosing a width.
    return Box3D<float>(x, 0.0f, -1000.0f, width, 1.0f, 10.0f);
}

}  // namespace

TEST(ScanMeshTriangulation, FourNeighboursOnAPlaneGiveTwoTrianglesInTheirOrderAndPlace)
{
    // 2 x 2 at 1000 mm with scale 100: the pixels are 10 mm apart.
    const MeshFrame frame = FrameOf({{1000, 1000}, {1000, 1000}});
    ReservingMesh mesh;
    ASSERT_TRUE(TriangulateDepthFrame(frame.colour, frame.depth, 300, 10000, Point3D<float>(100, 100, 0), mesh));
    // Vertices 0 and 1 are the top row, 2 and 3 the bottom one. The two triangles share the
    // diagonal from 0 to 3 and run in the same direction around the cell.
    EXPECT_EQ(TrianglesOf(mesh), (Triangles{{0, 1, 3}, {0, 3, 2}}));
    EXPECT_EQ(mesh.reserved, (std::array<int32_t, 2>{4, 2}));
    Point3D<float> position;
    ASSERT_TRUE(mesh.GetVertexPosition(3, position));
    // One pixel is 1000 / 100 = 10 mm wide here, and positions count from the middle of the frame.
    // Column 1 of 2 lies half a pixel right of it, so x is 5, and row 1 gives y 5 in the same way.
    EXPECT_EQ(position, Point3D<float>(5, 5, 1000));
    ASSERT_TRUE(mesh.GetVertexPosition(0, position));
    EXPECT_EQ(position, Point3D<float>(-5, -5, 1000));
    Tessarin::Tools::ColorRgba<unsigned char> colour;
    ASSERT_TRUE(mesh.GetVertexColor(2, colour));
    // Vertex 2 is column 0, row 1, hence the colour (0, 1, 7). The alpha is filled in as opaque.
    EXPECT_EQ(colour.red, 0);
    EXPECT_EQ(colour.green, 1);
    EXPECT_EQ(colour.blue, 7);
    EXPECT_EQ(colour.alpha, 255);
}

TEST(ScanMeshTriangulation, CellsGiveTheTrianglesOfTheirCornersAndShortEdges)
{
    // A mask adds up the corners that have depth: top left 8, bottom left 4, top right 2, bottom
    // right 1. Mask 7 therefore lacks the top left, and its vertices 0, 1 and 2 are top right,
    // bottom left and bottom right. An edge must be shorter than 40 mm. In the third case the top
    // edge is 40 and costs the upper triangle, while the lower one has edges of 20, 20 and 0 and
    // stays.
    const struct {
        const char* what;
        std::vector<std::vector<uint16_t>> rows;
        Triangles triangles;
    } cases[] = {
        {"diagonal of exactly 40 mm", {{1000, 1000}, {1000, 1040}}, {}},
        {"diagonal of 39 mm", {{1000, 1000}, {1000, 1039}}, {{0, 1, 3}, {0, 3, 2}}},
        {"a long top edge leaves the lower triangle", {{1000, 1040}, {1000, 1020}}, {{0, 3, 2}}},
        {"mask 7", {{0, 1000}, {1000, 1000}}, {{0, 2, 1}}},
        {"mask 11", {{1000, 1000}, {0, 1000}}, {{0, 1, 2}}},
        {"mask 13", {{1000, 0}, {1000, 1000}}, {{0, 2, 1}}},
        {"mask 14", {{1000, 1000}, {1000, 0}}, {{0, 1, 2}}},
        {"mask 11 with an edge of 40 mm", {{1000, 1040}, {0, 1000}}, {}},
        {"mask 14 with an edge of 45 mm", {{1000, 1000}, {1045, 0}}, {}},
        {"two corners", {{1000, 0}, {0, 1000}}, {}},
        {"outside the clip", {{1000, 1000}, {1000, 12000}}, {{0, 1, 2}}},
        {"all zero", {{0, 0}, {0, 0}}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeshOf(c.rows), c.triangles) << c.what;
}

TEST(ScanMeshTriangulation, PixelsOutsideTheClipOrWithoutDepthGiveNoVertex)
{
    // Both ends of the clip belong to it: 300, 10000 and 5000 stay, while 0, 250 and 10001 go,
    // which leaves three vertices.
    const MeshFrame frame = FrameOf({{0, 250, 300}, {10000, 10001, 5000}});
    TriangleMesh mesh;
    ASSERT_TRUE(TriangulateDepthFrame(frame.colour, frame.depth, 300, 10000, kFlatScale, mesh));
    EXPECT_EQ(mesh.GetNumberOfVertices(), 3);
    const MeshFrame none = FrameOf({{0, 0}, {0, 0}});
    TriangleMesh empty;
    // A frame without any depth is a success with an empty mesh, not an error.
    EXPECT_TRUE(TriangulateDepthFrame(none.colour, none.depth, 300, 10000, kFlatScale, empty));
    EXPECT_EQ(empty.GetNumberOfVertices(), 0);
    EXPECT_TRUE(TriangulateDepthFrame(frame.colour, frame.depth, 5000, 1000, kFlatScale, empty))
        << "a clip with its ends crossed keeps nothing";
    EXPECT_EQ(empty.GetNumberOfVertices(), 0);
}

TEST(ScanMeshTriangulation, UnknownIntrinsicsOrFramesOfTwoSizesAreRefused)
{
    const MeshFrame frame = FrameOf({{1000, 1000}, {1000, 1000}});
    TriangleMesh mesh;
    // Positions are divided by the scale, so a zero in x or in y is refused. The third call pairs
    // a colour frame 3 wide with a depth frame 2 wide.
    EXPECT_FALSE(TriangulateDepthFrame(frame.colour, frame.depth, 300, 10000, Point3D<float>(0, -2, 0), mesh));
    EXPECT_FALSE(TriangulateDepthFrame(frame.colour, frame.depth, 300, 10000, Point3D<float>(2, 0, 0), mesh));
    const MeshFrame wide = FrameOf({{1000, 1000, 1000}, {1000, 1000, 1000}});
    EXPECT_FALSE(TriangulateDepthFrame(wide.colour, frame.depth, 300, 10000, kFlatScale, mesh));
    EXPECT_EQ(mesh.GetNumberOfVertices(), 0);
}

TEST(ScanMeshBounds, OneFrameGivesItsBoxAndAnInflatedBoxTakesNoPart)
{
    Tessarin::Tools::CircularHistory<Box3D<float>> history(40);
    const Box3D<float> first = BoxAt(10, 100);
    const Box3D<float> one = PushSmoothedBounds(history, first);
    EXPECT_EQ(one.position, first.position);
    EXPECT_EQ(one.size, first.size);
    PushSmoothedBounds(history, BoxAt(30, 100));
    // Areas 100, 100, 400: the mean is 200, and 400 > 220 leaves the third box out.
    const Box3D<float> smoothed = PushSmoothedBounds(history, BoxAt(-500, 400));
    // The mean of the two boxes that remain: x is (10 + 30) / 2 = 20. The box at -500 would have
    // pulled it far to the left.
    EXPECT_EQ(smoothed.position, Point3D<float>(20, 0, -1000));
    EXPECT_EQ(smoothed.size, Point3D<float>(100, 1, 10));
    // The areas are now 100, 100, 400 and 0 with a mean of 150, so the 400 stays out and the zero
    // box draws the mean width down to about 67.
    const Box3D<float> zero = PushSmoothedBounds(history, Box3D<float>());
    EXPECT_LT(zero.size.x, 100.0f) << "a frame without points pushes the zero box";
}

TEST(ScanMeshBounds, TheFortyFirstFrameReplacesTheOldest)
{
    Tessarin::Tools::CircularHistory<Box3D<float>> history(40);
    // All boxes have the same area, so none is left out and the result depends on the history's
    // length alone. One box at 400 and 39 at 0 average to 400 / 40 = 10, and the next push drops
    // the 400.
    PushSmoothedBounds(history, BoxAt(400, 10));
    Box3D<float> bounds;
    for (int i = 0; i < 39; ++i)
        bounds = PushSmoothedBounds(history, BoxAt(0, 10));
    EXPECT_FLOAT_EQ(bounds.position.x, 10.0f);
    bounds = PushSmoothedBounds(history, BoxAt(0, 10));
    EXPECT_FLOAT_EQ(bounds.position.x, 0.0f);
}
