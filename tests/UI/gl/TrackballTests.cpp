#include "CurrentGLState.h"
#include "GLWindowFixture.h"
#include "MessagePump.h"
#include "Tools/ThreadEvent.h"
#include "GLUI/IGL/GLTrackball2D.h"
#include "GLUI/IGL/GLTrackball3D.h"
#include "GLUI/IGL/IGLWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using Tessarin::Tools::Box2D;
using Tessarin::Tools::Vector2D;
using Tessarin::UI::GLTrackball2D;
using Tessarin::UI::GLTrackball3D;
using Tessarin::UI::MouseEvent;

namespace {

using Matrix = std::array<double, 16>;

// Column-major product a x b, as GL multiplies. GL keeps its matrices in single precision.
Matrix Times(const Matrix& a, const Matrix& b)
{
    Matrix m{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                m[column * 4 + row] += a[k * 4 + row] * b[column * 4 + k];
    return m;
}

Matrix Translation(double x, double y, double z)
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

Matrix Scale(double s)
{
    return {s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1};
}

// Turns by the angle about the Y axis (axis 1) or the Z axis (axis 2), counter-clockwise looking down the axis.
Matrix Turn(double degrees, int axis)
{
    const double a = degrees * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    if (axis == 1)
        return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

void ExpectMatrix(const Matrix& actual, const Matrix& expected)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5) << "element " << i;
}

// A GL window without implementation. Its context work runs at once, reports not run (a context that cannot be
// begun), or waits on a thread of its own until the test lets it go.
class TrackballWindow : public Tessarin::UI::IGLWindow {
public:
    enum class Context { kInline, kNotRun, kHeld };

    ~TrackballWindow() override
    {
        release.Set();
        if (held.joinable())
            held.join();
    }
    Rectangle GetClientRectangle() override { return client; }
    void Invalidate(void*) override { ++redraws; }
    void RunInContext(void* record, int32_t kind, Tessarin::UI::GLCallback callback, bool, bool) override
    {
        if (context == Context::kHeld) {
            held = std::thread([this, record, kind, callback] {
                release.Wait();
                callback(record, kind, false);
                ++answered;
            });
            ++requests;
            return;
        }
        ++requests;
        callback(record, kind, context == Context::kNotRun);
        ++answered;
    }

    Rectangle client{0, 0, 400, 400};
    Context context = Context::kInline;
    std::atomic<int> requests{0};
    std::atomic<int> answered{0};
    std::atomic<int> redraws{0};
    std::thread held;
    Tessarin::Tools::ThreadEvent release{false};
};

// The eye 5 units back from a scene at (1, 2); an orthographic projection whose depth term is -1.25.
class Trackballs : public UIGLTest::CurrentGLState {
protected:
    void SetUp() override
    {
        UIGLTest::CurrentGLState::SetUp();
        LoadCamera(1.0, 9.0);
        trackball.SetWindow(&window);
        flat.SetWindow(&window);
        trackball.SetClock([this] { return now; });
    }
    void TearDown() override { trackball.StopSpin(&window); }

    // Near and far planes of the projection; its depth term is -(far + near) / (far - near).
    static void LoadCamera(double nearPlane, double farPlane)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, nearPlane, farPlane);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(kStart.data());
    }

    MouseEvent Event(int x, int y, int flags)
    {
        MouseEvent event;
        event.window = &window;
        event.windowSize = Vector2D<float>(float(window.client.GetWidth()), float(window.client.GetHeight()));
        event.flags = flags;
        event.position = Vector2D<int>(x, y);
        return event;
    }
    // Press, moves and (unless left out) the release, as the window delivers them; answers whether the last move
    // changed the camera.
    template <typename Trackball>
    bool Drag(Trackball& ball, int flags, std::initializer_list<Vector2D<int>> moves, bool release = true)
    {
        bool handled = false;
        ball.StartDrag(Event(200, 200, flags), handled);
        for (const Vector2D<int>& to : moves) {
            handled = false;
            ball.OnMouseMove(Event(to.x, to.y, flags), handled);
        }
        if (release) {
            bool ignored = false;
            ball.EndDrag(Event(moves.size() > 0 ? moves.end()[-1].x : 200, 200, 0), ignored);
        }
        return handled;
    }
    // Moves of 10 pixels 20 ms apart from (100, 200) in the window, released where the last one went.
    void QuickLeftDrag(int releaseDelay = 0, Tessarin::UI::IWindow* in = nullptr, int moves = 10)
    {
        auto at = [&](int x, int flags) {
            MouseEvent event = Event(x, 200, flags);
            if (in != nullptr)
                event.window = in;
            return event;
        };
        bool handled = false;
        trackball.StartDrag(at(100, 0x10), handled);
        for (int i = 1; i <= moves; ++i) {
            now += 20;
            trackball.OnMouseMove(at(100 + 10 * i, 0x10), handled);
        }
        now += releaseDelay;
        trackball.EndDrag(at(100 + 10 * moves, 0), handled);
    }

    static inline const Matrix kStart = Translation(1, 2, -5);

    TrackballWindow window;
    GLTrackball3D trackball;
    GLTrackball2D flat;
    int32_t now = 1000;
};

}  // namespace

TEST_F(Trackballs, ALeftDragTurnsAboutTheEyeAxisAcrossItAndTinyMovesDoNothing)
{
    EXPECT_TRUE(Drag(trackball, 0x10, {{300, 200}}));
    ExpectMatrix(Read(GL_MODELVIEW_MATRIX), Times(Turn(90, 1), kStart));
    // A middle drag of 100 pixels rolls by 90 degrees about the view direction.
    glLoadMatrixd(kStart.data());
    EXPECT_TRUE(Drag(trackball, 0x20, {{300, 200}}));
    ExpectMatrix(Read(GL_MODELVIEW_MATRIX), Times(Turn(90, 2), kStart));

    glLoadMatrixd(kStart.data());
    for (int flags : {0x10, 0x40}) {
        SCOPED_TRACE(flags);
        EXPECT_FALSE(Drag(trackball, flags, {{201, 200}}));
        EXPECT_FALSE(Drag(trackball, flags, {{199, 200}, {200, 199}}));
        ExpectMatrix(Read(GL_MODELVIEW_MATRIX), kStart);
    }
    // An empty client area moves nothing (and divides nothing by zero).
    window.client = Box2D<int>(0, 0, 0, 0);
    for (int flags : {0x10, 0x11, 0x20, 0x40})
        EXPECT_FALSE(Drag(trackball, flags, {{300, 260}})) << flags;
    for (int flags : {0x11, 0x20, 0x40})
        EXPECT_FALSE(Drag(flat, flags, {{300, 260}})) << flags;
    ExpectMatrix(Read(GL_MODELVIEW_MATRIX), kStart);
}

TEST_F(Trackballs, AControlDragZoomsAlongTheFirstAxisToPassThirtyPixels)
{
    // The projection's column 2 is (0, 0, -0.25, 0): a zoom of z moves its depth term by -0.25 z.
    const double depth = -1.25;
    Drag(trackball, 0x11, {{220, 210}}, false);
    EXPECT_NEAR(Read(GL_PROJECTION_MATRIX)[14], depth - 0.25 * (20.0 / 400 * 36), 1e-6) << "dx while undecided";
    bool handled = false;
    trackball.OnMouseMove(Event(225, 240, 0x11), handled);
    EXPECT_EQ(trackball.GetZoomAxis(), GLTrackball3D::kZoomAxisVertical);
    EXPECT_NEAR(Read(GL_PROJECTION_MATRIX)[14], depth - 0.25 * (40.0 / 400 * 36), 1e-6);
    trackball.OnMouseMove(Event(300, 240, 0x11), handled);
    EXPECT_NEAR(Read(GL_PROJECTION_MATRIX)[14], depth - 0.25 * (40.0 / 400 * 36), 1e-6) << "dy although dx grew";
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW) << "the matrix mode is given back";
    ExpectMatrix(Read(GL_MODELVIEW_MATRIX), kStart);
    trackball.EndDrag(Event(300, 240, 0), handled);

    trackball.StartDrag(Event(200, 200, 0x11), handled);
    EXPECT_EQ(trackball.GetZoomAxis(), GLTrackball3D::kZoomAxisOpen) << "decided anew at each drag";
    EXPECT_EQ(trackball.CommitZoomAxis(31, 40), 31.0);
    EXPECT_EQ(trackball.CommitZoomAxis(5, 90), 5.0);
    EXPECT_EQ(trackball.GetZoomAxis(), GLTrackball3D::kZoomAxisHorizontal);
}

TEST_F(Trackballs, PansAndWheelTurnsScaleWithTheProjectionsDepthTermButNeverBelowAFifth)
{
    struct Case {
        double nearPlane, farPlane, scale;
    };
    // Depth terms -1.25 and 0.
    for (const Case& c : {Case{1, 9, 1.25}, Case{-1, 1, 0.2}}) {
        SCOPED_TRACE(c.scale);
        LoadCamera(c.nearPlane, c.farPlane);
        const Matrix projection = Read(GL_PROJECTION_MATRIX);
        EXPECT_TRUE(Drag(trackball, 0x40, {{240, 180}}));
        ExpectMatrix(Read(GL_MODELVIEW_MATRIX), Times(Translation(0.1 * c.scale, 0.05 * c.scale, 0), kStart));
        glLoadMatrixd(kStart.data());
        EXPECT_TRUE(Drag(flat, 0x40, {{240, 180}}));
        // A 2-D pan goes four times as far.
        ExpectMatrix(Read(GL_MODELVIEW_MATRIX), Times(Translation(0.4 * c.scale, 0.2 * c.scale, 0), kStart));

        glLoadMatrixd(kStart.data());
        Tessarin::UI::MouseWheelEvent wheel;
        wheel.window = &window;
        wheel.delta = 120;
        bool handled = false;
        trackball.OnMouseWheel(wheel, handled);
        EXPECT_TRUE(handled);
        ExpectMatrix(Read(GL_PROJECTION_MATRIX), Times(projection, Translation(0, 0, -0.12 * c.scale)));
        ExpectMatrix(Read(GL_MODELVIEW_MATRIX), kStart);
    }
}

TEST_F(Trackballs, TheTwoDimensionalTrackballScalesWithinZeroAndAHundredAndNeverTurns)
{
    bool handled = false;
    flat.StartDrag(Event(200, 200, 0x10), handled);
    flat.Zoom(-20);
    ExpectMatrix(Read(GL_MODELVIEW_MATRIX), Times(Scale(0), kStart));
    flat.Zoom(990);
    ExpectMatrix(Read(GL_MODELVIEW_MATRIX), Times(Scale(100), kStart));
    flat.Zoom(5);
    ExpectMatrix(Read(GL_MODELVIEW_MATRIX), Times(Scale(1.5), kStart));
    flat.EndDrag(Event(200, 200, 0), handled);

    glLoadMatrixd(kStart.data());
    flat.Rotate(90, 1, 1);
    EXPECT_FALSE(Drag(flat, 0x10, {{300, 250}})) << "a left drag without Control does nothing";
    ExpectMatrix(Read(GL_MODELVIEW_MATRIX), kStart);
    EXPECT_TRUE(Drag(flat, 0x11, {{240, 210}}));
    ExpectMatrix(Read(GL_MODELVIEW_MATRIX), Times(Scale(1.0 + 0.1 * (40.0 / 400 * 36)), kStart));

    // The wheel scales by 0.999 per unit, never to zero or below, and one event by at most 25 notches.
    struct Case {
        int32_t delta;
        double scale;
    };
    for (const Case& c : {Case{120, std::pow(0.999, 120)}, Case{-120, std::pow(0.999, -120)},
                          Case{1000, std::pow(0.999, 1000)}, Case{2500, std::pow(0.999, 2500)},
                          Case{INT32_MAX, std::pow(0.999, 3000)}, Case{INT32_MIN, std::pow(0.999, -3000)}}) {
        SCOPED_TRACE(c.delta);
        glLoadMatrixd(kStart.data());
        Tessarin::UI::MouseWheelEvent wheel;
        wheel.window = &window;
        wheel.delta = c.delta;
        flat.OnMouseWheel(wheel, handled);
        ExpectMatrix(Read(GL_MODELVIEW_MATRIX), Times(Scale(c.scale), kStart));
    }
}

TEST_F(Trackballs, AQuickReleaseSpinsOnAtTheDragsLastSpeedUntilItHasSlowedDown)
{
    QuickLeftDrag();
    GLTrackball3D::SpinTimer& spin = trackball.GetSpinTimer();
    ASSERT_TRUE(spin.IsSpinning());
    EXPECT_EQ(spin.GetVelocity(), Vector2D<float>(10, 0));
    EXPECT_EQ(spin.GetPeriod(), 10u);
    EXPECT_EQ(spin.GetKeyMask(), 0x10);
    EXPECT_EQ(trackball.GetDragStartCounter(&window), 1) << "held up while spinning";
    EXPECT_EQ(trackball.GetCurrentKeyMask(&window), 0x10);

    // The ticks are delivered here, not by the timer thread: this thread runs no message loop.
    spin.OnTimer();
    EXPECT_EQ(spin.GetPosition(), Vector2D<float>(210, 200));
    ExpectMatrix(Read(GL_MODELVIEW_MATRIX), Times(Turn(110.0 / 400 * 360, 1), kStart));
    spin.OnTimer();
    EXPECT_NEAR(spin.GetPosition().x, 219.9f, 1e-4f);
    // The replayed cursor is rounded to 220.
    ExpectMatrix(Read(GL_MODELVIEW_MATRIX), Times(Turn(120.0 / 400 * 360, 1), kStart));

    float speed = 10.0f * 0.99f * 0.99f;
    int expectedTicks = 2;
    while (speed >= 0.25f) {
        speed *= 0.99f;
        ++expectedTicks;
    }
    int ticks = 2;
    while (spin.IsSpinning() && ticks < 1000) {
        spin.OnTimer();
        ++ticks;
    }
    EXPECT_EQ(ticks, expectedTicks);
    EXPECT_EQ(window.redraws.load(), ticks);
    EXPECT_EQ(trackball.GetDragStartCounter(&window), 0) << "released after";
    EXPECT_EQ(trackball.GetCurrentKeyMask(&window), 0);
    const Matrix last = Read(GL_MODELVIEW_MATRIX);
    spin.OnTimer();
    ExpectMatrix(Read(GL_MODELVIEW_MATRIX), last);
}

TEST_F(Trackballs, NoSpinAfterALateReleaseARightOrControlDragOrWithSpinningOff)
{
    QuickLeftDrag(300);
    EXPECT_FALSE(trackball.GetSpinTimer().IsSpinning()) << "no sample in the last 250 ms";
    for (int flags : {0x40, 0x11}) {
        bool handled = false;
        trackball.StartDrag(Event(100, 200, flags), handled);
        for (int i = 1; i <= 10; ++i) {
            now += 20;
            trackball.OnMouseMove(Event(100 + 10 * i, 200 + 10 * i, flags), handled);
        }
        trackball.EndDrag(Event(200, 300, 0), handled);
        EXPECT_FALSE(trackball.GetSpinTimer().IsSpinning()) << flags;
    }
    trackball.SetSpinEnabled(false);
    EXPECT_FALSE(trackball.GetSpinEnabled());
    QuickLeftDrag();
    EXPECT_FALSE(trackball.GetSpinTimer().IsSpinning());
    EXPECT_EQ(trackball.GetDragStartCounter(&window), 0) << "undone at once";
    EXPECT_EQ(trackball.GetCurrentKeyMask(&window), 0);

    // A spin in a window that is not a GL window does not start either.
    trackball.SetSpinEnabled(true);
    Tessarin::UI::IWindow plain;
    trackball.SetWindow(&plain);
    QuickLeftDrag(0, &plain, 3);
    EXPECT_FALSE(trackball.GetSpinTimer().IsSpinning());
    EXPECT_EQ(trackball.GetDragStartCounter(&plain), 0);
    trackball.OnDestroy(&plain);
}

TEST_F(Trackballs, AWheelTurnOrAContextThatCannotRunEndsOrSkipsTheSpinsTicks)
{
    QuickLeftDrag();
    Tessarin::UI::MouseWheelEvent wheel;
    wheel.window = &window;
    bool handled = false;
    trackball.OnMouseWheel(wheel, handled);
    EXPECT_FALSE(trackball.GetSpinTimer().IsSpinning());
    EXPECT_EQ(trackball.GetDragStartCounter(&window), 0);

    // A tick whose replay cannot run still ends its wait, and moves and redraws nothing.
    window.context = TrackballWindow::Context::kNotRun;
    glLoadMatrixd(kStart.data());
    QuickLeftDrag();
    const Matrix released = Read(GL_MODELVIEW_MATRIX);
    trackball.GetSpinTimer().OnTimer();
    EXPECT_EQ(window.answered.load(), 1);
    EXPECT_EQ(window.redraws.load(), 0);
    ExpectMatrix(Read(GL_MODELVIEW_MATRIX), released);
    EXPECT_TRUE(trackball.GetSpinTimer().IsSpinning()) << "the next tick tries again";

    // A window without implementation cannot begin a context at all.
    Tessarin::UI::IGLWindow bare;
    trackball.StopSpin(&window);
    trackball.SetWindow(&bare);
    QuickLeftDrag(0, &bare, 3);
    ASSERT_TRUE(trackball.GetSpinTimer().IsSpinning());
    trackball.GetSpinTimer().OnTimer();
    trackball.StopSpin(&bare);
    trackball.OnDestroy(&bare);
}

// The window layer keeps the window's context during a press, and the replay of a tick under way needs it: a
// drag start that waited for that tick would never return.
TEST_F(Trackballs, ADragStartDuringATickWhoseReplayWaitsReturnsAndTheLateReplayMovesNothing)
{
    window.context = TrackballWindow::Context::kHeld;
    QuickLeftDrag();
    ASSERT_TRUE(trackball.GetSpinTimer().IsSpinning());
    // A real tick, delivered by the shared timer thread, which now waits for its replay.
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return window.requests.load() > 0; }));
    const Matrix before = Read(GL_MODELVIEW_MATRIX);
    bool handled = false;
    EXPECT_TRUE(trackball.StartDrag(Event(50, 50, 0x10), handled));
    EXPECT_FALSE(trackball.GetSpinTimer().IsSpinning());
    EXPECT_EQ(trackball.GetDragStartCounter(&window), 1) << "the new drag's own count";
    window.release.Set();
    window.held.join();
    EXPECT_EQ(window.answered.load(), 1);
    ExpectMatrix(Read(GL_MODELVIEW_MATRIX), before);
    bool ignored = false;
    trackball.EndDrag(Event(50, 50, 0), ignored);
}

namespace {

// A 3-D window on the platform's windows, its trackball on the sample clock of the test.
class TrackballWindowTest : public UIGLTest::GLWindowTest {
protected:
    void Send(UINT message, WPARAM keys, int x, int y)
    {
        SendMessageA(window.GetHandle(), message, keys, MAKELPARAM(x, y));
    }
    Matrix WindowModelview()
    {
        Matrix m{};
        EXPECT_TRUE(window.Context()->BeginContext());
        glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
        window.Context()->EndContext();
        return m;
    }

    UIGLTest::Counting3D window;
    std::atomic<int32_t> now{1000};
};

}  // namespace

TEST_F(TrackballWindowTest, AQuickDragSpinsTheWindowsCameraOnTheTimerThreadUntilTheNextPress)
{
    ASSERT_TRUE(MakeGLChild(window, 0, 0, 200, 200));
    auto* trackball = dynamic_cast<GLTrackball3D*>(window.GetTrackball());
    ASSERT_NE(trackball, nullptr);
    trackball->SetClock([this] { return now.load(); });
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 50, 100);
    for (int i = 1; i <= 10; ++i) {
        now += 20;
        Send(WM_MOUSEMOVE, MK_LBUTTON, 50 + 10 * i, 100);
    }
    Send(WM_LBUTTONUP, 0, 150, 100);
    const Matrix released = WindowModelview();
    GLTrackball3D::SpinTimer& spin = trackball->GetSpinTimer();
    ASSERT_TRUE(spin.IsSpinning());
    EXPECT_EQ(trackball->GetDragStartCounter(&window), 1);
    // The ticks replay the drag in the window's context on its handler thread.
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return spin.GetPosition().x >= 200.0f; }));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 20, 20);
    EXPECT_FALSE(spin.IsSpinning());
    EXPECT_EQ(trackball->GetDragStartCounter(&window), 1) << "the press's own drag";
    // Each tick waits for its replay, so all but the last one have turned the camera on.
    const Matrix spun = WindowModelview();
    EXPECT_NE(spun, released);
    Send(WM_LBUTTONUP, 0, 20, 20);
    EXPECT_FALSE(spin.IsSpinning());
    EXPECT_EQ(trackball->GetDragStartCounter(&window), 0);
    Settle();
}
