// The curve and patch tools used on the X server as a user uses them, with Shift held on the keyboard and the
// pointer's clicks and drags, on meshes made by python3-vtk9: a curve across the open end of a cylinder and down its
// wall, and one across the slot of a flat plate, keep each semi-landmark on its span and on the surface and are
// drawn through them; a patch clicked just inside a sphere's front hole lies on the near surface, and a press a few
// pixels beside one of its points drags that point instead of turning the view. Curves clicked along the rim of a
// bowl and of a cup follow the rim, and one on a box's 1 mm walls keeps to the clicked faces, by VTK's measure of
// the exported table.
#include "Support/MainWindowFixtures.h"
#include "Support/OpeningMeshes.h"
#include "MessagePump.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Identifiers/ViewOptionsIdentifiers.h"
#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/Patch.h"
#include "Scan/Scan.h"
#include "Tools/UnitsOfMeasure.h"
#include "ToolsGL/StlFile.h"

#include "Platform/Display.h"

// GoogleTest before Xlib: Xlib's macros (None, Bool, Status) would rename what GoogleTest declares.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;

float ServerChordDistance(const Point3D<float>& p, const Point3D<float>& a, const Point3D<float>& b)
{
    const Point3D<float> ab = b - a;
    const float t = std::clamp((p - a).Dot(ab) / ab.Dot(ab), 0.0f, 1.0f);
    return Tessarin::Tools::Distance(p, a + ab * t);
}

class LandmarkToolsOnServer : public LumivaneTest::MainWindowAttachedTest {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 400;

    void SetUp() override
    {
        const char* name = std::getenv("DISPLAY");
        if (name == nullptr || *name == 0)
            GTEST_SKIP() << "no X server: $DISPLAY is not set (scripts/run-tests.sh starts Xvfb)";
        if (std::system("/usr/bin/python3 -c 'import vtkmodules.vtkFiltersSources' > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "python3-vtk9 is not installed";
        ASSERT_EQ(Platform::StartDisplay(), Platform::DisplayKind::X11);
        m_x = XOpenDisplay(name);
        ASSERT_NE(m_x, nullptr);
        Platform::Testing::ResetInput();
        LumivaneTest::MainWindowAttachedTest::SetUp();
        files.folder.Write("meshes.py", OpeningMeshes::kOpeningMeshesScript);
        const std::string command = "cd '" + files.folder.Text() + "' && /usr/bin/python3 meshes.py";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    void TearDown() override
    {
        if (m_x != nullptr) {
            // A test that stopped half-way leaves no button or key held for the next one.
            XTestFakeButtonEvent(m_x, 1, False, CurrentTime);
            XTestFakeKeyEvent(m_x, XKeysymToKeycode(m_x, XK_Shift_L), False, CurrentTime);
            XFlush(m_x);
            LumivaneTest::MainWindowAttachedTest::TearDown();
            XCloseDisplay(m_x);
        }
        Platform::Testing::ResetInput();
    }
    void Show()
    {
        ASSERT_TRUE(parent.ShowModeless(nullptr, "Curve", nullptr,
                                        Tessarin::UI::IWindow::Point(kWidth + 20, kHeight + 20),
                                        Tessarin::UI::IWindow::Point(20, 20)));
        ASSERT_TRUE(view.CreateWindowImp(&workflow, &parent, Tessarin::UI::IGLWindow::kClientEdge));
        view.SetPosition(Tessarin::UI::IWindow::Rectangle(0, 0, kWidth, kHeight));
        view.Show(true);
        view.FitToData();
        SetFocus(view.GetHandle());
        Redraw();
    }
    // The mesh opened in the 3-D view of the surface tab with the given landmark tool (2 curves, 3 patches).
    void OpenWithTool(const char* meshFile, int editMode)
    {
        ASSERT_EQ(workflow.OpenSpecimen(*source, files.SeriesOf({meshFile})), 0);
        source->AttachWindows(&workflow, nullptr, nullptr, nullptr, &view);
        workflow.Select(SelectionSet_MainWorkflow::LandmarkEditMode(), editMode, false).IsTrue();
        workflow.Select(SelectionSet_MainWorkflow::Tab(), 3, false).IsTrue();
        workflow.Select(SelectionSet_ViewOptions::ViewOptions(), 105, false).IsTrue();
        Show();
    }
    void Redraw()
    {
        const int seen = view.frames.load();
        ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
            view.Invalidate();
            return view.frames.load() >= seen + 3;
        }));
    }
    // The pointer over the pixel where the point of the scene was drawn in the last frame.
    void PointAt(const Point3D<float>& point, float dx = 0, float dy = 0)
    {
        const auto [x, y] = view.Project(point.x, point.y, point.z);
        PointAtPixel(x + dx, y + dy);
    }
    void PointAtPixel(float x, float y)
    {
        POINT screen{int(std::lround(x)), int(std::lround(y))};
        ClientToScreen(view.GetHandle(), &screen);
        XTestFakeMotionEvent(m_x, DefaultScreen(m_x), screen.x, screen.y, CurrentTime);
        XFlush(m_x);
        Platform::Testing::RunUntilIdle();
    }
    void Button(bool down)
    {
        XTestFakeButtonEvent(m_x, 1, down ? True : False, CurrentTime);
        XFlush(m_x);
        Platform::Testing::RunUntilIdle();
    }
    void Shift(bool down)
    {
        XTestFakeKeyEvent(m_x, XKeysymToKeycode(m_x, XK_Shift_L), down ? True : False, CurrentTime);
        XFlush(m_x);
        ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return source->GetLandmarkEditing().IsShiftKeyDown() == down; }));
    }
    std::vector<Tessarin::Corlune::Landmark*> Landmarks()
    {
        std::vector<Tessarin::Corlune::Landmark*> all;
        source->GetLandmarkManager(workflow)->GetLandmarks(all, 0);
        return all;
    }
    // A press and release of the left button, the next one only once the press has added its landmark and a frame
    // has shown it, as a hand is never quicker than the frames.
    void Click()
    {
        const size_t before = Landmarks().size();
        XTestFakeButtonEvent(m_x, 1, True, CurrentTime);
        XFlush(m_x);
        ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return Landmarks().size() > before; }));
        XTestFakeButtonEvent(m_x, 1, False, CurrentTime);
        XFlush(m_x);
        Platform::Testing::RunUntilIdle();
        Redraw();
    }

    // The specimen's one curve, read once its spline runs through its clicked points where they are now (it is
    // worked out after the curve's last change, not through the curve as it stood a click before) and its
    // semi-landmarks are laid from there.
    const Curve* WaitForCurve(size_t clicks, std::vector<Ray3D<float>>& placed, std::vector<Ray3D<float>>& semis)
    {
        OrbelleLandmarkManager* manager = source->GetLandmarkManager(workflow);
        std::vector<int32_t> curves;
        manager->GetPrimitiveIDsOfClass(curves, ClassID_Curve());
        EXPECT_EQ(curves.size(), 1u);
        const auto* curve = curves.size() == 1 ? dynamic_cast<const Curve*>(manager->GetPrimitive(curves[0])) : nullptr;
        if (curve == nullptr || curve->GetMarks().size() != clicks) {
            ADD_FAILURE() << "no curve of " << clicks << " clicked points";
            return nullptr;
        }
        const size_t density = size_t(curve->GetDensityPerSegment());
        EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
            curve->GetSpline().GetUserPlacedPoints(placed);
            curve->GetSpline().GetSemiLandmarks(semis);
            if (placed.size() != clicks || semis.size() != (clicks - 1) * density + 1)
                return false;
            for (size_t k = 0; k < clicks; ++k)
                if (placed[k].origin != manager->GetLandmark3D(curve->GetMarks()[k])->origin)
                    return false;
            // The curve's end is evaluated at its last parameter, to within rounding.
            return semis.front().origin == placed.front().origin &&
                   Tessarin::Tools::Distance(semis.back().origin, placed.back().origin) <= 1e-4f;
        })) << placed.size() << " placed points, " << semis.size() << " semi-landmarks";
        return curve;
    }

    // The specimen holds one curve of three clicked points; each semi-landmark lies on the mesh, in order along its
    // span and never nearer the other span's chord, and the drawn line runs through every one.
    void ExpectOneCurveOnItsSpansThroughItsPoints(const char* meshFile)
    {
        std::vector<Ray3D<float>> placed, semis;
        const Curve* curve = WaitForCurve(3, placed, semis);
        ASSERT_NE(curve, nullptr);
        const int density = curve->GetDensityPerSegment();
        Tessarin::Tools::TriangleMesh mesh;
        ASSERT_TRUE(Tessarin::Tools::StlFile().LoadFromFile(Tessarin::Tools::FilePath(files.folder.File(meshFile)),
                                                            mesh, true, nullptr, nullptr));
        for (size_t j = 0; j < 2; ++j) {
            const Point3D<float> a = placed[j].origin, b = placed[j + 1].origin;
            const Point3D<float> otherA = placed[1 - j].origin, otherB = placed[2 - j].origin;
            float along = -1.0f;
            for (int k = 1; k < density; ++k) {
                const Point3D<float>& p = semis[j * size_t(density) + size_t(k)].origin;
                int triangle = -1;
                Point3D<float> nearest;
                EXPECT_TRUE(mesh.PickNearestPoint(p, 1e-3f, triangle, nearest)) << "on the surface: span " << j;
                EXPECT_LE(ServerChordDistance(p, a, b), ServerChordDistance(p, otherA, otherB) + 1e-3f)
                    << "span " << j << " point " << k;
                const float at = (p - a).Dot(b - a) / Tessarin::Tools::Distance(a, b);
                EXPECT_GE(at, along - 1e-3f) << "in order: span " << j << " point " << k;
                along = at;
            }
        }
        std::vector<Point3D<float>> drawn;
        curve->GetSpline().GetCurvePoints(drawn);
        for (const Ray3D<float>& semi : semis)
            EXPECT_NE(std::find(drawn.begin(), drawn.end(), semi.origin), drawn.end()) << "the line runs through it";
    }

    // Four clicks on the rim annulus in the plane y = 0 between the radii, 90 degrees apart, make a curve whose
    // exported semi-landmarks VTK finds on the mesh and the rim at the clicks' place across it, the curve about as
    // long as the rim's arc through the clicks.
    void ExpectACurveAlongTheRim(const char* meshFile, float inner, float outer)
    {
        OpenWithTool(meshFile, 2);
        const float radius = (inner + outer) / 2;
        auto onRim = [&](int k) {
            return Point3D<float>(radius * std::cos(float(k) * float(M_PI) / 2), 0.0f,
                                  radius * std::sin(float(k) * float(M_PI) / 2));
        };
        PointAt(onRim(0));
        Shift(true);
        for (int k = 0; k < 4; ++k) {
            PointAt(onRim(k));
            Click();
        }
        Shift(false);
        std::vector<Ray3D<float>> placed, semis;
        const Curve* curve = WaitForCurve(4, placed, semis);
        ASSERT_NE(curve, nullptr);
        for (const Ray3D<float>& click : placed)
            ASSERT_NEAR(click.origin.y, 0.0f, 1e-3f) << "a click on the rim";
        const int density = curve->GetDensityPerSegment();
        // The rim's inner edge is a polygon of 144 sides inside the circle of its radius.
        std::map<std::string, float> measured = MeasureExportedCurve(
            meshFile, density, "rim " + std::to_string(inner * std::cos(float(M_PI) / 144)) + " " + std::to_string(outer),
            placed.front().origin);
        EXPECT_EQ(measured["points"], float(3 * density + 1));
        EXPECT_LE(measured["mesh"], 1e-3f) << "on the surface";
        EXPECT_LE(measured["belongs"], 1e-3f) << "on the rim";
        EXPECT_LE(measured["across"], 0.3f) << "at the clicks' radius";
        float clicked = 0.0f;
        for (const Ray3D<float>& click : placed)
            clicked += std::hypot(click.origin.x, click.origin.z) / float(placed.size());
        const float arc = 1.5f * float(M_PI) * clicked;
        EXPECT_NEAR(measured["length"], arc, 0.03f * arc) << "chords " << measured["chords"];
        EXPECT_GT(measured["length"], 1.05f * measured["chords"]);
    }

    // The landmarks exported as a CSV table, then measured by VTK against the mesh: for each semi-landmark of the
    // curve its distance to the mesh, to its span's chord (the clicked points are every density-th row) and to
    // what it belongs to; the curve's length along the exported points. "rim INNER OUTER": the flat rim annulus
    // between those radii in the plane y = 0, and how far each point's radius is from its span's clicks' radii
    // interpolated along the span ("across"); "box": the box's inner floor (y = 29) and inner walls (|x| or |z| =
    // 19). Each line of the answer is a name and a value.
    std::map<std::string, float> MeasureExportedCurve(const char* meshFile, int density, const std::string& belongs,
                                                      const Point3D<float>& first)
    {
        Scan* scan = source->GetScan(workflow);
        EXPECT_NE(scan, nullptr);
        if (scan == nullptr)
            return {};
        // In centimetres, as the product's tables are written at first.
        workflow.CreateSelectionSet(SelectionSet_ViewOptions::PreferredLengthUnits(), true, -1, true, true).IsTrue();
        EXPECT_TRUE(workflow
                        .Select(SelectionSet_ViewOptions::PreferredLengthUnits(),
                                int(Tessarin::Tools::LengthUnit::Centimeters), false)
                        .IsTrue());
        EXPECT_TRUE(scan->ExportLandmarks(workflow, Tessarin::Tools::FilePath(files.folder.File("curve.csv")),
                                          Scan::kLandmarkCsv, nullptr));
        files.folder.Write("measure.py", kMeasureScript);
        const std::string command = "cd '" + files.folder.Text() + "' && /usr/bin/python3 measure.py " + meshFile +
                                    " curve.csv " + std::to_string(density) + " " + belongs + " > measured.txt";
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::istringstream lines(files.folder.Read("measured.txt"));
        std::map<std::string, float> measured;
        std::string name;
        float value = 0.0f;
        while (lines >> name >> value)
            measured[name] = value;
        EXPECT_LE(Tessarin::Tools::Distance(Point3D<float>(measured["firstx"], measured["firsty"], measured["firstz"]),
                                            first),
                  1e-3f)
            << "VTK read the first click where it is";
        return measured;
    }

    static constexpr const char* kMeasureScript = R"(
import csv, math, sys
from vtkmodules.vtkFiltersCore import vtkImplicitPolyDataDistance
from vtkmodules.vtkIOGeometry import vtkSTLReader
mesh, table, density, belongs = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
reader = vtkSTLReader()
reader.SetFileName(mesh)
reader.Update()
surface = vtkImplicitPolyDataDistance()
surface.SetInput(reader.GetOutput())
rows = list(csv.reader(open(table, newline='')))
scale = {'(cm)': 10.0, '(mm)': 1.0}[rows[0][3]]
points = [tuple(scale * float(v) for v in row[3:6]) for row in rows[2:] if row[1].startswith('C')]
def chord(p, a, b):
    ab = [b[k] - a[k] for k in range(3)]
    if not any(ab):
        return 0.0
    t = max(0.0, min(1.0, sum((p[k] - a[k]) * ab[k] for k in range(3)) / sum(v * v for v in ab)))
    return math.dist(p, [a[k] + t * ab[k] for k in range(3)])
def rectangle(value, low, high):
    return max(0.0, low - value, value - high)
def owner(p):
    x, y, z = p
    if belongs[0] == 'rim':
        inner, outer = float(belongs[1]), float(belongs[2])
        return math.hypot(abs(y), rectangle(math.hypot(x, z), inner, outer))
    floor = math.hypot(y - 29, rectangle(x, -19, 19), rectangle(z, -19, 19))
    walls = [math.hypot(abs(w) - 19, rectangle(y, 0, 29), rectangle(o, -19, 19)) for w, o in ((x, z), (z, x))]
    return min([floor] + walls)
worst = {'points': len(points), 'mesh': 0.0, 'chord': 0.0, 'belongs': 0.0, 'across': 0.0}
for i, p in enumerate(points):
    span = min(i // density, (len(points) - 2) // density)
    a, b = points[span * density], points[(span + 1) * density]
    u = (i - span * density) / density
    clicked = (1 - u) * math.hypot(a[0], a[2]) + u * math.hypot(b[0], b[2])
    worst['across'] = max(worst['across'], abs(math.hypot(p[0], p[2]) - clicked))
    worst['mesh'] = max(worst['mesh'], abs(surface.EvaluateFunction(*p)))
    worst['chord'] = max(worst['chord'], chord(p, a, b) / math.dist(a, b))
    worst['belongs'] = max(worst['belongs'], owner(p))
worst['length'] = sum(math.dist(points[i], points[i - 1]) for i in range(1, len(points)))
worst['firstx'], worst['firsty'], worst['firstz'] = points[0]
worst['chords'] = sum(math.dist(points[i], points[i - density]) for i in range(density, len(points), density))
for name, value in worst.items():
    print(name, '%.6f' % value)
)";

    Display* m_x = nullptr;
    Tessarin::UI::Dialog parent;
};

}  // namespace

TEST_F(LandmarkToolsOnServer, ACurveAcrossTheOpenEndKeepsEachSemiLandmarkOnItsSpanAndIsDrawnThroughThem)
{
    OpenWithTool("cylinder.stl", 2);
    // The cylinder's axis runs into the screen: the near open end faces the viewer. Two clicks on the inner wall
    // just inside the near rim, on either side, then one deeper down the wall below the second.
    PointAt(Point3D<float>(0, -15, 0));
    Shift(true);
    for (const Point3D<float>& wanted : {Point3D<float>(-9.9f, -14, 1.4f), Point3D<float>(9.9f, -14, 1.4f),
                                         Point3D<float>(9.9f, -5, 1.4f)}) {
        PointAt(wanted);
        Click();
    }
    Shift(false);

    ExpectOneCurveOnItsSpansThroughItsPoints("cylinder.stl");
}

TEST_F(LandmarkToolsOnServer, APatchClickedJustInsideAHoleLiesOnTheNearSurfaceAndAPressBesideItsPointDragsIt)
{
    OpenWithTool("holes.stl", 3);
    // The front hole faces the viewer, its rim at y = -18.78 of radius 6.89; three pixels inside its lower edge the
    // pointer sees the far wall's inside.
    PointAt(Point3D<float>(0, -18.78f, -6.89f), 0, -3);
    Shift(true);
    Click();
    Shift(false);

    OrbelleLandmarkManager* manager = source->GetLandmarkManager(workflow);
    std::vector<int32_t> patches;
    manager->GetPrimitiveIDsOfClass(patches, ClassID_Patch());
    ASSERT_EQ(patches.size(), 1u);
    const auto* patch = dynamic_cast<const Patch*>(manager->GetPrimitive(patches[0]));
    ASSERT_NE(patch, nullptr);
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return patch->GetGrid().GetWidth() > 0; }));
    int perSide = 0, perCentreLine = 0;
    std::vector<int32_t> marks;
    patch->GetMarkInfo(perSide, perCentreLine, marks);
    ASSERT_FALSE(marks.empty());
    for (int32_t mark : marks)
        EXPECT_LT(manager->GetLandmark3D(mark)->origin.y, -15.0f) << "mark " << mark << " on the near surface";
    const Patch::Grid grid = patch->GetGrid();
    for (int k = 0; k < grid.GetHeight(); ++k)
        for (int j = 0; j < grid.GetWidth(); ++j)
            EXPECT_LT(grid.GetRow(k)[j].origin.y, -15.0f) << "cell " << k << ", " << j << " on the near surface";

    // The first corner, pressed beside its drawn marker on the side away from the patch, a pixel or two further
    // out than its pick radius reached before.
    Redraw();
    const int32_t corner = marks.front();
    const Point3D<float> before = manager->GetLandmark3D(corner)->origin;
    const auto [cx, cy] = view.Project(before.x, before.y, before.z);
    const Point3D<float> middle = manager->GetLandmark3D(marks.back())->origin;
    const auto [mx, my] = view.Project(middle.x, middle.y, middle.z);
    const Point3D<float> aside = before + Point3D<float>(manager->GetLandmarkSize(), 0, 0);
    const auto [ax, ay] = view.Project(aside.x, aside.y, aside.z);
    const float beside = std::hypot(ax - cx, ay - cy) + 2.0f;
    const float outward = std::hypot(cx - mx, cy - my);
    ASSERT_GT(outward, 0.0f);
    const float px = cx + (cx - mx) / outward * beside, py = cy + (cy - my) / outward * beside;
    const auto fixedBefore = view.Project(0, 0, 0);
    PointAtPixel(px, py);
    Button(true);
    // A hand moves once the press has shown its effect: the corner is taken before the drag goes on.
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
        return workflow.GetSelection(SelectionSet_LandmarkManager::Landmark()) == corner;
    })) << "the press took the corner";
    for (int step = 1; step <= 6; ++step)
        PointAtPixel(px, py + float(2 * step));
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return manager->GetLandmark3D(corner)->origin != before; },
                                                std::chrono::seconds(10)))
        << "the drag moved the corner";
    Button(false);
    Redraw();
    const auto fixedAfter = view.Project(0, 0, 0);
    EXPECT_NEAR(fixedAfter.first, fixedBefore.first, 0.5f) << "the view did not turn";
    EXPECT_NEAR(fixedAfter.second, fixedBefore.second, 0.5f) << "the view did not turn";
}

TEST_F(LandmarkToolsOnServer, ACurveAcrossTheSlotOfAFlatPlateTakesEveryClickAndKeepsToItsSpans)
{
    // A plate has no depth: its pixels still have a world size, so a click beside the curve's moving end adds the
    // next point rather than taking that end.
    OpenWithTool("slot.stl", 2);
    // Across the slot (x from -3 to 3), then along the plate beside it.
    PointAt(Point3D<float>(-8, 0, 0));
    Shift(true);
    for (const Point3D<float>& wanted : {Point3D<float>(-8, 0, 0), Point3D<float>(8, 0, 0), Point3D<float>(8, 7, 0)}) {
        PointAt(wanted);
        Click();
    }
    Shift(false);
    ExpectOneCurveOnItsSpansThroughItsPoints("slot.stl");
}

// Four clicks with Shift held on the flat rim of a bowl (radii 40 and 38) and of a cup (radius 30, 3 mm wall), whose
// mouths face the viewer, 90 degrees apart: by VTK, every exported semi-landmark lies on the mesh and on the rim
// annulus, and the curve is about as long as the rim's arc between the first and last click, well longer than its
// chords.
TEST_F(LandmarkToolsOnServer, ACurveClickedAlongTheRimOfABowlFollowsTheRim)
{
    ExpectACurveAlongTheRim("bowl.stl", 38, 40);
}

TEST_F(LandmarkToolsOnServer, ACurveClickedAlongTheRimOfACupFollowsTheRim)
{
    ExpectACurveAlongTheRim("cup.stl", 27, 30);
}

// A box with 1 mm walls and floor, its mouth towards the viewer: a curve clicked on the inner floor, on the
// floor-wall edge and up the inner wall keeps every exported semi-landmark on those inner faces by VTK, none on the
// outer bottom or wall 1 mm behind them, and each near its span's chord.
TEST_F(LandmarkToolsOnServer, OnTheThinWallsOfABoxACurvesSemiLandmarksKeepToTheClickedFaces)
{
    OpenWithTool("box.stl", 2);
    PointAt(Point3D<float>(8, 29, 2));
    Shift(true);
    for (const Point3D<float>& wanted : {Point3D<float>(8, 29, 2), Point3D<float>(19, 29, 2),
                                         Point3D<float>(19, 14, 2)}) {
        PointAt(wanted);
        Click();
    }
    Shift(false);
    std::vector<Ray3D<float>> placed, semis;
    const Curve* curve = WaitForCurve(3, placed, semis);
    ASSERT_NE(curve, nullptr);
    const int density = curve->GetDensityPerSegment();
    std::map<std::string, float> measured = MeasureExportedCurve("box.stl", density, "box", placed.front().origin);
    EXPECT_EQ(measured["points"], float(2 * density + 1));
    EXPECT_LE(measured["mesh"], 1e-3f) << "on the surface";
    EXPECT_LE(measured["belongs"], 1e-3f) << "on the inner floor or wall";
    EXPECT_LE(measured["chord"], 0.3f) << "near its chord, in chords";
}
