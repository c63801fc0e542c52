/*
 * Checks the mesh as a container and as a searchable surface: editing and its due flags, merging
 * of close vertices, storage, derived data, picking and plane cuts. Most expected answers come
 * from small shapes counted by hand or from a slow, plain calculation that the fast one must
 * equal, such as one call per position, a walk over the triangles or a dense grid of points. Edits
 * mark derived data as due, and PerformWork or a query makes them again, so the order of edit,
 * flag check and query matters in many tests. Shapes are appended without merging, which keeps
 * their vertex numbers predictable and separate pieces unconnected.
 */
#include "Tools/MemoryFile.h"
#include "ToolsGL/Polygon.h"
#include "Tools/ProgressManager.h"
#include "ToolsGL/TriangleMesh.h"
#include "Tools/UnionFind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Tessarin::Tools;
using Mesh = TriangleMesh;

namespace {

// The tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1), its faces turned outward.
void Tetrahedron(Mesh& m)
{
    // Corner 0 is the origin and corners 1, 2 and 3 lie on the x, y and z axes. Tests move corner
    // 3 or replace triangle 0, so this order is part of what they rely on.
    m.AddVertex(0, 0, 0, false);
    m.AddVertex(1, 0, 0, false);
    m.AddVertex(0, 1, 0, false);
    m.AddVertex(0, 0, 1, false);
    m.AddTriangle(0, 2, 1, true);
    m.AddTriangle(0, 1, 3, true);
    m.AddTriangle(0, 3, 2, true);
    m.AddTriangle(1, 2, 3, true);
}

// A strip of n quads (2n triangles) along x at height z.
void Strip(Mesh& m, int quads, float y)
{
    // Each call starts its own vertices, so strips added to one mesh share no corners and stay
    // separate components.
    const int base = m.GetNumberOfVertices();
    for (int i = 0; i <= quads; ++i) {
        m.AddVertex(float(i), y, 0, false);
        m.AddVertex(float(i), y + 1, 0, false);
    }
    for (int i = 0; i < quads; ++i) {
        // Column i holds the vertex at y, number a, and the one at y + 1, number a + 1. The first
        // quad gives (0, 2, 3) and (0, 3, 1), both turned to +z.
        const int a = base + 2 * i;
        m.AddTriangle(a, a + 2, a + 3, true);
        m.AddTriangle(a, a + 3, a + 1, true);
    }
}

// A bumpy height field of side x side vertices.
void HeightField(Mesh& m, int side)
{
    // Vertex (x, y) has index y * side + x. Its height is a multiple of 0.3 from 0 to 1.2 that
    // depends on x and y alone, so two fields of one size are equal.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            m.AddVertex(float(x), float(y), float((x * 7 + y * 13) % 5) * 0.3f, false);
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            const int a = y * side + x;
            m.AddTriangle(a, a + 1, a + side + 1, true);
            m.AddTriangle(a, a + side + 1, a + side, true);
        }
}

// Leaves the mesh with no flag set, so that the bits seen after an edit are those the edit made.
// PerformWork deals with the five low bits, and kBuffers is cleared by hand because no drawing
// takes place here. A failed ASSERT leaves this helper but not the test that called it.
void Settle(Mesh& m)
{
    m.PerformWork(31, nullptr);
    m.ClearFlags(Mesh::kBuffers);
    ASSERT_EQ(m.GetFlags(), 0u);
}

// Keeps the format string as passed, not the finished text: a step reported through "%s" is
// recorded as "%s". Its answer is always true, so it stops nothing.
class StatusRecorder : public ProgressManager {
public:
    StatusRecorder() : ProgressManager(2, false, 1000) {}
    void OnStatusText(const std::vector<std::string>&) override {}
    bool SetPosition(int32_t) override { return true; }
    void Reset(int32_t total) override { resets.push_back(total); }
    bool SetStatusText(const char* format, ...) override
    {
        texts.push_back(format);
        return true;
    }
    std::vector<int32_t> resets;
    std::vector<std::string> texts;
};

MemoryFile Opened()
{
    MemoryFile file;
    // EXPECT and not ASSERT, since ASSERT returns without a value and so cannot stand in a
    // function that returns the file.
    EXPECT_TRUE(file.OpenForReadWrite("mesh"));
    return file;
}

}  // namespace

TEST(TriangleMesh, LayoutIsTheInterleavedArrayOfGL)
{
    // 16 bytes of colour, 12 of normal and 12 of position make 40 with no padding. A field added
    // or moved would shift the offsets checked here.
    EXPECT_EQ(sizeof(Mesh::Vertex), 40u);
    EXPECT_EQ(offsetof(Mesh::Vertex, colour), 0u);
    EXPECT_EQ(offsetof(Mesh::Vertex, normal), 16u);
    EXPECT_EQ(offsetof(Mesh::Vertex, position), 28u);
    EXPECT_EQ(sizeof(Mesh::Triangle), 12u);
    Mesh m;
    // A new mesh starts with its five derived steps due, the low bits 0x1F, although it has no
    // vertices yet.
    EXPECT_EQ(m.GetFlags(), 0x101Fu);
    EXPECT_TRUE(m.IsModified());
}

TEST(TriangleMesh, EachEditSetsItsBits)
{
    // The bits are compared for equality, so an edit that marks too much fails as well as one that
    // marks too little. The edits are plain function pointers, which is why the lambdas capture
    // nothing.
    struct Case {
        const char* edit;
        void (*apply)(Mesh&);
        uint32_t bits;
    };
    // The two AddTriangle cases differ in 0x0002 alone, which the deferred form leaves due. Adding
    // does not set 0x1000, the bit Settle clears through kBuffers, while changing an existing
    // vertex or triangle does.
    const Case cases[] = {
        {"AddVertex", [](Mesh& m) { m.AddVertex(5, 5, 5, true); }, 0x0015},
        {"AddTriangle deferred", [](Mesh& m) { m.AddTriangle(0, 1, 2, true); }, 0x000F},
        {"AddTriangle linked", [](Mesh& m) { m.AddTriangle(0, 1, 2, false); }, 0x000D},
        {"SetTriangle", [](Mesh& m) {
             Mesh::Triangle t;
             t.corner[0] = 3;
             t.corner[1] = 1;
             t.corner[2] = 2;
             m.SetTriangle(0, t);
         }, 0x100D},
        {"SetVertexPosition", [](Mesh& m) { m.SetVertexPosition(1, Point3D<float>(2, 0, 0)); }, 0x1015},
        {"SetVertexColor", [](Mesh& m) { m.SetVertexColor(1, ColorRgba<float>(1, 0, 0, 1)); }, 0x1000},
        {"SetColor", [](Mesh& m) { m.SetColor(ColorRgba<unsigned char>(1, 2, 3, 4)); }, 0x1000},
        {"SetAlpha", [](Mesh& m) { m.SetAlpha(0.5f); }, 0x1000},
        {"SetVertexNormal", [](Mesh& m) { m.SetVertexNormal(1, Vector3D<float>(0, 0, 1)); }, 0x1000},
        // The octree is not copied: the copy's is due.
        {"copy", [](Mesh& m) { m = Mesh(m); }, 0x1004},
    };
    for (const Case& c : cases) {
        // A fresh mesh for each case, or the bits of earlier edits would add up.
        Mesh m;
        Tetrahedron(m);
        Settle(m);
        c.apply(m);
        EXPECT_EQ(m.GetFlags(), c.bits) << c.edit;
    }
}

TEST(TriangleMesh, MergingFindsPositionsWithinTheTolerance)
{
    Mesh m;
    EXPECT_EQ(m.AddVertex(1, 2, 3, true), 0);
    // 0.000005 from vertex 0 is close enough to join it; 0.00002, in the next line, is not and
    // makes vertex 1.
    EXPECT_EQ(m.AddVertex(1.000005f, 2, 3, true), 0);
    EXPECT_EQ(m.AddVertex(1.00002f, 2, 3, true), 1);
    const int entries = m.GetNumberOfEntries();
    // Without merging the vertex is added, although vertex 0 lies at the same place, and it is not
    // entered in the merge table, so the number of entries stays.
    EXPECT_EQ(m.AddVertex(1, 2, 3, false), 2);
    EXPECT_EQ(m.GetNumberOfEntries(), entries);

    Mesh copy(m);
    // The copy answers 3, a new vertex, although vertices 0 and 2 lie at this place: the merge
    // table does not go along with a copy, so the vertices it took over are not found.
    EXPECT_EQ(copy.AddVertex(1, 2, 3, true), 3);
}

TEST(TriangleMesh, HashGrowsAtThreeQuartersLoad)
{
    Mesh m;
    // Three quarters of 100003 is 75002 when rounded down. With 75001 entries the table keeps its
    // size, and the next one doubles it to 200006.
    for (int i = 0; i < 75001; ++i)
        m.AddVertex(float(i % 300), float(i / 300), 0.25f, true);
    EXPECT_EQ(m.GetNumberOfBuckets(), 100003);
    m.AddVertex(-7, 0.5f, 0.25f, true);
    EXPECT_EQ(m.GetNumberOfBuckets(), 200006);
    EXPECT_EQ(m.GetNumberOfEntries(), 75002);
    // Column 34 of row 4 was vertex 4 * 300 + 34 = 1234. Finding it again shows that the entries
    // survived the growth.
    EXPECT_EQ(m.AddVertex(34, 4, 0.25f, true), 1234);
}

// The bulk form looks ahead in the table while it merges: it must answer what one call per position answers,
// also while the table grows under it, for positions within the tolerance and for a vertex moved before.
TEST(TriangleMesh, BulkMergingAnswersAsOneByOne)
{
    // The shifts lie on both sides of the merging distance. Being close does not carry over from
    // one pair to the next: a may join b and b join c while a and c are too far apart. Which
    // vertex a position gets thus depends on the order of arrival, and the bulk form must keep
    // that order.
    const float jitter[] = {0, 4e-6f, -7e-6f, 2e-5f, 0, -1e-5f};
    std::vector<Point3D<float>> positions;
    // A fixed start and unsigned arithmetic that wraps round give the same positions on every run.
    uint32_t state = 12345;
    for (int i = 0; i < 6000; ++i) {
        state = state * 1103515245u + 12345u;
        // 6000 positions fall on 900 cells, between six and seven for each on average, so most of
        // them have something to merge with.
        const int cell = int(state >> 8) % 900;
        const float d = jitter[(state >> 20) % 6];
        positions.emplace_back(float(cell % 30) * 0.5f + d, float(cell / 30) * 0.25f, 0.125f - d);
    }
    // 7 buckets make the table grow again and again during the merge. With 100003 it does not
    // grow: 900 cells with five different shifts give at most 4500 places, far below 75002.
    for (const int wanted : {7, 100003}) {
        Mesh one, bulk;
        for (Mesh* m : {&one, &bulk}) {
            m->SetWantedBuckets(wanted);
            // Vertex 0 is entered at the place of cell 366 and then moved to that of cell 31. Both
            // are places the positions may ask for, so the two forms must agree on a vertex that
            // has left its place and on one that has come to another.
            m->AddVertex(3, 3, 0.125f, true);
            m->SetVertexPosition(0, Point3D<float>(0.5f, 0.25f, 0.125f));
        }
        std::vector<int32_t> expected;
        for (const Point3D<float>& p : positions)
            expected.push_back(one.AddVertex(p, true));
        // No vertex has the number -5, so an entry the bulk call leaves unanswered shows as a
        // difference.
        std::vector<int32_t> answered(positions.size(), -5);
        bulk.AddVertices(positions.data(), int32_t(positions.size()), true, answered.data());
        EXPECT_EQ(answered, expected) << wanted;
        EXPECT_EQ(bulk.GetNumberOfVertices(), one.GetNumberOfVertices());
        EXPECT_EQ(bulk.GetNumberOfBuckets(), one.GetNumberOfBuckets());
        EXPECT_TRUE(bulk == one);
    }
    // Makes sure the input repeats a position exactly; without repeats the comparison above would
    // say little about merging.
    EXPECT_GT(std::count(positions.begin(), positions.end(), positions[0]), 1);

    Mesh plain;
    std::vector<int32_t> indices(3);
    // Without merging, the answers just count up and the merge table stays empty.
    plain.AddVertices(positions.data(), 3, false, indices.data());
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(plain.GetNumberOfEntries(), 0);
}

// A large bulk merge into an empty mesh is shared out among threads by bucket: its answers, vertices, box and
// merge table must be those of one call per position, both where the table holds every vertex and where one pass
// would have grown it on the way.
TEST(TriangleMesh, LargeBulkMergeIntoAnEmptyMeshAnswersAsOneByOne)
{
    const float jitter[] = {0, 4e-6f, -7e-6f, 2e-5f, 0, -1e-5f};
    struct Case {
        int corners;
        int cells;
    };
    // 95000 cells are more places than the 75002 entries at which the table grows, 20000 are
    // fewer. The 300000 corners come back to the same cells several times in both cases.
    for (const Case c : {Case{300000, 20000}, Case{300000, 95000}}) {
        std::vector<Point3D<float>> positions;
        uint32_t state = 777;
        for (int i = 0; i < c.corners; ++i) {
            state = state * 1103515245u + 12345u;
            const int cell = int(state >> 4) % c.cells;
            const float d = jitter[(state >> 24) % 6];
            positions.emplace_back(float(cell % 300) * 0.5f + d, float(cell / 300) * 0.25f, -0.125f * d);
        }
        Mesh one, bulk;
        std::vector<int32_t> expected;
        for (const Point3D<float>& p : positions)
            expected.push_back(one.AddVertex(p, true));
        std::vector<int32_t> answered(positions.size(), -5);
        bulk.AddVertices(positions.data(), int32_t(positions.size()), true, answered.data());
        EXPECT_EQ(answered, expected) << c.cells;
        EXPECT_TRUE(bulk == one) << c.cells;
        Box3D<float> a, b;
        one.GetBoundingBox(a);
        bulk.GetBoundingBox(b);
        EXPECT_EQ(b, a);
        ASSERT_EQ(bulk.GetNumberOfBuckets(), one.GetNumberOfBuckets());
        ASSERT_EQ(bulk.GetNumberOfEntries(), one.GetNumberOfEntries());
        std::vector<int32_t> inOne, inBulk;
        int differing = 0;
        // Compares the buckets' contents in their order, not just their sizes: a bucket filled in
        // another order could later give another answer where two vertices are both close enough.
        // One count covers them all, so a failure does not print a line per bucket.
        for (int32_t k = 0; k < one.GetNumberOfBuckets(); ++k) {
            one.GetBucket(k, inOne);
            bulk.GetBucket(k, inBulk);
            differing += inOne != inBulk ? 1 : 0;
        }
        EXPECT_EQ(differing, 0) << c.cells;
        // The table goes on merging as before.
        EXPECT_EQ(bulk.AddVertex(positions[12345], true), one.AddVertex(positions[12345], true));
        EXPECT_EQ(bulk.AddVertex(-3, -3, 0, true), one.AddVertex(-3, -3, 0, true));
    }
}

TEST(TriangleMesh, EditingChecksCornersAndKeepsColoursAndNormals)
{
    Mesh m;
    m.AddVertex(1, 2, 3, true);
    Box3D<float> box;
    m.GetBoundingBox(box);
    // The box of a single vertex starts at that vertex and has no width, height or depth.
    EXPECT_EQ(box, Box3D<float>(1, 2, 3, 0, 0, 0));
    m.AddVertex(2, 2, 3, false);
    // The number of vertices is the first index past the end. It is refused like -1, and a refused
    // triangle adds nothing.
    EXPECT_EQ(m.AddTriangle(0, 1, m.GetNumberOfVertices(), true), -1);
    EXPECT_EQ(m.AddTriangle(-1, 0, 1, true), -1);
    EXPECT_EQ(m.GetNumberOfTriangles(), 0);

    // Bytes are divided by 255 on the way in and must come back as the same bytes: 128 is held as
    // 128 / 255, about 0.502, and read as 128 again.
    m.SetVertexColor(0, ColorRgba<unsigned char>(255, 128, 0, 255));
    ColorRgba<unsigned char> bytes;
    m.GetVertexColor(0, bytes);
    EXPECT_EQ(bytes, ColorRgba<unsigned char>(255, 128, 0, 255));
    ColorRgba<float> floats;
    m.GetVertexColor(0, floats);
    EXPECT_EQ(floats, ColorRgba<float>(1, 128.0f / 255.0f, 0, 1));

    Mesh t;
    Tetrahedron(t);
    // The derived data are made before a normal is set by hand, so that the normals are not still
    // due at that moment.
    t.PerformWork(31, nullptr);
    t.SetVertexNormal(3, Vector3D<float>(5, 5, 5));
    // Vertex 0 shares two triangles with vertex 3, yet moving it leaves the normal set by hand on
    // 3 alone. Moving vertex 3 itself, further down, has its normal computed again at unit length.
    t.SetVertexPosition(0, Point3D<float>(0, 0, -0.5f));
    Vector3D<float> n;
    t.GetVertexNormal(3, n);
    EXPECT_EQ(n, Vector3D<float>(5, 5, 5));
    t.SetVertexPosition(3, Point3D<float>(0, 0, 2));
    t.GetVertexNormal(3, n);
    EXPECT_NE(n, Vector3D<float>(5, 5, 5));
    EXPECT_NEAR(n.Length(), 1.0f, 1e-5f);
}

TEST(TriangleMesh, StoredFormRoundTrips)
{
    Mesh empty;
    MemoryFile file = Opened();
    ASSERT_TRUE(empty.Write(&file));
    // Two counts of 8 bytes, for vertices and triangles, are written even when both are zero.
    EXPECT_EQ(file.GetLength(), 16u);
    file.Rewind();
    Mesh back;
    ASSERT_TRUE(back.Read(&file));
    EXPECT_EQ(back.GetNumberOfVertices(), 0);
    // Reading leaves the derived data due, as in a new mesh, but the mesh does not count as
    // modified, since it equals what is stored.
    EXPECT_EQ(back.GetFlags(), 0x101Fu);
    EXPECT_FALSE(back.IsModified());

    Mesh m;
    Tetrahedron(m);
    m.SetVertexColor(2, ColorRgba<float>(0.1f, 0.2f, 0.3f, 0.4f));
    MemoryFile big = Opened();
    big.SetByteOrder(IFile::kBigEndian);
    ASSERT_TRUE(m.Write(&big));
    // A vertex takes 28 bytes, enough for its 16 of colour and 12 of position but not for the
    // normal, which can be derived again. A triangle takes three 4-byte indices. For the
    // tetrahedron that is 16 + 112 + 48 = 176.
    EXPECT_EQ(big.GetLength(), 16u + 28u * 4 + 12u * 4);
    big.Rewind();
    uint8_t count[8];
    big.ReadUCharArray(count, 8);
    // In big-endian order the low byte comes last, so the vertex count 4 sits in the eighth byte
    // and the first is 0.
    EXPECT_EQ(count[7], 4);
    EXPECT_EQ(count[0], 0);
    big.Rewind();
    ASSERT_TRUE(back.Read(&big));
    EXPECT_TRUE(back == m);
    EXPECT_FALSE(back.IsModified());
}

TEST(TriangleMesh, ReadRefusesWhatTheBytesCannotHold)
{
    struct Case {
        uint64_t vertices;
        uint64_t triangles;
        int corner;
    };
    // The body below has 84 bytes of vertices and 12 of corners, 96 in all. 5 vertices would need
    // 140, and 2 vertices with 4 triangles 56 + 48 = 104. The count of 2 to the 40th must be
    // refused by comparing sizes, not by trying to allocate. The last two cases fit in size but
    // name corner 3 of 3, or a negative one.
    for (const Case& c : {Case{5, 0, 0}, Case{2, 4, 0}, Case{uint64_t(1) << 40, 0, 0}, Case{3, 1, 3},
                          Case{3, 1, -1}}) {
        MemoryFile file = Opened();
        file.WriteUInt64(c.vertices, "");
        file.WriteUInt64(c.triangles, "");
        for (int k = 0; k < 3 * 7; ++k)
            file.WriteFloat(0, "");
        for (int k : {0, 1, c.corner})
            file.WriteInt(k, "");
        file.Rewind();
        Mesh m;
        // The mesh starts out filled, so the zero counts below show that a failed read empties it
        // and does not leave the old shape.
        Tetrahedron(m);
        EXPECT_FALSE(m.Read(&file)) << c.vertices << " " << c.triangles << " " << c.corner;
        EXPECT_EQ(m.GetNumberOfVertices(), 0);
        EXPECT_EQ(m.GetNumberOfTriangles(), 0);
    }
}

TEST(TriangleMesh, PerformWorkRunsTheAskedStepsInOrder)
{
    Mesh m;
    m.AddVertex(0, 0, 0, false);
    m.AddVertex(1, 0, 0, false);
    m.AddVertex(0, 1, 0, false);
    m.AddTriangle(0, 1, 2, true);
    StatusRecorder nothing;
    m.PerformWork(0, &nothing);
    EXPECT_TRUE(nothing.texts.empty());

    StatusRecorder progress;
    m.PerformWork(31, &progress);
    EXPECT_EQ(progress.resets.front(), 5);
    // The recorder keeps formats, so the five steps appear as "%s" and just the closing text
    // appears in words.
    EXPECT_EQ(progress.texts, (std::vector<std::string>{"%s", "%s", "%s", "%s", "%s", "Done."}));
    EXPECT_EQ(m.GetFlags() & 0x1F, 0u);
    StatusRecorder again;
    // Nothing is due any more, so the same request must pass without a reset or a text.
    m.PerformWork(31, &again);
    EXPECT_TRUE(again.texts.empty());
    EXPECT_TRUE(again.resets.empty());

    for (int v = 0; v < 3; ++v) {
        Vector3D<float> n;
        m.GetVertexNormal(v, n);
        EXPECT_EQ(n, Vector3D<float>(0, 0, 1));
    }
    std::vector<std::vector<int>> components;
    m.GetComponents(components);
    EXPECT_EQ(components, (std::vector<std::vector<int>>{{0, 1, 2}}));
    EXPECT_EQ(m.GetVertexTriangleCount(1), 1);
}

TEST(TriangleMesh, PlaneCutsGiveOnePolygonEdgePerCrossingTriangle)
{
    Mesh t;
    Tetrahedron(t);
    Polygon cut;
    // The plane passes above the base and cuts the three other faces, one edge for each.
    // Neighbouring edges share their ends, hence three vertices and not six.
    t.IntersectPlane(Ray3D<float>(Point3D<float>(0, 0, 0.5f), Vector3D<float>(0, 0, 1)), &cut, nullptr);
    EXPECT_EQ(cut.GetNumberOfVertices(), 3);
    EXPECT_EQ(cut.GetNumberOfEdges(), 3);

    // The plane y = 0 holds corners 0, 1 and 3; x = 0 holds the whole face (0, 3, 2).
    Mesh one;
    one.AddVertex(0, 0, 0, false);
    one.AddVertex(1, 0, 0, false);
    one.AddVertex(0, 1, 0, false);
    one.AddTriangle(0, 1, 2, true);
    // The plane runs along the triangle's side from corner 0 to corner 1 and gives that side as
    // one edge. The polygon still holds the previous cut, so the call must replace its contents
    // and not add to them.
    one.IntersectPlane(Ray3D<float>(Point3D<float>(0, 0, 0), Vector3D<float>(0, 1, 0)), &cut, nullptr);
    ASSERT_EQ(cut.GetNumberOfEdges(), 1);
    Point3D<float> a, b;
    cut.GetVertexPosition(0, a);
    cut.GetVertexPosition(1, b);
    EXPECT_EQ(a, Point3D<float>(0, 0, 0));
    EXPECT_EQ(b, Point3D<float>(1, 0, 0));
    // A face in the plane gives its outline.
    one.IntersectPlane(Ray3D<float>(Point3D<float>(0, 0, 0), Vector3D<float>(0, 0, 1)), &cut, nullptr);
    EXPECT_EQ(cut.GetNumberOfVertices(), 3);
    EXPECT_EQ(cut.GetNumberOfEdges(), 3);
    // The plane x = 1 touches the triangle at corner 1 alone, and a single point gives no edge.
    one.IntersectPlane(Ray3D<float>(Point3D<float>(1, 0, 0), Vector3D<float>(1, 0, 0)), &cut, nullptr);
    EXPECT_EQ(cut.GetNumberOfEdges(), 0);
}

TEST(TriangleMesh, PicksTakeTheNearestHitOnTheAskedSide)
{
    Mesh m;
    Strip(m, 2, 0);
    int triangle = 0;
    Point3D<float> point;
    // The strip lies behind the origin of a ray pointing away from it.
    const Ray3D<float> away(Point3D<float>(0.25f, 0.5f, 1), Vector3D<float>(0, 0, 1));
    // The last argument chooses the side of the origin: 1 takes hits ahead, 2 hits behind and 0
    // both. The strip is behind, so 1 misses, and the triangle is then set to -1 whatever it held
    // before.
    EXPECT_FALSE(m.Pick(away, triangle, point, 1));
    EXPECT_EQ(triangle, -1);
    ASSERT_TRUE(m.Pick(away, triangle, point, 0));
    EXPECT_EQ(point, Point3D<float>(0.25f, 0.5f, 0));
    EXPECT_TRUE(m.Pick(away, triangle, point, 2));

    // Through the edge the first two triangles share: one point, the lower triangle.
    std::vector<int> triangles;
    std::vector<Point3D<float>> points;
    ASSERT_TRUE(m.PickAll(Ray3D<float>(Point3D<float>(0.5f, 0.5f, 3), Vector3D<float>(0, 0, -1)), triangles, points));
    EXPECT_EQ(triangles, (std::vector<int>{0}));
    EXPECT_EQ(points, (std::vector<Point3D<float>>{Point3D<float>(0.5f, 0.5f, 0)}));
    EXPECT_FALSE(m.PickAll(Ray3D<float>(Point3D<float>(9, 9, 3), Vector3D<float>(0, 0, -1)), triangles, points));
}

TEST(TriangleMesh, ACopyMadeAfterASearchSearchesAsTheOriginalDoes)
{
    Mesh original;
    Strip(original, 4, 0);
    int triangle = -1;
    Point3D<float> point;
    const Ray3D<float> down(Point3D<float>(1.5f, 0.5f, 2), Vector3D<float>(0, 0, -1));
    ASSERT_TRUE(original.Pick(down, triangle, point, 1));
    // The original's octree is built; a copy's is not, and must be built again rather than taken as done.
    Mesh copied(original);
    Mesh assigned;
    assigned = original;
    // Copy construction and assignment are separate functions, and either could carry over the
    // flag that says the octree is done. Both copies are therefore searched by ray and by point.
    for (Mesh* mesh : {&copied, &assigned}) {
        EXPECT_TRUE(mesh->Pick(down, triangle, point, 1));
        EXPECT_EQ(point, Point3D<float>(1.5f, 0.5f, 0));
        EXPECT_TRUE(mesh->PickNearestPoint(Point3D<float>(1.5f, 0.5f, 1), 2.0f, triangle, point));
    }
}

TEST(TriangleMesh, TheNearestPointInAPlaneLiesOnItsSectionWithinTheBand)
{
    Mesh strip;
    Strip(strip, 4, 0);
    // The plane y = 0.25 cuts the strip along a line from x = 0 to 4; the band runs along x.
    const Ray3D<float> plane(Point3D<float>(0, 0.25f, 0), Vector3D<float>(0, 2, 0));
    // The section's nearest point is (1.5, 0.25, 0), at the root of 2.75 squared plus 2 squared,
    // about 3.4. A reach of 10 finds it and a reach of 3 does not.
    const Point3D<float> from(1.5f, 3, 2);
    // low and high bound x along the band, and keepFrom is the smallest x that the keep function
    // accepts. The plane crosses a diagonal at x = 2.25 and a quad border at x = 3, so the
    // expected 2.5 lies inside a segment: testing the ends of the segments would not find it.
    const struct {
        const char* what;
        float low, high, reach, keepFrom;
        bool found;
        float x;
    } cases[] = {
        {"the section's point nearest", -10, 10, 10, -10, true, 1.5f},
        {"held to the band", 2, 3, 10, -10, true, 2},
        {"the nearest kept one", -10, 10, 10, 2.5f, true, 2.5f},
        {"a band beyond the strip", 5, 6, 10, -10, false, 0},
        {"further than the reach", -10, 10, 3, -10, false, 0},
    };
    for (const auto& c : cases) {
        Mesh::SectionBand band;
        band.band = Ray3D<float>(Point3D<float>(0, 0, 0), Vector3D<float>(1, 0, 0));
        band.low = c.low;
        band.high = c.high;
        const float keepFrom = c.keepFrom;
        // The slack of 1e-6 lets a point on the border through when rounding puts it slightly
        // below keepFrom.
        band.keep = [keepFrom](const Point3D<float>& p) { return p.x >= keepFrom - 1e-6f; };
        int triangle = -1;
        Point3D<float> nearest;
        ASSERT_EQ(strip.PickNearestPointInPlane(plane, from, c.reach, band, triangle, nearest), c.found) << c.what;
        if (c.found) {
            EXPECT_LE(Point3D<float>::Distance(nearest, Point3D<float>(c.x, 0.25f, 0)), 1e-5f) << c.what;
        }
    }
    // A plane that misses the mesh cuts nothing.
    int triangle = -1;
    Point3D<float> nearest;
    EXPECT_FALSE(strip.PickNearestPointInPlane(Ray3D<float>(Point3D<float>(0, 0, 1), Vector3D<float>(0, 0, 1)), from,
                                               100, Mesh::SectionBand{Ray3D<float>(from, Vector3D<float>(1, 0, 0)),
                                                                      -100, 100, {}, {}},
                                               triangle, nearest));
    // The strip's triangles turn their unit normal to +z by the order of their corners: a band that takes only faces
    // turned the other way finds nothing, one that takes those turned to +z finds the nearest point as before.
    Mesh::SectionBand band{Ray3D<float>(Point3D<float>(0, 0, 0), Vector3D<float>(1, 0, 0)), -10, 10, {}, {}};
    // keep stays empty here, and faces was empty in the cases above: an empty function sets no
    // limit.
    band.faces = [](const Vector3D<float>& normal) { return normal.z < 0.0f; };
    EXPECT_FALSE(strip.PickNearestPointInPlane(plane, from, 100, band, triangle, nearest));
    // Also checks that the normal handed over has unit length, since the strip's triangles face
    // exactly along z.
    band.faces = [](const Vector3D<float>& normal) { return normal.z > 0.999f && normal.z < 1.001f; };
    ASSERT_TRUE(strip.PickNearestPointInPlane(plane, from, 100, band, triangle, nearest));
    EXPECT_LE(Point3D<float>::Distance(nearest, Point3D<float>(1.5f, 0.25f, 0)), 1e-5f);
}

TEST(TriangleMesh, TheNearestPointLiesOnAFaceAnEdgeOrACornerWithinTheReach)
{
    Mesh strip;
    Strip(strip, 4, 0);
    const struct {
        Point3D<float> from;
        float reach;
        bool found;
        Point3D<float> nearest;
    } cases[] = {
        {{1.5f, 0.5f, 2}, 3, true, {1.5f, 0.5f, 0}},  // above a face
        {{2.5f, -1, 0.5f}, 3, true, {2.5f, 0, 0}},  // beside an edge
        {{-1, -1, 0}, 3, true, {0, 0, 0}},  // off a corner
        {{1.5f, 0.5f, 2}, 1.9f, false, {}},  // further than the reach
    };
    for (const auto& c : cases) {
        int triangle = -1;
        Point3D<float> nearest;
        ASSERT_EQ(strip.PickNearestPoint(c.from, c.reach, triangle, nearest), c.found) << c.from.x << ", " << c.from.y;
        if (c.found) {
            EXPECT_LE(Point3D<float>::Distance(nearest, c.nearest), 1e-5f) << c.from.x << ", " << c.from.y;
        }
    }

    // Across the cells of a larger mesh's octree: nothing on any triangle lies nearer than the point found.
    Mesh field;
    // The places asked for below spread over and around the field, some beyond its border. The
    // first, (-1.5, -1.5, -0.5), is about 2.2 from corner (0, 0, 0), so the reach of 3 is enough
    // there too.
    HeightField(field, 24);
    for (int k = 0; k < 40; ++k) {
        const Point3D<float> from(float(k % 8) * 3.1f - 1.5f, float(k / 8) * 5.3f - 1.5f, float(k % 3) - 0.5f);
        int triangle = -1;
        Point3D<float> nearest;
        ASSERT_TRUE(field.PickNearestPoint(from, 3.0f, triangle, nearest)) << k;
        const float found = Point3D<float>::Distance(nearest, from);
        for (int t = 0; t < field.GetNumberOfTriangles(); ++t) {
            Mesh::Triangle corners;
            ASSERT_TRUE(field.GetTriangle(t, corners));
            Point3D<float> a, b, c;
            field.GetVertexPosition(corners[0], a), field.GetVertexPosition(corners[1], b),
                field.GetVertexPosition(corners[2], c);
            // Takes 28 sample points of the triangle, its corners and sides included. They can
            // show that a nearer point was missed, with 1e-4 left for rounding.
            for (int i = 0; i <= 6; ++i)
                for (int j = 0; i + j <= 6; ++j) {
                    const Point3D<float> sample = a + (b - a) * (float(i) / 6) + (c - a) * (float(j) / 6);
                    ASSERT_GE(Point3D<float>::Distance(sample, from), found - 1e-4f) << k << " triangle " << t;
                }
        }
    }
}

// Random triangles, a third of them without area (corners in a line, two together, all three together) and some
// slivers, each alone in a mesh and asked for the point nearest to random places around it. A dense grid of points
// on the triangle stands for it: the answer lies on the triangle (a grid point is near it) and no grid point is
// nearer than the answer.
TEST(TriangleMesh, TheNearestPointOnOneTriangleIsNoFurtherThanAnyPointOfItsGrid)
{
    // A fixed seed, so that a failure reported by k and n can be repeated.
    std::mt19937 random(178);
    // A share below 0 or above 1 puts c outside the stretch from a to b, so the longest side is
    // not always the one between those two.
    std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f), share(-0.5f, 1.5f);
    const auto randomPoint = [&] { return Point3D<float>(coordinate(random), coordinate(random), coordinate(random)); };
    constexpr int kSteps = 60;
    for (int k = 0; k < 120; ++k) {
        const Point3D<float> a = randomPoint(), b = randomPoint();
        Point3D<float> c = randomPoint();
        // Remainders 0 and 5 keep the random c and so an ordinary triangle; the others put c in a
        // special place.
        switch (k % 6) {
        case 1:
            c = a + (b - a) * share(random);  // in the line of a and b
            break;
        case 2:
            c = b;  // two corners together
            break;
        case 3:
            c = a;
            break;
        case 4:
            c = a + (b - a) * 0.5f + Point3D<float>(1e-4f, -1e-4f, 1e-4f);  // a sliver
            break;
        }
        const Point3D<float> corners[] = {a, k % 12 == 3 ? a : b, c};  // every sixth of them all one point
        Mesh m;
        for (const Point3D<float>& corner : corners)
            m.AddVertex(corner, false);
        // The corners were added without merging, so corners at one place are still three
        // vertices, and the mesh must accept a triangle without area.
        ASSERT_EQ(m.AddTriangle(0, 1, 2, true), 0);
        std::vector<Point3D<float>> grid;
        for (int i = 0; i <= kSteps; ++i)
            for (int j = 0; i + j <= kSteps; ++j)
                grid.push_back(corners[0] + (corners[1] - corners[0]) * (float(i) / kSteps) +
                               (corners[2] - corners[0]) * (float(j) / kSteps));
        const float longest = std::max({Point3D<float>::Distance(corners[0], corners[1]),
                                        Point3D<float>::Distance(corners[1], corners[2]),
                                        Point3D<float>::Distance(corners[2], corners[0])});
        // The grid divides the triangle into small copies of itself at 1/60 of its size. A point
        // of the triangle is thus no further than the longest side / 60 from some grid point. When
        // the three corners coincide this is 0 and just the rounding slack remains.
        const float spacing = longest / kSteps;
        for (int n = 0; n < 8; ++n) {
            // Every other place lies in the triangle's plane, where the answer may be the place itself.
            const Point3D<float> from = n % 2 ? randomPoint() * 2.0f : grid[size_t(n) * 37 % grid.size()];
            // Even n takes a grid point, which is on the triangle itself; odd n takes a random
            // place up to 4 from the origin along each axis. The reach of 100 covers them all.
            int triangle = -1;
            Point3D<float> nearest;
            ASSERT_TRUE(m.PickNearestPoint(from, 100.0f, triangle, nearest)) << k << ", " << n;
            EXPECT_EQ(triangle, 0);
            float toGrid = 1e30f, gridFromPlace = 1e30f;
            for (const Point3D<float>& point : grid) {
                toGrid = std::min(toGrid, Point3D<float>::Distance(point, nearest));
                gridFromPlace = std::min(gridFromPlace, Point3D<float>::Distance(point, from));
            }
            // The two checks belong together: the first holds the answer to the triangle, the
            // second lets no grid point be nearer. Either alone could be met by a wrong answer.
            EXPECT_LE(toGrid, spacing + 1e-5f) << k << ", " << n << ": off the triangle";
            EXPECT_LE(Point3D<float>::Distance(nearest, from), gridFromPlace + 1e-5f)
                << k << ", " << n << ": a point of the triangle lies nearer";
        }
    }
}

TEST(TriangleMesh, ComponentTrianglesDropSmallComponents)
{
    Mesh m;
    Strip(m, 50, 0);
    Strip(m, 2, 5);
    Strip(m, 3, 10);
    std::vector<std::vector<int>> lists;
    // The strips have 100, 4 and 6 triangles. At 5 percent the one of 4 is dropped and the one of
    // 6 stays; at 0 all three are listed.
    ASSERT_TRUE(m.GetComponentTriangles(lists, 5));
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].size(), 100u);
    EXPECT_EQ(lists[1].size(), 6u);
    ASSERT_TRUE(m.GetComponentTriangles(lists, 0));
    EXPECT_EQ(lists.size(), 3u);
    // 5 percent of 100 is 5: a component of 5 triangles stays, one of 4 goes.
    Mesh n;
    Strip(n, 50, 0);
    n.AddVertex(0, 20, 0, false);
    // These triangles hang from corners 0 and 1 of the strip and so join its component, which
    // leaves a single list.
    for (int k = 0; k < 5; ++k)
        n.AddTriangle(n.GetNumberOfVertices() - 1, 0, 1, true);
    ASSERT_TRUE(n.GetComponentTriangles(lists, 5));
    EXPECT_EQ(lists.size(), 1u);
}

TEST(TriangleMesh, ThreadsNeverRebuildAtOnce)
{
    // Whether the two threads meet depends on timing, so the race is run several times, with a new
    // mesh whose derived data are all still due.
    for (int round = 0; round < 5; ++round) {
        Mesh m;
        Strip(m, 200, 0);
        Polygon cut;
        std::thread worker([&] { m.PerformWork(31, nullptr); });
        m.IntersectPlane(Ray3D<float>(Point3D<float>(10.5f, 0, 0), Vector3D<float>(1, 0, 0)), &cut, nullptr);
        // Joined before the mesh goes out of scope, since the worker holds it by reference and
        // destroying a thread that was not joined ends the program.
        worker.join();
        // x = 10.5 runs through one quad of the strip and cuts its two triangles.
        EXPECT_EQ(cut.GetNumberOfEdges(), 2);
    }
}

TEST(TriangleMesh, ALargeMeshWorkedOnSeveralThreadsGivesEachVertexTheNormalOfItsOwnTriangles)
{
    // Enough vertices and triangles for the work to be shared among threads.
    Mesh m;
    // 160000 vertices and 2 * 399 * 399 = 318402 triangles.
    HeightField(m, 400);
    Settle(m);
    std::vector<Vector3D<float>> faces(size_t(m.GetNumberOfTriangles()));
    for (int32_t t = 0; t < m.GetNumberOfTriangles(); ++t) {
        Mesh::Triangle tri;
        ASSERT_TRUE(m.GetTriangle(t, tri));
        Point3D<float> p[3];
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(m.GetVertexPosition(tri[k], p[k]));
        // The cross product is not brought to unit length, so a large triangle counts for more in
        // the sum at its corners.
        faces[size_t(t)] = Point3D<float>::Cross(p[1] - p[0], p[2] - p[0]);
    }
    for (int32_t v = 0; v < m.GetNumberOfVertices(); ++v) {
        std::vector<int> around;
        ASSERT_TRUE(m.GetVertexTriangles(v, around));
        Vector3D<float> expected;
        // Adding floats in another order can change the last bits, and the comparison below is
        // exact. The threads must therefore add a vertex's triangles in the order of its list.
        for (int t : around)
            expected += faces[size_t(t)];
        expected /= expected.Length();
        Vector3D<float> normal;
        ASSERT_TRUE(m.GetVertexNormal(v, normal));
        ASSERT_EQ(normal, expected) << v;
    }
}

TEST(TriangleMeshThreads, TheOctreeAndComponentsMadeBesideTheOtherStepsEqualThoseMadeOneByOne)
{
    // Gives 2 * 259 * 259 = 134162 triangles, just above the 131072 asked for below; a side of 256
    // would give 130050 and fall short.
    constexpr int kSide = 260;
    Mesh beside;
    Mesh alone;
    for (Mesh* m : {&beside, &alone}) {
        HeightField(*m, kSide);
        // Lies beyond the field's last row, y = 259, and forms the second component.
        Strip(*m, 2, float(kSide + 5));
    }
    ASSERT_GE(beside.GetNumberOfTriangles(), 1 << 17);
    StatusRecorder progress;
    // One call for all five steps here, against one call for each step in the other mesh. The
    // texts must come out as in a small mesh, however the steps are shared out.
    beside.PerformWork(31, &progress);
    EXPECT_EQ(progress.texts, (std::vector<std::string>{"%s", "%s", "%s", "%s", "%s", "Done."}));
    EXPECT_EQ(beside.GetFlags() & 0x1F, 0u);
    for (uint32_t step : {Mesh::kBoundingBox, Mesh::kVertexTriangles, Mesh::kNormals, Mesh::kOctree, Mesh::kComponents})
        alone.PerformWork(int(step), nullptr);
    EXPECT_EQ(alone.GetFlags() & 0x1F, 0u);

    std::vector<std::vector<int>> found;
    std::vector<std::vector<int>> expected;
    beside.GetComponents(found);
    alone.GetComponents(expected);
    EXPECT_EQ(found.size(), 2u);
    EXPECT_TRUE(found == expected);
    for (int i = 0; i < 40; ++i) {
        // The rays start above the field, lean slightly and are shifted off the grid lines, so
        // they meet it inside its border and PickAll has to find something.
        const Ray3D<float> ray(Point3D<float>(float(i * 6) + 0.37f, float(i * 5 % kSide) + 0.61f, 10),
                               Vector3D<float>(0.01f * float(i % 7), -0.02f, -1));
        std::vector<int> hitTriangles, expectedTriangles;
        std::vector<Point3D<float>> hits, expectedHits;
        ASSERT_TRUE(beside.PickAll(ray, hitTriangles, hits)) << i;
        ASSERT_TRUE(alone.PickAll(ray, expectedTriangles, expectedHits)) << i;
        EXPECT_EQ(hitTriangles, expectedTriangles) << i;
        EXPECT_EQ(hits, expectedHits) << i;
    }
    for (int32_t v = 0; v < beside.GetNumberOfVertices(); v += 97) {
        Vector3D<float> n, m;
        ASSERT_TRUE(beside.GetVertexNormal(v, n));
        ASSERT_TRUE(alone.GetVertexNormal(v, m));
        ASSERT_EQ(n, m) << v;
    }
}

namespace {

// A closed sphere of radius 1 about the origin: rings x slices quads, the poles shared, faces turned outward.
void Sphere(Mesh& m, int rings, int slices)
{
    const float pi = 3.14159265f;
    m.AddVertex(0, 0, 1, false);
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < slices; ++s) {
            const float theta = pi * float(r) / float(rings), phi = 2 * pi * float(s) / float(slices);
            m.AddVertex(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta), false);
        }
    const int south = m.AddVertex(0, 0, -1, false);
    // Ring r starts at 1 + (r - 1) * slices, after the north pole. The remainder takes s = slices
    // back to the ring's first vertex, which closes the seam without doubling vertices.
    auto ring = [&](int r, int s) { return 1 + (r - 1) * slices + (s % slices); };
    for (int s = 0; s < slices; ++s) {
        m.AddTriangle(0, ring(1, s), ring(1, s + 1), true);
        // The ring's corners are taken in the opposite order to the north cap's, so that these
        // faces also look outward.
        m.AddTriangle(south, ring(rings - 1, s + 1), ring(rings - 1, s), true);
        for (int r = 1; r + 1 < rings; ++r) {
            m.AddTriangle(ring(r, s), ring(r + 1, s), ring(r + 1, s + 1), true);
            m.AddTriangle(ring(r, s), ring(r + 1, s + 1), ring(r, s + 1), true);
        }
    }
}

// Three pieces and a vertex of none: a height field with two holes punched through it, a strip apart from it and
// a tetrahedron apart from both.
void HolesAndPieces(Mesh& m)
{
    Mesh field;
    HeightField(field, 30);
    for (int v = 0; v < field.GetNumberOfVertices(); ++v) {
        Point3D<float> p;
        field.GetVertexPosition(v, p);
        m.AddVertex(p, false);
    }
    for (int t = 0; t < field.GetNumberOfTriangles(); ++t) {
        Mesh::Triangle tri;
        field.GetTriangle(t, tri);
        Point3D<float> p;
        field.GetVertexPosition(tri[0], p);
        // Both triangles of a quad start at its lower left corner, so whole quads fall out. The
        // first hole loses 3 x 3 quads and leaves 4 vertices inside without a triangle. The second
        // loses 2 x 7 and leaves 6.
        const bool hole = (p.x > 5 && p.x < 9 && p.y > 5 && p.y < 9) || (p.x > 18 && p.x < 21 && p.y > 12 && p.y < 20);
        if (!hole)
            m.AddTriangle(tri[0], tri[1], tri[2], true);
    }
    Strip(m, 12, 40);
    m.AddVertex(50, 50, 50, false);
    // Taken after the lone vertex, so the tetrahedron's corners 0 to 3 are renumbered past
    // everything added before.
    const int base = m.GetNumberOfVertices();
    Mesh tetrahedron;
    Tetrahedron(tetrahedron);
    for (int v = 0; v < tetrahedron.GetNumberOfVertices(); ++v) {
        Point3D<float> p;
        tetrahedron.GetVertexPosition(v, p);
        m.AddVertex(p + Point3D<float>(60, 0, 0), false);
    }
    for (int t = 0; t < tetrahedron.GetNumberOfTriangles(); ++t) {
        Mesh::Triangle tri;
        tetrahedron.GetTriangle(t, tri);
        m.AddTriangle(base + tri[0], base + tri[1], base + tri[2], true);
    }
}

void OneTriangle(Mesh& m)
{
    m.AddVertex(0, 0, 0, false);
    m.AddVertex(2, 0, 0, false);
    m.AddVertex(0, 2, 0.5f, false);
    m.AddTriangle(0, 1, 2, true);
}

void Nothing(Mesh&) {}

// The derived data by their definitions, from the triangles alone.
struct Expected {
    std::vector<std::vector<int>> lists;
    std::vector<Vector3D<float>> normals;
    std::vector<std::vector<int>> components;
};

// Works the derived data out in one plain pass: triangles in ascending order go to their corners'
// lists, add their area-weighted normals there and join their corners into sets. The results are
// compared exactly, so the order of the sums and the tolerance belong to the definition.
Expected Define(Mesh& m)
{
    Expected e;
    const int nv = m.GetNumberOfVertices();
    e.lists.resize(size_t(nv));
    e.normals.resize(size_t(nv));
    UnionFind sets;
    sets.Init(nv);
    Box3D<float> box;
    m.GetBoundingBox(box);
    // Grows with the largest side of the box. A vertex whose sum is not longer than this keeps the
    // sum as it is; a vertex without triangles thus keeps a zero normal and is not divided by
    // zero.
    const float tolerance = std::max({box.GetWidth(), box.GetHeight(), box.GetDepth()}) * 1e-10f;
    for (int t = 0; t < m.GetNumberOfTriangles(); ++t) {
        Mesh::Triangle tri;
        m.GetTriangle(t, tri);
        Point3D<float> p[3];
        for (int k = 0; k < 3; ++k)
            m.GetVertexPosition(tri[k], p[k]);
        const Vector3D<float> face = Point3D<float>::Cross(p[1] - p[0], p[2] - p[0]);
        for (int k = 0; k < 3; ++k) {
            e.lists[size_t(tri[k])].push_back(t);
            e.normals[size_t(tri[k])] += face;
        }
        // Two unions tie the three corners together. A vertex that no triangle names stays a set
        // of its own and counts as a component.
        sets.Union(tri[0], tri[1]);
        sets.Union(tri[0], tri[2]);
    }
    for (Vector3D<float>& n : e.normals)
        if (n.Length() > tolerance)
            n /= n.Length();
    sets.Label(e.components, nullptr);
    return e;
}

// The nearest hit of the ray's line among every triangle in ascending order, as a pick takes it from its
// candidates: -1 when there is none.
int NearestByEveryTriangle(Mesh& m, const Ray3D<float>& ray)
{
    Box3D<float> box;
    m.GetBoundingBox(box);
    const float scale = std::max({box.GetWidth(), box.GetHeight(), box.GetDepth()});
    int best = -1;
    float bestDistance = 0;
    for (int t = 0; t < m.GetNumberOfTriangles(); ++t) {
        Mesh::Triangle tri;
        m.GetTriangle(t, tri);
        Point3D<float> p[3], hit;
        for (int k = 0; k < 3; ++k)
            m.GetVertexPosition(tri[k], p[k]);
        float u = 0, v = 0, along = 0;
        if (!Mesh::IntersectRayTriangle(ray, p[0], p[1], p[2], hit, u, v, along, scale))
            continue;
        // The distance has no sign, so hits on either side of the origin compete, as in a pick
        // with 0. The strict comparison below keeps the lower triangle when two are equally near,
        // as on a shared edge.
        const float distance = Distance(hit, ray.origin);
        if (best < 0 || distance < bestDistance) {
            best = t;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

TEST(TriangleMeshDerived, TheDerivedDataOfRealShapesAreThoseOfTheirDefinitions)
{
    struct Case {
        const char* name;
        void (*make)(Mesh&);
        size_t components;
    };
    const Case cases[] = {
        {"closed sphere", [](Mesh& m) { Sphere(m, 24, 32); }, 1},
        // The field, the strip, the tetrahedron, the lone vertex and the ten vertices left inside the holes.
        {"holes and pieces", HolesAndPieces, 14},
        {"one triangle", OneTriangle, 1},
        {"empty", Nothing, 0},
    };
    for (const Case& c : cases) {
        Mesh m;
        c.make(m);
        m.PerformWork(31, nullptr);
        const Expected e = Define(m);
        std::vector<std::vector<int>> components;
        ASSERT_TRUE(m.GetComponents(components));
        EXPECT_EQ(components.size(), c.components) << c.name;
        EXPECT_TRUE(components == e.components) << c.name;
        for (int v = 0; v < m.GetNumberOfVertices(); ++v) {
            std::vector<int> around;
            m.GetVertexTriangles(v, around);
            // The lists must also agree in order, with ascending triangle numbers.
            ASSERT_EQ(around, e.lists[size_t(v)]) << c.name << " " << v;
            Vector3D<float> normal;
            ASSERT_TRUE(m.GetVertexNormal(v, normal));
            ASSERT_EQ(normal, e.normals[size_t(v)]) << c.name << " " << v;
        }
        // Rays through the shape from many sides, some along its cells' borders, some past it.
        Box3D<float> box;
        m.GetBoundingBox(box);
        const Point3D<float> centre = box.GetCenter();
        for (int i = 0; i < 200; ++i) {
            const float a = 0.37f * float(i), b = 0.11f * float(i);
            // A vector of unit length for any a and b. The two angles advance at different rates,
            // so the 200 rays do not repeat one path round the shape.
            const Vector3D<float> direction(std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b));
            const Point3D<float> through =
                centre + Point3D<float>(float(i % 7) - 3, float(i % 5) - 2, float(i % 3) - 1) * 0.25f;
            // Starts 100 before the point aimed at, which is outside even the widest of the
            // shapes.
            const Ray3D<float> ray(through - direction * 100.0f, direction);
            int triangle = -1;
            Point3D<float> hit;
            m.Pick(ray, triangle, hit, 0);
            // A ray that misses must give -1 in both, so misses are compared as strictly as hits.
            ASSERT_EQ(triangle, NearestByEveryTriangle(m, ray)) << c.name << " ray " << i;
        }
    }
}

// The scan makes its surfaces ready without the vertex triangle lists, which only a list query or an edit then
// builds: nothing it answers before or after may differ from a mesh made ready with them.
TEST(TriangleMeshDerived, AMeshMadeReadyWithoutItsListsAnswersAsOneMadeReadyWithThem)
{
    constexpr int kWithoutLists = int(Mesh::kAllWork & ~Mesh::kVertexTriangles);
    // The plus turns the lambda into a plain function pointer, so that both entries of the list
    // have one type.
    for (void (*make)(Mesh&) : {+[](Mesh& m) { Sphere(m, 24, 32); }, HolesAndPieces}) {
        Mesh full, lean;
        make(full);
        make(lean);
        full.PerformWork(31, nullptr);
        lean.PerformWork(kWithoutLists, nullptr);
        const Ray3D<float> ray(Point3D<float>(0.2f, 0.3f, 5), Vector3D<float>(0.01f, 0.02f, -1));
        int fullHit = -1, leanHit = -1;
        Point3D<float> fullPoint, leanPoint;
        full.Pick(ray, fullHit, fullPoint, 0);
        lean.Pick(ray, leanHit, leanPoint, 0);
        EXPECT_EQ(leanHit, fullHit);
        // Without this, two misses would count as agreement.
        EXPECT_GE(leanHit, 0);
        Polygon fullCut, leanCut;
        const Ray3D<float> plane(Point3D<float>(0, 0, 0.1f), Vector3D<float>(0.1f, 0, 1));
        full.IntersectPlane(plane, &fullCut, nullptr);
        lean.IntersectPlane(plane, &leanCut, nullptr);
        EXPECT_EQ(leanCut.GetNumberOfEdges(), fullCut.GetNumberOfEdges());
        EXPECT_GT(leanCut.GetNumberOfEdges(), 0);
        // Must be checked before the lists are asked for below, since that query builds them.
        EXPECT_NE(lean.GetFlags() & Mesh::kVertexTriangles, 0u) << "a pick or a cut built the lists";

        // An edit marks its vertex in the lists, which must then be those of the triangles.
        for (Mesh* m : {&full, &lean}) {
            // The same edits go to both meshes, while the lean one still has no lists. Moving
            // vertex 5 changes the normals around it, and the normal set by hand on 7 has to come
            // out alike in both.
            Point3D<float> p;
            m->GetVertexPosition(5, p);
            m->SetVertexPosition(5, p + Point3D<float>(0.05f, -0.02f, 0.1f));
            m->SetVertexNormal(7, Vector3D<float>(0, 1, 0));
        }
        for (int v = 0; v < full.GetNumberOfVertices(); ++v) {
            std::vector<int> fullAround, leanAround;
            full.GetVertexTriangles(v, fullAround);
            lean.GetVertexTriangles(v, leanAround);
            ASSERT_EQ(leanAround, fullAround) << v;
            Vector3D<float> fullNormal, leanNormal;
            full.GetVertexNormal(v, fullNormal);
            lean.GetVertexNormal(v, leanNormal);
            ASSERT_EQ(leanNormal, fullNormal) << v;
        }
    }
}

// ---- Plane cuts through corners, along edges and in a face's own plane ----

namespace {

// A torus around z: ring radius 10, tube radius 3, 24 steps around z and 12 around the tube, so that the planes
// x = 0, y = 0 and z = 0 pass through whole rows of its corners.
void CutTorus(Mesh& m)
{
    // 24 is divisible by 4 and 12 by 2, which is what puts rows of corners on the three planes.
    // Sines and cosines of multiples of a quarter turn are not exactly 0 in floating point, so a
    // cut has to accept corners that are a rounding error off the plane.
    constexpr int kAround = 24, kTube = 12;
    constexpr double kPi = 3.14159265358979323846;
    for (int i = 0; i < kAround; ++i)
        for (int j = 0; j < kTube; ++j) {
            const double u = 2 * kPi * i / kAround, v = 2 * kPi * j / kTube;
            m.AddVertex(float((10 + 3 * std::cos(v)) * std::cos(u)), float((10 + 3 * std::cos(v)) * std::sin(u)),
                        float(3 * std::sin(v)), false);
        }
    // Both indices wrap round, so the last ring joins the first and the tube closes.
    const auto at = [](int i, int j) { return (i % kAround) * kTube + j % kTube; };
    for (int i = 0; i < kAround; ++i)
        for (int j = 0; j < kTube; ++j) {
            m.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1), true);
            m.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1), true);
        }
}

// The surface of the box 0..10 x y0..y0+3 x 0..21, its faces split into 1 mm squares over shared corners, each
// square into two triangles.
void CutPlate(Mesh& m, float y0)
{
    constexpr int kSize[3] = {10, 3, 21};
    // Keyed by whole-number coordinates, so faces that meet at an edge of the box get the same
    // vertices there and the surface is closed.
    std::map<std::array<int, 3>, int> corners;
    const auto corner = [&](std::array<int, 3> c) {
        const auto found = corners.find(c);
        if (found != corners.end())
            return found->second;
        return corners[c] = m.AddVertex(float(c[0]), y0 + float(c[1]), float(c[2]), false);
    };
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            for (int i = 0; i < kSize[a]; ++i)
                for (int j = 0; j < kSize[b]; ++j) {
                    std::array<int, 3> c[4];
                    for (int k = 0; k < 4; ++k) {
                        c[k][axis] = side * kSize[axis];
                        // For k from 0 to 3 the corners go round the square: (0, 0), (1, 0), (1,
                        // 1), (0, 1). The triangles below split it along the diagonal from the
                        // first to the third.
                        c[k][a] = i + (k == 1 || k == 2 ? 1 : 0);
                        c[k][b] = j + (k >= 2 ? 1 : 0);
                    }
                    m.AddTriangle(corner(c[0]), corner(c[1]), corner(c[2]), true);
                    m.AddTriangle(corner(c[0]), corner(c[2]), corner(c[3]), true);
                }
        }
}

// The same triangles, each over corners of its own, as an STL file that is read without merging gives them.
void Unshared(Mesh& from, Mesh& to)
{
    for (int t = 0; t < from.GetNumberOfTriangles(); ++t) {
        Mesh::Triangle triangle;
        from.GetTriangle(t, triangle);
        int c[3];
        for (int k = 0; k < 3; ++k) {
            Point3D<float> p;
            from.GetVertexPosition(triangle[k], p);
            // Added without merging, so no two triangles share an index, and a cut can join its
            // segments by position alone.
            c[k] = to.AddVertex(p, false);
        }
        to.AddTriangle(c[0], c[1], c[2], true);
    }
}

// What a cut is made of: its edges, its loops (components where every vertex ends two edges), the vertices that
// end another number of edges, and the edges of no length.
struct CutShape {
    int edges = 0;
    int loops = 0;
    int openEnds = 0;
    int empty = 0;
    Box3D<float> box;
};

// Counts how many edge ends each vertex has and joins the ends into sets; a set in which every
// vertex has two ends is a loop. The number of loops therefore means closed loops only together
// with openEnds being 0.
CutShape ShapeOf(Polygon& cut)
{
    CutShape shape;
    shape.edges = cut.GetNumberOfEdges();
    const int nv = cut.GetNumberOfVertices();
    std::vector<int> degree(size_t(nv), 0);
    UnionFind sets;
    sets.Init(nv);
    for (int e = 0; e < shape.edges; ++e) {
        Polygon::Edge edge;
        cut.GetEdge(e, edge);
        ++degree[size_t(edge.first)];
        ++degree[size_t(edge.second)];
        sets.Union(edge.first, edge.second);
        // An edge from a vertex to itself adds two to that vertex and would pass as a closed end,
        // so such edges are counted separately.
        shape.empty += edge.first == edge.second ? 1 : 0;
    }
    std::vector<int> roots;
    for (int v = 0; v < nv; ++v) {
        shape.openEnds += degree[size_t(v)] != 2 ? 1 : 0;
        roots.push_back(sets.Find(v));
    }
    std::sort(roots.begin(), roots.end());
    // unique removes just neighbouring repeats, so the roots are sorted first; what is left is one
    // root per set.
    shape.loops = int(std::unique(roots.begin(), roots.end()) - roots.begin());
    if (nv > 0)
        cut.GetBoundingBox(shape.box);
    return shape;
}

}  // namespace

// Every cut of a closed mesh is closed loops, through rows of corners and along edges alike, with no segment that
// is not part of it; a face in the plane gives its outline (no hatching), whichever side of it the solid is on;
// meshes whose triangles share no corners (STL read without merging) are cut alike.
TEST(TriangleMeshPlaneCuts, CutsThroughCornersAlongEdgesAndInAFacesPlaneAreClosedLoops)
{
    // A side of the box that the case does not check.
    const float kAny = std::nanf("");
    // The counts follow from the shapes. The plane z = 0 takes two rows of 24 corners, 48 edges; y
    // = 0 takes two rings of 12, 24 edges. A step off the rows, the plane crosses two rings of 24
    // triangles, 48 edges. The plate's face has an outline of 2 * (10 + 21) = 62, its section at x
    // = 5 has 2 * (3 + 21) = 48 and at z = 7 2 * (10 + 3) = 26. The box is given as minimum and
    // maximum of x, then y, then z.
    const struct {
        const char* name;
        std::function<void(Mesh&)> make;
        Ray3D<float> plane;
        int edges, loops;
        float box[6];
    } cases[] = {
        {"torus, z = 0 through the outer and inner rows", CutTorus, {{0, 0, 0}, {0, 0, 1}}, 48, 2,
         {-13, 13, -13, 13, 0, 0}},
        {"torus, y = 0 through two rings", CutTorus, {{0, 0, 0}, {0, 1, 0}}, 24, 2, {-13, 13, 0, 0, -3, 3}},
        {"torus, x = 0 through two rings", CutTorus, {{0, 0, 0}, {1, 0, 0}}, 24, 2, {0, 0, -13, 13, -3, 3}},
        {"torus, y = 0 with its normal turned", CutTorus, {{0, 0, 0}, {0, -1, 0}}, 24, 2, {-13, 13, 0, 0, -3, 3}},
        {"torus, z = 3 touching the top row", CutTorus, {{0, 0, 3}, {0, 0, 1}}, 24, 1, {-10, 10, -10, 10, 3, 3}},
        {"torus, a step off the rows", CutTorus, {{0, 0.37f, 0}, {0, 1, 0}}, 48, 2, {kAny, kAny, 0.37f, 0.37f, -3, 3}},
        {"plate above y = 0, its face in the plane", [](Mesh& m) { CutPlate(m, 0); }, {{0, 0, 0}, {0, 1, 0}}, 62, 1,
         {0, 10, 0, 0, 0, 21}},
        {"plate below y = 0, its face in the plane", [](Mesh& m) { CutPlate(m, -3); }, {{0, 0, 0}, {0, 1, 0}}, 62,
         1, {0, 10, 0, 0, 0, 21}},
        {"plate, x = 5 through a column of corners", [](Mesh& m) { CutPlate(m, 0); }, {{5, 0, 0}, {1, 0, 0}}, 48, 1,
         {5, 5, 0, 3, 0, 21}},
        {"plate, z = 7 through a row of corners", [](Mesh& m) { CutPlate(m, 0); }, {{0, 0, 7}, {0, 0, 1}}, 26, 1,
         {0, 10, 0, 3, 7, 7}},
    };
    for (const auto& c : cases) {
        // The second round gives the triangles corners of their own; the expected numbers stay the
        // same, so the cut must close its loops without shared indices.
        for (bool shared : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (shared ? "" : ", corners not shared"));
            Mesh made, mesh;
            c.make(made);
            if (shared)
                mesh = made;
            else
                Unshared(made, mesh);
            Polygon cut;
            mesh.IntersectPlane(c.plane, &cut, nullptr);
            const CutShape shape = ShapeOf(cut);
            EXPECT_EQ(shape.edges, c.edges);
            EXPECT_EQ(shape.loops, c.loops);
            EXPECT_EQ(shape.openEnds, 0);
            EXPECT_EQ(shape.empty, 0);
            const float got[6] = {shape.box.GetMinX(), shape.box.GetMaxX(), shape.box.GetMinY(),
                                  shape.box.GetMaxY(), shape.box.GetMinZ(), shape.box.GetMaxZ()};
            // A comparison with NaN is false, so a side marked kAny would fail if it were not
            // skipped.
            for (int k = 0; k < 6; ++k)
                if (!std::isnan(c.box[k])) {
                    EXPECT_NEAR(got[k], c.box[k], 1e-4) << k;
                }
        }
    }
}

// The cut of the torus through its rows lies where the torus meets the plane: on the ring and tube circles.
TEST(TriangleMeshPlaneCuts, ACutThroughRowsOfCornersIsMadeOfThoseCorners)
{
    Mesh torus;
    CutTorus(torus);
    Polygon cut;
    torus.IntersectPlane(Ray3D<float>(Point3D<float>(0, 0, 0), Vector3D<float>(0, 1, 0)), &cut, nullptr);
    // Two rings of 12 corners and nothing else: a cut that also split the quads beside the plane
    // would add vertices.
    ASSERT_EQ(cut.GetNumberOfVertices(), 24);
    for (int v = 0; v < cut.GetNumberOfVertices(); ++v) {
        Point3D<float> p;
        cut.GetVertexPosition(v, p);
        // The plane meets the tube in circles of radius 3 about x = 10 and x = -10. Taking the
        // absolute value of x lets one formula check both.
        EXPECT_NEAR(std::hypot(std::fabs(p.x) - 10.0f, p.z), 3.0f, 1e-4) << v;
    }
}
