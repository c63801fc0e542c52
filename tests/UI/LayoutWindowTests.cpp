#include "TraceRecorder.h"
#include "WindowFixture.h"

#include "UI/BridgeToWin32/BaseImp.h"
#include "UI/PivraLayout.h"

#include <algorithm>
#include <stdexcept>

using namespace UITest;
using Tessarin::Pivra::Attributes;
using Tessarin::Pivra::Configuration2D;
using Tessarin::Pivra::Region2D;
using Tessarin::Tools::Box2D;
using Tessarin::Tools::Vector2D;
using Tessarin::UI::PivraLayout;

namespace {

// The windows that one application of a batch moved, in order; a null entry marks each batch's end.
std::vector<HWND> g_layoutMoves;

HDWP LayoutBegin(int count)
{
    return BeginDeferWindowPos(count);
}
HDWP LayoutDefer(HDWP batch, HWND window, HWND after, int x, int y, int width, int height, UINT flags)
{
    // Logged before the call, so a move that Win32 refuses is listed as well.
    g_layoutMoves.push_back(window);
    return DeferWindowPos(batch, window, after, x, y, width, height, flags);
}
BOOL LayoutEnd(HDWP batch)
{
    // The mark goes in before the windows move, so a move deferred by a hook during the call would
    // be listed behind it.
    g_layoutMoves.push_back(nullptr);
    return EndDeferWindowPos(batch);
}

// What a workflow adds to a layout, reduced to nothing.
class WindowLayout : public PivraLayout {
public:
    int32_t OnMoveFocus(int32_t) override { return kNotInside; }
    bool OnHasFocus() override { return false; }
    void OnFontScale(float) override {}
};

// A host window of 600 x 450 whose layout splits it into two child windows side by side: one configuration
// designed at (400, 300) and (800, 600), so that at 600 x 450 the column divider sits at x = 300.
class LayoutWindows : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(MakeChild(m_hostWindow, 0, 0, 600, 450));
        ASSERT_TRUE(MakeChild(m_left, 0, 0, 10, 10, &m_hostWindow));
        ASSERT_TRUE(MakeChild(m_right, 20, 0, 10, 10, &m_hostWindow));
        // AddConfiguration and AddRegion return ids; the objects have to be looked up before they
        // can be changed.
        Configuration2D& configuration = *m_layout.FindConfiguration(m_layout.AddConfiguration(Attributes("split")));
        configuration.SetReferenceSizes(Vector2D<float>(400, 300), Vector2D<float>(800, 600));
        // The columns share the width equally, so the divider is at 200 for a width of 400 and at
        // 400 for 800; a width of 600 lies halfway between and gives 300.
        const Box2D<float> designs[3] = {Box2D<float>(0, 0, 400, 300), Box2D<float>(0, 0, 800, 600),
                                         Box2D<float>(0, 0, 800, 600)};
        m_region = configuration.FindRegion(configuration.AddRegion(2, 1, designs, Attributes("grid")));
        m_region->SetWidget(0, 0, &m_left);
        m_region->SetWidget(1, 0, &m_right);
        m_layout.Finalize();
        m_layout.SetActiveConfiguration(0);
        // No layout call follows in this function, yet the tests find the children already placed
        // for 600 x 450.
        m_layout.SetRectangle(Box2D<int>(0, 0, 600, 450));
        m_hostWindow.AddBehavior(&m_layout.GetDynamicLayoutBehavior());
        // The log is global and would otherwise still hold the moves of the test before.
        g_layoutMoves.clear();
        // The call returns the set in use until now, which TearDown puts back. InvalidateRect goes
        // in unwrapped because the tests do not count repaints.
        m_previous = Registry::SetDeferredPositioning({&LayoutBegin, &LayoutDefer, &LayoutEnd, &InvalidateRect});
    }
    void TearDown() override
    {
        Registry::SetDeferredPositioning(m_previous);
        WindowTest::TearDown();
    }

    void Send(UINT message, WPARAM keys, int x, int y)
    {
        // SendMessage returns only after the window has handled the message, so a test can check
        // the result on the next line. The x coordinate goes into the low word and y into the high
        // word.
        SendMessageA(m_hostWindow.GetHandle(), message, keys, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
    // The columns touch without a gap, so the left edge of the right child is the divider.
    int Divider() { return m_right.GetPosition().GetX(); }

    // The layout outlives the windows: the host holds its drag behaviour.
    WindowLayout m_layout;
    // Members are destroyed in reverse order, so the windows have to stay below m_layout; the
    // children then go before their host.
    RecordingWindow m_hostWindow;
    RecordingWindow m_left;
    RecordingWindow m_right;
    Region2D* m_region = nullptr;
    Registry::DeferredPositioning m_previous{};
};

}  // namespace

TEST_F(LayoutWindows, APassMovesTheChildWindowsInOneBatchAtTheOutermostPop)
{
    ASSERT_EQ(m_left.GetPosition(), IWindow::Rectangle(0, 0, 300, 450));
    ASSERT_EQ(Divider(), 300);
    // While the depth is above zero the pass only queues its moves, which is why the log is empty
    // and the divider still at 300 until the pop.
    IWindow::PushOptimizeResizeForThread();
    m_layout.SetRectangle(Box2D<int>(0, 0, 800, 600));
    m_layout.LayoutActiveConfiguration();
    EXPECT_TRUE(g_layoutMoves.empty());
    EXPECT_EQ(Divider(), 300);
    IWindow::PopOptimizeResizeForThread();
    // The batch is ordered by handle value and not by column, so the expected order is worked out
    // from the handles.
    EXPECT_EQ(g_layoutMoves, (std::vector<HWND>{std::min(m_left.GetHandle(), m_right.GetHandle()),
                                                std::max(m_left.GetHandle(), m_right.GetHandle()), nullptr}));
    EXPECT_EQ(m_left.GetPosition(), IWindow::Rectangle(0, 0, 400, 600));
    EXPECT_EQ(m_right.GetPosition(), IWindow::Rectangle(400, 0, 400, 600));
    EXPECT_EQ(BaseImp::GetOptimizeResizeDepthForThread(), 0);
}

TEST_F(LayoutWindows, APressOnADividerAndADragMoveItAndLayOutAgain)
{
    // The press is 2 pixels right of the divider at 300, close enough to take hold of it. That
    // offset is kept during the drag: pointer 352 gives 350, and pointer 250 gives 248.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 302, 100);
    EXPECT_TRUE(m_layout.GetDynamicLayoutBehavior().GetGrab().valid);
    EXPECT_TRUE(g_layoutMoves.empty());
    Send(WM_MOUSEMOVE, MK_LBUTTON, 352, 110);
    // The divider keeps its distance to the pointer; both windows move in one batch.
    EXPECT_NEAR(Divider(), 350, 1);
    EXPECT_EQ(m_left.GetPosition().GetWidth(), Divider());
    EXPECT_EQ(m_right.GetPosition().GetX() + m_right.GetPosition().GetWidth(), 600);
    // Two moves and one end mark; a batch for each window would give four entries.
    EXPECT_EQ(g_layoutMoves.size(), 3u);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 250, 110);
    EXPECT_NEAR(Divider(), 248, 1);
    Send(WM_LBUTTONUP, 0, 250, 110);
    EXPECT_FALSE(m_layout.GetDynamicLayoutBehavior().GetGrab().valid);

    // Without the button the pointer only hovers; the moved divider stays until the design is restored.
    g_layoutMoves.clear();
    Send(WM_MOUSEMOVE, 0, 400, 110);
    EXPECT_TRUE(g_layoutMoves.empty());
    EXPECT_NEAR(Divider(), 248, 1);
    // Finalize drops the dragged position and returns to the design, but the windows follow only
    // with the next layout pass.
    m_layout.Finalize();
    m_layout.LayoutActiveConfiguration();
    EXPECT_EQ(Divider(), 300);
}

TEST_F(LayoutWindows, APressElsewhereMovesNothing)
{
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 100, 100);
    EXPECT_FALSE(m_layout.GetDynamicLayoutBehavior().GetGrab().valid);
    // The pointer crosses the divider with the button down; only a press on the divider itself
    // takes hold of it.
    Send(WM_MOUSEMOVE, MK_LBUTTON, 300, 100);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 350, 120);
    Send(WM_LBUTTONUP, 0, 350, 120);
    EXPECT_TRUE(g_layoutMoves.empty());
    EXPECT_EQ(Divider(), 300);

    // A behaviour without a layout takes no press at all.
    m_layout.GetDynamicLayoutBehavior().SetLayout(nullptr);
    // This press hits the divider exactly, so only the missing layout can be the reason that
    // nothing is grabbed.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 300, 100);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 350, 100);
    EXPECT_EQ(Divider(), 300);
    EXPECT_FALSE(m_layout.GetDynamicLayoutBehavior().GetGrab().valid);
}

TEST_F(LayoutWindows, HoveringTracesTheDividerUnderThePointer)
{
    LumivaneTest::TraceRecorder trace;
    const std::string id = std::to_string(m_layout.GetDynamicLayoutBehavior().GetID());
    Send(WM_MOUSEMOVE, 0, 303, 40);
    Send(WM_MOUSEMOVE, 0, 100, 40);
    // At x = 303 the divider at 300 is near enough to be named with its region and position; at x
    // = 100 the line holds the pointer alone.
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{
                                 id + ": (303, 40) : [" + std::to_string(m_region->GetID()) + ", 0, -1 : 300.00 0.00]\r\n",
                                 id + ": (100, 40)\r\n"}));
    EXPECT_TRUE(g_layoutMoves.empty());
    trace.Clear();
    m_layout.GetDynamicLayoutBehavior().SetLayout(nullptr);
    Send(WM_MOUSEMOVE, 0, 301, 40);
    EXPECT_EQ(trace.Count(), 0u);
}

TEST_F(LayoutWindows, AHookThatThrowsWhileTheBatchIsAppliedLeavesThroughTheScope)
{
    ThrowingWindow thrower;
    ASSERT_TRUE(MakeChild(thrower, 0, 0, 10, 10, &m_hostWindow));
    thrower.armed = true;
    // SetPosition only queues the move, so the hook runs and throws when the scope closes. The
    // exception therefore leaves a destructor, which C++ allows only if that destructor is
    // declared noexcept(false).
    EXPECT_THROW(
        {
            Tessarin::UI::OptimizeResizeScope batch;
            thrower.SetPosition(IWindow::Rectangle(0, 0, 30, 30));
        },
        std::runtime_error);
    // Already on the way out with an exception of its own, the scope lets that one go on.
    EXPECT_THROW(
        {
            Tessarin::UI::OptimizeResizeScope batch;
            thrower.SetPosition(IWindow::Rectangle(0, 0, 40, 40));
            throw std::logic_error("inside");
        },
        std::logic_error);
    thrower.armed = false;
    // Both scopes ended by an exception and still gave back their level; a level left over would
    // hold up later moves on this thread.
    EXPECT_EQ(BaseImp::GetOptimizeResizeDepthForThread(), 0);
    // The second move was carried out although the block was left by an exception.
    EXPECT_EQ(thrower.GetPosition(), IWindow::Rectangle(0, 0, 40, 40));
}
