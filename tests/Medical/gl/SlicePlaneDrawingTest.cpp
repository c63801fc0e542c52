/*
 * Draws the avatar's slice lines, grips, rings and 3D axes into an offscreen GL context and checks
 * what the painter recorded. The fixture joins avatar, selection context, window and recorder; its
 * Draw helper empties the recorder and then draws one plane, so the counts belong to that single
 * call. Hover, focus and selection live in the shared context and steer colours and extra shapes,
 * so a test sets them before it draws. One test takes the recorder away and reads real pixels back
 * instead.
 */
#include "OffscreenGL.h"
#include "PixelView.h"
#include "RecordingPainter.h"

#include "GL/ViewingState.h"
#include "Medical/Viewing/ISlicingAvatarBehavior.h"
#include "GLUI/IGL/IGLWindow.h"
#include "Workflow/SelectionContext.h"

#include <cmath>
#include <tuple>
#include <string>
#include <vector>

using namespace Tessarin;
using Medical::ISlicingAvatarBehavior;
using Tools::Box3D;
using Tools::Point3D;

namespace {

namespace Planes = ::SelectionSet_ISlicingAvatarBehavior;

// One section filling the cube from 0 to 200, so the fixture's origin of 100 lies in its middle.
class DrawnVolume : public GL::ISlicing3D {
public:
    bool GetDefaultSliceAvatar(Workflow::SelectionContextState&, Point3D<float>&) override { return false; }
    int32_t GetNumberOfSlicingSections(Workflow::SelectionContextState&) override { return 1; }
    bool GetSectionBoundingBox(Workflow::SelectionContextState&, int32_t, Box3D<float>& box) override
    {
        box = Box3D<float>(0, 0, 0, 200, 200, 200);
        return true;
    }
};

class DrawnAvatar : public ISlicingAvatarBehavior {
public:
    GL::ISlicing3D* GetActiveVolume() override { return &volume; }
    // The frame is read from the public member on each call, so a test places the avatar by
    // writing to that member.
    bool OnGetInternal(Tools::Frame3D<float>& f, Point3D<float>& s) override
    {
        f = frame;
        s = Point3D<float>(1, 1, 1);
        return true;
    }
    // The index is not checked: a negative plane would turn into a huge one through the cast.
    const Corlune::RenderingCompanion::RenderingParams& Params(int plane) const
    {
        return m_renderingParams[size_t(plane)];
    }
    float HandleScale() const { return m_handleScale; }

    DrawnVolume volume;
    Tools::Frame3D<float> frame;
};

using MedicalGLTest::RecordingPainter;

class ViewWindow : public UI::IGLWindow {
public:
    void GetRegion(Box3D<float>& box) override { box = Box3D<float>(0, 0, 0, 200, 200, 200); }
    Rectangle GetClientRectangle() override { return Rectangle(0, 0, 800, 600); }
};

// An 800 x 600 pbuffer with one unit a pixel, looking down -Z; the avatar's origin at (100, 100, 100).
class SlicePlaneDrawing : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(offscreen.MakeCurrent());
        MedicalGLTest::LoadPixelView();
        avatar.frame.origin = Point3D<float>(100, 100, 100);
        ASSERT_TRUE(context.AttachBehavior(&avatar).IsTrue());
        avatar.UpdateSliceCount();
        // From here on shapes end up in the recorder; the pixel test passes null to get real
        // drawing back.
        avatar.SetFramePainter(&painter);
        window.SetWorkflow(&context);
        // Scene scale and size factor 1, detail level 2.
        window.GetRenderingCompanion().BeginRendering(&window, nullptr, 1.0f, 1.0f, Box3D<float>(), 1.0f, 2.0f,
                                                      false);
    }
    void TearDown() override
    {
        // Closes the BeginRendering of SetUp while the context is still current; the context is
        // released only afterwards, before the offscreen member is destroyed.
        window.GetRenderingCompanion().EndRendering(&window);
        wglMakeCurrent(nullptr, nullptr);
    }
    void Draw(int plane, const ISlicingAvatarBehavior::FrameStyle& style = {})
    {
        painter.Clear();
        avatar.DrawInSliceView(&window, Box3D<float>(0, 0, 0, 200, 200, 200), plane, style);
    }

    GLTest::OffscreenContext offscreen{800, 600};
    Workflow::SelectionContext context;
    DrawnAvatar avatar;
    ViewWindow window;
    RecordingPainter painter;
    // Equal to the style Draw uses by default, so its colours serve as the expected ones.
    const ISlicingAvatarBehavior::FrameStyle style;
};

}  // namespace

TEST_F(SlicePlaneDrawing, LineWidthsAreClampedAndDottedPartsAreHalfAsOpaque)
{
    // The width is held between 1 and 4, so 0.5 becomes 1 and 10 becomes 4. The outline is 2 wider
    // than the clamped line: 3 and 6.
    for (const auto& [width, line, outline] : {std::tuple{0.5f, 1.0f, 3.0f}, std::tuple{10.0f, 4.0f, 6.0f}}) {
        ISlicingAvatarBehavior::FrameStyle wide;
        wide.lineWidth = width;
        Draw(0, wide);
        // Two crossing lines of five pieces each, recorded one after the other: entries 0 to 4
        // belong to the first line and 5 to 9 to the second.
        ASSERT_EQ(painter.lines.size(), 10u);
        for (const auto& l : painter.lines) {
            EXPECT_EQ(l.lineWidth, line);
            EXPECT_EQ(l.outlineWidth, outline);
        }
    }
    Draw(0);
    // Per line: two solid halves, the gap and two extensions.
    EXPECT_EQ(painter.CountStipple(0xFFFF), 4);
    EXPECT_EQ(painter.CountStipple(0xCCCC), 6);
    for (const auto& l : painter.lines) {
        const float alpha = l.stipple == 0xCCCC ? 0.125f : 0.25f;
        EXPECT_FLOAT_EQ(l.line.alpha, alpha);
        EXPECT_FLOAT_EQ(l.outline.alpha, alpha);
    }
    // The gap of 10 scene units (scene scale 1) on each side of the origin, on line 0 along X.
    EXPECT_NEAR(painter.lines[0].b.x, 90.0f, 1e-3f);
    // Piece 0 ends at 100 - 10 = 90 and piece 1 begins at 100 + 10 = 110, which leaves the centre
    // to the dotted gap.
    EXPECT_NEAR(painter.lines[1].a.x, 110.0f, 1e-3f);
    EXPECT_EQ(painter.markers.size(), 4u);
    EXPECT_TRUE(painter.disks.empty());
    // Drawing stores the detail level for the drawn plane alone: plane 0 takes the 2 given to
    // BeginRendering, while plane 1 has not been drawn and still holds 1.
    EXPECT_FLOAT_EQ(avatar.Params(0).detailLevel, 2.0f);
    EXPECT_FLOAT_EQ(avatar.Params(1).detailLevel, 1.0f);
}

TEST_F(SlicePlaneDrawing, AHoveredGripLightsItsLineAndDrawsTwoRingsInTheViewsThatShowIt)
{
    // Flag 2 names a line and 32 the grip at one of its ends. Planes 0 and 2 both show that line,
    // as their first one; plane 1 does not show it.
    context.SelectHover(Planes::SelectedPlane(), 2 | 32);
    for (int plane : {0, 2}) {
        SCOPED_TRACE(plane);
        Draw(plane);
        EXPECT_EQ(painter.lines[0].line, style.highlightColor);
        EXPECT_EQ(painter.lines[5].line, style.normalColor);
        ASSERT_EQ(painter.markers.size(), 4u);
        EXPECT_EQ(painter.markers[0].fill, style.highlightColor);
        EXPECT_EQ(painter.markers[1].fill, style.normalColor);
        ASSERT_EQ(painter.disks.size(), 2u);
        // The grip's distance is measured from the recording: 200 units, a third of the window's
        // 600 pixel height at one unit a pixel. The rings pass through it.
        const float r = (painter.markers[0].point - avatar.frame.origin).Length();
        EXPECT_NEAR(r, 200.0f, 1e-2f);
        // Half-width of the ring: half the gap of 10.
        EXPECT_NEAR(painter.disks[0].inner, r - 1.5f, 1e-2f);
        // With r at 200 the first ring runs from 198.5 to 203.5, and the second begins one unit
        // further in, at 197.5.
        EXPECT_NEAR(painter.disks[0].outer, r + 3.5f, 1e-2f);
        EXPECT_NEAR(painter.disks[1].inner, r - 2.5f, 1e-2f);
        EXPECT_FLOAT_EQ(painter.disks[0].color.alpha, 0.25f);
        EXPECT_FLOAT_EQ(painter.disks[1].color.alpha, 0.25f);
        EXPECT_EQ(painter.disks[1].centre, avatar.frame.origin);
    }
    Draw(1);
    EXPECT_TRUE(painter.disks.empty());
    for (const auto& l : painter.lines)
        EXPECT_NE(l.line, style.highlightColor);

    // The centre lights both lines and no grip.
    context.SelectHover(Planes::SelectedPlane(), 7);
    // Item 7 is 1 | 2 | 4, the flags of all three lines without a grip bit, so both lines of plane
    // 0 match and no marker does.
    Draw(0);
    EXPECT_EQ(painter.lines[0].line, style.highlightColor);
    EXPECT_EQ(painter.lines[5].line, style.highlightColor);
    EXPECT_TRUE(painter.disks.empty());
    for (const auto& m : painter.markers)
        EXPECT_EQ(m.fill, style.normalColor);
}

TEST_F(SlicePlaneDrawing, TheGhostOfATurnedFrameShowsOnlyWhileItsViewDragsAGrip)
{
    context.SelectFocus(Planes::SelectedPlane(), 4 | 256);
    // Focus on a grip is not enough for a ghost; a drag must have been started through this view's
    // window behaviour.
    Draw(0);
    EXPECT_EQ(painter.CountStipple(0x00FF), 0);

    ISlicingAvatarBehavior::WindowBehavior2D& xy = *avatar.GetWindowBehavior(0);
    xy.SetWindow(&window);
    UI::MouseEvent press;
    press.window = &window;
    bool redraw = false;
    // The hover has to be set before the drag starts, because StartDrag takes its item from there.
    context.SelectHover(Planes::SelectedPlane(), 4 | 256);
    ASSERT_TRUE(xy.StartDrag(press, redraw));
    Draw(0);
    // The ghost draws its lines and only its hovered grip, no ring.
    EXPECT_EQ(painter.CountStipple(0x00FF), 4);
    // Four grips of the plane itself plus the ghost's one. The two disks belong to the real
    // frame's hovered grip.
    EXPECT_EQ(painter.markers.size(), 5u);
    EXPECT_EQ(painter.disks.size(), 2u);
    // The drag belongs to plane 0's behaviour, so another plane drawn meanwhile has no ghost.
    Draw(1);
    EXPECT_EQ(painter.CountStipple(0x00FF), 0);
    // A plane outside the three draws nothing and stores nothing.
    Draw(5);
    EXPECT_TRUE(painter.lines.empty());
    xy.EndDrag(press, redraw);
}

TEST_F(SlicePlaneDrawing, TheThreeDViewDrawsTheViewerFacingHalfAxesAndTheirHatching)
{
    ISlicingAvatarBehavior::FrameStyle3D grid;
    grid.drawAxesGrid = true;
    avatar.DrawIn3DView(&window, Box3D<float>(0, 0, 0, 200, 200, 200), grid);
    ASSERT_EQ(painter.lines.size(), 3u);
    // The viewer is on +Z: the Z half axis runs to the box's maximum Z.
    EXPECT_EQ(painter.lines[2].b, Point3D<float>(100, 100, 200));
    // Spacing 200 / 20 = 10: each of the six hatchings has 10 lines after the skipped first one.
    EXPECT_EQ(painter.plain.size(), 60u);
    for (const auto& l : painter.plain) {
        EXPECT_EQ(l.stipple, 0x0F0F);
        EXPECT_EQ(l.line, grid.gridColor);
        EXPECT_FALSE(l.a == avatar.frame.origin);
    }
    // One spacing of 10 away from the origin along Y; a line at distance 0 would lie on the axis
    // itself and is left out.
    EXPECT_EQ(painter.plain[0].a, Point3D<float>(100, 110, 100));
    // Turned to look along +Z, the Z half axis runs to the box's minimum Z instead.
    glRotatef(180, 0, 1, 0);
    painter.Clear();
    avatar.DrawIn3DView(&window, Box3D<float>(0, 0, 0, 200, 200, 200), grid);
    // Takes the turn back, so the draws below look down -Z again.
    glLoadIdentity();
    ASSERT_EQ(painter.lines.size(), 3u);
    EXPECT_EQ(painter.lines[2].b, Point3D<float>(100, 100, 0));
    painter.Clear();

    grid.drawAxesGrid = false;
    painter.Clear();
    avatar.DrawIn3DView(&window, Box3D<float>(0, 0, 0, 200, 200, 200), grid);
    EXPECT_TRUE(painter.lines.empty());
    // 34 is 2 | 32, a line with one of its grips. With the grid off this selection is the only
    // reason for the 3D view to draw anything.
    context.Select(Planes::SelectedPlane(), 34, false);
    avatar.DrawIn3DView(&window, Box3D<float>(0, 0, 0, 200, 200, 200), grid);
    ASSERT_EQ(painter.lines.size(), 2u);
    // The XY plane's lines along X and Y over the box grown by a tenth of its mean extent.
    EXPECT_EQ(painter.lines[0].a, Point3D<float>(-20, 100, 100));
    // A tenth of 200 is 20, so both lines run from -20 to 220 through the origin.
    EXPECT_EQ(painter.lines[1].b, Point3D<float>(100, 220, 100));
}

TEST_F(SlicePlaneDrawing, AStyleWithoutAlphaLeavesThePixelsAlone)
{
    avatar.SetFramePainter(nullptr);
    ISlicingAvatarBehavior::FrameStyle clear;
    clear.normalColor.alpha = clear.highlightColor.alpha = clear.outlineColor.alpha = 0;
    // The visible pass is the control: it shows that the row read below does catch the lines, so a
    // dark row in the other pass means something.
    for (bool visible : {false, true}) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        Draw(0, visible ? style : clear);
        glFinish();
        std::vector<GLubyte> row(800 * 4);
        // Row 100 counts from the bottom, as GL does, and at one unit a pixel it is world y = 100,
        // where the line along X runs.
        glReadPixels(0, 100, 800, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
        int lit = 0;
        for (size_t i = 0; i < row.size(); i += 4)
            lit += row[i] > 0 ? 1 : 0;
        EXPECT_EQ(lit > 0, visible);
    }
}

TEST(SlicePlaneDrawingParts, HandleScaleAndPlaneIndices)
{
    DrawnAvatar avatar;
    // The scale is held between -1 and 2, so 5 and -3 end on the two limits.
    avatar.SetHandleScale(5);
    EXPECT_EQ(avatar.HandleScale(), 2.0f);
    avatar.SetHandleScale(-3);
    EXPECT_EQ(avatar.HandleScale(), -1.0f);
    // Only a single line flag has an index. Zero, the combinations 3 and 7, and -1 give -1.
    const int32_t flags[] = {1, 2, 4, 0, 3, 7, -1};
    const int32_t indices[] = {0, 1, 2, -1, -1, -1, -1};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(Medical::SlicePlaneIndex(flags[i]), indices[i]) << flags[i];
}
