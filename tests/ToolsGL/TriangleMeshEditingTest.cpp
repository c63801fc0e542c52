/*
 * Exercises the mesh operations that orient, cut, smooth, colour, measure or search a surface, on
 * shapes small enough for the right answer to be counted by hand. UnitCube and Sheet append
 * vertices without merging, so the tests can name corners by index. CountingProgress takes the
 * place of a progress display: it records what an operation reports and can ask it to stop. A test
 * builds a shape, runs an operation and reads volumes, positions, colours or normals back through
 * the mesh's getters. Refusals such as a miss, a bad index or an early stop are tested beside the
 * successes.
 */
#include "Tools/ProgressManager.h"
#include "ToolsGL/TriangleMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <string>
#include <vector>

using namespace Tessarin::Tools;

namespace {

// The unit cube [0, 1]^3 of 12 triangles, all facing outward, after the vertices the mesh already has.
void UnitCube(TriangleMesh& m)
{
    // Corner numbers below are relative to this. After one earlier vertex, as in the component
    // test, base is 1 and the cube takes 1 to 8.
    const int base = m.GetNumberOfVertices();
    // The three low bits of k are x, y and z: k = 6 is 110 in binary and gives (0, 1, 1), and k =
    // 7 is the far corner (1, 1, 1).
    for (int k = 0; k < 8; ++k)
        m.AddVertex(float(k & 1), float((k >> 1) & 1), float((k >> 2) & 1), false);
    // Two triangles a face, in the order z = 0, z = 1, y = 0, y = 1, x = 0, x = 1. The tests pick
    // triangles by this order, so it must not change.
    const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                              {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& f : faces)
        m.AddTriangle(base + f[0], base + f[1], base + f[2], true);
}

// A grid of n x n quads in the plane z = 0, vertex (i, j) at index j (n + 1) + i.
void Sheet(TriangleMesh& m, int n, float z = 0)
{
    const int base = m.GetNumberOfVertices();
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            m.AddVertex(float(i), float(j), z, false);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // With n = 10 the first quad gives (0, 1, 12) and (0, 12, 11). Both hold the diagonal
            // from a to a + n + 2, which the shortest path test walks along.
            const int a = base + j * (n + 1) + i;
            m.AddTriangle(a, a + 1, a + n + 2, true);
            m.AddTriangle(a, a + n + 2, a + n + 1, true);
        }
}

// Keeps the totals and the formatted texts it is given. From the stopAt-th text on it answers
// false, which makes a running operation give up; a stopAt of 0 or less lets it run to its end.
class CountingProgress : public ProgressManager {
public:
    explicit CountingProgress(int stopAt = 0) : ProgressManager(1, false, 100), m_stopAt(stopAt) {}
    void OnStatusText(const std::vector<std::string>&) override {}
    bool SetPosition(int32_t) override { return true; }
    void Reset(int32_t total) override { resets.push_back(total); }
    bool SetStatusText(const char* format, ...) override
    {
        va_list values;
        va_start(values, format);
        char text[256];
        // The text is formatted before it is stored, so a test can look for the words themselves;
        // anything past 255 characters is cut off.
        std::vsnprintf(text, sizeof(text), format, values);
        va_end(values);
        texts.emplace_back(text);
        // The text just stored is counted already: with stopAt 2 the first call gives 1 < 2, true,
        // and the second 2 < 2, false.
        return m_stopAt <= 0 || int(texts.size()) < m_stopAt;
    }
    // Goes through SetStatusText, so an increment also adds a text and counts toward the stop.
    bool Increment() override { return SetStatusText("%s", ""); }

    std::vector<int32_t> resets;
    std::vector<std::string> texts;

private:
    int m_stopAt;
};

}  // namespace

TEST(TriangleMeshMeasures, AreaAndVolume)
{
    TriangleMesh one;
    one.AddVertex(0, 0, 0, false);
    one.AddVertex(1, 0, 0, false);
    one.AddVertex(0, 1, 0, false);
    one.AddTriangle(0, 1, 2, true);
    EXPECT_FLOAT_EQ(one.ComputeSurfaceArea(), 0.5f);
    EXPECT_FLOAT_EQ(one.GetTriangleArea(0), 0.5f);
    // The triangle lies in the plane z = 0, which leaves no height beneath it to enclose a volume.
    EXPECT_FLOAT_EQ(one.ComputeSignedVolume(), 0.0f);
    EXPECT_FLOAT_EQ(one.GetTriangleArea(1), 0.0f) << "an index outside the triangles";

    TriangleMesh cube;
    UnitCube(cube);
    EXPECT_FLOAT_EQ(cube.ComputeSignedVolume(), 1.0f);
    EXPECT_FLOAT_EQ(cube.ComputeSurfaceArea(), 6.0f);
}

TEST(TriangleMeshEditing, OrientingRepairsAFlippedTriangle)
{
    for (bool breadthFirst : {false, true}) {
        // Triangle 2 lies on the top face, 7 on a side; the walk starts at triangle 0, so a flipped triangle 0
        // turns all the others inside out.
        for (int flipped : {0, 2, 7}) {
            TriangleMesh cube;
            UnitCube(cube);
            TriangleMesh::Triangle t;
            cube.GetTriangle(flipped, t);
            // Exchanging two corners reverses the winding but keeps the same three edges, so the
            // neighbours are still found.
            std::swap(t.corner[1], t.corner[2]);
            cube.SetTriangle(flipped, t);
            if (flipped == 2) {
                // Take each triangle as the signed prism between it and z = 0: the two top
                // triangles give 0.5 each and the others nothing. With one of the two turned, that
                // is 0.5 - 0.5 = 0.
                EXPECT_FLOAT_EQ(cube.ComputeSignedVolume(), 0.0f);
            }
            breadthFirst ? cube.OrientTrianglesBreadthFirst() : cube.OrientTriangles();
            EXPECT_FLOAT_EQ(cube.ComputeSignedVolume(), flipped == 0 ? -1.0f : 1.0f) << breadthFirst << " " << flipped;
            Vector3D<float> normal;
            cube.GetVertexNormal(7, normal);
            // Vertex 7 is the corner (1, 1, 1), whose outward normal has a positive sum. On the
            // cube turned inside out the sum is negative, and the sign makes one check serve both.
            const float sign = cube.ComputeSignedVolume() > 0 ? 1.0f : -1.0f;
            EXPECT_GT(sign * (normal.x + normal.y + normal.z), 0) << "normals follow the new winding";
        }
    }
}

TEST(TriangleMeshEditing, ExtractComponentsCopiesUsedVertices)
{
    TriangleMesh source;
    // Takes index 0, so source corner 1 must become corner 0 of the copy: copying the triangles'
    // indices unchanged would fail.
    source.AddVertex(5, 5, 5, false);  // used by no triangle
    UnitCube(source);
    // Red differs from vertex to vertex, so a colour given to the wrong corner shows.
    for (int v = 0; v < source.GetNumberOfVertices(); ++v)
        source.SetVertexColor(v, ColorRgba<float>(v / 10.0f, 0.5f, 0.25f, 1.0f));
    std::vector<int> all(12);
    for (int t = 0; t < 12; ++t)
        all[size_t(t)] = t;

    std::vector<TriangleMesh> out;
    ASSERT_TRUE(source.ExtractComponents({all}, out, nullptr));
    ASSERT_EQ(out.size(), 1u);
    TriangleMesh& copy = out[0];
    ASSERT_EQ(copy.GetNumberOfVertices(), 8) << "the unused vertex stays behind";
    ASSERT_EQ(copy.GetNumberOfTriangles(), 12);
    EXPECT_FLOAT_EQ(copy.ComputeSignedVolume(), 1.0f);
    // Vertex numbers may differ between the two meshes, so corners are compared by position and
    // colour. Triangles must keep their order and their order of corners.
    for (int32_t t = 0; t < 12; ++t) {
        TriangleMesh::Triangle a, b;
        source.GetTriangle(t, a);
        copy.GetTriangle(t, b);
        for (int k = 0; k < 3; ++k) {
            Point3D<float> pa, pb;
            source.GetVertexPosition(a[k], pa);
            copy.GetVertexPosition(b[k], pb);
            EXPECT_EQ(pa, pb);
            ColorRgba<float> ca, cb;
            source.GetVertexColor(a[k], ca);
            copy.GetVertexColor(b[k], cb);
            EXPECT_FLOAT_EQ(ca.red, cb.red);
        }
    }
    EXPECT_EQ(copy.GetFlags() & TriangleMesh::kAllWork, 0u) << "derived data rebuilt";
    Vector3D<float> normal;
    copy.GetVertexNormal(7, normal);
    EXPECT_NEAR(normal.Length(), 1.0f, 1e-5f) << "normals recomputed";

    std::vector<TriangleMesh*> none;
    // No lists and no meshes agree in number, 0 and 0, yet the call is refused.
    EXPECT_FALSE(source.ExtractComponents({}, none, nullptr)) << "no lists";
    EXPECT_FALSE(source.ExtractComponents({all}, none, nullptr)) << "counts differ";
}

TEST(TriangleMeshEditing, CutSplitsASheetAndMissesLeaveTheOutputAlone)
{
    TriangleMesh sheet;
    Sheet(sheet, 10);
    std::vector<TriangleMesh> out(1);
    // A marker: if the miss below cleared or replaced the output, this single vertex would be
    // gone.
    out[0].AddVertex(9, 9, 9, false);

    Ray3D<float> far;
    far.origin = Point3D<float>(50, 50, 50);
    far.direction = Vector3D<float>(1, 0, 0);
    EXPECT_FALSE(sheet.CutAndExtractComponents(far, 2, 0.5f, out, nullptr));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].GetNumberOfVertices(), 1);

    // A plane x = 5 cutting the sheet across its whole width splits it in two halves.
    Ray3D<float> across;
    // With 0.5 on either side of x = 5.3, the vertices at x = 5 are 0.3 away and taken, those at x
    // = 6 are 0.7 away and left.
    across.origin = Point3D<float>(5.3f, 5, 0);
    across.direction = Vector3D<float>(1, 0, 0);
    out.clear();
    CountingProgress progress;
    ASSERT_TRUE(sheet.CutAndExtractComponents(across, 20, 0.5f, out, &progress));
    ASSERT_EQ(out.size(), 2u);
    // Triangles with a corner at x = 5 fill the quad columns on both sides of it, 20 in each. Each
    // half of 100 triangles therefore keeps 80.
    for (TriangleMesh& piece : out)
        EXPECT_EQ(piece.GetNumberOfTriangles(), 2 * 10 * 5 - 20);
    EXPECT_EQ(sheet.GetNumberOfTriangles(), 200) << "the mesh itself is unchanged";
    EXPECT_EQ(progress.resets.front(), 5);
    const std::vector<std::string> steps = {"Evaluating vertices", "Finding triangles to remove",
                                            "Removing triangles", "Identifying component parts",
                                            "Extracting component parts"};
    for (const std::string& step : steps)
        EXPECT_NE(std::find(progress.texts.begin(), progress.texts.end(), step), progress.texts.end()) << step;

    // The second text answers false, so the cut ends early and must leave its output empty.
    CountingProgress stop(2);
    std::vector<TriangleMesh> untouched;
    EXPECT_FALSE(sheet.CutAndExtractComponents(across, 20, 0.5f, untouched, &stop));
    EXPECT_TRUE(untouched.empty());
}

TEST(TriangleMeshEditing, SmoothFactors)
{
    // The sheet has 7 x 7 vertices. Vertex 24, at 3 x 7 + 3, is the centre and is raised to z = 2;
    // the vertex added after them is number 49.
    auto bumpy = [](TriangleMesh& m) {
        Sheet(m, 6);
        m.SetVertexPosition(24, Point3D<float>(3, 3, 2));
        m.AddVertex(40, 40, 40, false);  // alone: never moves
        m.PerformWork(31, nullptr);
    };
    TriangleMesh mesh;
    bumpy(mesh);
    TriangleMesh before = mesh;
    CountingProgress silent;
    // A factor of 0 or less must return before it even resets the progress.
    mesh.Smooth(0, 3, &silent);
    mesh.Smooth(-1, 3, &silent);
    EXPECT_TRUE(mesh == before);
    EXPECT_TRUE(silent.resets.empty());
    EXPECT_TRUE(silent.texts.empty());

    // Factor 1 and anything above 2/3 use 0.5.
    TriangleMesh one;
    bumpy(one);
    TriangleMesh two;
    bumpy(two);
    one.Smooth(1, 1, nullptr);
    two.Smooth(5, 1, nullptr);
    EXPECT_TRUE(one == two) << "factors above 2/3 all use 0.5";
    Point3D<float> peak;
    one.GetVertexPosition(24, peak);
    // Away from the neighbours' mean (z = 0) to 3, then halfway back toward their new, lowered mean.
    EXPECT_LT(peak.z, 2.0f);
    EXPECT_GT(peak.z, 0.0f);
    Point3D<float> alone;
    one.GetVertexPosition(49, alone);
    EXPECT_EQ(alone, Point3D<float>(40, 40, 40));

    TriangleMesh three;
    bumpy(three);
    CountingProgress progress;
    three.Smooth(0.5f, 4, &progress);
    EXPECT_EQ(progress.resets.front(), 4);
    // Asked before the normal is read below, since smoothing leaves the normals due and the getter
    // has to deliver a rebuilt one.
    EXPECT_TRUE(three.GetFlags() & TriangleMesh::kNormals);
    Vector3D<float> normal;
    three.GetVertexNormal(24, normal);
    EXPECT_NEAR(normal.Length(), 1.0f, 1e-5f);
}

TEST(TriangleMeshEditing, ShortestPath)
{
    TriangleMesh sheet;
    Sheet(sheet, 4);
    const int lone = sheet.AddVertex(10, 10, 10, false);
    std::vector<int> path;
    float length = -1;
    ASSERT_TRUE(sheet.FindShortestPath(7, 7, path, length));
    EXPECT_EQ(path, std::vector<int>{7});
    EXPECT_EQ(length, 0.0f);
    EXPECT_FALSE(sheet.FindShortestPath(0, lone, path, length)) << "unconnected";
    EXPECT_FALSE(sheet.FindShortestPath(0, 99, path, length)) << "outside the vertices";

    // Corner to corner along the diagonals of the quads: four diagonal edges.
    ASSERT_TRUE(sheet.FindShortestPath(0, 24, path, length));
    // A row has 5 vertices, so a diagonal step adds 5 + 1 = 6.
    EXPECT_EQ(path, (std::vector<int>{0, 6, 12, 18, 24}));
    EXPECT_NEAR(length, 4 * std::sqrt(2.0f), 1e-5f);

    // Straight along the edge: 0 to 4 is four unit edges, not a detour that reached 4 first.
    ASSERT_TRUE(sheet.FindShortestPath(0, 4, path, length));
    EXPECT_EQ(path, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_NEAR(length, 4.0f, 1e-5f);

    // The target is first reached from the nearest neighbour of the start, but the way round the other is shorter.
    TriangleMesh detour;
    // By vertex 1 the way is 1 + 3.35 = 4.35, by vertex 2 it is 1.58 + 1.5 = 3.08. Vertex 1 is
    // nearer to the start, so a search that stops on first reaching vertex 3 would return the
    // longer way.
    detour.AddVertex(0, 0, 0, false);
    detour.AddVertex(0, 1, 0, false);
    detour.AddVertex(1.5f, -0.5f, 0, false);
    detour.AddVertex(3, -0.5f, 0, false);
    detour.AddTriangle(0, 2, 1, true);
    detour.AddTriangle(1, 2, 3, true);
    ASSERT_TRUE(detour.FindShortestPath(0, 3, path, length));
    EXPECT_EQ(path, (std::vector<int>{0, 2, 3}));
    EXPECT_NEAR(length, std::sqrt(2.5f) + 1.5f, 1e-5f);
}

TEST(TriangleMeshEditing, CotangentLaplacianOfAFlatInteriorVertexIsZero)
{
    TriangleMesh sheet;
    Sheet(sheet, 2);
    // Vertex 4 is the middle of the 3 x 3 vertices, the one vertex with triangles all round it.
    const Vector3D<float> flat = sheet.ComputeCotangentLaplacian(4);
    EXPECT_NEAR(flat.Length(), 0.0f, 1e-5f);
    sheet.SetVertexPosition(4, Point3D<float>(1, 1, 1));
    const Vector3D<float> raised = sheet.ComputeCotangentLaplacian(4);
    EXPECT_LT(raised.z, 0) << "points back toward the neighbours";
    EXPECT_EQ(sheet.ComputeCotangentLaplacian(99).Length(), 0.0f);
}

TEST(TriangleMeshEditing, ColorByRandomPropagationColoursEveryVertexAndEnds)
{
    TriangleMesh sheet;
    Sheet(sheet, 30);
    ASSERT_TRUE(sheet.ColorByRandomPropagation(0, 0));
    int coloured = 0;
    for (int32_t v = 0; v < sheet.GetNumberOfVertices(); ++v) {
        ColorRgba<float> c;
        sheet.GetVertexColor(v, c);
        EXPECT_GE(c.red, 0.0f);
        EXPECT_LE(c.red, 1.0f);
        EXPECT_EQ(c.alpha, 1.0f);
        // The assignment comes last, so a vertex adds 1 when its red or its blue is above zero.
        coloured += c.red > 0 || c.blue > 0;
    }
    EXPECT_GT(coloured, 0);
    TriangleMesh empty;
    EXPECT_TRUE(empty.ColorByRandomPropagation(0, 0));
}
