#include "PolygonFixtures.h"

#include "Tools/MemoryFile.h"
#include "Tools/NullProgressManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace Tessarin::Tools;
using namespace PolygonTest;

namespace {

// Clears every work bit, so that one edit shows exactly the bits it sets.
void Settle(Polygon& p)
{
    p.PerformWork(Polygon::kAllWork, nullptr);
    p.OnUploadThread(nullptr, nullptr);
    ASSERT_EQ(p.GetWorkFlags(), 0);
}

Box3D<float> Bounds(Polygon& p)
{
    Box3D<float> box;
    p.GetBoundingBox(box);
    return box;
}

}  // namespace

TEST(Polygon, NewAndFreedPolygonsHaveEveryWorkBit)
{
    Polygon p;
    EXPECT_EQ(p.GetWorkFlags(), 4159);
    Square(p);
    Settle(p);
    p.FreeMemory();
    EXPECT_EQ(p.GetWorkFlags(), 4159);
    EXPECT_EQ(p.GetNumberOfVertices(), 0);
}

TEST(Polygon, MergingAddVertexFindsCloseVerticesAddedWithMerge)
{
    Polygon p;
    EXPECT_EQ(p.AddVertex(1, 2, 3, true), 0);
    EXPECT_EQ(p.AddVertex(1.000005f, 2, 3, true), 0);
    EXPECT_EQ(p.AddVertex(1.00002f, 2, 3, true), 1);
    EXPECT_EQ(p.AddVertex(1, 2, 3, false), 2);
    EXPECT_EQ(p.AddVertex(4, 5, 6, false), 3);
    // Vertices added without merge are not in the hash.
    EXPECT_EQ(p.AddVertex(4, 5, 6, true), 4);
    EXPECT_EQ(p.GetNumberOfVertices(), 5);

    Polygon copy(p);
    EXPECT_EQ(copy.AddVertex(1, 2, 3, true), 5);
    copy = p;
    EXPECT_EQ(copy.AddVertex(1, 2, 3, true), 5);
}

TEST(Polygon, EdgesNeedTheirVertices)
{
    Polygon p;
    Square(p);
    EXPECT_EQ(p.AddEdge(0, p.GetNumberOfVertices()), -1);
    EXPECT_EQ(p.AddEdge(-1, 0), -1);
    EXPECT_EQ(p.GetNumberOfEdges(), 4);
    EXPECT_EQ(p.AddEdge(Polygon::Edge{0, 2}), 4);
}

TEST(Polygon, SetEdgeLinksTheEdgeToItsNewEnds)
{
    Polygon p;
    ASSERT_TRUE(p.Allocate(3, 2));
    Polygon::Edge e;
    p.GetEdge(1, e);
    EXPECT_EQ(e.first, -1);
    EXPECT_EQ(e.second, -1);
    EXPECT_TRUE(p.SetEdge(0, Polygon::Edge{0, 1}));
    std::vector<std::vector<int>> edges;
    p.GetComponentEdges(edges);
    EXPECT_EQ(edges, (std::vector<std::vector<int>>{{0}, {}}));
    EXPECT_FALSE(p.SetEdge(1, Polygon::Edge{1, 3}));
    p.GetEdge(1, e);
    EXPECT_EQ(e.second, 3);
    EXPECT_TRUE(p.SetEdge(1, Polygon::Edge{1, 2}));
    p.GetComponentEdges(edges);
    EXPECT_EQ(edges, (std::vector<std::vector<int>>{{0, 1}}));
}

TEST(Polygon, EachEditSetsExactlyItsBits)
{
    static const unsigned char red[4] = {255, 0, 0, 255};
    struct Case {
        const char* edit;
        void (*apply)(Polygon&);
        int32_t bits;
    };
    const Case cases[] = {
        {"SetEdge to the stored edge", [](Polygon& p) { p.SetEdge(0, Polygon::Edge{0, 1}); }, 0},
        {"SetEdge", [](Polygon& p) { p.SetEdge(0, Polygon::Edge{0, 2}); }, 1 | 4 | 8 | 32 | 4096},
        {"SetVertexColor bytes", [](Polygon& p) { p.SetVertexColor(1, red); }, 4096},
        {"SetVertexColor floats", [](Polygon& p) { p.SetVertexColor(1, ColorRgba<float>(1, 0, 0, 1)); }, 4096},
        {"SetAlpha", [](Polygon& p) { p.SetAlpha(0.5f); }, 4096},
        {"SetVertexNormal", [](Polygon& p) { p.SetVertexNormal(1, Vector3D<float>(0, 0, 1)); }, 4096},
        {"SetVertexPosition", [](Polygon& p) { p.SetVertexPosition(1, Point3D<float>(2, 2, 2)); }, 1 | 4 | 16},
        {"AddVertex", [](Polygon& p) { p.AddVertex(7, 7, 7, true); }, 1 | 16},
        {"AddEdge", [](Polygon& p) { p.AddEdge(1, 3); }, 1 | 2 | 4 | 8},
    };
    for (const Case& c : cases) {
        Polygon p;
        Square(p);
        Settle(p);
        c.apply(p);
        EXPECT_EQ(p.GetWorkFlags(), c.bits) << c.edit;
    }
}

TEST(Polygon, ColoursReadBackAsBytesAndFloats)
{
    Polygon p;
    p.AddVertex(0, 0, 0, false);
    p.SetVertexColor(0, ColorRgba<float>(0.999f, 2.0f, -1.0f, 0.5f));
    unsigned char bytes[4];
    p.GetVertexColor(0, bytes);
    EXPECT_EQ((std::vector<int>{bytes[0], bytes[1], bytes[2], bytes[3]}), (std::vector<int>{254, 255, 0, 127}));
    const unsigned char orange[4] = {255, 128, 0, 255};
    p.SetVertexColor(0, orange);
    ColorRgba<float> c;
    p.GetVertexColor(0, c);
    EXPECT_EQ(c, ColorRgba<float>(1, 128.0f / 255.0f, 0, 1));
    p.SetAlpha(3.0f);
    p.GetVertexColor(0, c);
    EXPECT_EQ(c.alpha, 3.0f);
}

TEST(Polygon, StoredFormKeepsPositionsColoursAndEdges)
{
    Polygon p;
    Square(p);
    p.SetVertexColor(2, ColorRgba<float>(0.25f, 0.5f, 0.75f, 1));
    p.SetVertexNormal(2, Vector3D<float>(0, 0, 1));
    MemoryFile file;
    ASSERT_TRUE(file.OpenForReadWrite("polygon"));
    ASSERT_TRUE(p.Write(file, nullptr));
    EXPECT_EQ(file.GetLength(), 8u + 28u * 4 + 8u * 4);

    Polygon back;
    file.Rewind();
    ASSERT_TRUE(back.Read(file, nullptr));
    EXPECT_TRUE(back == p);
    EXPECT_EQ(back.GetWorkFlags(), 4159);
    Vector3D<float> n;
    back.GetVertexNormal(2, n);
    EXPECT_EQ(n, Vector3D<float>(0, 0, 0));
}

TEST(Polygon, ReadRefusesCountsTheBytesCannotHold)
{
    struct Case {
        int32_t vertices;
        int32_t edges;
        int payload;
    };
    for (const Case& c : {Case{-1, 0, 0}, Case{0, -5, 0}, Case{2, 0, 55}, Case{0, 3, 23}, Case{0x7fffffff, 0, 64},
                          Case{1, 0x7fffffff, 64}}) {
        MemoryFile file;
        ASSERT_TRUE(file.OpenForReadWrite("polygon"));
        file.WriteInt(c.vertices, "");
        file.WriteInt(c.edges, "");
        for (int k = 0; k < c.payload; ++k)
            file.WriteUChar(0, "");
        file.Rewind();
        Polygon p;
        Square(p);
        EXPECT_FALSE(p.Read(file, nullptr)) << c.vertices << " " << c.edges;
        EXPECT_EQ(p.GetNumberOfVertices(), 0);
        EXPECT_EQ(p.GetNumberOfEdges(), 0);
    }
    // Edge ends outside the vertices stay as read; every step skips them.
    MemoryFile file;
    ASSERT_TRUE(file.OpenForReadWrite("polygon"));
    file.WriteInt(1, "");
    file.WriteInt(1, "");
    for (int k = 0; k < 7; ++k)
        file.WriteFloat(0, "");
    file.WriteInt(0, "");
    file.WriteInt(9, "");
    file.Rewind();
    Polygon p;
    ASSERT_TRUE(p.Read(file, nullptr));
    p.PerformWork(Polygon::kAllWork, nullptr);
    int edge = 0;
    Point3D<float> point;
    float distance = 0;
    EXPECT_FALSE(p.HitTest(Ray3D<float>(Point3D<float>(0, 0, 5), Vector3D<float>(0, 0, -1)), edge, point, 1,
                           Tessarin::Math::Identity4x4<double>(), distance));
}

TEST(Polygon, UploadClearsTheDrawingBitOnlyWithVerticesAndEdges)
{
    Polygon p;
    p.AddVertex(0, 0, 0, false);
    p.AddVertex(1, 0, 0, false);
    p.OnUploadThread(nullptr, nullptr);
    EXPECT_NE(p.GetWorkFlags() & 4096, 0);
    p.AddEdge(0, 1);
    bool done = true;
    EXPECT_TRUE(p.OnUploadThread(nullptr, &done));
    EXPECT_FALSE(done);
    EXPECT_EQ(p.GetWorkFlags() & 4096, 0);
    p.SetVertexColor(0, ColorRgba<float>(1, 1, 1, 1));
    EXPECT_NE(p.GetWorkFlags() & 4096, 0);
}

TEST(Polygon, EqualityIgnoresNormalsButNotEdgeOrder)
{
    Polygon a, b, c;
    Square(a);
    Square(b);
    b.SetVertexNormal(0, Vector3D<float>(1, 0, 0));
    EXPECT_TRUE(a == b);
    Fill(c, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 2}, {0, 1}, {2, 3}, {3, 0}});
    EXPECT_FALSE(a == c);
    b.AddVertex(9, 9, 9, false);
    EXPECT_FALSE(a == b);
}

TEST(Polygon, OutlineWalksOnePathOrLoop)
{
    Polygon square;
    Square(square);
    EXPECT_EQ(square.GetOutline(), (std::vector<int>{0, 1, 2, 3, 0}));

    Polygon path;
    Fill(path, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{0, 1}, {2, 3}, {1, 2}});
    EXPECT_EQ(path.GetOutline(), (std::vector<int>{0, 1, 2, 3}));

    Polygon loops;
    TwoLoops(loops);
    EXPECT_EQ(loops.GetOutline(), (std::vector<int>{0, 1, 2, 0}));
    Polygon star;
    Star(star);
    EXPECT_TRUE(star.GetOutline().empty());
}

TEST(Polygon, ComponentsAndBounds)
{
    Polygon p;
    TwoLoops(p);
    std::vector<std::vector<int>> components;
    p.GetComponentVertices(components);
    EXPECT_EQ(components, (std::vector<std::vector<int>>{{0, 1, 2}, {3, 4, 5}}));
    p.GetComponentEdges(components);
    EXPECT_EQ(components, (std::vector<std::vector<int>>{{0, 1, 2}, {3, 4, 5}}));
    EXPECT_EQ(Bounds(p), Box3D<float>(0, 0, 0, 6, 1, 0));

    Polygon empty;
    empty.PerformWork(Polygon::kAllWork, nullptr);
    EXPECT_NE(empty.GetWorkFlags() & Polygon::kBounds, 0);
    EXPECT_EQ(Bounds(empty), Box3D<float>());
}

TEST(Polygon, NormalsSetByHandSurviveUntilAnEdgeTouchesTheirVertex)
{
    Polygon p;
    Square(p);
    p.AddVertex(5, 5, 5, false);
    p.PerformWork(Polygon::kAllWork, nullptr);
    p.SetVertexNormal(1, Vector3D<float>(0, 0, 1));
    p.SetVertexNormal(4, Vector3D<float>(0, 1, 0));
    p.SetVertexPosition(2, Point3D<float>(1, 1, 0));
    p.PerformWork(Polygon::kNormals, nullptr);
    Vector3D<float> n;
    p.GetVertexNormal(1, n);
    EXPECT_EQ(n, Vector3D<float>(0, 0, 1));
    p.AddEdge(4, 1);
    p.PerformWork(Polygon::kNormals, nullptr);
    p.GetVertexNormal(4, n);
    EXPECT_EQ(n, Vector3D<float>(0, 0, 0));
    p.GetVertexNormal(1, n);
    EXPECT_EQ(n, Vector3D<float>(0, 0, 0));
}

TEST(Polygon, HitTestFindsTheNearestEdge)
{
    Polygon p;
    Square(p);
    const Tessarin::Math::Identity4x4<double> identity;
    int edge = 9;
    Point3D<float> point;
    float distance = 9;
    // Straight down through the middle of edge 0.
    ASSERT_TRUE(p.HitTest(Ray3D<float>(Point3D<float>(0.5f, 0, 3), Vector3D<float>(0, 0, -2)), edge, point, 0.01f,
                          identity, distance));
    EXPECT_EQ(edge, 0);
    EXPECT_EQ(distance, 0.0f);
    EXPECT_EQ(point, Point3D<float>(0.5f, 0, 0));

    // Across the line of edge 0 half a unit beyond its second end: within sqrt(3) of it. The polygon is large
    // enough for the KD-tree's padding to hand edge 0 over up to that distance.
    Polygon line;
    Fill(line, {{0, 0, 0}, {1, 0, 0}, {0, 5, 0}, {0, 26, 0}}, {{0, 1}, {2, 3}});
    ASSERT_TRUE(line.HitTest(Ray3D<float>(Point3D<float>(1.5f, 0, 3), Vector3D<float>(0, 0, -1)), edge, point, 1,
                             identity, distance));
    EXPECT_EQ(edge, 0);
    EXPECT_FLOAT_EQ(distance, 0.5f);
    EXPECT_EQ(point, Point3D<float>(1.5f, 0, 0));
    EXPECT_TRUE(line.HitTest(Ray3D<float>(Point3D<float>(2.7f, 0, 3), Vector3D<float>(0, 0, -1)), edge, point, 1,
                             identity, distance));
    EXPECT_NEAR(distance, 1.7f, 1e-5f);
    EXPECT_FALSE(line.HitTest(Ray3D<float>(Point3D<float>(2.8f, 0, 3), Vector3D<float>(0, 0, -1)), edge, point, 1,
                              identity, distance));

    // A ray along the diagonal crosses edges 0 and 3 at their common corner: the lower index wins.
    ASSERT_TRUE(p.HitTest(Ray3D<float>(Point3D<float>(0, 0, 3), Vector3D<float>(0, 0, -1)), edge, point, 0.01f,
                          identity, distance));
    EXPECT_EQ(edge, 0);

    edge = 5;
    point = Point3D<float>(1, 1, 1);
    distance = 4;
    EXPECT_FALSE(p.HitTest(Ray3D<float>(Point3D<float>(20, 20, 3), Vector3D<float>(0, 0, -1)), edge, point, 0.01f,
                           identity, distance));
    EXPECT_EQ(edge, -1);
    EXPECT_EQ(point, Point3D<float>(0, 0, 0));
    EXPECT_EQ(distance, 0.0f);

    // A view transform is undone before measuring; one that cannot be undone finds nothing.
    Tessarin::Math::Identity4x4<double> shifted;
    shifted.Translate(Point3D<double>(10, 0, 0));
    ASSERT_TRUE(p.HitTest(Ray3D<float>(Point3D<float>(10.5f, 0, 3), Vector3D<float>(0, 0, -1)), edge, point, 0.01f,
                          shifted, distance));
    EXPECT_EQ(edge, 0);
    EXPECT_FALSE(p.HitTest(Ray3D<float>(Point3D<float>(0.5f, 0, 3), Vector3D<float>(0, 0, -1)), edge, point, 0.01f,
                           Tessarin::Math::Matrix4x4<double>(), distance));
    EXPECT_EQ(edge, -1);
}
