// The curve and patch tools used on the X server as a user uses them, with Shift held on the keyboard and the
// pointer's clicks and drags, on meshes made by python3-vtk9: a curve across the open end of a cylinder and down its
// wall, and one across the slot of a flat plate, keep each semi-landmark on its span and on the surface and are
// drawn through them; a patch clicked just inside a sphere's front hole lies on the near surface, and a press a few
// pixels beside one of its points drags that point instead of turning the view.
#include "Support/MainWindowFixtures.h"
#include "Support/OpeningMeshes.h"
#include "MessagePump.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/Patch.h"
#include "Scan/Scan.h"
#include "ToolsGL/StlFile.h"

#include "Platform/Display.h"

// GoogleTest before Xlib: Xlib's macros (None, Bool, Status) would rename what GoogleTest declares.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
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

    // The specimen holds one curve of three clicked points; each semi-landmark lies on the mesh, in order along its
    // span and never nearer the other span's chord, and the drawn line runs through every one.
    void ExpectOneCurveOnItsSpansThroughItsPoints(const char* meshFile)
    {
        OrbelleLandmarkManager* manager = source->GetLandmarkManager(workflow);
        std::vector<int32_t> curves;
        manager->GetPrimitiveIDsOfClass(curves, ClassID_Curve());
        ASSERT_EQ(curves.size(), 1u);
        const auto* curve = dynamic_cast<const Curve*>(manager->GetPrimitive(curves[0]));
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(curve->GetMarks().size(), 3u);
        const int density = curve->GetDensityPerSegment();
        std::vector<Ray3D<float>> placed, semis;
        // The spline is worked out after the curve's last change: it is read once it runs through the three clicked
        // points where they are now, not through the curve as it stood a click before.
        ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
            curve->GetSpline().GetUserPlacedPoints(placed);
            curve->GetSpline().GetSemiLandmarks(semis);
            if (placed.size() != 3 || semis.size() != size_t(2 * density + 1))
                return false;
            for (size_t k = 0; k < 3; ++k)
                if (placed[k].origin != manager->GetLandmark3D(curve->GetMarks()[k])->origin)
                    return false;
            return semis.front().origin == placed.front().origin && semis.back().origin == placed.back().origin;
        }));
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
