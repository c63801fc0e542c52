// The slice views: the turn and fit of each plane, what they listen to, their frame and overlay in a headless
// window, the orientation letters, picking and the choice of context menu.
#include "GLTestContext.h"
#include "MessagePump.h"
#include "Support/MenuTexts.h"
#include "Support/SliceWindowFixtures.h"

#include "ScreenBases/MainWorkflowBase.h"
#include "OrbelleSource/OrbelleSource.h"
#include "SliceWindow/SliceWindow.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "GL/ISliceAvatar3D.h"
#include "Platform/Testing.h"
#include "Tools/WriterLock.h"
#include "UI/Dialog.h"
#include "GLUI/IGL/PickRecord3D.h"
#include "UI/PickResults.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// A namespace of its own: the program's sources are compiled together.
namespace SliceViewTest {

using Tessarin::Tools::Box2D;
using Tessarin::Tools::Box3D;
using Tessarin::Tools::Frame3D;
using Tessarin::Tools::Point3D;

using Layer = SliceWindow::SceneLayer;
using Overlay = SliceWindow::OverlayLayer;
using Matrix = std::array<double, 16>;

constexpr double kPi = 3.14159265358979323846;

// The column-major matrix applied to a direction.
Point3D<double> Turn(const Matrix& m, double x, double y, double z)
{
    // Leaves out the translation in elements 12 to 14, so the result shows only where a direction
    // turns and how it is scaled.
    return Point3D<double>(m[0] * x + m[4] * y + m[8] * z, m[1] * x + m[5] * y + m[9] * z,
                           m[2] * x + m[6] * y + m[10] * z);
}

void ExpectNear(const Point3D<double>& actual, double x, double y, double z, const std::string& what)
{
    EXPECT_NEAR(actual.x, x, 1e-5) << what;
    EXPECT_NEAR(actual.y, y, 1e-5) << what;
    EXPECT_NEAR(actual.z, z, 1e-5) << what;
}

// Reads from whichever context is current, so the caller has to begin one first.
Matrix CurrentModelView()
{
    Matrix m{};
    glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

// A frame turned by the angle about one coordinate axis (0 X, 1 Y, 2 Z), right-handed.
Frame3D<float> TurnedFrame(int axis, double angle)
{
    const float c = float(std::cos(angle)), s = float(std::sin(angle));
    // The axis that is not assigned below keeps its default, the world axis about which the frame
    // turns. Turning about Z by 30 degrees gives X = (0.87, 0.5, 0) and Y = (-0.5, 0.87, 0).
    Frame3D<float> frame;
    if (axis == 0) {
        frame.yAxis = Point3D<float>(0, c, s);
        frame.zAxis = Point3D<float>(0, -s, c);
    } else if (axis == 1) {
        frame.xAxis = Point3D<float>(c, 0, -s);
        frame.zAxis = Point3D<float>(s, 0, c);
    } else {
        frame.xAxis = Point3D<float>(c, s, 0);
        frame.yAxis = Point3D<float>(-s, c, 0);
    }
    return frame;
}

// The model-view matrix a view's SetupModelView makes on a small pbuffer of the test's own.
class SliceMatrices : public ::testing::Test {
protected:
    Matrix ModelViewOf(SliceWindow& view)
    {
        // Created on first use and kept for the rest of the run; each call only begins it for its
        // own scope.
        static GLTest::TestContext* context = GLTest::TestContext::OnPBuffer(16, 16).release();
        GLTest::BegunContext begun(*context);
        glMatrixMode(GL_MODELVIEW);
        // SetupModelView works on the current matrix, so starting from the identity leaves the
        // view's own part alone in the result.
        glLoadIdentity();
        view.SetupModelView();
        return CurrentModelView();
    }
};

using LumivaneTest::RecordingSliceWindow;
using SliceViewAttached = LumivaneTest::SliceViewAttachedTest;

// Compares the position and the size on each axis to within 1e-4, which absorbs float rounding in
// the bounds.
bool SameRegion(const Box3D<float>& a, const Box3D<float>& b)
{
    auto near = [](float x, float y) { return std::abs(x - y) < 1e-4f; };
    return near(a.GetX(), b.GetX()) && near(a.GetY(), b.GetY()) && near(a.GetZ(), b.GetZ()) &&
           near(a.GetWidth(), b.GetWidth()) && near(a.GetHeight(), b.GetHeight()) && near(a.GetDepth(), b.GetDepth());
}

// The axial view in a headless top-level window, with the camera's matrices at hand.
class SliceViewShown : public LumivaneTest::SliceViewShownTest {
protected:
    // The window's model-view matrix, read in its own context.
    Matrix WindowModelView()
    {
        Matrix m{};
        // The window's context has to be begun before the matrix can be read and ended again
        // afterwards, so that the window can go on drawing.
        EXPECT_TRUE(view.BeginWindowContext());
        glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
        view.EndWindowContext();
        return m;
    }
    // What a user's pan and zoom do to the camera: a scale and a shift in eye space, before the view's own matrix.
    void PanAndZoom()
    {
        ASSERT_TRUE(view.BeginWindowContext());
        GLint mode = GL_MODELVIEW;
        // The matrix mode is saved and put back, because later drawing in this context may expect
        // the mode it left.
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glMatrixMode(GL_MODELVIEW);
        const Matrix current = CurrentModelView();
        // Rebuilds the matrix as shift * scale * current. Every turn entry is doubled and a
        // translation t becomes 2t + (0.2, -0.1, 0), the sums that the test of a new slice frame
        // checks.
        glLoadIdentity();
        glTranslated(0.2, -0.1, 0.0);
        glScaled(2.0, 2.0, 2.0);
        glMultMatrixd(current.data());
        glMatrixMode(GLenum(mode));
        view.EndWindowContext();
    }
};

// ---- Matrices ----

TEST_F(SliceMatrices, WithoutAFrameEachPlaneGetsOnlyItsFixedTurn)
{
    // Where the data axes X, Y and Z point on the screen (the region is a unit cube at the origin, so the fit
    // scales by 1 and shifts by half a unit).
    const struct {
        // In eye space +y is up and +z points to the viewer. Kind 0 shows X to the right and Y
        // downwards, kind 1 X to the right and Z upwards, kind 2 Y to the left and Z upwards.
        int kind;
        double axes[3][3];
    } cases[] = {
        {0, {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
        {1, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
        {2, {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}},
    };
    for (const auto& c : cases) {
        SliceWindow view(c.kind);
        view.SetRegion(Box3D<float>(0, 0, 0, 1, 1, 1));
        const Matrix m = ModelViewOf(view);
        // The comparisons passed to Turn become 1 or 0, so each round turns one unit axis.
        for (int axis = 0; axis < 3; ++axis)
            ExpectNear(Turn(m, axis == 0, axis == 1, axis == 2), c.axes[axis][0], c.axes[axis][1], c.axes[axis][2],
                       "kind " + std::to_string(c.kind) + " axis " + std::to_string(axis));
    }
}

TEST_F(SliceMatrices, FitToSectionScalesTheLargerInPlaneSideToOneUnitAndCentresTheRegion)
{
    // Only the two sides in the plane count. Of 200 x 100 x 50, kind 0 sees 200 x 100 and kind 1
    // sees 200 x 50, so both scale by 1/200; kind 2 sees 100 x 50 and scales by 1/100.
    const struct {
        int kind;
        double scale;
    } cases[] = {{0, 1.0 / 200}, {1, 1.0 / 200}, {2, 1.0 / 100}};
    for (const auto& c : cases) {
        SliceWindow view(c.kind);
        view.SetRegion(Box3D<float>(0, 0, 0, 200, 100, 50));
        static GLTest::TestContext* context = GLTest::TestContext::OnPBuffer(16, 16).release();
        GLTest::BegunContext begun(*context);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Called without the plane's turn, so the scale stands on the diagonal and turning (1, 1,
        // 1) returns it three times.
        view.FitToSection();
        const Matrix m = CurrentModelView();
        SCOPED_TRACE(c.kind);
        ExpectNear(Turn(m, 1, 1, 1), c.scale, c.scale, c.scale, "scale");
        // Half of each side. The full product with the translation is written out below, since
        // Turn leaves the translation away: for kind 0 the x row is 100 / 200 - 0.5 = 0.
        const double centre[3] = {100, 50, 25};
        for (int row = 0; row < 3; ++row)
            EXPECT_NEAR(m[size_t(row)] * centre[0] + m[size_t(4 + row)] * centre[1] + m[size_t(8 + row)] * centre[2] +
                            m[size_t(12 + row)],
                        0.0, 1e-6)
                << "the centre to the origin, row " << row;
    }
}

TEST_F(SliceMatrices, AnEmptyRegionLeavesTheMatrixAsItWas)
{
    // No data bounds yet, and a region flat in the plane.
    for (int kind : {0, 1, 2}) {
        SliceWindow view(kind);
        // With both in-plane sides 0 there is no finite scale to one unit, so the fit must do
        // nothing.
        view.SetRegion(Box3D<float>(0, 0, 0, 0, 0, 0));
        static GLTest::TestContext* context = GLTest::TestContext::OnPBuffer(16, 16).release();
        GLTest::BegunContext begun(*context);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        view.FitToSection();
        const Matrix m = CurrentModelView();
        // In a 4 x 4 matrix the diagonal elements are 0, 5, 10 and 15, the indices divisible by 5.
        for (size_t i = 0; i < 16; ++i)
            EXPECT_EQ(m[i], i % 5 == 0 ? 1.0 : 0.0) << "kind " << kind << " element " << i;
    }
    SliceWindow axial(0);
    // Ten units deep, but the axial view looks along Z, so its in-plane sides are still 0 and the
    // fit is skipped.
    axial.SetRegion(Box3D<float>(5, 5, 5, 0, 0, 10));
    static GLTest::TestContext* context = GLTest::TestContext::OnPBuffer(16, 16).release();
    GLTest::BegunContext begun(*context);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    axial.FitToSection();
    EXPECT_EQ(CurrentModelView()[0], 1.0) << "only depth";
}

TEST(SliceFrameAlignment, AFrameTurnedAboutOneAxisIsCarriedBackOntoTheWorldAxes)
{
    // The default frame lies on the world axes, so its alignment must be the identity.
    const Matrix identity = SliceWindow::ComputeFrameAlignment(Frame3D<float>());
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(identity[i], i % 5 == 0 ? 1.0 : 0.0, 1e-12) << i;

    // Both signs and angles beyond 90 degrees are covered. An alignment that took its angle from
    // the sine alone would mistake 120 degrees for 60.
    for (int axis = 0; axis < 3; ++axis)
        for (double degrees : {30.0, -50.0, 120.0, -160.0}) {
            const Frame3D<float> frame = TurnedFrame(axis, degrees * kPi / 180.0);
            const Matrix m = SliceWindow::ComputeFrameAlignment(frame);
            const std::string what = "axis " + std::to_string(axis) + " by " + std::to_string(degrees);
            // Each axis of the frame, turned by its own alignment, has to land on the world axis
            // of the same name.
            ExpectNear(Turn(m, frame.xAxis.x, frame.xAxis.y, frame.xAxis.z), 1, 0, 0, what + ": X");
            ExpectNear(Turn(m, frame.yAxis.x, frame.yAxis.y, frame.yAxis.z), 0, 1, 0, what + ": Y");
            ExpectNear(Turn(m, frame.zAxis.x, frame.zAxis.y, frame.zAxis.z), 0, 0, 1, what + ": Z");
        }
    // A frame turned about two axes as well.
    const Frame3D<float> aboutY = TurnedFrame(1, 40.0 * kPi / 180.0), aboutZ = TurnedFrame(2, 110.0 * kPi / 180.0);
    // Takes a vector's components along the axes of the Z turn, which turns the vector about Z.
    // Applied to the axes of the Y turn it gives a frame turned first about Y and then about Z.
    auto turnZ = [&](const Point3D<float>& v) { return aboutZ.xAxis * v.x + aboutZ.yAxis * v.y + aboutZ.zAxis * v.z; };
    const Frame3D<float> both(Point3D<float>(0, 0, 0), turnZ(aboutY.xAxis), turnZ(aboutY.yAxis), turnZ(aboutY.zAxis));
    const Matrix m = SliceWindow::ComputeFrameAlignment(both);
    ExpectNear(Turn(m, both.xAxis.x, both.xAxis.y, both.xAxis.z), 1, 0, 0, "two axes: X");
    ExpectNear(Turn(m, both.yAxis.x, both.yAxis.y, both.yAxis.z), 0, 1, 0, "two axes: Y");
}

TEST_F(SliceViewAttached, TheSliceFrameOfTheSelectedScanTurnsThePicture)
{
    Frame3D<float> turned = TurnedFrame(2, 30.0 * kPi / 180.0);
    Frame3D<float> stored;
    ASSERT_TRUE(view.GetSliceFrame(stored));
    // Keeps the crossing point where it was, so only the directions of the planes change.
    turned.origin = stored.origin;
    // The frame is set on the slicing behaviour and read back through the view, which shows that
    // the view asks the source's behaviour rather than keeping a frame of its own.
    ASSERT_TRUE(Slicing().SetAvatarFrame(turned));
    ASSERT_TRUE(view.GetSliceFrame(stored));
    EXPECT_EQ(stored.xAxis, turned.xAxis);

    static GLTest::TestContext* context = GLTest::TestContext::OnPBuffer(16, 16).release();
    GLTest::BegunContext begun(*context);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Only the turn is made here, without the fit, so the axes keep unit length.
    view.RotateToAxis(0);
    const Matrix m = CurrentModelView();
    // The frame's axes land where the world's land without a frame.
    ExpectNear(Turn(m, turned.xAxis.x, turned.xAxis.y, turned.xAxis.z), 1, 0, 0, "X");
    // The same downward direction that the world's Y has in the axial view without a frame.
    ExpectNear(Turn(m, turned.yAxis.x, turned.yAxis.y, turned.yAxis.z), 0, -1, 0, "Y");

    // Without a workflow there is no selected scan to take a frame from, so the call reports false
    // and no behaviour is returned.
    RecordingSliceWindow detached(0);
    EXPECT_FALSE(detached.GetSliceFrame(stored)) << "no workflow";
    EXPECT_EQ(detached.GetSlicingBehavior(), nullptr);
}

// ---- Listening ----

TEST_F(SliceViewAttached, EveryListenedDatumRedrawsOnlyTheBoundsRefitAndOnlyTheFrameRebuilds)
{
    // A region unlike the data bounds, so that an unwanted refit would show.
    const Box3D<float> earlier(1, 1, 1, 3, 3, 3);
    view.SetRegion(earlier);
    // The recording view counts resets that keep the user's camera apart from those that drop it.
    // Both counts are taken before the first announcement and compared after all of the
    // redraw-only data.
    const int kept = view.keptResets.load(), dropped = view.droppedResets.load();
    for (const Tessarin::Type::BaseID& id :
         {Datum_OrbelleSource::Volume(), Datum_OrbelleSource::Surface(), Datum_LandmarkManager::Landmark(),
          Datum_LandmarkManager::LandmarkPrimitive(), Datum_ISliceAvatar3D::AvatarPoint(),
          Datum_Scan::IsoSurfaceIntersection(), Datum_OrbelleSource::LandmarkX(), Datum_OrbelleSource::LandmarkY(),
          Datum_OrbelleSource::LandmarkZ(), Datum_OrbelleSource::FusionState()}) {
        const int redraws = view.redraws.load();
        source->UpdateListeners(id).IsTrue();
        // Exactly one more: a datum listened to twice, or one that also caused another
        // announcement, would fail here.
        EXPECT_EQ(view.redraws.load(), redraws + 1) << id.GetName();
    }
    EXPECT_TRUE(SameRegion(view.Region(), earlier));
    EXPECT_EQ(view.keptResets.load(), kept) << "only redraws";
    EXPECT_EQ(view.droppedResets.load(), dropped);

    // The selected scan's landmark manager announces through the source.
    int redraws = view.redraws.load();
    OrbelleLandmarkManager* manager = source->GetLandmarkManager(workflow);
    ASSERT_NE(manager, nullptr);
    // Announced on the manager rather than on the source; the view hears it because the source
    // passes it on, and only once.
    manager->UpdateListeners(Datum_LandmarkManager::Landmark()).IsTrue();
    EXPECT_EQ(view.redraws.load(), redraws + 1) << "a landmark of the scan";

    redraws = view.redraws.load();
    source->UpdateListeners(Datum_OrbelleSource::LandmarkName()).IsTrue();
    EXPECT_EQ(view.redraws.load(), redraws) << "the 3-D view's datum alone";

    // A new frame changes the camera's turn, so a redraw is not enough: the view rebuilds its
    // camera and keeps the pan and zoom.
    source->UpdateListeners(Datum_ISliceAvatar3D::AvatarFrame()).IsTrue();
    EXPECT_EQ(view.keptResets.load(), kept + 1);
    EXPECT_EQ(view.droppedResets.load(), dropped);

    // The announcement carries no box; the view fetches the bounds itself, so its region has to
    // equal what the source answers.
    source->UpdateListeners(Datum_OrbelleSource::DataBounds()).IsTrue();
    Box3D<float> bounds(0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(source->GetDataBounds(bounds, workflow));
    EXPECT_TRUE(SameRegion(view.Region(), bounds));
}

TEST_F(SliceViewAttached, SelectionChangesRedrawOnlyAShownView)
{
    // A hidden view skips the redraw but still receives the change.
    view.visibility = 0;
    int redraws = view.redraws.load();
    SelectTab(2);
    EXPECT_EQ(view.redraws.load(), redraws);
    view.visibility = 1;
    SelectTab(3);
    // Only an increase is asked for, because one tab change may bring more than one redraw.
    EXPECT_GT(view.redraws.load(), redraws);
    redraws = view.redraws.load();
    Choose(SelectionSet_ViewOptions::Opacity(), 1);
    EXPECT_EQ(view.redraws.load(), redraws) << "the 3-D view's set alone";
}

TEST_F(SliceViewAttached, TheLogoAndStatusLineAreasComeFromTheBundlesMain3DLayout)
{
    // The areas come from a layout pass at a given size, so the rectangle has to be set before
    // they are read. A view that was never laid out has a logo area of width 0, as the last check
    // shows.
    view.OnSetRectangle(Tessarin::UI::IWindow::Rectangle(0, 0, 800, 600));
    const Box2D<float> line = view.GetBottomLineArea(), logo = view.GetLogoArea();
    EXPECT_NEAR(line.GetY() + line.GetHeight(), 600, 0.5f) << "along the bottom";
    EXPECT_NEAR(line.GetWidth(), 800, 0.5f);
    EXPECT_GT(logo.GetWidth(), 0);
    EXPECT_LT(logo.GetY(), 20) << "a top corner";

    SliceWindow bare(2);
    EXPECT_EQ(bare.GetLogoArea().GetWidth(), 0) << "nothing laid out yet";
}

TEST_F(SliceViewAttached, ShiftInTheViewBracketsTheEntryOfACurveAndOtherKeysDoNot)
{
    // Shift brackets curve entry in this edit mode, so it is chosen before the first key.
    Choose(SelectionSet_MainWorkflow::LandmarkEditMode(), 2);
    // Another key must neither start the entry nor, when released further down, end one that is
    // running.
    view.OnKeyDown('A');
    EXPECT_FALSE(source->GetLandmarkEditing().IsShiftKeyDown());
    view.OnKeyDown(SliceWindow::kShiftKey);
    EXPECT_TRUE(source->GetLandmarkEditing().IsShiftKeyDown()) << "curve entry started";
    view.OnKeyUp('A');
    EXPECT_TRUE(source->GetLandmarkEditing().IsShiftKeyDown());
    view.OnKeyUp(SliceWindow::kShiftKey);
    EXPECT_FALSE(source->GetLandmarkEditing().IsShiftKeyDown()) << "curve entry ended";

    RecordingSliceWindow unattached(1);
    // The source alone is not enough: the view needs its workflow as well before Shift reaches the
    // landmark editing.
    unattached.SetSource(source.get());
    unattached.OnKeyDown(SliceWindow::kShiftKey);
    EXPECT_FALSE(source->GetLandmarkEditing().IsShiftKeyDown()) << "no workflow";
    unattached.SetSource(nullptr);
}

TEST_F(SliceViewAttached, InTheFusionTabEachViewsKeysMoveTheFusedScanInItsOwnPlane)
{
    // Two new scans form the pair. The fusion transform is kept per atlas and fused scan, so both
    // ids are needed to read or reset it.
    const int atlas = source->AddNewScan(), fused = source->AddNewScan();
    workflow.Select(SelectionSet_OrbelleSource::FusionAtlas(), atlas, false).IsTrue();
    workflow.Select(SelectionSet_OrbelleSource::FusionFused(), fused, false).IsTrue();
    ASSERT_EQ(workflow.GetSelection(SelectionSet_OrbelleSource::FusionFused()), fused);
    RecordingSliceWindow coronal(1), sagittal(2);
    // Ordered by plane kind, so the kind in the table below is also the index of its view.
    RecordingSliceWindow* views[3] = {&view, &coronal, &sagittal};
    for (RecordingSliceWindow* other : {&coronal, &sagittal}) {
        other->SetSource(source.get());
        other->AttachWorkflow(&workflow, source.get());
    }
    // Where the pair's transform takes the origin, which is the transform's translation.
    auto origin = [&] {
        return source->GetFusion().CopyFusionTransform(atlas, fused).TransformPoint(Point3D<float>(0, 0, 0));
    };
    auto expectAt = [&](const Point3D<float>& p, float x, float y, float z, const std::string& what) {
        EXPECT_NEAR(p.x, x, 1e-5f) << what;
        EXPECT_NEAR(p.y, y, 1e-5f) << what;
        EXPECT_NEAR(p.z, z, 1e-5f) << what;
    };

    // Outside the Fusion tab the arrows leave the pair alone.
    SelectTab(2);
    view.OnKeyDown(OrbelleSource::kKeyDown);
    expectAt(origin(), 0, 0, 0, "Volume tab");

    // Down moves along the view's own downward axis: the plane kind reaches the source.
    SelectTab(6);
    // One key press moves the scan by 0.5. Downwards on the screen is +Y in the axial view, but -Z
    // in the coronal and sagittal views, where Z points up.
    const struct {
        int kind;
        float x, y, z;
    } downs[] = {{0, 0, 0.5f, 0}, {1, 0, 0, -0.5f}, {2, 0, 0, -0.5f}};
    for (const auto& d : downs) {
        // Back to the identity before each key, so the steps of the rounds do not add up.
        source->GetFusion().SetFusionTransform(atlas, fused, Tessarin::Math::Identity4x4<float>());
        views[d.kind]->OnKeyDown(OrbelleSource::kKeyDown);
        expectAt(origin(), d.x, d.y, d.z, "Down in kind " + std::to_string(d.kind));
    }
    source->GetFusion().SetFusionTransform(atlas, fused, Tessarin::Math::Identity4x4<float>());
    // The sagittal view shows Y to the left, so a step to the left is +0.5 in Y.
    sagittal.OnKeyDown(OrbelleSource::kKeyLeft);
    expectAt(origin(), 0, 0.5f, 0, "Left in the sagittal view");

    // Shift (16) starts curve entry and reaches the source as a key of the view: it announces the fusion state,
    // which redraws every view, and moves nothing.
    Choose(SelectionSet_MainWorkflow::LandmarkEditMode(), 2);
    // The position after the last step, not zero, so a jump back to the origin would be noticed
    // too.
    const Point3D<float> before = origin();
    const int redraws = coronal.redraws.load();
    coronal.OnKeyDown(SliceWindow::kShiftKey);
    EXPECT_TRUE(source->GetLandmarkEditing().IsShiftKeyDown());
    EXPECT_EQ(coronal.redraws.load(), redraws + 1) << "the fusion state announced";
    expectAt(origin(), before.x, before.y, before.z, "Shift moves nothing");
    coronal.OnKeyUp(SliceWindow::kShiftKey);
    EXPECT_FALSE(source->GetLandmarkEditing().IsShiftKeyDown());

    const float blend = source->GetFusion().GetFusionBlend();
    // Works on the blend and not on the position: one press lowers it by 0.1.
    view.OnKeyDown(OrbelleSource::kKeyMinus);
    EXPECT_NEAR(source->GetFusion().GetFusionBlend(), blend - 0.1f, 1e-5f);

    // These two views are local to the test and give up the source before they go out of scope.
    for (RecordingSliceWindow* other : {&coronal, &sagittal})
        other->SetSource(nullptr);
}

// ---- Picking ----

TEST_F(SliceViewAttached, APickInAHiddenViewOrWhileBusyReturnsAtOnceWithoutResults)
{
    // The first round hides the view while the job merely holds the lock; the second shows it and
    // marks the source busy. Either condition alone has to end the pick early.
    for (bool busy : {false, true}) {
        view.visibility = busy ? 1 : 0;
        std::mutex mutex;
        std::condition_variable changed;
        // Both flags are read and written only under the mutex, and the waits test them again, so
        // a notification sent too early is not lost.
        bool locked = false, picked = false;
        // A long job holding the source's lock for writing until the pick is over: a pick that took the lock
        // would wait for ever.
        std::thread job([&] {
            std::unique_ptr<OrbelleSource::BusyScope> scope;
            if (busy)
                scope = std::make_unique<OrbelleSource::BusyScope>(*source);
            // Taken before the job reports itself as locked, so the pick below cannot start while
            // the source is still free.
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
        // Runs on the test's own thread. If it waited for the source, the flag that lets the job
        // finish would not be set and the test would hang.
        view.OnPick(record, results);
        {
            std::lock_guard<std::mutex> guard(mutex);
            picked = true;
        }
        changed.notify_all();
        // The job must end before the next round, which takes the same lock again; its locals are
        // also captured by reference.
        job.join();
        EXPECT_EQ(results.GetHits().size(), 0u) << (busy ? "busy" : "hidden");
    }
}

// ---- Menus ----

TEST(SliceViewMenus, EachPlaneOffersItsOwnResetAndCaptureCommandsAndThePrimitiveItems)
{
    // The three tables are indexed by the plane kind.
    const char* captures[3] = {"Capture Image (Axial)", "Capture Image (Coronal)", "Capture Image (Sagittal)"};
    const char* labels[3] = {"Reset Axial View", "Reset Coronal View", "Reset Sagittal View"};
    const char* helps[3] = {"Reset the Axial view to its default state", "Reset the Coronal view to its default state",
                            "Reset the Sagittal view to its default state"};
    for (int kind = 0; kind < 3; ++kind) {
        SliceWindow view(kind);
        Tessarin::UI::Menu& menu = view.GetViewMenu();
        const std::vector<int> items = menu.GetItems(menu.GetRootID());
        ASSERT_FALSE(items.empty()) << kind;
        Tessarin::UI::MenuItem item;
        // The reset command is the menu's first item, and the capture submenu its second.
        ASSERT_TRUE(menu.GetItem(items.front(), item));
        EXPECT_EQ(item.text, labels[kind]);
        EXPECT_EQ(item.helpText, helps[kind]);
        EXPECT_TRUE(item.command == (kind == 0   ? Command_MainWorkflow::ResetXYView()
                                     : kind == 1 ? Command_MainWorkflow::ResetXZView()
                                                 : Command_MainWorkflow::ResetZYView()));
        ASSERT_EQ(LumivaneTest::MenuTexts(menu, menu.GetRootID()),
                  (std::vector<std::string>{labels[kind], "&Capture"}));
        // The second item's id serves as the parent of the submenu's entries. The ampersand in its
        // text marks the keyboard mnemonic of a Windows menu.
        EXPECT_EQ(LumivaneTest::MenuTexts(menu, items[1]), std::vector<std::string>{captures[kind]}) << kind;
        EXPECT_EQ(LumivaneTest::MenuTexts(view.GetPrimitiveMenu(), view.GetPrimitiveMenu().GetRootID()),
                  (std::vector<std::string>{"Rename Primitive", "Toggle missing data", "Delete Primitive"}));
    }
}

TEST_F(SliceViewAttached, ARightClickQueuesTheMenuOfWhatIsUnderTheMouseInTheVolumeAndSurfaceTabsOnly)
{
    const Tessarin::UI::IWindow::Point at(30, 40);
    // One whole right click at a fixed point. The moves are counted as events, not by distance, so
    // even moves that stay in place can turn the click into a drag.
    auto click = [&](int heldMoves) {
        view.OnRightButtonDown(at, 0x40);
        for (int i = 0; i < heldMoves; ++i)
            view.OnMouseMove(at, 0x40);
        // Without a button held a move is not counted.
        view.OnMouseMove(at, 0);
        view.OnRightButtonUp(at, 0);
        // The release only queues the menu; it is shown once the GL context is given up, so
        // without this call no popup would be recorded.
        view.OnAfterGLContextEnd();
        return view.TakePopups();
    };
    // Two held moves are still a click and three are a drag. The hovered primitive chooses its own
    // menu in tab 3, but in tab 5 there is no menu even with one hovered.
    const struct {
        int tab;
        bool hovered;
        int heldMoves;
        Tessarin::UI::IMenu* menu;
    } cases[] = {
        {2, false, 0, &view.GetViewMenu()},     {2, false, 2, &view.GetViewMenu()},
        {2, false, 3, nullptr},                 {3, true, 0, &view.GetPrimitiveMenu()},
        {3, false, 1, &view.GetViewMenu()},     {4, false, 0, nullptr},
        {5, true, 0, nullptr},                  {6, false, 0, nullptr},
        {0, false, 0, nullptr},
    };
    for (const auto& c : cases) {
        SelectTab(c.tab);
        // The hover item in the selection decides the menu, not a pick at the clicked point, which
        // is the same in every case.
        if (c.hovered)
            workflow.SelectHover(SelectionSet_LandmarkManager::LandmarkPrimitive(), 7).IsTrue();
        else
            workflow.UnSelectAll(SelectionSet_LandmarkManager::LandmarkPrimitive(), true).IsTrue();
        const std::vector<Tessarin::UI::IMenu*> shown = click(c.heldMoves);
        SCOPED_TRACE("tab " + std::to_string(c.tab) + ", moves " + std::to_string(c.heldMoves));
        if (c.menu == nullptr) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown.front(), c.menu);
            const std::vector<std::string> primitiveItems = {"Rename Primitive", "Toggle missing data",
                                                             "Delete Primitive"};
            const std::vector<std::string> viewItems = {"Reset Axial View", "&Capture"};
            ASSERT_EQ(LumivaneTest::MenuTexts(*shown.front(), 0), c.hovered ? primitiveItems : viewItems);
            // The capture submenu is looked up through the shown menu itself, which proves that
            // the popup carries its nested entries.
            if (!c.hovered) {
                EXPECT_EQ(LumivaneTest::MenuTexts(*shown.front(), shown.front()->GetItems(0)[1]),
                          std::vector<std::string>{"Capture Image (Axial)"});
            }
        }
    }

    // Two queued clicks come out in their order at the one release of the GL context.
    SelectTab(2);
    // The last case above left nothing hovered, so this click queues the view's menu.
    view.OnRightButtonDown(at, 0x40);
    view.OnRightButtonUp(at, 0);
    // Hovering starts between the two clicks. As the first popup is still the view's menu, the
    // choice is made at the click and not when the menu is shown.
    workflow.SelectHover(SelectionSet_LandmarkManager::LandmarkPrimitive(), 7).IsTrue();
    view.OnRightButtonDown(at, 0x40);
    view.OnRightButtonUp(at, 0);
    const int redraws = view.redraws.load();
    view.OnAfterGLContextEnd();
    const std::vector<Tessarin::UI::IMenu*> shown = view.TakePopups();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], &view.GetViewMenu());
    EXPECT_EQ(shown[1], &view.GetPrimitiveMenu());
    // Showing the menus asks for one redraw each, which the count taken just before the release
    // makes visible.
    EXPECT_EQ(view.redraws.load(), redraws + 2);
}

// ---- The frame ----

TEST_F(SliceViewShown, ThePictureFollowsTheTabAndIsEmptyWhileBusy)
{
    // The order of the layers is compared as well. Tab 3 adds the surface cut to the layers of tab
    // 2, and tab 6 replaces the plain slice with the fused one and leaves the landmarks out.
    const struct {
        int tab;
        std::vector<Layer> layers;
    } cases[] = {
        {0, {}},
        {1, {}},
        {2, {Layer::Slice, Layer::Landmarks, Layer::Avatars}},
        {3, {Layer::Slice, Layer::Landmarks, Layer::Avatars, Layer::SurfaceCut}},
        {4, {}},
        {5, {}},
        {6, {Layer::FusedSlice, Layer::Avatars}},
    };
    for (const auto& c : cases) {
        SelectTab(c.tab);
        Redraw();
        EXPECT_EQ(view.Scene(), c.layers) << "tab " << c.tab;
    }
    SelectTab(2);
    // Held until the test ends, so the redraw below happens while the source is busy even though
    // tab 2 would otherwise fill the scene.
    OrbelleSource::BusyScope busy(*source);
    Redraw();
    EXPECT_TRUE(view.Scene().empty()) << "busy";
}

TEST_F(SliceViewShown, TheOverlaysAppearOnlyWhileTheLayoutEnlargesTheView)
{
    const std::vector<Overlay> all = {Overlay::PrimitiveIndex, Overlay::OrientationLetters, Overlay::Logo,
                                      Overlay::BottomLine};
    // For the axial view configurations 1 and 5 enlarge it. Tab 4 then loses only the primitive
    // index, since the other three overlays do not depend on the slice.
    const struct {
        int configuration, tab;
        std::vector<Overlay> overlays;
    } cases[] = {
        {0, 2, {}},
        {1, 2, all},
        {5, 3, all},
        {1, 4, {Overlay::OrientationLetters, Overlay::Logo, Overlay::BottomLine}},
        {2, 2, {}},
        {3, 2, {}},
        {12, 2, {}},
    };
    for (const auto& c : cases) {
        Choose(SelectionSet_MainWorkflowBase::ActiveConfiguration(), c.configuration);
        SelectTab(c.tab);
        Redraw();
        EXPECT_EQ(view.Overlays(), c.overlays) << c.configuration << " " << c.tab;
    }
    // The other planes' enlarged configurations, as the layer choice answers for them.
    for (int kind : {1, 2})
        for (int configuration : {kind + 1, kind + 5}) {
            // Kind 1 is enlarged by 2 and 6, kind 2 by 3 and 7. The choice is a static function of
            // the workflow, so it can be asked for planes that have no window here.
            Choose(SelectionSet_MainWorkflowBase::ActiveConfiguration(), configuration);
            EXPECT_EQ(SliceWindow::GetOverlayLayers(workflow, kind), all) << kind << " " << configuration;
            EXPECT_TRUE(SliceWindow::GetOverlayLayers(workflow, 0).empty());
        }
}

TEST_F(SliceViewShown, BeforeASpecimenIsOpenAndOnTheLandmarksAndExportTabsOnlyTheBackgroundIsShown)
{
    // Counts the pixels of the client area that differ from the given colour, so 0 means that the
    // background is all there is.
    auto others = [&](COLORREF colour) {
        const Platform::Testing::Image image = Capture();
        const int width = view.GetClientRectangle().size.x, height = view.GetClientRectangle().size.y;
        // The capture includes the window's border. Half of the extra width is the border on one
        // side, and the same offset is used from the top.
        const int edge = (image.width - width) / 2;
        int n = 0;
        for (int y = edge; y < edge + height; ++y)
            for (int x = edge; x < edge + width; ++x)
                n += image.At(x, y) != colour ? 1 : 0;
        return n;
    };
    // The start-up screen (no scan, the Specimen tab), the Volume tab without a scan, then the scan's Landmarks
    // and Export tabs; all in the normal layout.
    const struct {
        int scan, tab;
    } cases[] = {{-1, 0}, {-1, 2}, {0, 4}, {0, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE("scan " + std::to_string(c.scan) + ", tab " + std::to_string(c.tab));
        workflow.SelectScan(c.scan);
        SelectTab(c.tab);
        // The round before ended with the black background, so white has to be chosen again.
        SetOption(SliceWindow::kOptionBlackBackground, false);
        Redraw();
        EXPECT_EQ(others(RGB(255, 255, 255)), 0) << "white";
        EXPECT_TRUE(view.Overlays().empty());
        SetOption(SliceWindow::kOptionBlackBackground, true);
        Redraw();
        EXPECT_EQ(others(RGB(0, 0, 0)), 0) << "black";
    }
}

TEST_F(SliceViewShown, TheEnlargedViewFillsItsGreyBandsAndDrawsItsLetters)
{
    // The bands belong to the enlarged view; configuration 1 enlarges the axial one.
    Choose(SelectionSet_MainWorkflowBase::ActiveConfiguration(), 1);
    SelectTab(2);
    Redraw();
    const Platform::Testing::Image image = Capture();
    const int width = view.GetClientRectangle().size.x, height = view.GetClientRectangle().size.y;
    const int edge = (image.width - width) / 2;
    // Each channel may be off by 3, which leaves room for rounding in the blend.
    auto near = [](COLORREF pixel, int grey) {
        return std::abs(GetRValue(pixel) - grey) <= 3 && std::abs(GetGValue(pixel) - grey) <= 3 &&
               std::abs(GetBValue(pixel) - grey) <= 3;
    };
    // Half-transparent 0.75 grey over white, at the corners of the top and bottom bands and the ends of the
    // side bands, away from the letters and the logo.
    const int grey = int(std::lround(255 * (0.5 * 0.75 + 0.5)));
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{2, height - 3}, std::pair{2, 30}, std::pair{width - 3, 30}})
        EXPECT_TRUE(near(image.At(edge + x, edge + y), grey)) << x << ", " << y;
    // Each letter is dark ink on its band's centre.
    auto darkAround = [&](int cx, int cy) {
        // Counts dark pixels in a 13 x 13 square around the point. The band's own grey of 223 is
        // far above the limit of 100, so only ink is counted.
        int n = 0;
        for (int y = cy - 6; y <= cy + 6; ++y)
            for (int x = cx - 6; x <= cx + 6; ++x) {
                const COLORREF p = image.At(edge + x, edge + y);
                n += GetRValue(p) < 100 && GetGValue(p) < 100 && GetBValue(p) < 100 ? 1 : 0;
            }
        return n;
    };
    // The middles of the top, bottom, left and right bands, in that order. More than three dark
    // pixels are asked for, because thin strokes cover little of the square.
    for (const auto& [x, y] : {std::pair{width / 2, 8}, std::pair{width / 2, height - 9}, std::pair{8, height / 2},
                               std::pair{width - 9, height / 2}})
        EXPECT_GT(darkAround(x, y), 3) << "a letter at " << x << ", " << y;

    Choose(SelectionSet_MainWorkflowBase::ActiveConfiguration(), 0);
    Redraw();
    EXPECT_FALSE(near(Capture().At(edge + 2, edge + 2), grey)) << "no band while the view is small";
}

TEST_F(SliceViewShown, ARightClickOnTheWindowShowsTheViewMenuUnlessTheMouseWasDragged)
{
    SelectTab(2);
    Redraw();
    POINT centre{kWidth / 2, kHeight / 2};
    // Injected input takes screen coordinates, so the middle of the client area is converted
    // first.
    ASSERT_TRUE(ClientToScreen(view.GetHandle(), &centre));
    // The two values on either side of the drag limit.
    for (int heldMoves : {2, 3}) {
        SCOPED_TRACE(heldMoves);
        // Each round is a click of its own, not the second half of a double click.
        Platform::Testing::ResetInput();
        Platform::Testing::InjectMouseMove(centre);
        Platform::Testing::InjectMouseButton(Platform::Testing::MouseButton::Right, true, centre);
        // Every move goes one pixel further, so no two of them report the same position.
        for (int i = 1; i <= heldMoves; ++i)
            Platform::Testing::InjectMouseMove(POINT{centre.x + i, centre.y});
        Platform::Testing::InjectMouseButton(Platform::Testing::MouseButton::Right, false,
                                             POINT{centre.x + heldMoves, centre.y});
        if (heldMoves < SliceWindow::kDragMoves) {
            std::vector<Tessarin::UI::IMenu*> shown;
            // The click passes through the message queue, so the menu arrives later. Taking the
            // popups empties the view's list, hence they are collected over the rounds of the
            // pump.
            ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
                for (Tessarin::UI::IMenu* menu : view.TakePopups())
                    shown.push_back(menu);
                return !shown.empty();
            }));
            EXPECT_EQ(shown, std::vector<Tessarin::UI::IMenu*>{&view.GetViewMenu()});
        } else {
            // A missing menu cannot be waited for, so all pending messages are handled before its
            // absence is checked.
            Platform::Testing::RunUntilIdle();
            // Proves that the held moves reached the view, so the empty list below is the result
            // of a drag and not of lost input.
            EXPECT_EQ(view.GetMoveCount(), heldMoves);
            EXPECT_TRUE(view.TakePopups().empty()) << "a drag";
        }
    }
    Platform::Testing::ResetInput();
}

// The three views of the loaded CT side by side in one window, as the main screen holds them.
class ThreeSliceViews : public ::testing::Test {
protected:
    static constexpr int kSide = 200;

    void SetUp() override
    {
        ASSERT_TRUE(application.opened);
        // Made before the views are attached, because each view looks up the active configuration
        // to choose its overlays.
        workflow.CreateSelectionSet(SelectionSet_MainWorkflowBase::ActiveConfiguration(), true, 0, true, true).IsTrue();
        // The fourth place, that of the 3-D view, stays empty.
        source.AttachWindows(&workflow, &views[0], &views[1], &views[2], nullptr);
        ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3), true), 0);
        source.AttachAvatars();
        // Room for three views of 200 with gaps of 10 and a margin: 3 * 210 + 40 = 670 wide and
        // 280 high.
        ASSERT_TRUE(parent.ShowModeless(nullptr, "Slices", nullptr,
                                        Tessarin::UI::IWindow::Point(3 * (kSide + 10) + 40, kSide + 80),
                                        Tessarin::UI::IWindow::Point(20, 20)));
        for (int kind = 0; kind < 3; ++kind) {
            RecordingSliceWindow& view = views[kind];
            view.SetSource(&source);
            view.AttachWorkflow(&workflow, &source);
            ASSERT_TRUE(view.CreateWindowImp(&workflow, &parent, Tessarin::UI::IGLWindow::kClientEdge));
            // The views start at x = 0, 210 and 420.
            view.SetPosition(Tessarin::UI::IWindow::Rectangle(kind * (kSide + 10), 0, kSide, kSide));
            view.Show(true);
            // Fitted last, when the view has its source, its window and its final size.
            view.FitToData();
        }
        workflow.Select(SelectionSet_MainWorkflow::Tab(), 2, false).IsTrue();
    }
    void TearDown() override
    {
        // The windows go first, so none of them can draw while the source is being taken away; the
        // messages still waiting are then handled before the members are destroyed.
        parent.Destroy();
        for (RecordingSliceWindow& view : views)
            view.SetSource(nullptr);
        Platform::Testing::RunUntilIdle();
    }
    // Returns when every view has drawn at least three frames more than at the call, so the
    // recorded scenes and the captured pictures belong to the current selection.
    void RedrawAll()
    {
        int seen[3];
        for (int kind = 0; kind < 3; ++kind) {
            seen[kind] = views[kind].frames.load();
            views[kind].RequestRedraw(nullptr);
        }
        ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
            bool done = true;
            for (int kind = 0; kind < 3; ++kind) {
                // Asked for in every round and for every view, outside the condition, so a view
                // that is already done does not keep the others from being drawn.
                views[kind].Invalidate();
                done = done && views[kind].frames.load() >= seen[kind] + 3;
            }
            return done;
        }));
    }

    LumivaneTest::SampleBundleApplication application;
    LumivaneTest::SpecimenFiles files;
    LumivaneTest::SourceTestWorkflow workflow;
    OrbelleSource source;
    Tessarin::UI::Dialog parent;
    RecordingSliceWindow views[3] = {RecordingSliceWindow(0), RecordingSliceWindow(1), RecordingSliceWindow(2)};
};

TEST_F(ThreeSliceViews, EachViewShowsItsSliceAndOnlyTheEnlargedOneItsOverlay)
{
    for (int configuration : {0, 1, 2, 3, 5, 6, 7}) {
        workflow.Select(SelectionSet_MainWorkflowBase::ActiveConfiguration(), configuration, false).IsTrue();
        RedrawAll();
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE("configuration " + std::to_string(configuration) + ", kind " + std::to_string(kind));
            EXPECT_EQ(views[kind].Scene(), (std::vector<Layer>{Layer::Slice, Layer::Landmarks, Layer::Avatars}));
            // Configuration 6, for example, enlarges kind 1 alone, and 0 enlarges none.
            const bool enlarged = configuration == kind + 1 || configuration == kind + 5;
            EXPECT_EQ(views[kind].Overlays().empty(), !enlarged);
        }
    }
    // Every view shows a grey picture of its own slice on the white background.
    for (int kind = 0; kind < 3; ++kind) {
        const Platform::Testing::Image image = Platform::Testing::CaptureWindow(views[kind].GetHandle());
        // A pixel counts when its red lies between 41 and 214 and equals its green. That excludes
        // the white background and also the band grey of 223 in the view that is still enlarged.
        // At least a tenth of 200 x 200, more than 4000 pixels, must qualify.
        int grey = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const COLORREF p = image.At(x, y);
                grey += GetRValue(p) > 40 && GetRValue(p) < 215 && GetRValue(p) == GetGValue(p) ? 1 : 0;
            }
        EXPECT_GT(grey, kSide * kSide / 10) << kind;
    }
}

TEST(SliceViewLetters, TheDefaultOrientationNamesEachBandAndTheSizeFollowsTheShorterSide)
{
    const Tessarin::Medical::AnatomicalOrientation orientation;
    const std::array<std::string, 4> expected[3] = {
        {"L", "R", "A", "P"}, {"L", "R", "B", "T"}, {"P", "A", "B", "T"}};
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_EQ(SliceWindow::GetOrientationLetters(kind, orientation), expected[kind]) << kind;

    // A twentieth of the shorter side, kept within 8 and 20: 300 gives 15, 100 would give 5 and is
    // raised to 8, 900 would give 45 and is cut to 20, and 170 gives 8.5.
    const struct {
        int width, height;
        float size;
    } sizes[] = {{400, 300, 15}, {100, 100, 8}, {1000, 900, 20}, {170, 400, 8.5f}};
    for (const auto& s : sizes)
        EXPECT_FLOAT_EQ(SliceWindow::GetLetterSize(s.width, s.height), s.size) << s.width << " x " << s.height;

    // The bands come as left, right, top and bottom. The top and bottom ones span the full width
    // and the side ones only the 300 - 2 * 20 = 260 between them, so no corner is covered twice
    // and blended darker.
    const std::array<Box2D<float>, 4> bands = SliceWindow::ComputeBands(400, 300, 20);
    const float expectedBands[4][4] = {{0, 20, 20, 260}, {380, 20, 20, 260}, {0, 0, 400, 20}, {0, 280, 400, 20}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(bands[i].GetX(), expectedBands[i][0]) << i;
        EXPECT_FLOAT_EQ(bands[i].GetY(), expectedBands[i][1]) << i;
        EXPECT_FLOAT_EQ(bands[i].GetWidth(), expectedBands[i][2]) << i;
        EXPECT_FLOAT_EQ(bands[i].GetHeight(), expectedBands[i][3]) << i;
    }
}

TEST_F(SliceViewShown, ANewSliceFrameRebuildsTheCameraAndKeepsThePanAndZoom)
{
    // One frame has to be drawn before the window's context holds the view's camera matrix.
    Redraw();
    const Matrix own = WindowModelView();
    PanAndZoom();
    const Matrix panned = WindowModelView();
    // Makes sure that the pan took hold; otherwise the comparison at the end would say nothing
    // about keeping it.
    ASSERT_GT(std::abs(panned[12] - own[12]), 0.1);

    Frame3D<float> frame;
    ASSERT_TRUE(view.GetSliceFrame(frame));
    Frame3D<float> turned = TurnedFrame(2, 30.0 * kPi / 180.0);
    // With the origin unchanged only the turn of the planes is new.
    turned.origin = frame.origin;
    const int kept = view.keptResets.load();
    ASSERT_TRUE(Slicing().SetAvatarFrame(turned)) << "announces the frame on the source's channel";
    ASSERT_EQ(view.keptResets.load(), kept + 1);
    // Read before the reset below, which throws the user's pan and zoom away.
    const Matrix keptView = WindowModelView();

    // Builds the camera for the new frame without the user's changes, as the reference for the
    // matrix that kept them.
    view.ResetContext(false);
    const Matrix rebuilt = WindowModelView();
    // The rebuilt camera turns the new frame upright: its X axis goes to the screen's +X.
    const Point3D<double> x = Turn(rebuilt, turned.xAxis.x, turned.xAxis.y, turned.xAxis.z);
    // Only the direction is checked, since the fit to the data also scales the axis.
    EXPECT_NEAR(x.y, 0.0, 1e-5);
    EXPECT_GT(x.x, 0.0);
    // With the frame announced the user's scale and shift stay on top of that camera.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            EXPECT_NEAR(keptView[size_t(column * 4 + row)], 2.0 * rebuilt[size_t(column * 4 + row)], 1e-5)
                << column << ", " << row;
    // The shift was applied in eye space, so it is added to the doubled translation and is not
    // scaled itself.
    EXPECT_NEAR(keptView[12], 2.0 * rebuilt[12] + 0.2, 1e-5);
    EXPECT_NEAR(keptView[13], 2.0 * rebuilt[13] - 0.1, 1e-5);
}

// The view alone with the source, whose behaviours stay out of the window: the window lives on after the source.
class SliceViewOutlivingSource : public SliceViewShown {
protected:
    void SetUp() override
    {
        // Has to be set before the base fixture's SetUp, which does the attaching.
        attachBehaviors = false;
        SliceViewShown::SetUp();
    }
};

TEST_F(SliceViewOutlivingSource, AfterTheSourceIsDroppedTheViewDrawsOnlyItsBackgroundAndIgnoresInput)
{
    SelectTab(2);
    // Enlarged, so that the overlays would be drawn with a source and their absence afterwards
    // means something.
    Choose(SelectionSet_MainWorkflowBase::ActiveConfiguration(), 1);
    Redraw();
    ASSERT_FALSE(view.Scene().empty());
    // The view lets go of the source before it is destroyed, and must not reach for it again in
    // the redraw and the input that follow.
    view.SetSource(nullptr);
    source.reset();
    Redraw();
    EXPECT_TRUE(view.Scene().empty());
    EXPECT_TRUE(view.Overlays().empty());
    Tessarin::UI::PickRecord3D record;
    Tessarin::UI::PickResults results;
    view.OnPick(record, results);
    EXPECT_EQ(results.GetHits().size(), 0u);
    // The workflow is still attached here, so it is the missing source that makes the keys and the
    // fit return without effect.
    view.OnKeyDown(SliceWindow::kShiftKey);
    view.OnKeyUp(SliceWindow::kShiftKey);
    view.FitToData();
}

}  // namespace SliceViewTest
