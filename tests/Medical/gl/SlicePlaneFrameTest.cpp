/*
 * Tests the geometry and the mouse handling of the slice planes without drawing: building the
 * handles, picking them, dragging lines and grips, wheel steps, and attaching to windows. The
 * fixture's viewing state projects world points to window coordinates, so the drags can be written
 * as world positions. A drag acts on the item in focus in the shared selection context, and the
 * results are read from the avatar's frame, its working frame or the context's selections.
 */
#include "FrameAvatar.h"
#include "OffscreenGL.h"
#include "PixelView.h"

#include "GL/ViewingState.h"
#include "Medical/Viewing/ISlicingAvatarBehavior.h"
#include "GLUI/IGL/IGLWindow.h"
#include "UI/PickResults.h"
#include "Workflow/SelectionContext.h"

#include <cmath>

using namespace Tessarin;
using Medical::ISlicingAvatarBehavior;
using Tools::Box3D;
using Tools::Point3D;

namespace {

namespace Frame = ::SelectionSet_ISlicingAvatarBehavior;

using MedicalGLTest::ExpectNear;
using MedicalGLTest::FrameAvatar;

// A GL window of a region and client size of the test's choice; it is never created.
class RegionWindow : public UI::IGLWindow {
public:
    void GetRegion(Box3D<float>& box) override { box = region; }
    Rectangle GetClientRectangle() override { return Rectangle(0, 0, 800, 600); }
    // Only records the pointer, so a test can see which behaviours were attached.
    void AddBehavior(UI::IWindowBehavior* behavior) override { added.push_back(behavior); }
    Box3D<float> region{0, 0, 0, 0, 0, 0};
    std::vector<UI::IWindowBehavior*> added;
};

// An 800 x 600 pbuffer whose window coordinates are world x and y (looking down -Z), or, turned, world x and -z
// (looking along -Y).
class SlicePlaneFrame : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(offscreen.MakeCurrent());
        MedicalGLTest::LoadPixelView();
        // The viewing state must be refreshed after each change of the GL matrices, here after
        // loading the view and in LookAlongY after the turn; otherwise projections would use the
        // old view.
        viewing.Update();
        avatar.frame.origin = Point3D<float>(100, 100, 0);
        ASSERT_TRUE(context.AttachBehavior(&avatar).IsTrue());
        avatar.UpdateSliceCount();
    }
    void TearDown() override { wglMakeCurrent(nullptr, nullptr); }
    void LookAlongY()
    {
        // A quarter turn about X brings world -z to the top of the window, so z = -40 lands at
        // window y = 40.
        glRotatef(90, 1, 0, 0);
        viewing.Update();
    }
    // Uses the viewing state as last updated, so call it after LookAlongY and not before.
    Tools::Vector2D<float> WindowPoint(const Point3D<float>& world)
    {
        Point3D<float> window;
        viewing.Project(world, window);
        return Tools::Vector2D<float>(window.x, window.y);
    }

    GLTest::OffscreenContext offscreen{800, 600};
    GL::ViewingState viewing;
    Workflow::SelectionContext context;
    FrameAvatar avatar;
};

}  // namespace

TEST_F(SlicePlaneFrame, HandlesFollowTheBoxAndGripsStayAThirdOfTheWindowAway)
{
    ISlicingAvatarBehavior::PlaneHandles handles;
    // Handles that were never built carry -1 in their flags, which matches no line or grip.
    EXPECT_EQ(handles.lineFlags[0], -1);
    EXPECT_EQ(handles.endFlags[3], -1);
    const Box3D<float> box(0, 0, 0, 30, 60, 90);
    // A third of the smaller side is 200 for a height of 600 and, in whole pixels, for 601 as
    // well, so both sizes must give the same handles.
    for (const Tools::Vector2D<int> size : {Tools::Vector2D<int>(800, 600), Tools::Vector2D<int>(800, 601)}) {
        ISlicingAvatarBehavior::BuildPlaneHandles(handles, 0, avatar.frame, box, size);
        // The lines reach 30 and the extensions 210 from the origin at 100, alike along X and Y
        // although the box measures 30 and 60 there: 100 - 30 = 70, 100 - 210 = -110, 100 + 210 =
        // 310.
        ExpectNear(handles.lineStart[0], Point3D<float>(70, 100, 0));
        ExpectNear(handles.lineEnd[1], Point3D<float>(100, 130, 0));
        ExpectNear(handles.extensionStart[0], Point3D<float>(-110, 100, 0));
        ExpectNear(handles.extensionEnd[1], Point3D<float>(100, 310, 0));
        // One pixel is one unit: 200 pixels from the origin.
        ExpectNear(handles.guideStart[0], Point3D<float>(-100, 100, 0));
        ExpectNear(handles.guideEnd[1], Point3D<float>(100, 300, 0));
        ExpectNear(handles.normalRay.direction, Point3D<float>(0, 0, 1));
    }

    struct Case {
        int32_t plane;
        int32_t lines[2];
        int32_t ends[4];
        Point3D<float> normal;
    };
    // Each line flag brings its own pair of grips: 1 has 8 and 16, 2 has 32 and 64, 4 has 128 and
    // 256. Planes 0, 1 and 2 face Z, Y and X; the indices 3 and -1 fall back to plane 0.
    const Case cases[] = {{0, {2, 4}, {32, 64, 128, 256}, {0, 0, 1}}, {1, {1, 4}, {8, 16, 128, 256}, {0, 1, 0}},
                          {2, {2, 1}, {32, 64, 8, 16}, {1, 0, 0}},    {3, {2, 4}, {32, 64, 128, 256}, {0, 0, 1}},
                          {-1, {2, 4}, {32, 64, 128, 256}, {0, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plane);
        ISlicingAvatarBehavior::BuildPlaneHandles(handles, c.plane, avatar.frame, box, {800, 600});
        EXPECT_EQ(handles.lineFlags[0], c.lines[0]);
        EXPECT_EQ(handles.lineFlags[1], c.lines[1]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(handles.endFlags[i], c.ends[i]);
        ExpectNear(handles.normalRay.direction, c.normal);
    }

    // An empty box puts everything on the origin.
    ISlicingAvatarBehavior::BuildPlaneHandles(handles, 2, avatar.frame, Box3D<float>(), {800, 600});
    // The guides collapse too, although their length otherwise comes from the window size.
    for (int k = 0; k < 2; ++k) {
        for (const Point3D<float>* p : {&handles.lineStart[k], &handles.lineEnd[k], &handles.extensionStart[k],
                                        &handles.extensionEnd[k], &handles.guideStart[k], &handles.guideEnd[k]})
            ExpectNear(*p, avatar.frame.origin);
    }
}

TEST_F(SlicePlaneFrame, APickNamesTheCentreFirstThenGripsThenLines)
{
    RegionWindow window;
    window.region = Box3D<float>(0, 0, 0, 30, 60, 90);
    UI::PickResults results;
    // Without a window (or workflow) only the set is registered.
    avatar.Pick(nullptr, 0, {100, 500}, results);
    EXPECT_EQ(results.GetSelectionSets(3).count(Frame::SelectedPlane()), 1u);
    EXPECT_EQ(results.GetSelectionSets(0).count(Frame::SelectedPlane()), 1u);
    EXPECT_TRUE(results.GetHits().empty());
    // The window is there now but still has no workflow, so the pick again finds nothing.
    avatar.Pick(&window, 0, {100, 500}, results);
    EXPECT_TRUE(results.GetHits().empty());

    window.SetWorkflow(&context);
    avatar.SetDetailLevel(0, 2.0f);  // tolerance 10
    struct Case {
        Tools::Vector2D<int> mouse;  // y downwards: window y 600 - world y
        std::vector<int> items;
    };
    // The grips lie 200 pixels out: (-100, 100), (300, 100), (100, -100), (100, 300).
    const Case cases[] = {{{104, 500}, {7}},   {{300, 500}, {2 | 64}},   {{100, 300}, {4 | 256}},
                          {{200, 500}, {2}},   {{100, 430}, {4}},        {{200, 400}, {}}};
    for (const Case& c : cases) {
        // Packs both coordinates into one readable number: 104 and 500 show as 104500.
        SCOPED_TRACE(c.mouse.x * 1000 + c.mouse.y);
        UI::PickResults picked;
        avatar.Pick(&window, 0, c.mouse, picked);
        std::vector<int> items;
        for (const UI::PickInfo& hit : picked.GetHits()) {
            // Has to be an assertion, because both entries are read right below. The first names
            // the plane item, the second the window behaviour that the hit's own pointer must also
            // name.
            ASSERT_EQ(hit.selection.size(), 2u);
            EXPECT_EQ(hit.selection[0].GetSet(), Frame::SelectedPlane());
            EXPECT_EQ(hit.selection[0].GetMode(), 9);
            EXPECT_EQ(hit.selection[1].GetSet(), SelectionSet_IWindowBehavior::WindowBehavior());
            EXPECT_EQ(hit.selection[1].GetItem(), avatar.GetWindowBehavior(0)->GetID());
            EXPECT_EQ(hit.eventMask, 13);
            EXPECT_EQ(hit.behavior, avatar.GetWindowBehavior(0));
            items.push_back(hit.selection[0].GetItem());
        }
        EXPECT_EQ(items, c.items);
    }
}

TEST_F(SlicePlaneFrame, DraggingALineMovesThatPlaneAlongItsNormal)
{
    avatar.SetAvatarPoint(avatar.frame.origin);
    // The counter is compared around a drag to tell a drag that set nothing from one that set the
    // same point again.
    const int before = avatar.sets;
    // Nothing in focus: nothing moves.
    avatar.Drag(0, WindowPoint(Point3D<float>(130, 140, 0)), viewing);
    EXPECT_EQ(avatar.sets, before);

    // Flag 2 is the line along X, which can only move across itself. Of the step from (100, 100)
    // to (130, 140) just the Y part is taken, giving (100, 140).
    context.SelectFocus(Frame::SelectedPlane(), 2);
    avatar.Drag(0, WindowPoint(Point3D<float>(130, 140, 0)), viewing);
    ExpectNear(avatar.frame.origin, Point3D<float>(100, 140, 0));
    // A step that leaves the origin where it is sets nothing.
    const int moved = avatar.sets;
    // This mouse position differs from the origin only along the line, so nothing is left to
    // apply.
    avatar.Drag(0, WindowPoint(Point3D<float>(170, 140, 0)), viewing);
    EXPECT_EQ(avatar.sets, moved);
    // The XZ view's plane is parallel to this camera's rays.
    context.SelectFocus(Frame::SelectedPlane(), 7);
    avatar.Drag(1, WindowPoint(Point3D<float>(170, 140, 0)), viewing);
    EXPECT_EQ(avatar.sets, moved);

    LookAlongY();
    // Seen along -Y the mouse ray meets the XZ plane at y = 140. Item 7 frees both directions of
    // that plane, so x and z follow the mouse and y stays.
    avatar.Drag(1, WindowPoint(Point3D<float>(130, 140, -40)), viewing);
    ExpectNear(avatar.frame.origin, Point3D<float>(130, 140, -40));
}

TEST_F(SlicePlaneFrame, DraggingAGripTurnsTheWorkingFrameUntilTheButtonIsReleased)
{
    // The grip at the positive end of the Y line. Pulled to (50, 150) it lies at (-50, 50) from
    // the origin, so the Y axis turns to (-0.707, 0.707) and the X axis follows by the same 45
    // degrees.
    context.SelectFocus(Frame::SelectedPlane(), 4 | 256);
    const int before = avatar.sets;
    avatar.Drag(0, WindowPoint(Point3D<float>(50, 150, 0)), viewing);
    const float half = std::sqrt(0.5f);
    ExpectNear(avatar.DragFrame().xAxis, Point3D<float>(half, half, 0));
    ExpectNear(avatar.DragFrame().yAxis, Point3D<float>(-half, half, 0));
    ExpectNear(avatar.DragFrame().zAxis, Point3D<float>(0, 0, 1));
    // While the button is down only the working frame turns; the avatar's own frame keeps its axes
    // and nothing is set.
    EXPECT_EQ(avatar.sets, before);
    ExpectNear(avatar.frame.xAxis, Point3D<float>(1, 0, 0));

    // A grip the view does not show, and a mouse on the origin, leave the working frame unturned.
    context.SelectFocus(Frame::SelectedPlane(), 8);
    avatar.Drag(0, WindowPoint(Point3D<float>(50, 150, 0)), viewing);
    ExpectNear(avatar.DragFrame().xAxis, Point3D<float>(1, 0, 0));
    context.SelectFocus(Frame::SelectedPlane(), 4 | 256);
    // On the origin the mouse gives no direction to turn towards.
    avatar.Drag(0, WindowPoint(avatar.frame.origin), viewing);
    ExpectNear(avatar.DragFrame().xAxis, Point3D<float>(1, 0, 0));

    // The release applies the turned frame.
    avatar.Drag(0, WindowPoint(Point3D<float>(50, 150, 0)), viewing);
    RegionWindow window;
    window.SetWorkflow(&context);
    UI::MouseEvent up;
    up.window = &window;
    bool redraw = false;
    avatar.GetWindowBehavior(0)->OnEndDrag(up, redraw);
    ExpectNear(avatar.frame.xAxis, Point3D<float>(half, half, 0));
    ExpectNear(avatar.frame.origin, Point3D<float>(100, 100, 0));
}

TEST_F(SlicePlaneFrame, TheWheelStepsTheViewsOwnPlaneWithinItsRange)
{
    RegionWindow window;
    window.SetWorkflow(&context);
    avatar.SetAvatarPoint(avatar.frame.origin);
    // The steps below count from here, hence the assertion. World y = 100 sits on slice 500 and,
    // as checked further down, z = 0 on slice 400.
    ASSERT_EQ(context.GetSelection(Frame::XZSlicePlane()), 500);
    UI::MouseWheelEvent wheel;
    wheel.window = &window;
    wheel.delta = 120;
    bool redraw = false;
    ISlicingAvatarBehavior::WindowBehavior2D& xz = *avatar.GetWindowBehavior(1);
    xz.OnMouseWheel(wheel, redraw);
    EXPECT_EQ(context.GetSelection(Frame::XZSlicePlane()), 501);
    // With Control or Shift held the wheel must leave the slice alone.
    for (int32_t keys : {int32_t(UI::kControlFlag), int32_t(UI::kShiftFlag)}) {
        wheel.flags = keys;
        xz.OnMouseWheel(wheel, redraw);
        EXPECT_EQ(context.GetSelection(Frame::XZSlicePlane()), 501);
    }
    wheel.flags = 0;
    wheel.delta = -120;
    xz.OnMouseWheel(wheel, redraw);
    EXPECT_EQ(context.GetSelection(Frame::XZSlicePlane()), 500);
    // The XZ view's wheel touches its own set only; the XY slice is where SetAvatarPoint put it.
    EXPECT_EQ(context.GetSelection(Frame::XYSlicePlane()), 400);

    // 800 is the upper end of the range, so a wheel turn upwards from there changes nothing.
    context.Select(Frame::XZSlicePlane(), 800, false);
    wheel.delta = 1;
    xz.OnMouseWheel(wheel, redraw);
    EXPECT_EQ(context.GetSelection(Frame::XZSlicePlane()), 800);
    // Without a slice the wheel does nothing (the avatar, which would answer the cleared set, is off).
    avatar.Disable();
    context.UnSelectAll(Frame::XZSlicePlane());
    xz.OnMouseWheel(wheel, redraw);
    EXPECT_EQ(context.GetSelection(Frame::XZSlicePlane()), -1);
}

TEST_F(SlicePlaneFrame, WindowsAttachLeaveAndStartDrags)
{
    RegionWindow window;
    // An index outside 0 to 2 or a null window is refused before any behaviour is added.
    EXPECT_FALSE(avatar.AttachToSliceWindow(&window, 3));
    EXPECT_FALSE(avatar.AttachToSliceWindow(&window, -1));
    EXPECT_FALSE(avatar.AttachToSliceWindow(nullptr, 0));
    EXPECT_TRUE(window.added.empty());
    EXPECT_TRUE(avatar.AttachToSliceWindow(&window, 2));
    EXPECT_EQ(window.added, std::vector<UI::IWindowBehavior*>{avatar.GetWindowBehavior(2)});
    EXPECT_TRUE(avatar.GetWindowBehavior(2)->WantsHoverMoves(&window));

    window.SetWorkflow(&context);
    UI::MouseEvent event;
    event.window = &window;
    bool redraw = false;
    context.SelectHover(Frame::SelectedPlane(), 2);
    context.SelectFocus(Frame::SelectedPlane(), 2);
    // Leaving the window clears hover and focus together, so no line stays lit and no later drag
    // finds an old item.
    avatar.GetWindowBehavior(0)->OnMouseLeave(event, redraw);
    EXPECT_EQ(context.GetHoverSelection(Frame::SelectedPlane()), -1);
    EXPECT_EQ(context.GetFocusSelection(Frame::SelectedPlane()), -1);

    // A drag start takes the hovered item as selection and focus, unless the avatar has no frame.
    context.SelectHover(Frame::SelectedPlane(), 7);
    avatar.hasFrame = false;
    // The refused start must leave the focus empty, or the next Drag would act on an item whose
    // drag never began.
    EXPECT_FALSE(avatar.GetWindowBehavior(0)->OnStartDrag(event, redraw));
    EXPECT_EQ(context.GetFocusSelection(Frame::SelectedPlane()), -1);
    avatar.hasFrame = true;
    EXPECT_TRUE(avatar.GetWindowBehavior(0)->OnStartDrag(event, redraw));
    EXPECT_EQ(context.GetFocusSelection(Frame::SelectedPlane()), 7);
    EXPECT_EQ(context.GetSelection(Frame::SelectedPlane()), 7);
}
