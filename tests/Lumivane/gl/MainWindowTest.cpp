// The main 3-D view: its camera, what it listens to, its picks, its decorations' geometry, its overlay areas and
// its menu queue, and a view outliving its source. The frame drawn in a window is checked on the X server
// (display/MainWindowDisplayTest.cpp).
#include "GLTestContext.h"
#include "Support/MainWindowFixtures.h"

#include "Tools/WriterLock.h"
#include "GLUI/IGL/PickRecord3D.h"
#include "UI/PickResults.h"

#include <cmath>
#include <condition_variable>
#include <thread>

using LumivaneTest::SameBox;
using Tessarin::Tools::Box2D;
using Tessarin::Tools::Box3D;
using MainWindowAttached = LumivaneTest::MainWindowAttachedTest;
// Shown in a headless window here, so that the sanitizer runs see the frames and picks after the source is gone.
using MainWindowOutlivingSource = LumivaneTest::MainWindowShownTest;

TEST(MainWindowCamera, SetupModelViewCentresScalesAndTurnsDataZUp)
{
    static GLTest::TestContext* context = GLTest::TestContext::OnPBuffer(16, 16).release();
    GLTest::BegunContext begun(*context);
    MainWindow view;
    view.SetRegion(Box3D<float>(0, 0, 0, 2, 4, 8));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    view.SetupModelView();
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    auto apply = [&](float x, float y, float z, int row) { return m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row]; };
    // The centre plus (0, 0, 4) lands straight above the origin.
    EXPECT_NEAR(apply(1, 2, 8, 0), 0.0f, 1e-5f);
    EXPECT_NEAR(apply(1, 2, 8, 1), 0.5f, 1e-5f);
    EXPECT_NEAR(apply(1, 2, 8, 2), 0.0f, 1e-5f);
    // +Y goes into the screen (away from the eye on -Z).
    EXPECT_NEAR(apply(1, 4, 4, 2), -0.25f, 1e-5f);
}

// A flat specimen (one axial or sagittal slice, a plane mesh) is faced by the first view, not seen edge-on: the
// normal of its plane points at the eye and both of its sides lie across the screen.
TEST(MainWindowCamera, AFlatRegionIsFacedByTheFirstView)
{
    static GLTest::TestContext* context = GLTest::TestContext::OnPBuffer(16, 16).release();
    GLTest::BegunContext begun(*context);
    const struct {
        const char* name;
        Box3D<float> region;
        int faced;
        // A point at the centre plus one along the flat axis, and where it lands on screen depth.
        float normal[3];
    } cases[] = {
        {"an axial slice", Box3D<float>(0, 0, 0, 37, 29, 0), 2, {0, 0, 1}},
        {"a slab of 4 slices of 512", Box3D<float>(0, 0, 0, 512, 512, 6), 2, {0, 0, 1}},
        {"a sagittal slice", Box3D<float>(0, 0, 0, 0, 20, 30), 0, {1, 0, 0}},
        {"a coronal slice", Box3D<float>(0, 0, 0, 20, 0, 30), -1, {0, 1, 0}},
        {"a cube", Box3D<float>(0, 0, 0, 20, 20, 20), -1, {0, 1, 0}},
        {"a point", Box3D<float>(5, 5, 5, 0, 0, 0), -1, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MainWindow::FacedAxis(c.region), c.faced);
        if (c.region.HasNoRegion())
            continue;
        MainWindow view;
        view.SetRegion(c.region);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        view.SetupModelView();
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        const auto centre = c.region.GetCenter();
        auto screenZ = [&](float dx, float dy, float dz) {
            const float x = centre.x + dx, y = centre.y + dy, z = centre.z + dz;
            return m[2] * x + m[6] * y + m[10] * z + m[14];
        };
        // The normal of the plane lies along the line of sight; the other two axes lie in the screen.
        EXPECT_GT(std::fabs(screenZ(c.normal[0], c.normal[1], c.normal[2])), 0.0f);
        for (int axis = 0; axis < 3; ++axis) {
            if (c.normal[axis] != 0.0f)
                continue;
            const float d[3] = {axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f};
            EXPECT_NEAR(screenZ(d[0], d[1], d[2]), 0.0f, 1e-5f) << "axis " << axis << " is seen edge-on";
        }
    }
}

TEST_F(MainWindowAttached, BoundsRefitAndRedrawOtherDataOnlyRedraws)
{
    const Box3D<float> earlier(1, 1, 1, 3, 3, 3);
    view.SetRegion(earlier);
    int redraws = view.redraws.load();
    source->UpdateListeners(Datum_OrbelleSource::DataBounds()).IsTrue();
    EXPECT_TRUE(SameBox(view.Region(), earlier)) << "no scan selected";
    EXPECT_EQ(view.redraws.load(), redraws + 1);

    ASSERT_EQ(workflow.OpenSpecimen(*source, files.DicomSeries(3), true), 0);
    redraws = view.redraws.load();
    source->UpdateListeners(Datum_OrbelleSource::Volume()).IsTrue();
    EXPECT_TRUE(SameBox(view.Region(), earlier));
    EXPECT_GT(view.redraws.load(), redraws);

    source->UpdateListeners(Datum_OrbelleSource::DataBounds()).IsTrue();
    EXPECT_TRUE(SameBox(view.Region(), SelectedBounds()));
}

TEST_F(MainWindowAttached, HiddenSelectionChangesDoNotRedrawAndShowingRefits)
{
    ASSERT_EQ(workflow.OpenSpecimen(*source, files.DicomSeries(3), true), 0);
    const Box3D<float> earlier(1, 1, 1, 3, 3, 3);
    view.SetRegion(earlier);
    view.visibility = 0;
    int redraws = view.redraws.load();
    ASSERT_TRUE(workflow.Select(SelectionSet_MainWorkflow::Tab(), 2, false).IsTrue());
    EXPECT_EQ(view.redraws.load(), redraws);
    EXPECT_TRUE(SameBox(view.Region(), earlier));

    view.visibility = 1;
    view.OnShow();
    EXPECT_TRUE(SameBox(view.Region(), SelectedBounds()));
    redraws = view.redraws.load();
    ASSERT_TRUE(workflow.Select(SelectionSet_MainWorkflow::Tab(), 3, false).IsTrue());
    EXPECT_GT(view.redraws.load(), redraws);
}

TEST_F(MainWindowAttached, APickWhileTheSourceIsBusyReturnsAtOnceWithoutResults)
{
    ASSERT_EQ(workflow.OpenSpecimen(*source, files.DicomSeries(3), true), 0);
    std::mutex mutex;
    std::condition_variable changed;
    bool locked = false, picked = false;
    // A long job: busy and holding the source's lock for writing until the pick is over.
    std::thread job([&] {
        OrbelleSource::BusyScope busy(*source);
        Tessarin::Tools::WriterLock lock(static_cast<Tessarin::Workflow::DataContext*>(source.get()), "job");
        std::unique_lock<std::mutex> guard(mutex);
        locked = true;
        changed.notify_all();
        changed.wait(guard, [&] { return picked; });
    });
    {
        std::unique_lock<std::mutex> guard(mutex);
        changed.wait(guard, [&] { return locked; });
    }
    Tessarin::UI::PickRecord3D record;
    Tessarin::UI::PickResults results;
    view.OnPick(record, results);
    {
        std::lock_guard<std::mutex> guard(mutex);
        picked = true;
    }
    changed.notify_all();
    job.join();
    EXPECT_EQ(results.GetHits().size(), 0u);
}

TEST_F(MainWindowAttached, DecorationsOfARegionPlaceTheTripodTheFrameAndTheLettersInStoredOrder)
{
    const Box3D<float> region(0, 0, 0, 100, 50, 20);
    const float unit = (100.0f + 50.0f + 20.0f) / 3.0f / 1000.0f;
    const Tessarin::Medical::AnatomicalOrientation orientation;
    const MainWindow::Decorations d = MainWindow::ComputeDecorations(region, unit, &orientation);
    EXPECT_FLOAT_EQ(d.arrowLength, 6.25f);
    EXPECT_FLOAT_EQ(d.arrowThickness, 8 * unit);
    EXPECT_FLOAT_EQ(d.markerEdge, 10 * unit);
    EXPECT_TRUE(SameBox(Box3D<float>(d.tripodOrigin, Tessarin::Tools::Point3D<float>(0, 0, 0)),
                        Box3D<float>(0, 0, 0, 0, 0, 0)));
    EXPECT_TRUE(SameBox(d.frameBox, Box3D<float>(-2, -2, -2, 104, 54, 24)));

    const struct {
        float x, y, z;
        const char* letter;
    } faces[6] = {{-0.8f, 25, 10, "L"}, {100.8f, 25, 10, "R"}, {50, -0.8f, 10, "A"},
                  {50, 50.8f, 10, "P"}, {50, 25, -0.8f, "T"}, {50, 25, 20.8f, "B"}};
    ASSERT_EQ(d.letters.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(d.letters[i].anchor.x, faces[i].x, 1e-4f) << i;
        EXPECT_NEAR(d.letters[i].anchor.y, faces[i].y, 1e-4f) << i;
        EXPECT_NEAR(d.letters[i].anchor.z, faces[i].z, 1e-4f) << i;
        EXPECT_EQ(d.letters[i].text, faces[i].letter) << i;
    }
    EXPECT_TRUE(MainWindow::ComputeDecorations(region, unit, nullptr).letters.empty());
    // The frame of one slice stands off its plane by a tenth of its shorter side, so that its far wall lies behind
    // the slice rather than in it.
    const Box3D<float> frame = MainWindow::ComputeDecorations(Box3D<float>(0, 0, 4, 37, 29, 0), unit, nullptr).frameBox;
    EXPECT_NEAR(frame.GetZ(), 4.0f - 2.9f, 1e-4f);
    EXPECT_NEAR(frame.GetDepth(), 5.8f, 1e-4f);
    EXPECT_NEAR(frame.GetWidth(), 37.0f + 5.8f, 1e-4f);
}

TEST_F(MainWindowAttached, OverlayAreasComeFromTheBundlesMain3DLayout)
{
    view.OnSetRectangle(Tessarin::UI::IWindow::Rectangle(0, 0, 1100, 768));
    const Box2D<float> line = view.GetBottomLineArea(), logo = view.GetLogoArea(), histogram = view.GetHistogramArea();
    EXPECT_NEAR(line.GetX(), 0, 0.5f);
    EXPECT_NEAR(line.GetY() + line.GetHeight(), 768, 0.5f) << "along the bottom";
    EXPECT_NEAR(line.GetWidth(), 1100, 0.5f);
    EXPECT_GT(logo.GetWidth(), 0);
    EXPECT_LT(logo.GetY(), 20) << "a top corner";
    EXPECT_GT(logo.GetX(), 550);
    EXPECT_GT(histogram.GetWidth(), 0);
    EXPECT_LE(histogram.GetY() + histogram.GetHeight(), line.GetY()) << "a bottom corner above the status line";
    EXPECT_GT(histogram.GetX(), 550);
}

TEST(MainWindowWithoutBundle, TheOverlayAreasStayZero)
{
    MainWindow view;
    view.OnSetRectangle(Tessarin::UI::IWindow::Rectangle(0, 0, 1100, 768));
    for (const Box2D<float>& area : {view.GetBottomLineArea(), view.GetLogoArea(), view.GetHistogramArea()}) {
        EXPECT_EQ(area.GetWidth(), 0);
        EXPECT_EQ(area.GetHeight(), 0);
        EXPECT_EQ(area.GetX(), 0);
        EXPECT_EQ(area.GetY(), 0);
    }
}

TEST_F(MainWindowAttached, QueuedMenusAreShownOnceAfterTheGLContextIsReleased)
{
    view.QueueMenu({10, 20}, &view.GetViewMenu(), "test");
    view.QueueMenu({30, 40}, &view.GetPrimitiveMenu(), "test");
    EXPECT_TRUE(view.Popups().empty());
    const int redraws = view.redraws.load();
    view.OnAfterGLContextEnd();
    view.OnAfterGLContextEnd();
    const auto popups = view.Popups();
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[0].first, &view.GetViewMenu());
    EXPECT_EQ(popups[0].second, Tessarin::UI::IWindow::Point(10, 20));
    EXPECT_EQ(popups[1].first, &view.GetPrimitiveMenu());
    EXPECT_EQ(view.redraws.load(), redraws + 2);
}

TEST_F(MainWindowOutlivingSource, AfterTheSourceIsDroppedAndDestroyedTheViewDrawsOnlyItsBackground)
{
    SetOption(MainWindow::kOptionShowVolume, true);
    Redraw();
    ASSERT_FALSE(view.Scene().empty());
    view.SetSource(nullptr);
    source.reset();
    Redraw();
    EXPECT_TRUE(view.Scene().empty());
    EXPECT_TRUE(view.Overlays().empty());
    Tessarin::UI::PickRecord3D record;
    Tessarin::UI::PickResults results;
    view.OnPick(record, results);
    EXPECT_EQ(results.GetHits().size(), 0u);
    view.FitToData();
    view.OnShow();
}
