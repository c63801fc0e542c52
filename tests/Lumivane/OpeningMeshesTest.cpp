// Curves and patches laid across openings of meshes that VTK makes (python3-vtk9): an open cylinder, a torus, a
// sphere with round holes and a plate with a slot. Every semi-landmark of a curve must lie on the surface by VTK's
// own distance, keep to its span (in order along its chord, never nearer another span's chord) and stay near that
// chord, and the line drawn must run through the exported points; a patch laid at an opening lies on the near
// surface. A curve along the rim of a bowl or a cup follows the rim, one on a box's thin walls keeps to the clicked
// faces, and curves on closed surfaces keep the semi-landmarks they had.
#include "SemiLandmarkFixtures.h"
#include "Support/OpeningMeshes.h"
#include "TempFolder.h"

#include "Landmark/Patch.h"
#include "Landmark/PiecewiseSpline.h"
#include "Tools/FilePath.h"
#include "ToolsGL/StlFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace SemiLandmarkFixtures;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;
using Tessarin::Tools::TriangleMesh;
using Tessarin::Tools::Vector3D;

namespace {

using SpanRays = std::vector<Ray3D<float>>;

bool HasVtkForSpans()
{
    return std::system("/usr/bin/python3 -c 'import vtkmodules.vtkFiltersCore' > /dev/null 2>&1") == 0;
}

// The largest distance of the listed points to each mesh, by VTK.
constexpr const char* kSpanDistanceScript = R"(
from vtkmodules.vtkFiltersCore import vtkImplicitPolyDataDistance
from vtkmodules.vtkIOGeometry import vtkSTLReader
worst = {}
for line in open('points.txt'):
    name, x, y, z = line.split()
    if name not in worst:
        reader = vtkSTLReader()
        reader.SetFileName(name + '.stl')
        reader.Update()
        distance = vtkImplicitPolyDataDistance()
        distance.SetInput(reader.GetOutput())
        worst[name] = [distance, 0.0]
    d = abs(worst[name][0].EvaluateFunction(float(x), float(y), float(z)))
    worst[name][1] = max(worst[name][1], d)
for name in sorted(worst):
    print(name, '%.6f' % worst[name][1])
)";

std::string RunSpanPython(const LumivaneTest::TempFolder& folder, const char* script)
{
    folder.Write("peer.py", script);
    const std::string command = "cd '" + folder.Text() + "' && /usr/bin/python3 peer.py > out.txt 2> err.txt";
    if (std::system(command.c_str()) != 0)
        return "failed: " + folder.Read("err.txt");
    return folder.Read("out.txt");
}

float SpanChordDistance(const Point3D<float>& p, const Point3D<float>& a, const Point3D<float>& b)
{
    const Point3D<float> ab = b - a;
    const float t = std::clamp((p - a).Dot(ab) / ab.Dot(ab), 0.0f, 1.0f);
    return Tessarin::Tools::Distance(p, a + ab * t);
}

// A curve's placed point as a click makes it: the surface point nearest to where it is wanted, facing the viewer.
Ray3D<float> ClickedOn(TriangleMesh& mesh, const Point3D<float>& wanted, const Vector3D<float>& toViewer)
{
    int triangle = -1;
    Point3D<float> point;
    EXPECT_TRUE(mesh.PickNearestPoint(wanted, 5.0f, triangle, point));
    Vector3D<float> normal;
    mesh.GetTriangleNormal(triangle, normal);
    return Ray3D<float>(point, normal.Dot(toViewer) < 0.0f ? -normal : normal);
}

struct SpanCase {
    const char* mesh;
    const char* what;
    std::vector<Point3D<float>> wanted;
    Vector3D<float> toViewer;
    // How far from its own chord a semi-landmark may lie, in chords.
    float nearChord;
};

class SemiLandmarksOverOpenings : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!HasVtkForSpans())
            return;
        s_folder = new LumivaneTest::TempFolder();
        s_made = RunSpanPython(*s_folder, OpeningMeshes::kOpeningMeshesScript);
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    void SetUp() override
    {
        if (s_folder == nullptr)
            GTEST_SKIP() << "python3-vtk9 is not installed";
        ASSERT_EQ(s_made, "") << "the meshes were not made";
    }
    static std::unique_ptr<TriangleMesh> Load(const std::string& name)
    {
        auto mesh = std::make_unique<TriangleMesh>();
        EXPECT_TRUE(Tessarin::Tools::StlFile().LoadFromFile(Tessarin::Tools::FilePath(s_folder->File(name + ".stl")),
                                                           *mesh, true, nullptr, nullptr))
            << name;
        return mesh;
    }

    static inline LumivaneTest::TempFolder* s_folder = nullptr;
    static inline std::string s_made;
};

class SpanSpline : public PiecewiseSpline {
public:
    ~SpanSpline() = default;
};

const std::vector<SpanCase>& SpanCases()
{
    static const std::vector<SpanCase> cases = {
        {"cylinder", "across the open end, then down the wall",
         {{-10, 15, 0}, {10, 15, 0}, {10, 0, 0}}, {0.2f, 1, 0.3f}, 0.05f},
        {"cylinder", "down the wall, then across the open end",
         {{0, 0, 10}, {0, 15, 10}, {0, 15, -10}}, {0.3f, 1, 0.2f}, 0.05f},
        {"torus", "across the hole from rim to rim, then over the tube",
         {{-6, 0, 0}, {6, 0, 0}, {10, 0, 4}}, {0, 0.3f, 1}, 0.25f},
        {"torus", "over the tube, then across the hole from top to top",
         {{14, 0, 0}, {10, 0, 4}, {-10, 0, 4}}, {0, 0.3f, 1}, 0.4f},
        {"holes", "across the front hole, then on round the sphere",
         {{-10, -17.32f, 0}, {10, -17.32f, 0}, {17.32f, -10, 0}}, {0, -1, 0.2f}, 0.2f},
        {"slot", "across the slot, then along the plate",
         {{-8, 0, 0}, {8, 0, 0}, {8, 8, 0}}, {0.1f, 0.2f, 1}, 0.01f},
    };
    return cases;
}

}  // namespace

TEST_F(SemiLandmarksOverOpenings, EachSemiLandmarkLiesOnTheSurfaceOnItsOwnSpanAndTheLineRunsThroughThem)
{
    std::map<std::string, std::unique_ptr<TriangleMesh>> meshes;
    std::ostringstream listed;
    for (const SpanCase& c : SpanCases()) {
        if (meshes.count(c.mesh) == 0)
            meshes[c.mesh] = Load(c.mesh);
        CurveScan scan;
        TriangleMesh& mesh = *meshes[c.mesh];
        scan.AddMesh(0, std::make_unique<TriangleMesh>(mesh));
        Vector3D<float> toViewer = c.toViewer;
        toViewer.Normalize();
        SpanRays placed;
        for (const Point3D<float>& wanted : c.wanted)
            placed.push_back(ClickedOn(mesh, wanted, toViewer));
        for (int density : {3, 6}) {
            SCOPED_TRACE(std::string(c.mesh) + ", " + c.what + ", density " + std::to_string(density));
            SpanSpline spline;
            spline.SetUserPlacedPoints(placed, 1.0f);
            spline.ComputeAndProjectSemiLandmarkPoints(density, 0, &scan);
            SpanRays semis;
            spline.GetSemiLandmarks(semis);
            ASSERT_EQ(semis.size(), size_t(2 * density + 1));
            for (size_t j = 0; j + 1 < placed.size(); ++j) {
                const Point3D<float> a = placed[j].origin, b = placed[j + 1].origin;
                const Point3D<float> otherA = placed[j == 0 ? 1 : 0].origin, otherB = placed[j == 0 ? 2 : 1].origin;
                const float chord = Tessarin::Tools::Distance(a, b);
                float along = -1.0f;
                for (int k = 1; k < density; ++k) {
                    const Point3D<float>& p = semis[j * size_t(density) + size_t(k)].origin;
                    const float own = SpanChordDistance(p, a, b);
                    EXPECT_LE(own, SpanChordDistance(p, otherA, otherB) + 1e-3f) << "span " << j << " point " << k;
                    EXPECT_LE(own, c.nearChord * chord) << "span " << j << " point " << k;
                    const float at = (p - a).Dot(b - a) / chord;
                    EXPECT_GE(at, along - 1e-3f) << "in order along the chord: span " << j << " point " << k;
                    along = at;
                }
            }
            std::vector<Point3D<float>> drawn;
            spline.GetCurvePoints(drawn);
            size_t from = 0;
            for (const Ray3D<float>& semi : semis) {
                const auto at = std::find(drawn.begin() + std::ptrdiff_t(from), drawn.end(), semi.origin);
                ASSERT_NE(at, drawn.end()) << "the drawn line passes each exported point in turn";
                from = size_t(at - drawn.begin());
                listed << c.mesh << ' ' << semi.origin.x << ' ' << semi.origin.y << ' ' << semi.origin.z << '\n';
            }
            for (const Point3D<float>& point : drawn)
                listed << c.mesh << ' ' << point.x << ' ' << point.y << ' ' << point.z << '\n';
        }
    }
    s_folder->Write("points.txt", listed.str());
    std::istringstream worst(RunSpanPython(*s_folder, kSpanDistanceScript));
    int read = 0;
    std::string name;
    float distance = 0.0f;
    while (worst >> name >> distance) {
        EXPECT_LE(distance, 1e-3f) << name << ": a point off the surface by VTK's distance";
        ++read;
    }
    EXPECT_EQ(read, 4) << "VTK measured every mesh";
}

TEST_F(SemiLandmarksOverOpenings, OtherCurvesOnTheSpecimenDoNotChangeACurvesSemiLandmarks)
{
    const SpanCase& c = SpanCases().front();
    std::unique_ptr<TriangleMesh> mesh = Load(c.mesh);
    CurveScan scan;
    scan.AddMesh(0, std::make_unique<TriangleMesh>(*mesh));
    Vector3D<float> toViewer = c.toViewer;
    toViewer.Normalize();
    SpanRays placed;
    for (const Point3D<float>& wanted : c.wanted)
        placed.push_back(ClickedOn(*mesh, wanted, toViewer));
    auto laid = [&] {
        SpanSpline spline;
        spline.SetUserPlacedPoints(placed, 1.0f);
        spline.ComputeAndProjectSemiLandmarkPoints(4, 0, &scan);
        SpanRays semis;
        spline.GetSemiLandmarks(semis);
        return semis;
    };
    const SpanRays alone = laid();
    // Two other curves on the same surface, one crossing the first's stretch, laid before it again.
    SpanSpline first, second;
    first.SetUserPlacedPoints({ClickedOn(*mesh, {0, 15, -10}, toViewer), ClickedOn(*mesh, {0, 15, 10}, toViewer),
                               ClickedOn(*mesh, {0, -15, 10}, toViewer)},
                              1.0f);
    second.SetUserPlacedPoints({ClickedOn(*mesh, {10, 0, 0}, toViewer), ClickedOn(*mesh, {0, 0, -10}, toViewer)}, 1.0f);
    first.ComputeAndProjectSemiLandmarkPoints(5, 0, &scan);
    second.ComputeAndProjectSemiLandmarkPoints(3, 0, &scan);
    const SpanRays again = laid();
    ASSERT_EQ(again.size(), alone.size());
    for (size_t i = 0; i < alone.size(); ++i) {
        EXPECT_EQ(again[i].origin, alone[i].origin) << i;
        EXPECT_EQ(again[i].direction, alone[i].direction) << i;
    }
}

namespace {

// How far the point lies from the mesh, by our own search.
float OffTheMesh(TriangleMesh& mesh, const Point3D<float>& point)
{
    int triangle = -1;
    Point3D<float> nearest;
    return mesh.PickNearestPoint(point, 100.0f, triangle, nearest) ? Tessarin::Tools::Distance(point, nearest) : 100.0f;
}

}  // namespace

// The front hole of the sphere (radius 20) faces the viewer at -y; its rim runs at y = -18.78. A patch clicked on the
// near surface at the hole's lower edge, and one whose click went just inside the hole onto the far wall's inside,
// both lie on the near surface, their points over the hole on its rim. One clicked on the open cylinder's inner
// wall just inside its near end, seen along the axis, stays on that wall though its normal runs across the view.
TEST_F(SemiLandmarksOverOpenings, APatchLaidAtAnOpeningLiesOnTheNearSurface)
{
    const struct {
        const char* mesh;
        const char* what;
        Point3D<float> clicked;
        Vector3D<float> toViewer;
        // Which coordinate every point keeps on the side of which value: on the near surface, or on its wall.
        int axis;
        float beyond;
    } cases[] = {
        {"holes", "on the near surface at the hole's lower edge", {0, -18.6f, -7.0f}, {0, -1, 0}, 1, -15.0f},
        {"holes", "through the hole onto the far wall", {0, 18.8f, -6.8f}, {0, -1, 0}, 1, -15.0f},
        {"cylinder", "on the inner wall at the near end", {0, -13, 10}, {0, -1, -0.2f}, 2, -9.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mesh) + ": " + c.what);
        std::unique_ptr<TriangleMesh> mesh = Load(c.mesh);
        CurveScan scan;
        scan.AddMesh(0, std::make_unique<TriangleMesh>(*mesh));
        CurveManager manager(&scan);
        // Half a unit, as a patch of 3 on a specimen of 40 is laid.
        manager.SetLandmarkSize(0.5f / manager.GetLandmarkSize());
        Vector3D<float> toViewer = c.toViewer;
        toViewer.Normalize();
        // The 3-D view looks in along the scene's y, as it does at first.
        scan.SetPickViewDirection(Vector3D<float>(0, 1, 0));
        Patch patch;
        patch.CreateAroundLandmark(manager.Add(ClickedOn(*mesh, c.clicked, toViewer)), manager, &scan);
        Patch* filed = dynamic_cast<Patch*>(manager.GetPrimitive(manager.AddPrimitive(patch)));
        ASSERT_NE(filed, nullptr);
        UpdateAndWait(*filed, manager);
        // Below the value along the axis: the near half of the sphere lies at -y, the cylinder's top wall at z = 10
        // (its inner face turned to the axis, whose coordinate is then negated).
        auto onItsSide = [&](const Point3D<float>& at) {
            const float value = c.axis == 1 ? at.y : -at.z;
            return value < c.beyond;
        };
        int perSide = 0, perCentreLine = 0;
        std::vector<int32_t> marks;
        filed->GetMarkInfo(perSide, perCentreLine, marks);
        ASSERT_FALSE(marks.empty());
        for (int32_t mark : marks) {
            const Point3D<float> at = manager.GetLandmark3D(mark)->origin;
            EXPECT_TRUE(onItsSide(at)) << "control point " << mark << " at " << at.x << ", " << at.y << ", " << at.z;
            EXPECT_LE(OffTheMesh(*mesh, at), 1e-3f) << "a control point on the surface";
        }
        const Patch::Grid grid = filed->GetGrid();
        ASSERT_GT(grid.GetWidth(), 0);
        for (int k = 0; k < grid.GetHeight(); ++k)
            for (int j = 0; j < grid.GetWidth(); ++j) {
                const Point3D<float> at = grid.GetRow(k)[j].origin;
                EXPECT_TRUE(onItsSide(at)) << "cell " << k << ", " << j << " at " << at.x << ", " << at.y << ", " << at.z;
                EXPECT_LE(OffTheMesh(*mesh, at), 1e-3f) << "cell " << k << ", " << j << " on the surface";
            }
    }
}

namespace {

// A curve's semi-landmarks laid by the spline through the clicks (each the surface point nearest to where it is
// wanted, facing the viewer).
SpanRays LaidCurve(TriangleMesh& mesh, const std::vector<Point3D<float>>& wanted, Vector3D<float> toViewer,
                   int density, std::vector<Point3D<float>>* drawn = nullptr)
{
    CurveScan scan;
    scan.AddMesh(0, std::make_unique<TriangleMesh>(mesh));
    toViewer.Normalize();
    SpanRays clicks;
    for (const Point3D<float>& at : wanted)
        clicks.push_back(ClickedOn(mesh, at, toViewer));
    SpanSpline spline;
    spline.SetUserPlacedPoints(clicks, 1.0f);
    spline.ComputeAndProjectSemiLandmarkPoints(density, 0, &scan);
    SpanRays semis;
    spline.GetSemiLandmarks(semis);
    if (drawn != nullptr)
        spline.GetCurvePoints(*drawn);
    return semis;
}

float PolylineLength(const SpanRays& rays)
{
    float length = 0.0f;
    for (size_t i = 1; i < rays.size(); ++i)
        length += Tessarin::Tools::Distance(rays[i].origin, rays[i - 1].origin);
    return length;
}

}  // namespace

// Curves on closed surfaces (over a torus's tube and along its outer equator, down a noisy sphere and round its
// latitude, along a knot's tube, down and round the outer face of a closed shell) keep the semi-landmarks they had before rims and thin walls were told apart: each
// within 0.1 mm of where it was.
TEST_F(SemiLandmarksOverOpenings, CurvesOnClosedSurfacesKeepTheirSemiLandmarks)
{
    const struct {
        const char* mesh;
        std::vector<Point3D<float>> wanted;
        Vector3D<float> toViewer;
        std::vector<Point3D<float>> before;
    } cases[] = {
        {"torus", {{14, 0, 0}, {10, 0, 4}, {6, 0, 0}}, {0, 0.3f, 1},
         {{13.9963f, -0.0000f, 0.0000f}, {13.7999f, 0.0003f, 1.2345f}, {13.2321f, 0.0005f, 2.3482f},
          {12.3482f, 0.0005f, 3.2321f}, {11.2345f, 0.0003f, 3.7999f}, {9.9999f, -0.0000f, 3.9957f},
          {8.7651f, 0.0000f, 3.8003f}, {7.6511f, 0.0000f, 3.2328f}, {6.7672f, 0.0000f, 2.3488f},
          {6.1996f, 0.0001f, 1.2348f}, {6.0041f, 0.0001f, 0.0000f}}},
        {"torus", {{14, 0, 0}, {12.12f, 7, 0}, {7, 12.12f, 0}}, {1, 1, 0.3f},
         {{13.9963f, -0.0000f, 0.0000f}, {13.9189f, 1.4633f, -0.0169f}, {13.6893f, 2.9106f, -0.0253f},
          {13.3101f, 4.3262f, -0.0253f}, {12.7853f, 5.6945f, -0.0169f}, {12.1209f, 7.0005f, -0.0001f},
          {11.3234f, 8.2286f, -0.0000f}, {10.4020f, 9.3667f, 0.0000f}, {9.3667f, 10.4023f, 0.0001f},
          {8.2289f, 11.3241f, 0.0001f}, {7.0011f, 12.1220f, 0.0001f}}},
        {"noisy", {{20, 0, 0}, {14.14f, 0, 14.14f}, {0, 0, 20}}, {1, 0, 1},
         {{19.8307f, -0.0202f, -0.0053f}, {19.8876f, 0.1621f, 3.1382f}, {19.0418f, 0.2165f, 6.1714f},
          {17.9679f, 0.2361f, 9.1318f}, {16.2407f, 0.1493f, 11.7640f}, {14.0712f, -0.0169f, 14.0407f},
          {11.6831f, -0.3104f, 16.0784f}, {9.0714f, -0.4963f, 17.8351f}, {6.0745f, -0.4123f, 18.8115f},
          {3.1243f, -0.3728f, 19.9240f}, {-0.0070f, -0.0078f, 19.9758f}}},
        {"noisy", {{14.14f, 0, 14.14f}, {7.07f, 12.25f, 14.14f}, {-7.07f, 12.25f, 14.14f}}, {0, 0.5f, 1},
         {{14.0712f, -0.0169f, 14.0407f}, {13.3387f, 2.6668f, 14.8322f}, {12.0281f, 5.2399f, 14.9983f},
          {10.5286f, 7.7122f, 14.9238f}, {9.0571f, 10.2019f, 14.8864f}, {7.2080f, 12.3431f, 14.2855f},
          {4.3740f, 12.6315f, 14.8227f}, {1.4955f, 12.7923f, 15.1249f}, {-1.4022f, 12.8287f, 15.1977f},
          {-4.2634f, 12.6041f, 14.7894f}, {-7.0718f, 12.2589f, 14.1590f}}},
        {"knot", {{12.97f, -1.22f, -3.48f}, {15.19f, 1.57f, -3.07f}, {16.3f, 4.53f, -1.55f}}, {0, 0, 1},
         {{12.9700f, -1.2199f, -3.4796f}, {13.4246f, -0.6648f, -3.5071f}, {13.8750f, -0.1066f, -3.4710f},
          {14.3168f, 0.4498f, -3.3669f}, {14.7449f, 0.9988f, -3.1909f}, {15.1569f, 1.5362f, -2.9521f},
          {15.3930f, 2.1213f, -2.6827f}, {15.6189f, 2.6833f, -2.3603f}, {15.8348f, 3.2225f, -1.9951f},
          {16.0422f, 3.7421f, -1.5980f}, {16.2434f, 4.2471f, -1.1795f}}},
        {"shell", {{30, 0, 0}, {21.21f, 0, 21.21f}, {0, 0, 30}}, {1, 0, 1},
         {{29.9959f, 0.0000f, 0.0000f}, {29.6262f, -0.0439f, 4.6921f}, {28.5298f, -0.0662f, 9.2697f},
          {26.7258f, -0.0661f, 13.6173f}, {24.2662f, -0.0439f, 17.6305f}, {21.2110f, -0.0000f, 21.2110f},
          {17.6335f, -0.0185f, 24.2701f}, {13.6183f, -0.0277f, 26.7270f}, {9.2693f, -0.0277f, 28.5275f},
          {4.6924f, -0.0184f, 29.6276f}, {0.0000f, 0.0000f, 30.0000f}}},
        {"shell", {{0, -30, 0}, {15, -25.98f, 0}, {25.98f, -15, 0}, {30, 0, 0}}, {0.5f, -1, 0.2f},
         {{-0.0000f, -29.9959f, 0.0000f}, {3.1335f, -29.8163f, 0.0000f}, {6.2345f, -29.3303f, 0.0000f},
          {9.2663f, -28.5180f, 0.0000f}, {12.1947f, -27.3883f, 0.0000f}, {14.9982f, -25.9771f, 0.0000f},
          {17.6219f, -24.2548f, 0.0000f}, {20.0643f, -22.2836f, 0.0000f}, {22.2836f, -20.0643f, 0.0000f},
          {24.2548f, -17.6219f, 0.0000f}, {25.9771f, -14.9982f, 0.0000f}, {27.3883f, -12.1947f, 0.0000f},
          {28.5180f, -9.2663f, 0.0000f}, {29.3303f, -6.2345f, 0.0000f}, {29.8163f, -3.1335f, 0.0000f},
          {29.9959f, -0.0000f, 0.0000f}}},
    };
    std::map<std::string, std::unique_ptr<TriangleMesh>> meshes;
    for (const auto& c : cases) {
        if (meshes.count(c.mesh) == 0)
            meshes[c.mesh] = Load(c.mesh);
        const SpanRays semis = LaidCurve(*meshes[c.mesh], c.wanted, c.toViewer, 5);
        ASSERT_EQ(semis.size(), c.before.size()) << c.mesh;
        for (size_t i = 0; i < semis.size(); ++i)
            EXPECT_LE(Tessarin::Tools::Distance(semis[i].origin, c.before[i]), 0.1f) << c.mesh << " point " << i;
    }
}

// Four clicks on the flat rim of a bowl (radii 40 and 38) and of a cup (radius 30, 3 mm wall), 90 degrees apart, on
// the middle of the rim or by turns nearer its edges: the semi-landmarks of every span lie on the rim annulus
// between its clicks, spread along it as on any other curve, at the clicks' place across the rim, from one click's
// to the other's (not on its inner edge, where the smooth curve between the clicks sags to over the opening), and
// the curve is about as long as the rim's arc through the clicks.
TEST_F(SemiLandmarksOverOpenings, ACurveClickedAlongARimFollowsTheRim)
{
    const struct {
        const char* mesh;
        float inner, outer;
        float clicked[4];
    } rims[] = {{"bowl", 38, 40, {39, 39, 39, 39}},
                {"bowl", 38, 40, {38.5f, 39.5f, 38.5f, 39.5f}},
                {"cup", 27, 30, {28.5f, 28.5f, 28.5f, 28.5f}}};
    for (const auto& rim : rims) {
        std::unique_ptr<TriangleMesh> mesh = Load(rim.mesh);
        std::vector<Point3D<float>> wanted;
        float radius = 0.0f;
        for (int k = 0; k < 4; ++k) {
            wanted.emplace_back(rim.clicked[k] * std::cos(float(k) * float(M_PI) / 2), 0.0f,
                                rim.clicked[k] * std::sin(float(k) * float(M_PI) / 2));
            radius += rim.clicked[k] / 4;
        }
        for (int density : {3, 5, 8}) {
            SCOPED_TRACE(std::string(rim.mesh) + " clicked at " + std::to_string(rim.clicked[0]) + " and " +
                         std::to_string(rim.clicked[1]) + ", density " + std::to_string(density));
            std::vector<Point3D<float>> drawn;
            const SpanRays semis = LaidCurve(*mesh, wanted, {0, -1, 0}, density, &drawn);
            ASSERT_EQ(semis.size(), size_t(3 * density + 1));
            auto onTheRim = [&](const Point3D<float>& p) {
                // The rim's inner edge is a polygon of 144 sides inside the circle of its radius.
                const float r = std::hypot(p.x, p.z);
                return std::fabs(p.y) <= 1e-3f && r >= rim.inner * std::cos(float(M_PI) / 144) - 1e-3f &&
                       r <= rim.outer + 1e-3f;
            };
            for (size_t i = 0; i < semis.size(); ++i) {
                const Point3D<float>& p = semis[i].origin;
                EXPECT_TRUE(onTheRim(p)) << "point " << i << " at " << p.x << ", " << p.y << ", " << p.z;
                EXPECT_GT(semis[i].direction.Dot(Vector3D<float>(0, -1, 0)), 0.99f) << "facing as the rim: point " << i;
            }
            // The line drawn runs along the rim too, through points of it between the semi-landmarks.
            EXPECT_GT(drawn.size(), 2 * semis.size());
            for (const Point3D<float>& p : drawn)
                EXPECT_TRUE(onTheRim(p)) << "drawn at " << p.x << ", " << p.y << ", " << p.z;
            for (int span = 0; span < 3; ++span) {
                const SpanRays ofSpan(semis.begin() + span * density, semis.begin() + (span + 1) * density + 1);
                const float total = PolylineLength(ofSpan);
                float along = 0.0f;
                for (int k = 1; k < density; ++k) {
                    along += Tessarin::Tools::Distance(ofSpan[size_t(k)].origin, ofSpan[size_t(k - 1)].origin);
                    EXPECT_NEAR(along / total, float(k) / float(density), 0.02f) << "spread: span " << span << " point " << k;
                    const float angle = std::atan2(ofSpan[size_t(k)].origin.z, ofSpan[size_t(k)].origin.x);
                    const float from = float(span) * float(M_PI) / 2;
                    const float turned = std::remainder(angle - from, 2 * float(M_PI));
                    EXPECT_GT(turned, 0.0f) << "between its clicks: span " << span << " point " << k;
                    EXPECT_LT(turned, float(M_PI) / 2) << "between its clicks: span " << span << " point " << k;
                    const float u = float(k) / float(density);
                    const float across = (1 - u) * std::hypot(ofSpan.front().origin.x, ofSpan.front().origin.z) +
                                         u * std::hypot(ofSpan.back().origin.x, ofSpan.back().origin.z);
                    EXPECT_NEAR(std::hypot(ofSpan[size_t(k)].origin.x, ofSpan[size_t(k)].origin.z), across, 0.3f)
                        << "at the clicks' place across the rim: span " << span << " point " << k;
                }
            }
            const float arc = 1.5f * float(M_PI) * radius;
            EXPECT_NEAR(PolylineLength(semis), arc, 0.03f * arc);
        }
    }
}

// A box with 1 mm walls and floor, its mouth towards the viewer: a curve from the inner floor over the floor-wall
// edge up the inner wall keeps every semi-landmark on those inner faces, none on the outer bottom or wall 1 mm
// behind them.
TEST_F(SemiLandmarksOverOpenings, OnAThinWallTheSemiLandmarksKeepToTheClickedFaces)
{
    std::unique_ptr<TriangleMesh> mesh = Load("box");
    const struct {
        const char* what;
        std::vector<Point3D<float>> wanted;
    } cases[] = {
        {"floor, edge, wall", {{8, 29, 2}, {19, 29, 2}, {19, 14, 2}}},
        {"floor, floor by the edge, wall", {{4, 29, -3}, {17, 29, -3}, {19, 20, -3}}},
        {"floor, wall, wall higher", {{10, 29, 0}, {19, 22, 0}, {19, 8, 0}}},
    };
    for (const auto& c : cases)
        for (int density : {3, 5}) {
            SCOPED_TRACE(std::string(c.what) + ", density " + std::to_string(density));
            const SpanRays semis = LaidCurve(*mesh, c.wanted, {-0.3f, -1, 0}, density);
            ASSERT_EQ(semis.size(), size_t(2 * density + 1));
            for (size_t i = 0; i < semis.size(); ++i) {
                const Point3D<float>& p = semis[i].origin;
                const bool onFloor = std::fabs(p.y - 29) <= 1e-3f && std::fabs(p.x) <= 19 + 1e-3f;
                const bool onWall = std::fabs(p.x - 19) <= 1e-3f && p.y <= 29 + 1e-3f;
                EXPECT_TRUE(onFloor || onWall) << "point " << i << " at " << p.x << ", " << p.y << ", " << p.z;
            }
        }
}
