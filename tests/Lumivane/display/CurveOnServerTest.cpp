// A curve entered on the X server as a user enters it: Shift held on the keyboard and three clicks of the pointer on
// a cylinder open at both ends (made by python3-vtk9), the first span straight across the open end and the second
// down the wall. Its semi-landmarks must keep to their spans and lie on the surface, and the line drawn must run
// through them.
#include "Support/MainWindowFixtures.h"
#include "MessagePump.h"

#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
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

constexpr const char* kOpenCylinderScript = R"(
from vtkmodules.vtkFiltersCore import vtkTriangleFilter
from vtkmodules.vtkFiltersModeling import vtkLinearSubdivisionFilter
from vtkmodules.vtkFiltersSources import vtkCylinderSource
from vtkmodules.vtkIOGeometry import vtkSTLWriter
cylinder = vtkCylinderSource()
cylinder.SetRadius(10)
cylinder.SetHeight(30)
cylinder.SetResolution(96)
cylinder.CappingOff()
triangles = vtkTriangleFilter()
triangles.SetInputConnection(cylinder.GetOutputPort())
finer = vtkLinearSubdivisionFilter()
finer.SetNumberOfSubdivisions(2)
finer.SetInputConnection(triangles.GetOutputPort())
writer = vtkSTLWriter()
writer.SetFileTypeToBinary()
writer.SetInputConnection(finer.GetOutputPort())
writer.SetFileName('cylinder.stl')
writer.Write()
)";

float ServerChordDistance(const Point3D<float>& p, const Point3D<float>& a, const Point3D<float>& b)
{
    const Point3D<float> ab = b - a;
    const float t = std::clamp((p - a).Dot(ab) / ab.Dot(ab), 0.0f, 1.0f);
    return Tessarin::Tools::Distance(p, a + ab * t);
}

class CurveOnServer : public LumivaneTest::MainWindowAttachedTest {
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
        files.folder.Write("cylinder.py", kOpenCylinderScript);
        const std::string command = "cd '" + files.folder.Text() + "' && /usr/bin/python3 cylinder.py";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    void TearDown() override
    {
        if (m_x != nullptr) {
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
    void Redraw()
    {
        const int seen = view.frames.load();
        ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
            view.Invalidate();
            return view.frames.load() >= seen + 3;
        }));
    }
    // The pointer over the pixel where the point of the scene was drawn in the last frame.
    void PointAt(const Point3D<float>& point)
    {
        const auto [x, y] = view.Project(point.x, point.y, point.z);
        POINT screen{int(x), int(y)};
        ClientToScreen(view.GetHandle(), &screen);
        XTestFakeMotionEvent(m_x, DefaultScreen(m_x), screen.x, screen.y, CurrentTime);
        XFlush(m_x);
    }
    void Shift(bool down)
    {
        XTestFakeKeyEvent(m_x, XKeysymToKeycode(m_x, XK_Shift_L), down ? True : False, CurrentTime);
        XFlush(m_x);
        ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return source->IsShiftKeyDown() == down; }));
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

    Display* m_x = nullptr;
    Tessarin::UI::Dialog parent;
};

}  // namespace

TEST_F(CurveOnServer, ACurveAcrossTheOpenEndKeepsEachSemiLandmarkOnItsSpanAndIsDrawnThroughThem)
{
    ASSERT_EQ(workflow.OpenSpecimen(*source, files.SeriesOf({"cylinder.stl"})), 0);
    source->AttachWindows(&workflow, nullptr, nullptr, nullptr, &view);
    workflow.Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 2, false).IsTrue();
    workflow.Select(SelectionSet_MainWorkflow::Tab(), 3, false).IsTrue();
    workflow.Select(SelectionSet_ViewOptions::ViewOptions(), 105, false).IsTrue();
    Show();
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

    OrbelleLandmarkManager* manager = source->GetLandmarkManager(workflow);
    std::vector<int32_t> curves;
    manager->GetPrimitiveIDsOfClass(curves, ClassID_Curve());
    ASSERT_EQ(curves.size(), 1u);
    const auto* curve = dynamic_cast<const Curve*>(manager->GetPrimitive(curves[0]));
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->GetMarks().size(), 3u);
    const int density = curve->GetDensityPerSegment();
    std::vector<Ray3D<float>> placed, semis;
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
        curve->GetSpline().GetUserPlacedPoints(placed);
        curve->GetSpline().GetSemiLandmarks(semis);
        return semis.size() == size_t(2 * density + 1) && semis.front().origin == placed.front().origin &&
               semis.back().origin == placed.back().origin;
    }));
    Tessarin::Tools::TriangleMesh mesh;
    ASSERT_TRUE(Tessarin::Tools::StlFile().LoadFromFile(Tessarin::Tools::FilePath(files.folder.File("cylinder.stl")),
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
