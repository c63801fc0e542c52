/*
 * Checks which wheel and drag input the two trackballs take and which they leave to others. The
 * fixture makes an offscreen context current and records its projection and modelview matrices;
 * the tests then pass hand-made events straight to the handlers and compare the matrices read
 * back. The solid trackball's wheel shows in the projection, the slice trackball's in the
 * modelview matrix.
 */
#include "OffscreenGL.h"

#include "Medical/Viewing/Trackballs.h"
#include "GLUI/IGL/IGLWindow.h"

#include <array>
#include <cmath>

using namespace Tessarin;

namespace {

using TrackballMatrix = std::array<double, 16>;

// GL returns the matrix column by column, so element 0 is the x scale. Comparing two such arrays
// is exact, which suits checks that nothing was touched.
TrackballMatrix ReadTrackballMatrix(GLenum which)
{
    TrackballMatrix m{};
    glGetDoublev(which, m.data());
    return m;
}

class TrackballView : public UI::IGLWindow {
public:
    // Matches the windowSize given to the mouse events, so position 200 is the middle of the view.
    Rectangle GetClientRectangle() override { return Rectangle(0, 0, 400, 400); }
};

// The scene 5 units in front of the eye, seen through an orthographic projection.
class MedicalTrackballs : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(offscreen.MakeCurrent());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, 1, 9);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // A depth of 5 is midway between the near plane at 1 and the far plane at 9.
        glTranslated(1, 2, -5);
        modelview = ReadTrackballMatrix(GL_MODELVIEW_MATRIX);
        projection = ReadTrackballMatrix(GL_PROJECTION_MATRIX);
        solid.SetWindow(&window);
        slice.SetWindow(&window);
    }
    // The context is released from the thread before the offscreen member is destroyed.
    void TearDown() override { wglMakeCurrent(nullptr, nullptr); }

    UI::MouseWheelEvent Wheel(int flags)
    {
        UI::MouseWheelEvent wheel;
        wheel.window = &window;
        wheel.flags = flags;
        wheel.delta = 120;
        return wheel;
    }
    UI::MouseEvent Event(int x, int flags)
    {
        UI::MouseEvent event;
        event.window = &window;
        event.windowSize = Tools::Vector2D<float>(400, 400);
        event.flags = flags;
        event.position = Tools::Vector2D<int>(x, 200);
        return event;
    }

    GLTest::OffscreenContext offscreen{8, 8};
    TrackballView window;
    Medical::Trackball3D solid;
    Medical::Trackball2D slice;
    TrackballMatrix modelview{};
    TrackballMatrix projection{};
};

}  // namespace

TEST_F(MedicalTrackballs, ShiftLeavesTheWheelToTheSlicesAndTheSliceViewsScaleOnlyWithControl)
{
    bool handled = false;
    solid.OnMouseWheel(Wheel(UI::kShiftFlag), handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(ReadTrackballMatrix(GL_PROJECTION_MATRIX), projection);
    solid.OnMouseWheel(Wheel(0), handled);
    EXPECT_TRUE(handled);
    EXPECT_NE(ReadTrackballMatrix(GL_PROJECTION_MATRIX), projection);

    for (int flags : {0, int(UI::kShiftFlag), int(UI::kControlFlag | UI::kShiftFlag)}) {
        // An earlier call left this true, and a handler that ignores the wheel does not have to
        // clear it.
        handled = false;
        slice.OnMouseWheel(Wheel(flags), handled);
        EXPECT_FALSE(handled) << flags;
        EXPECT_EQ(ReadTrackballMatrix(GL_MODELVIEW_MATRIX), modelview) << flags;
    }
    slice.OnMouseWheel(Wheel(UI::kControlFlag), handled);
    EXPECT_TRUE(handled);
    // The modelview began as a pure translation with an x scale of 1, so the element is the zoom
    // itself: 0.999^120, about 0.887.
    EXPECT_NEAR(ReadTrackballMatrix(GL_MODELVIEW_MATRIX)[0], std::pow(0.999, 120), 1e-6) << "one notch of 120";
}

TEST_F(MedicalTrackballs, TheSliceTrackballDoesNotRollAndBothRefuseADragWithShift)
{
    bool handled = false;
    ASSERT_TRUE(slice.StartDragUnlessShift(Event(200, UI::kMiddleButtonFlag), handled));
    EXPECT_TRUE(slice.IsDragging(&window));
    slice.OnMouseMove(Event(300, UI::kMiddleButtonFlag), handled);
    EXPECT_EQ(ReadTrackballMatrix(GL_MODELVIEW_MATRIX), modelview) << "a middle drag does not roll a slice";
    // Ending this drag first lets the later checks speak for the shifted press alone.
    slice.EndDrag(Event(300, 0), handled);

    const UI::MouseEvent shifted = Event(200, UI::kLeftButtonFlag | UI::kShiftFlag);
    EXPECT_FALSE(solid.StartDragUnlessShift(shifted, handled));
    EXPECT_FALSE(slice.StartDragUnlessShift(shifted, handled));
    EXPECT_FALSE(solid.IsDragging(&window));
    EXPECT_FALSE(slice.IsDragging(&window));
    // The same press without Shift does start a drag, so Shift is what caused the refusal above.
    EXPECT_TRUE(solid.StartDragUnlessShift(Event(200, UI::kLeftButtonFlag), handled));
    EXPECT_TRUE(solid.IsDragging(&window));
    solid.EndDrag(Event(200, 0), handled);
}
