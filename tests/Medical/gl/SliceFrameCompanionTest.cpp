#include "../../UI/WindowFixture.h"
#include "FrameAvatar.h"
#include "MessagePump.h"

#include "GLUI/IGL/IGL2D.h"
#include "Workflow/SelectionContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

using namespace Tessarin;
using MedicalGLTest::ExpectNear;
using MedicalGLTest::FrameAvatar;
using Tools::Point3D;

namespace {

namespace Plane = ::SelectionSet_ISlicingAvatarBehavior;

// A slice view that draws nothing of its own; in its pixel projection a world point is (mouse x, mouse y - 1).
class CompanionSliceView : public UI::GL2D {
public:
    ~CompanionSliceView() override { Destroy(); }
    void OnRender() override
    {
        glClear(GL_COLOR_BUFFER_BIT);
        ++frames;
    }
    std::atomic<int> frames{0};
};

// The XY slice view of an avatar at (100, 100, 0) over a region of 30 x 60 x 90: its lines run 30 units from the
// origin, their extensions 210, its grips lie 200 pixels away; picks reach 10 pixels. The mouse goes in as window
// messages: the view's companion picks, hovers and selects, and its window layer hands the press and the moves to
// the slice behaviour that became the chosen one.
class SliceFrameThroughTheCompanion : public UITest::WindowTest {
protected:
    void SetUp() override
    {
        UITest::WindowTest::SetUp();
        UI::CreateWindowBehaviorSelectionSet(&context);
        avatar.frame.origin = Point3D<float>(100, 100, 0);
        ASSERT_TRUE(context.AttachBehavior(&avatar).IsTrue());
        avatar.UpdateSliceCount();
        avatar.SetDetailLevel(0, 2.0f);
        ASSERT_TRUE(view.Create(nullptr, UI::IWindow::FromHandle(m_host), UI::IWindow::Point(0, 0),
                                UI::IWindow::Point(800, 600)));
        view.SetWorkflow(&context);
        view.SetRegion(Tools::Box3D<float>(0, 0, 0, 30, 60, 90));
        ASSERT_TRUE(avatar.AttachToSliceWindow(&view, 0));
        view.Show(true);
        ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return view.frames.load() > 0; }));
    }
    void TearDown() override
    {
        view.GetRenderingCompanion().Stop();
        view.Destroy();
        UITest::WindowTest::TearDown();
    }

    void Send(UINT message, WPARAM keys, int x, int y)
    {
        SendMessageA(view.GetHandle(), message, keys, MAKELPARAM(x, y));
    }
    // The mouse rests at a point: the companion's hover pick runs once it has rested for 125 ms, and after the
    // context's release the frame part and, last, the slice behaviour as the tool are hovered.
    bool RestAt(int x, int y, int32_t item)
    {
        Send(WM_MOUSEMOVE, 0, x, y);
        const int32_t tool = avatar.GetWindowBehavior(0)->GetID();
        return LumivaneTest::PumpMessagesUntil([&] {
            return context.GetHoverSelection(Plane::SelectedPlane()) == item &&
                   context.GetHoverSelection(SelectionSet_IWindowBehavior::WindowBehavior()) == tool;
        });
    }
    int32_t Focus() { return context.GetFocusSelection(Plane::SelectedPlane()); }

    Workflow::SelectionContext context;
    FrameAvatar avatar;
    CompanionSliceView view;
};

}  // namespace

TEST_F(SliceFrameThroughTheCompanion, TheHoveredLineBecomesTheDragAndMovesTheOriginAcrossIt)
{
    ASSERT_TRUE(RestAt(200, 101, 2)) << "the extension of line 0";
    const int32_t behavior = avatar.GetWindowBehavior(0)->GetID();
    EXPECT_EQ(context.GetHoverSelection(SelectionSet_IWindowBehavior::WindowBehavior()), behavior);
    EXPECT_EQ(Focus(), -1);

    Send(WM_LBUTTONDOWN, MK_LBUTTON, 200, 101);
    EXPECT_EQ(Focus(), 2) << "the drag start takes the hovered item";
    EXPECT_EQ(context.GetSelection(SelectionSet_IWindowBehavior::WindowBehavior()), behavior);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 230, 141);
    ExpectNear(avatar.frame.origin, Point3D<float>(100, 140, 0));
    Send(WM_LBUTTONUP, 0, 230, 141);
    EXPECT_EQ(context.GetSelection(Plane::SelectedPlane()), 2) << "the press selected it";
    EXPECT_FALSE(avatar.GetWindowBehavior(0)->IsDragging(&view));

    // Leaving the view lets the plane selection's hover and focus go.
    auto* implementation = dynamic_cast<UI::IWindow*>(view.GetBridge());
    ASSERT_NE(implementation, nullptr);
    implementation->OnMouseLeave(UI::IWindow::Point(900, 10), 0);
    EXPECT_EQ(context.GetHoverSelection(Plane::SelectedPlane()), -1);
    EXPECT_EQ(Focus(), -1);
}

TEST_F(SliceFrameThroughTheCompanion, AHoveredGripTurnsTheFrameOnlyWhenTheButtonComesUp)
{
    ASSERT_TRUE(RestAt(100, 301, 4 | 256)) << "the plus grip of line 1";
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 100, 301);
    ASSERT_EQ(Focus(), 4 | 256);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 300, 301);
    const float half = std::sqrt(0.5f);
    EXPECT_NEAR(std::fabs(avatar.DragFrame().xAxis.x), half, 1e-3f);
    EXPECT_NEAR(std::fabs(avatar.DragFrame().xAxis.y), half, 1e-3f);
    ExpectNear(avatar.DragFrame().zAxis, Point3D<float>(0, 0, 1));
    // The avatar waits for the release.
    ExpectNear(avatar.frame.xAxis, Point3D<float>(1, 0, 0));
    Send(WM_LBUTTONUP, 0, 300, 301);
    ExpectNear(avatar.frame.xAxis, avatar.DragFrame().xAxis);
    ExpectNear(avatar.frame.origin, Point3D<float>(100, 100, 0));
}

TEST_F(SliceFrameThroughTheCompanion, TheWheelStepsThePlaneOnlyWithoutKeysAndAFramelessAvatarTakesNoDrag)
{
    ASSERT_TRUE(RestAt(200, 101, 2));
    avatar.SetAvatarPoint(avatar.frame.origin);
    const int32_t slice = context.GetSelection(Plane::XYSlicePlane());
    ASSERT_NE(slice, -1);
    for (WPARAM keys : {WPARAM(MK_CONTROL), WPARAM(MK_SHIFT)}) {
        SendMessageA(view.GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(keys, WHEEL_DELTA), MAKELPARAM(200, 101));
        EXPECT_EQ(context.GetSelection(Plane::XYSlicePlane()), slice) << keys;
    }
    SendMessageA(view.GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(200, 101));
    EXPECT_EQ(context.GetSelection(Plane::XYSlicePlane()), slice + 1);

    avatar.hasFrame = false;
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 200, 101);
    EXPECT_EQ(Focus(), -1);
    EXPECT_FALSE(avatar.GetWindowBehavior(0)->IsDragging(&view));
    Send(WM_LBUTTONUP, 0, 200, 101);
    EXPECT_EQ(context.GetSelection(Plane::SelectedPlane()), -1) << "the click found no frame and cleared the set";
}
