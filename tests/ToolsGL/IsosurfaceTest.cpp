/*
 * Checks the lookup tables of marching cubes and the meshes that Isosurface::ExtractSurface makes
 * from small synthetic grids. A grid is filled from a function of the voxel index and handed over
 * as an IGrid; Extract runs the extraction where progress does not matter, and the test reads the
 * TriangleMesh back. Expected results come from counting crossing edges or cubes directly, from
 * the formulas of a sphere, or from a run on one thread. Grids, meshes and progress managers that
 * throw, refuse or stop drive the paths for failing memory and cancelling.
 */
#include "ToolsGL/Isosurface.h"
#include "Tools/LowMemoryNotice.h"
#include "ToolsGL/MarchingCubes.h"
#include "Tools/NullProgressManager.h"
#include "Tools/ProgressManager.h"
#include "ToolsGL/TriangleMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <new>
#include <numbers>
#include <set>
#include <tuple>
#include <vector>

using namespace Tessarin::Tools;
using Tessarin::MarchingCubes::kEdgeTable;
using Tessarin::MarchingCubes::kTriangleTable;

namespace {

// Voxels held in one block, first index 0; the value of every voxel comes from a function of its index.
class SampledGrid : public Isosurface::IGrid {
public:
    SampledGrid(int nx, int ny, int nz, const std::function<float(int, int, int)>& value,
                Point3D<float> spacing = Point3D<float>(1, 1, 1), Point3D<float> origin = Point3D<float>(0, 0, 0))
        : m_nx(nx), m_ny(ny), m_nz(nz), m_spacing(spacing), m_origin(origin), m_values(size_t(nx) * ny * nz)
    {
        for (int k = 0; k < nz; ++k)
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i)
                    m_values[Index(i, j, k)] = value(i, j, k);
    }

    Point3D<int> GetMinimumIndex() override { return Point3D<int>(0, 0, 0); }
    Point3D<int> GetMaximumIndex() override { return Point3D<int>(m_nx - 1, m_ny - 1, m_nz - 1); }
    Point3D<float> GetOrigin() override { return m_origin; }
    Point3D<float> GetSpacing() override { return m_spacing; }
    void GetCubeValues(int i, int j, int k, float v[8]) override
    {
        // Corners 0 to 3 go round the face at k and 4 to 7 round the face at k + 1 in the same
        // order. The order is part of the contract: corner c is bit c of the row index into the
        // tables, so another order would pick wrong triangles.
        static const int offsets[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                          {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        for (int c = 0; c < 8; ++c)
            v[c] = m_values[Index(i + offsets[c][0], j + offsets[c][1], k + offsets[c][2])];
    }
    float At(int i, int j, int k) const { return m_values[Index(i, j, k)]; }

private:
    // The cast comes first so that the whole product is worked out in size_t. x runs fastest: in a
    // 4 x 4 x 4 grid voxel (1, 2, 3) is at (3 * 4 + 2) * 4 + 1 = 57.
    size_t Index(int i, int j, int k) const { return (size_t(k) * m_ny + j) * m_nx + i; }

    int m_nx, m_ny, m_nz;
    Point3D<float> m_spacing, m_origin;
    std::vector<float> m_values;
};

// A grid of one value everywhere, without storage, for sizes a test cannot hold.
class ConstantGrid : public Isosurface::IGrid {
public:
    ConstantGrid(int size, float value) : m_size(size), m_value(value) {}
    Point3D<int> GetMinimumIndex() override { return Point3D<int>(0, 0, 0); }
    Point3D<int> GetMaximumIndex() override { return Point3D<int>(m_size - 1, m_size - 1, m_size - 1); }
    Point3D<float> GetOrigin() override { return Point3D<float>(0, 0, 0); }
    Point3D<float> GetSpacing() override { return Point3D<float>(1, 1, 1); }
    void GetCubeValues(int, int, int, float v[8]) override { std::fill(v, v + 8, m_value); }

private:
    int m_size;
    float m_value;
};

// Answers stop from the nth step on (counting from 1), and counts the steps and resets.
class StoppingProgress : public ProgressManager {
public:
    explicit StoppingProgress(int stopAt) : ProgressManager(1, false, 100), m_stopAt(stopAt) {}
    void OnStatusText(const std::vector<std::string>&) override {}
    bool SetPosition(int32_t) override { return true; }
    void Reset(int32_t total) override { resets.push_back(total); }
    // The step is counted before the comparison, so steps also holds the one that was answered
    // with stop. With m_stopAt 7 the first six calls answer true and the seventh false; 0 or less
    // never stops.
    bool Increment() override { return ++steps < m_stopAt || m_stopAt <= 0; }

    std::vector<int32_t> resets;
    int steps = 0;

private:
    int m_stopAt;
};

// Records the reservation and can refuse the blocks of vertices and triangles or the reservation itself.
class ProbeMesh : public TriangleMesh {
public:
    bool Reserve(int32_t v, int32_t t) override
    {
        // The numbers are kept before the refusal is decided, so a test can read them even when
        // the reservation fails.
        reservedVertices = v;
        reservedTriangles = t;
        return refuseReserve ? false : TriangleMesh::Reserve(v, t);
    }
    bool AppendBlocks(int32_t v, int32_t t, Vertex*& firstVertex, Triangle*& firstTriangle) override
    {
        // A refusal leaves both pointers as the caller passed them, so the caller may not write
        // through them after false.
        return refuseBlocks ? false : TriangleMesh::AppendBlocks(v, t, firstVertex, firstTriangle);
    }

    // Stays -1 until Reserve is called, which tells a missing call from a reservation of zero.
    int32_t reservedVertices = -1;
    int32_t reservedTriangles = -1;
    bool refuseReserve = false;
    bool refuseBlocks = false;
};

// Throws from the cubes of slab 3 on, as a failed allocation in the middle of an extraction would.
// Slabs 0 to 2 are answered normally, so there is finished work that has to survive the exception.
class ThrowingGrid : public SampledGrid {
public:
    using SampledGrid::SampledGrid;
    void GetCubeValues(int i, int j, int k, float v[8]) override
    {
        if (k == 3)
            throw std::bad_alloc();
        SampledGrid::GetCubeValues(i, j, k, v);
    }
};

bool Extract(float iso, Isosurface::IGrid& grid, TriangleMesh& mesh, int threads = 1)
{
    return Isosurface::ExtractSurface(iso, grid, mesh, NullProgressManager::GetInstance(), threads);
}

// A ball of radius r voxels about a centre that no voxel value hits exactly, inside positive, iso 0: with
// unequal spacings an ellipsoid of semi-axes r x spacing.
SampledGrid Sphere(int n, float r, Point3D<float> spacing = Point3D<float>(1, 1, 1))
{
    // The fractions keep every voxel off the surface. For n = 40 the centre is (20.137, 19.789,
    // 20.073), so no distance to a whole index equals the radius and no two vertices fall together
    // on a voxel.
    const Point3D<float> centre(n / 2.0f + 0.137f, n / 2.0f - 0.211f, n / 2.0f + 0.073f);
    // The distance is measured in voxel indices; the spacing goes only to the grid, and the
    // extraction has to apply it to the positions.
    return SampledGrid(
        n, n, n, [=](int i, int j, int k) { return r - Distance(Point3D<float>(i, j, k), centre); }, spacing);
}

// A small CT-like phantom of whole numbers: air, a soft-tissue ellipsoid, a bone shell, a dense ball and a
// trabecular block, with noise; many voxels sit exactly on iso value 300.
SampledGrid Phantom(int n)
{
    return SampledGrid(n, n, n, [n](int i, int j, int k) {
        // Coordinates are fractions of the grid size about its middle, so the shapes scale with n.
        // The ellipsoid's semi-axes are the roots of the divisors: 0.4, about 0.346 and about
        // 0.424 of n.
        const double x = (i - n / 2.0) / n, y = (j - n / 2.0) / n, z = (k - n / 2.0) / n;
        const double r = std::sqrt(x * x / 0.16 + y * y / 0.12 + z * z / 0.18);
        double v = r < 1 ? 60 : -1000;
        // The later shapes overwrite the earlier ones, so the order of these conditions decides
        // which value wins where they overlap.
        if (r > 0.8 && r < 0.92)
            v = 900;
        if (std::sqrt((x - 0.1) * (x - 0.1) + y * y + (z + 0.1) * (z + 0.1)) < 0.12)
            v = 1200;
        if (std::fabs(x + 0.15) < 0.1 && std::fabs(y) < 0.1 && std::fabs(z) < 0.1)
            v = (i % 3 == 0 || j % 4 == 0 || (k + i) % 5 == 0) ? 300 : 100;
        // Unsigned products wrap by definition, so the noise depends only on the index and is the
        // same in every run. It adds -3 to 3; where noise % 7 is 3, a voxel of value 300 stays
        // exactly 300.
        const unsigned noise = unsigned(i) * 73856093u ^ unsigned(j) * 19349663u ^ unsigned(k) * 83492791u;
        return float(std::lround(v + int(noise % 7) - 3));
    });
}

using Edge = std::pair<int32_t, int32_t>;

// Directed edges of every triangle, counted.
std::map<Edge, int> DirectedEdges(TriangleMesh& mesh)
{
    std::map<Edge, int> edges;
    for (int32_t t = 0; t < mesh.GetNumberOfTriangles(); ++t) {
        TriangleMesh::Triangle tri;
        mesh.GetTriangle(t, tri);
        // Triangle (a, b, c) gives the edges a-b, b-c and c-a. A neighbour wound the same way
        // round holds the shared edge in the opposite direction, which is what the sphere test
        // looks for.
        for (int k = 0; k < 3; ++k)
            ++edges[{tri[k], tri[(k + 1) % 3]}];
    }
    return edges;
}

// Grid edges whose two voxels lie on different sides of iso: the vertices a surface without corner hits has.
int CrossingEdges(const SampledGrid& grid, int n, float iso)
{
    int count = 0;
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const bool in = grid.At(i, j, k) >= iso;
                // Each grid edge is counted once, from its lower voxel. The bound is tested first,
                // so At is not called past the last voxel, and the resulting bool adds 0 or 1.
                count += i + 1 < n && in != (grid.At(i + 1, j, k) >= iso);
                count += j + 1 < n && in != (grid.At(i, j + 1, k) >= iso);
                count += k + 1 < n && in != (grid.At(i, j, k + 1) >= iso);
            }
    return count;
}

}  // namespace

TEST(MarchingCubesTables, RowsAndEdgeEntriesAgree)
{
    using Rows = std::vector<int>;
    const std::vector<std::pair<int, Rows>> rows = {{0, {}},
                                                    {1, {0, 3, 8}},
                                                    {4, {1, 11, 2}},
                                                    {7, {2, 3, 8, 2, 8, 11, 11, 8, 9}},
                                                    {128, {7, 10, 6}},
                                                    {254, {0, 8, 3}},
                                                    {255, {}}};
    for (const auto& [index, expected] : rows) {
        Rows row;
        // A negative entry ends a row; the empty rows 0 and 255 start with it.
        for (int k = 0; kTriangleTable[index][k] >= 0; ++k)
            row.push_back(kTriangleTable[index][k]);
        EXPECT_EQ(row, expected) << "row " << index;
    }
    // Bits 11, 2 and 1 are 0x800 + 0x4 + 0x2 = 0x806, the same three edges that triangle row 4
    // names.
    EXPECT_EQ(kEdgeTable[4], 0x806);
    for (int index = 0; index < 256; ++index) {
        uint32_t named = 0;
        int k = 0;
        // The limit of 16 keeps a row without an end mark from running into the next one.
        for (; k < 16 && kTriangleTable[index][k] >= 0; ++k)
            named |= 1u << kTriangleTable[index][k];
        EXPECT_EQ(k % 3, 0) << "row " << index;
        // The edge mask must name exactly the edges that the row uses: an edge missing from it
        // would have a corner without a vertex, and one too many would be a vertex that no
        // triangle uses.
        EXPECT_EQ(named, kEdgeTable[index]) << "row " << index;
    }
}

TEST(Isosurface, TrivialGridsGiveAnEmptyMesh)
{
    struct Case {
        const char* name;
        int nz;
        float value;
    };
    // One slice has no second layer to form a cube with. The value 0 at iso 0 counts as inside,
    // since the comparison is "at or above", so the last case has every corner inside.
    for (const Case& c : {Case{"one slice thick", 1, 5.0f}, Case{"all below", 4, -1.0f},
                          Case{"all at or above", 4, 0.0f}}) {
        SampledGrid grid(4, 4, c.nz, [&](int i, int, int) { return c.nz == 1 ? float(i) : c.value; });
        TriangleMesh mesh;
        // The mesh starts with a vertex, so a count of zero shows that the extraction emptied it
        // and did not merely add nothing.
        mesh.AddVertex(1, 2, 3, false);
        EXPECT_TRUE(Extract(0.0f, grid, mesh)) << c.name;
        EXPECT_EQ(mesh.GetNumberOfVertices(), 0) << c.name;
        EXPECT_EQ(mesh.GetNumberOfTriangles(), 0) << c.name;
    }
}

TEST(Isosurface, CornerZeroInsideGivesOneTriangleFacingAway)
{
    struct Case {
        const char* name;
        float corner0;
        int triangles;
    };
    // Only corner 0 can be inside, which is row 1 of the table with its single triangle. A
    // comparison with NaN is false, so that corner falls outside and the cube is row 0.
    for (const Case& c : {Case{"above", 2.0f, 1}, Case{"equal counts as inside", 1.0f, 1},
                          Case{"NaN counts as outside", std::numeric_limits<float>::quiet_NaN(), 0}}) {
        SampledGrid grid(2, 2, 2, [&](int i, int j, int k) { return i + j + k == 0 ? c.corner0 : 0.0f; });
        TriangleMesh mesh;
        ASSERT_TRUE(Extract(1.0f, grid, mesh)) << c.name;
        ASSERT_EQ(mesh.GetNumberOfTriangles(), c.triangles) << c.name;
        // With the corner exactly on the iso value the three vertices fall together and the
        // triangle has no area, so there is no normal to check.
        if (c.triangles == 0 || c.corner0 == 1.0f)
            continue;
        ASSERT_EQ(mesh.GetNumberOfVertices(), 3);
        Vector3D<float> normal;
        mesh.GetTriangleNormal(0, normal);
        Point3D<float> p;
        mesh.GetVertexPosition(0, p);
        // Corner 0 is the origin, so the vertex position is itself a vector away from the corner;
        // a positive product means that the triangle faces the same way.
        EXPECT_GT(normal.x * p.x + normal.y * p.y + normal.z * p.z, 0) << "the normal points away from corner 0";
        EXPECT_GT(normal.x, 0);
        EXPECT_GT(normal.y, 0);
        EXPECT_GT(normal.z, 0);
    }
}

TEST(Isosurface, SphereIsClosedOrientedAndMeasuresRight)
{
    const struct {
        const char* name;
        Point3D<float> spacing;
    } cases[] = {{"unit spacing", Point3D<float>(1, 1, 1)}, {"anisotropic", Point3D<float>(0.5f, 0.7f, 1.3f)}};
    for (const auto& c : cases) {
        const int n = 40;
        const float r = 13.3f;
        // The ball reaches from about 6.5 to 33.4 on each axis of a grid that ends at 39, so it is
        // not cut by the border and the surface can be closed.
        SampledGrid grid = Sphere(n, r, c.spacing);
        TriangleMesh mesh;
        ASSERT_TRUE(Extract(0.0f, grid, mesh)) << c.name;
        // No voxel lies on the iso value, so each crossing grid edge has one vertex of its own.
        // More would mean that neighbouring cubes do not share vertices.
        EXPECT_EQ(mesh.GetNumberOfVertices(), CrossingEdges(grid, n, 0.0f)) << c.name;

        // The set compares exact coordinates: two vertices at one position would make it smaller
        // than the vertex count, which means a seam that was not joined.
        std::set<std::tuple<float, float, float>> positions;
        for (int32_t v = 0; v < mesh.GetNumberOfVertices(); ++v) {
            Point3D<float> p;
            mesh.GetVertexPosition(v, p);
            positions.insert({p.x, p.y, p.z});
        }
        EXPECT_EQ(int(positions.size()), mesh.GetNumberOfVertices()) << c.name << ": a position is shared";

        const std::map<Edge, int> edges = DirectedEdges(mesh);
        int unmatched = 0;
        // A directed edge may occur once, and its reverse must exist. A hole leaves an edge
        // without a reverse; a triangle wound the wrong way repeats a direction.
        for (const auto& [edge, count] : edges)
            unmatched += count != 1 || edges.count({edge.second, edge.first}) != 1;
        EXPECT_EQ(unmatched, 0) << c.name << ": every edge in exactly two triangles, wound opposite ways";

        // The ellipsoid's volume is the ball's times the product of the spacings: about 9855 for
        // unit spacing, and 0.455 times that, about 4484, for the other case.
        const double volume = 4.0 / 3.0 * std::numbers::pi * r * r * r * c.spacing.x * c.spacing.y * c.spacing.z;
        // The sign shows the winding: it is positive only when the triangles face outwards on the
        // whole.
        EXPECT_GT(mesh.ComputeSignedVolume(), 0) << c.name;
        EXPECT_NEAR(mesh.ComputeSignedVolume(), volume, 0.03 * volume) << c.name;
        // The simple area formula holds for a sphere only, so the stretched case is left out; here
        // it gives about 2223.
        if (c.spacing.x == 1.0f) {
            const double area = 4 * std::numbers::pi * r * r;
            EXPECT_NEAR(mesh.ComputeSurfaceArea(), area, 0.06 * area);
        }
    }
}

TEST(Isosurface, ThreadsGiveTheSameMeshAsOne)
{
    const struct {
        const char* name;
        SampledGrid grid;
        float iso;
    } cases[] = {{"sphere", Sphere(48, 17.2f), 0.0f},
                 {"phantom", Phantom(56), 300.0f},
                 // Every corner in one place, so that any vertex matches any position.
                 {"zero spacing", SampledGrid(9, 8, 33, [](int i, int j, int k) { return float((i * 7 + j * 3 + k) % 5); },
                                              Point3D<float>(0, 0, 0)), 1.5f}};
    for (const auto& c : cases) {
        TriangleMesh one;
        // IGrid's methods are not const while the cases are, hence the cast. SampledGrid only
        // reads its members in them, so one grid can serve several runs and threads.
        ASSERT_TRUE(Extract(c.iso, const_cast<SampledGrid&>(c.grid), one, 1)) << c.name;
        // Guards against a comparison of two nearly empty meshes, which would agree whatever the
        // threads do.
        ASSERT_GT(one.GetNumberOfTriangles(), 500) << c.name;
        // One mesh for all runs: extracting again into a used mesh replaces its content.
        TriangleMesh many;
        for (int threads : {2, 5, 8}) {
            ASSERT_TRUE(Extract(c.iso, const_cast<SampledGrid&>(c.grid), many, threads)) << c.name;
            // The meshes must be equal, not just alike, so the number of threads may not change
            // the result.
            EXPECT_TRUE(many == one) << c.name << " with " << threads << " threads: " << many.GetNumberOfVertices()
                                     << " vertices, " << many.GetNumberOfTriangles() << " triangles against "
                                     << one.GetNumberOfVertices() << ", " << one.GetNumberOfTriangles();
        }
    }
}

TEST(Isosurface, EveryCubeThatCrossesGetsItsTriangles)
{
    // Rows of voxels are passed over where they cannot cross; these grids cross at the ends of rows and between
    // rows that never cross along x.
    const struct {
        const char* name;
        SampledGrid grid;
        float iso;
    } cases[] = {
        {"phantom", Phantom(40), 300.0f},
        {"rows inside and outside", SampledGrid(37, 21, 22, [](int, int j, int k) { return (j + k) % 3 ? 0.0f : 5.0f; }), 5.0f},
        {"row ends", SampledGrid(35, 18, 19, [](int i, int j, int k) { return float((i == 0 && j % 2) || (i == 34 && k % 3)); }), 1.0f},
    };
    for (const auto& c : cases) {
        SampledGrid& grid = const_cast<SampledGrid&>(c.grid);
        const Point3D<int> last = grid.GetMaximumIndex();
        int expected = 0;
        // The last index is also the number of cubes along an axis: 37 voxels make 36 cubes. Every
        // cube is looked at here without any skipping, as the reference for the extraction.
        for (int k = 0; k < last.z; ++k)
            for (int j = 0; j < last.y; ++j)
                for (int i = 0; i < last.x; ++i) {
                    float v[8];
                    grid.GetCubeValues(i, j, k, v);
                    int index = 0;
                    // Corner c sets bit c: with corners 0 and 1 inside the index is 3. NaN and
                    // comparison rules are those of the extraction, at or above being inside.
                    for (int corner = 0; corner < 8; ++corner)
                        index |= int(v[corner] >= c.iso) << corner;
                    // Three entries make one triangle, so the count rises once per step until the
                    // negative end mark.
                    for (int e = 0; kTriangleTable[index][e] >= 0; e += 3)
                        ++expected;
                }
        ASSERT_GT(expected, 100) << c.name;
        for (int threads : {1, 4}) {
            TriangleMesh mesh;
            ASSERT_TRUE(Extract(c.iso, grid, mesh, threads)) << c.name;
            EXPECT_EQ(mesh.GetNumberOfTriangles(), expected) << c.name << " with " << threads << " threads";
        }
    }
}

TEST(Isosurface, VoxelsOnTheIsoValueEndInOneVertex)
{
    // Plane x = 1 sits exactly on the iso value between inside (x = 0) and outside (x = 2): the four cubes
    // beyond it meet at its nine voxels, and each voxel becomes one vertex.
    SampledGrid plane(3, 3, 3, [](int i, int, int) { return float(1 - i) * 100 + 300; });
    TriangleMesh mesh;
    ASSERT_TRUE(Extract(300.0f, plane, mesh));
    // The values along x are 400, 300 and 200, so the cubes from x = 1 to 2 cross: four cubes with
    // two triangles each. Those from x = 0 to 1 are inside altogether and give nothing.
    EXPECT_EQ(mesh.GetNumberOfTriangles(), 8);
    EXPECT_EQ(mesh.GetNumberOfVertices(), 9);

    // Only corner 0 inside, and exactly on the iso value: its three edges collapse into one vertex and the
    // degenerate triangle is still added.
    SampledGrid corner(2, 2, 2, [](int i, int j, int k) { return i + j + k == 0 ? 300.0f : 200.0f; });
    ASSERT_TRUE(Extract(300.0f, corner, mesh));
    EXPECT_EQ(mesh.GetNumberOfVertices(), 1);
    ASSERT_EQ(mesh.GetNumberOfTriangles(), 1);
    TriangleMesh::Triangle t;
    mesh.GetTriangle(0, t);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[1], 0);
    EXPECT_EQ(t[2], 0);
}

TEST(Isosurface, ReservesFromTheGridSizeAndStepsPerSlab)
{
    // Every value is below the iso value 1, so no triangle is made and only the reservation and
    // the progress calls are left to see.
    ConstantGrid grid(256, 0.0f);
    ProbeMesh mesh;
    StoppingProgress progress(0);
    ASSERT_TRUE(Isosurface::ExtractSurface(1.0f, grid, mesh, progress));
    EXPECT_EQ(mesh.reservedTriangles, 1638706);
    // Half of the triangle reservation: 1638706 / 2 = 819353.
    EXPECT_EQ(mesh.reservedVertices, 819353);
    ASSERT_EQ(progress.resets.size(), 1u);
    // 256 voxels along z make 255 slabs of cubes; the total handed to Reset is one less than that.
    EXPECT_EQ(progress.resets[0], 254);
}

TEST(Isosurface, CancelKeepsTheSlabThatSawIt)
{
    // A tilted plane crosses every slab of cubes, so each slab adds triangles.
    SampledGrid grid(12, 12, 20, [](int i, int j, int k) { return float(i + 0.5 * j - 0.3 * k); });
    for (int threads : {1, 4}) {
        // The 20 slices make 19 slabs, so the last stop at step 15 still leaves slabs that must
        // not appear.
        for (int stopAt : {1, 7, 15}) {
            StoppingProgress progress(stopAt);
            TriangleMesh mesh;
            // Cancelling is not a failure: the answer is true and the mesh holds the part that was
            // finished.
            ASSERT_TRUE(Isosurface::ExtractSurface(5.2f, grid, mesh, progress, threads));
            // Lies below the grid, so a mesh without vertices cannot pass the comparison with
            // stopAt.
            float highest = -1;
            for (int32_t v = 0; v < mesh.GetNumberOfVertices(); ++v) {
                Point3D<float> p;
                mesh.GetVertexPosition(v, p);
                highest = std::max(highest, p.z);
            }
            // Slab k = stopAt - 1 (its step was the stopAt-th) reaches up to z = stopAt.
            EXPECT_FLOAT_EQ(highest, float(stopAt)) << threads << " threads, stop at step " << stopAt;
            TriangleMesh full;
            Extract(5.2f, grid, full);
            EXPECT_LT(mesh.GetNumberOfTriangles(), full.GetNumberOfTriangles());
        }
    }
}

TEST(Isosurface, MemoryFailuresAnswerFalse)
{
    // The sink is one for the whole program; the empty one keeps the expected notices quiet, and
    // the one before it is put back at the end.
    NoticeSink previous = SetLowMemoryNoticeSink([](const std::string&) {});
    SampledGrid sphere = Sphere(20, 6.3f);
    {
        ProbeMesh mesh;
        mesh.refuseReserve = true;
        EXPECT_FALSE(Extract(0.0f, sphere, mesh)) << "reservation";
        EXPECT_EQ(mesh.GetNumberOfTriangles(), 0);
    }
    for (int threads : {1, 3}) {
        ProbeMesh mesh;
        // Reserve still works here, so the failure comes later, when the finished triangles are to
        // be appended.
        mesh.refuseBlocks = true;
        EXPECT_FALSE(Extract(0.0f, sphere, mesh, threads)) << "blocks refused";
        EXPECT_EQ(mesh.GetNumberOfVertices(), 0);
        EXPECT_EQ(mesh.GetNumberOfTriangles(), 0);
    }
    for (int threads : {1, 3}) {
        // The ball reaches from z = 2.5 to 17.5. Slab 2 therefore gives triangles before slab 3
        // throws, which the last check of the loop needs.
        ThrowingGrid grid(20, 20, 20, [](int i, int j, int k) { return 7.5f - Distance(Point3D<float>(i, j, k), Point3D<float>(10, 10, 10)); });
        TriangleMesh mesh;
        EXPECT_FALSE(Extract(0.0f, grid, mesh, threads)) << "exception in a cube";
        float highest = -1;
        for (int32_t v = 0; v < mesh.GetNumberOfVertices(); ++v) {
            Point3D<float> p;
            mesh.GetVertexPosition(v, p);
            highest = std::max(highest, p.z);
        }
        // The slabs below the failing one end at z = 3; the small margin allows for rounding.
        EXPECT_LE(highest, 3.0001f) << "only slabs before the failing one stay";
        EXPECT_GT(mesh.GetNumberOfTriangles(), 0);
    }
    // Only EXPECT is used above, so a failed check does not return early and the sink is put back
    // in that case too.
    SetLowMemoryNoticeSink(previous);
}

TEST(Isosurface, BadValuesAndSpacingsGiveAMesh)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        Point3D<float> spacing;
        std::function<float(int, int, int)> value;
    } cases[] = {
        {"NaN voxels", Point3D<float>(1, 1, 1), [&](int i, int j, int k) { return (i + j + k) % 3 ? float(i) : nan; }},
        {"infinite voxels", Point3D<float>(1, 1, 1), [&](int i, int j, int) { return (i * j) % 4 ? inf : -inf; }},
        {"zero spacing", Point3D<float>(0, 0, 0), [](int i, int j, int k) { return float((i * 7 + j * 3 + k) % 5); }},
        {"negative spacing", Point3D<float>(-1, 2, -0.5f), [](int i, int j, int k) { return float((i + j * k) % 4); }},
    };
    for (const auto& c : cases) {
        SampledGrid grid(9, 8, 17, c.value, c.spacing);
        for (int threads : {1, 4}) {
            TriangleMesh mesh;
            // The answer is not checked: with such input the rule is only that the call returns
            // and that whatever mesh it leaves has valid indices.
            Extract(1.5f, grid, mesh, threads);
            // The derived data must also cope with positions that are NaN or infinite and with
            // triangles that have no area.
            mesh.PerformWork(31, nullptr);
            for (int32_t t = 0; t < mesh.GetNumberOfTriangles(); ++t) {
                TriangleMesh::Triangle tri;
                mesh.GetTriangle(t, tri);
                for (int k = 0; k < 3; ++k)
                    ASSERT_TRUE(tri[k] >= 0 && tri[k] < mesh.GetNumberOfVertices()) << c.name;
            }
        }
    }
}

