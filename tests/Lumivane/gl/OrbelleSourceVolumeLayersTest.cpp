// The data source's volume, landmark and slicing-frame layers drawn into a pbuffer as the views call them inside a
// frame, and a frame drawn while another thread picks.
#include "../../Medical/gl/RecordingPainter.h"
#include "GLFeedback.h"
#include "GLTestContext.h"
#include "Gate.h"
#include "Support/SourceTestWorkflow.h"

#include "Corlune/RenderingCompanion.h"
#include "Landmark/ScanLandmark.h"
#include "OrbelleSource/OrbelleSource.h"
#include "GLUI/IGL/IGLWindow.h"
#include "GLUI/IGL/PickRecord3D.h"
#include "UI/PickResults.h"
#include "Workflow/SelectionContextSnapshot.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <thread>

using Tessarin::Tools::Point3D;

namespace {

// 32 x 32 pixels over x -10.75 .. -7.75 and y -20.75 .. -17.75, looking down -z: the 4 x 4 x 3 specimens of
// SpecimenFiles (x -10 .. -8.5, y -20 .. -18.5, z 0 .. 2) cover pixels 8 .. 23 on both axes.
constexpr int kLayerFrame = 32;
// The middle of the specimen's bounds, for example x = (-10 - 8.5) / 2 = -9.25. The frame spans
// 1.5 mm to each side of it, so 32 pixels show 3 mm and 1 mm is about 10.7 pixels.
const Point3D<float> kSpecimenCentre(-9.25f, -19.25f, 1.0f);

using Pixel = std::array<int, 4>;

// A view without a platform window: its companion carries the frame's selection snapshot.
class LayerView : public Tessarin::UI::IGLWindow {};

// A workflow that runs a step when a thread other than the test's reads the selected surface, which only the
// scan's own pick does.
class PickingWorkflow : public LumivaneTest::SourceTestWorkflow {
public:
    // The step runs before the value is read and on the reading thread, so a step that waits holds
    // the pick where it is, with the source still busy. Reads on the test's own thread pass
    // straight through, which lets that thread draw a frame meanwhile.
    int GetSelection(const Tessarin::Type::SelectionSet& set) override
    {
        if (set == SelectionSet_Scan::SelectedSurface() && std::this_thread::get_id() != m_testThread && onPickRead)
            onPickRead();
        return SourceTestWorkflow::GetSelection(set);
    }
    using SourceTestWorkflow::GetSelection;

    // Empty by default, which turns the step off. It is not guarded by a lock, so it has to be set
    // before the picking thread starts.
    std::function<void()> onPickRead;

private:
    // Taken when the fixture is constructed, which happens on the thread that runs the test body.
    std::thread::id m_testThread = std::this_thread::get_id();
};

class OrbelleSourceVolumeLayers : public ::testing::Test {
protected:
    void SetUp() override
    {
        static GLTest::TestContext* context = GLTest::TestContext::OnPBuffer(kLayerFrame, kLayerFrame).release();
        m_context = context;
        ASSERT_TRUE(m_context->Begin());
        ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3, "a")), 0);
        source.AttachWindows(&workflow, &views[0], &views[1], &views[2], &views[3]);
        source.AttachAvatars();
        glViewport(0, 0, kLayerFrame, kLayerFrame);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // With the identity as model view, the near distance of -20 puts the near plane at z =
        // +20, in front of the whole specimen.
        glOrtho(kSpecimenCentre.x - 1.5, kSpecimenCentre.x + 1.5, kSpecimenCentre.y - 1.5, kSpecimenCentre.y + 1.5,
                -20, 20);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Half blue, so that both the black of a zero voxel and the greys of a slice, whose three
        // channels are equal, can be told from an untouched pixel.
        glClearColor(0, 0, 0.5f, 1);
    }
    void TearDown() override
    {
        glDisable(GL_BLEND);
        m_context->End();
    }

    // The frame's snapshot of the workflow as it is now, as a view takes it when a frame begins.
    void BeginFrame()
    {
        // The layers see the selection through this snapshot, so a test calls this after changing
        // a selection or option and before drawing; otherwise the frame would still show the
        // earlier state.
        view.GetRenderingCompanion().GetSelectionSnapshot() = Tessarin::Workflow::SelectionContextSnapshot(&workflow);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    Tessarin::Corlune::RenderingCompanion* Companion() { return &view.GetRenderingCompanion(); }
    static Pixel PixelAt(int x, int y)
    {
        unsigned char rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
    // The clear colour's blue of 0.5 reads back as 128. Alpha is left out of the comparison.
    static bool IsClear(const Pixel& pixel) { return pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 128; }
    // The pixels that differ from the clear colour.
    static int Covered()
    {
        glFinish();
        int count = 0;
        for (int y = 0; y < kLayerFrame; ++y)
            for (int x = 0; x < kLayerFrame; ++x)
                count += IsClear(PixelAt(x, y)) ? 0 : 1;
        return count;
    }
    // Opens scan 1 as the fused scan over scan 0, the atlas, placed 0.75 mm to the right of it.
    void OpenFusion()
    {
        // The second scan gets index 1, and scan 0 is selected again afterwards, so the plain
        // layers keep showing the atlas. The 0.75 mm shift is 8 pixels: the atlas covers columns 8
        // to 23, the fused scan 16 to 31, and they overlap in 16 to 23.
        ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3, "b")), 1);
        workflow.SelectScan(0);
        ASSERT_TRUE(workflow.Select(SelectionSet_OrbelleSource::FusionAtlas(), 0, false).IsTrue());
        ASSERT_TRUE(workflow.Select(SelectionSet_OrbelleSource::FusionFused(), 1, false).IsTrue());
        Tessarin::Math::Identity4x4<float> moved;
        moved.Translate(Point3D<float>(0.75f, 0.0f, 0.0f));
        source.GetFusion().SetFusionTransform(0, 1, moved);
    }
    // The flag names a plane: 1 is the XY plane and 4 the ZY plane.
    void SelectPlaneIn3D(int flag)
    {
        ASSERT_TRUE(workflow.Select(SelectionSet_ISlicingAvatarBehavior::SelectedPlane(), flag, false).IsTrue());
    }

    GLTest::TestContext* m_context = nullptr;
    LumivaneTest::SpecimenFiles files;
    PickingWorkflow workflow;
    LumivaneTest::StubView views[4];
    // Declared after the workflow and the attached views, so it is destroyed before them.
    OrbelleSource source;
    LayerView view;
};

}  // namespace

TEST_F(OrbelleSourceVolumeLayers, NoLayerDrawsWithoutAScanOrWhileBusy)
{
    // Both scans, the fusion and a plane are set up so that the 2-D, 3-D and fused layers have
    // something to show when nothing holds them back.
    OpenFusion();
    SelectPlaneIn3D(1);
    const std::vector<std::pair<const char*, std::function<void()>>> layers = {
        {"slice", [&] { source.RenderVolumeSlice(&view, 0); }},
        {"fused slice", [&] { source.RenderVolumeSliceFused(&view, 0); }},
        {"landmarks in a slice", [&] { source.RenderLandmarksSlice(&view, 0); }},
        {"3-D slice", [&] { source.RenderVolumeSlice(&view, Companion()); }},
        {"3-D fused slice", [&] { source.RenderVolumeSliceFused(&view, Companion()); }},
        {"volume", [&] { source.RenderVolume(&view, Companion()); }},
        {"fused volume", [&] { source.RenderVolumeFused(&view, Companion()); }},
    };
    auto covered = [&](const std::function<void()>& draw) {
        BeginFrame();
        draw();
        return Covered();
    };
    for (const auto& [name, draw] : layers) {
        {
            // The scope closes before the selection is changed, so the second check is not helped
            // by the source being busy.
            OrbelleSource::BusyScope busy(source);
            EXPECT_EQ(covered(draw), 0) << name << " while busy";
        }
        workflow.SelectScan(-1);
        // The fused layers find their scan through the fusion's atlas rather than the selected
        // scan, so both selections are cleared here and both are put back for the next layer.
        workflow.UnSelectAll(SelectionSet_OrbelleSource::FusionAtlas(), true, true).IsTrue();
        EXPECT_EQ(covered(draw), 0) << name << " without a scan";
        workflow.SelectScan(0);
        workflow.Select(SelectionSet_OrbelleSource::FusionAtlas(), 0, false).IsTrue();
    }
    // These two are the counter-check: with the same setup the layers do cover pixels, so the
    // zeros above come from the missing scan or the busy state and not from an empty scene.
    EXPECT_GT(covered(layers.back().second), 0) << "with both scans open the 3-D view shows the fusion's volumes";
    EXPECT_GT(covered(layers.front().second), 0) << "the same frame with a scan and not busy";
    GLint depth = -1;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 0);
}

TEST_F(OrbelleSourceVolumeLayers, ASliceViewShowsTheSelectedScanWhereTheSlicingPlanesCutIt)
{
    // Switched on beforehand so that the check after the draw can tell whether the layer gives
    // back the state it found.
    glEnable(GL_LIGHTING);
    BeginFrame();
    source.RenderVolumeSlice(&view, 0);
    // The XY plane through the specimen's centre cuts its middle slice, which holds 1000.
    const Pixel inside = PixelAt(16, 16);
    EXPECT_GT(inside[0], 60);
    EXPECT_EQ(inside[0], inside[1]) << "grey";
    EXPECT_EQ(inside[0], inside[2]);
    EXPECT_TRUE(IsClear(PixelAt(4, 16)));
    EXPECT_TRUE(IsClear(PixelAt(16, 27)));
    // The slice's 1.5 mm is half of the 3 mm frame, so it covers 16 of the 32 pixels each way. The
    // two clear pixels above lie left of column 8 and above row 23.
    EXPECT_EQ(Covered(), 16 * 16);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << "the attributes are restored";
    glDisable(GL_LIGHTING);

    // Moves the crossing of the slicing planes from z = 1 to z = 0, the plane of the first slice.
    ASSERT_TRUE(source.GetSlicingBehavior().SetAvatarPoint(kSpecimenCentre - Point3D<float>(0, 0, 1)));
    BeginFrame();
    source.RenderVolumeSlice(&view, 0);
    EXPECT_LT(PixelAt(16, 16)[0], 10) << "the first slice holds 0";
    // Needed beside the check on red, since an untouched pixel has no red either: the slice must
    // be drawn, as black over the blue.
    EXPECT_FALSE(IsClear(PixelAt(16, 16)));
}

TEST_F(OrbelleSourceVolumeLayers, The3DViewShowsTheVolumeOnTheSelectedPlaneOnly)
{
    // Seen along -x, the ZY plane faces the viewer and the XY plane is edge-on.
    glTranslatef(kSpecimenCentre.x, kSpecimenCentre.y, kSpecimenCentre.z);
    // The turn is made about the specimen's centre, as the translations around it show. It lays z
    // across the screen and x along the line of sight, while y stays upright.
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(-kSpecimenCentre.x, -kSpecimenCentre.y, -kSpecimenCentre.z);
    const struct {
        int flag;
        bool drawn;
    } cases[] = {{-1, false}, {4, true}, {1, false}};
    // The order matters: the last case follows the ZY plane, so it also shows that choosing the XY
    // plane replaces the earlier choice. If both stayed selected, the ZY plane would still cover
    // pixels.
    for (const auto& c : cases) {
        if (c.flag == -1)
            workflow.UnSelectAll(SelectionSet_ISlicingAvatarBehavior::SelectedPlane(), true, true).IsTrue();
        else
            SelectPlaneIn3D(c.flag);
        BeginFrame();
        source.RenderVolumeSlice(&view, Companion());
        source.RenderVolumeSliceFused(&view, Companion());
        const int covered = Covered();
        // The ZY plane spans the specimen's 2 mm of depth across and its 1.5 mm of height up.
        EXPECT_EQ(covered > 0, c.drawn) << "flag " << c.flag;
        if (c.drawn) {
            // 2 mm across is about 21.3 pixels and 1.5 mm up is 16, so about 341 pixels are
            // expected. The margin of 40 allows for a column or row more or less at the edges.
            EXPECT_NEAR(covered, (2.0 * 32 / 3) * 16, 40) << "flag " << c.flag;
        }
    }
}

TEST_F(OrbelleSourceVolumeLayers, AFusedSliceBlendsTheFusedScanOverTheAtlasWhereItsTransformPlacesIt)
{
    OpenFusion();
    SelectPlaneIn3D(1);
    auto expectFusion = [&](const char* form, bool withFused) {
        // One sample from each zone along the middle row: column 11 has the atlas alone, 20 has
        // both scans and 28 the fused scan alone.
        const Pixel atlas = PixelAt(11, 16), both = PixelAt(20, 16), fused = PixelAt(28, 16);
        // The atlas palette runs from black to gold, the fused one from black to blue-green.
        EXPECT_GT(atlas[0], 60) << form;
        // No blue is left of the clear colour's 128, so the atlas is drawn opaque.
        EXPECT_EQ(atlas[2], 0) << form;
        if (!withFused) {
            // Equality can be exact because the middle slice holds the same value everywhere, so
            // both columns show one palette colour.
            EXPECT_EQ(both, atlas) << form;
            EXPECT_TRUE(IsClear(fused)) << form;
            return;
        }
        EXPECT_EQ(fused[0], 0) << form;
        // Green is checked because the clear colour has none. Its blue may shine through the
        // translucent slice and would prove nothing.
        EXPECT_GT(fused[1], 10) << form;
        // The fused slice's opacity is its value in its own window times the blend, below 1: the atlas shows
        // through it.
        EXPECT_LT(both[0], atlas[0]) << form;
        EXPECT_GT(both[0], 0) << form;
        // The atlas has no blue, so blue at this pixel can only come from the fused scan.
        EXPECT_GT(both[2], 10) << form;
    };
    BeginFrame();
    source.RenderVolumeSliceFused(&view, 0);
    expectFusion("slice view", true);
    BeginFrame();
    source.RenderVolumeSliceFused(&view, Companion());
    expectFusion("3-D view", true);

    // Only the fused scan is deselected. The atlas must still be drawn in its own palette, with
    // nothing blended over it.
    workflow.UnSelectAll(SelectionSet_OrbelleSource::FusionFused(), true, true).IsTrue();
    BeginFrame();
    source.RenderVolumeSliceFused(&view, 0);
    expectFusion("no fused scan", false);

    // Drawn after the fused layer on purpose: its gold palette must not stick to the scan that
    // both layers share.
    BeginFrame();
    source.RenderVolumeSlice(&view, 0);
    const Pixel grey = PixelAt(11, 16);
    EXPECT_EQ(grey[0], grey[2]) << "the atlas scan alone is grey again";
}

TEST_F(OrbelleSourceVolumeLayers, TheVolumeLayerLooksIntoTheSceneFromTheNearPlane)
{
    BeginFrame();
    // The view ray starts at the middle of the viewport on the near plane, hence the specimen's
    // centre in x and y and z = 20 from the projection set in SetUp.
    const auto params = OrbelleSource::MakeVolumeRenderParams(view.GetRenderingCompanion().GetSelectionSnapshot(),
                                                              &view, Companion());
    EXPECT_TRUE(params.IsValid());
    EXPECT_NEAR(params.viewRay.origin.x, kSpecimenCentre.x, 1e-4f);
    EXPECT_NEAR(params.viewRay.origin.y, kSpecimenCentre.y, 1e-4f);
    EXPECT_NEAR(params.viewRay.origin.z, 20.0f, 1e-3f);
    EXPECT_NEAR(params.viewRay.direction.z, -1.0f, 1e-5f);
    EXPECT_FALSE(params.drawLandmarks) << "the landmark layer draws them";
    EXPECT_FALSE(params.dynamicGradient);
    ASSERT_TRUE(workflow.Select(SelectionSet_ViewOptions::ViewOptions(), 102, false).IsTrue());
    // The parameters are made from the snapshot, so the option shows up only once a new frame has
    // taken it in.
    BeginFrame();
    EXPECT_TRUE(OrbelleSource::MakeVolumeRenderParams(view.GetRenderingCompanion().GetSelectionSnapshot(), &view,
                                                      Companion())
                    .dynamicGradient);

    source.RenderVolume(&view, Companion());
    EXPECT_FALSE(IsClear(PixelAt(16, 16)));
    EXPECT_TRUE(IsClear(PixelAt(4, 4)));
}

TEST_F(OrbelleSourceVolumeLayers, TheLandmarkLayerDrawsTheLandmarksAtTheSlicePlane)
{
    ASSERT_TRUE(workflow.WithSelectedScan(source, [&](Scan& scan) {
        ScanLandmark landmark;
        // The landmark sits at the specimen's centre, z = 1, which is also where the slicing
        // planes cross at first.
        landmark.AssignRay(Tessarin::Tools::Ray3D<float>(kSpecimenCentre, {0, 0, 1}));
        ASSERT_NE(scan.GetOrbelleLandmarkManager()->AddLandmark(landmark), -1);
    }));
    auto drawn = [&] {
        BeginFrame();
        // Feedback mode returns the primitives in window coordinates instead of writing pixels, so
        // a marker is found whatever its colour.
        return LumivaneTest::Feedback([&] { source.RenderLandmarksSlice(&view, 0); });
    };
    const auto marker = drawn();
    ASSERT_FALSE(marker.empty());
    for (const LumivaneTest::FeedbackPrimitive& primitive : marker)
        for (const auto& vertex : primitive.vertices) {
            // The centre projects to pixel (16, 16), and 6 pixels are about 0.56 mm, so the marker
            // has to stay close to its landmark.
            EXPECT_NEAR(vertex[0], 16.0f, 6.0f);
            EXPECT_NEAR(vertex[1], 16.0f, 6.0f);
        }
    {
        OrbelleSource::BusyScope busy(source);
        EXPECT_TRUE(drawn().empty()) << "busy";
    }
    // The slice plane goes to z = 2 while the landmark stays at z = 1, so the layer has to leave
    // it out.
    ASSERT_TRUE(source.GetSlicingBehavior().SetAvatarPoint(kSpecimenCentre + Point3D<float>(0, 0, 1)));
    EXPECT_TRUE(drawn().empty()) << "a slice 1 mm away";
}

// A suite of its own, so that the thread sanitizer's run takes this test alone.
class OrbelleSourceFrameDuringPick : public OrbelleSourceVolumeLayers {};

TEST_F(OrbelleSourceFrameDuringPick, AFrameDrawnWhileAnotherThreadPicksDrawsNothing)
{
    // A main pick reaches the surface only with this option on. Without it the scan's own pick
    // might never read the selected surface, and the wait for the picking gate would not end.
    ASSERT_TRUE(workflow.Select(SelectionSet_ViewOptions::ViewOptions(), 105, false).IsTrue());
    BeginFrame();
    source.RenderVolumeSlice(&view, 0);
    // The same layer draws when no pick is running, so the zero further down is owed to the pick.
    ASSERT_GT(Covered(), 0);

    LumivaneTest::Gate picking, drawn;
    // The two gates fix the order: the picker opens the first from inside its pick and then waits,
    // the test draws its frame, and opening the second lets the pick finish.
    workflow.onPickRead = [&] {
        picking.Open();
        drawn.Wait();
    };
    std::thread picker([&] {
        Tessarin::UI::PickRecord3D record;
        record.ray = Tessarin::Tools::Ray3D<float>(kSpecimenCentre + Point3D<float>(0, 0, 10), {0, 0, -1});
        Tessarin::UI::PickResults results;
        source.Pick_Main(workflow, record, results);
    });
    picking.Wait();
    EXPECT_TRUE(source.IsBusy());
    BeginFrame();
    source.RenderVolumeSlice(&view, 0);
    // Kept in a variable and checked only after the join. The picker is still waiting at this
    // point, so its gate must be opened before joining it, or both threads would wait for each
    // other.
    const int covered = Covered();
    drawn.Open();
    picker.join();
    EXPECT_EQ(covered, 0);
    EXPECT_FALSE(source.IsBusy());
}

TEST_F(OrbelleSourceVolumeLayers, TheSlicingFrameIn3DIsDrawnEvenWhileBusyOverAnEmptyBox)
{
    SelectPlaneIn3D(1);
    view.SetRegion(Tessarin::Tools::Box3D<float>(-10, -20, 0, -8.5f, -18.5f, 2));
    MedicalGLTest::RecordingPainter painter;
    // The painter records the lines instead of drawing them, so their end points can be compared
    // directly.
    source.GetSlicingBehavior().SetFramePainter(&painter);
    BeginFrame();
    source.RenderAvatarsIn3D(&view, Companion());
    // The XY plane's two lines through the planes' crossing, along x and y, over the specimen's bounds.
    ASSERT_EQ(painter.lines.size(), 2u);
    // The line has to reach across the specimen's whole x range, -10 to -8.5, and may run beyond
    // it. Its y is that of the planes' crossing.
    EXPECT_LE(painter.lines[0].a.x, -10.0f);
    EXPECT_GE(painter.lines[0].b.x, -8.5f);
    EXPECT_EQ(painter.lines[0].a.y, kSpecimenCentre.y);
    painter.Clear();
    source.RenderAvatarsInSlice(&view, 0);
    EXPECT_FALSE(painter.lines.empty());

    painter.Clear();
    {
        OrbelleSource::BusyScope busy(source);
        BeginFrame();
        source.RenderAvatarsInSlice(&view, 0);
        EXPECT_TRUE(painter.lines.empty()) << "the slice views draw no frame while busy";
        // Unlike the slice views, the 3-D view still draws the selected plane's two lines while
        // busy, but over a zero box, so they shrink to x = 0 instead of spanning the scan.
        source.RenderAvatarsIn3D(&view, Companion());
    }
    // The painter is local to the test while the source belongs to the fixture and lives longer,
    // so the source must let go of the pointer before the test returns.
    source.GetSlicingBehavior().SetFramePainter(nullptr);
    ASSERT_EQ(painter.lines.size(), 2u);
    EXPECT_EQ(painter.lines[0].a.x, 0.0f) << "an all-zero box";
    EXPECT_EQ(painter.lines[0].b.x, 0.0f);
    GLint depth = -1;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 0);
}
