// Curves and patches laid across openings of meshes that VTK makes (python3-vtk9): an open cylinder, a torus, a
// sphere with round holes and a plate with a slot. Every semi-landmark of a curve must lie on the surface by VTK's
// own distance, keep to its span (in order along its chord, never nearer another span's chord) and stay near that
// chord, and the line drawn must run through the exported points; a patch laid at an opening lies on the near
// surface.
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
