#include "WindowFixture.h"

#include <chrono>

using namespace UITest;

namespace {

using Clock = std::chrono::steady_clock;

// The time from start until the redraw timer's tick, or -1 when none came. The tick invalidates the window from the
// shared timer thread, and the loop that waits paints it valid again at once, along with paints of other causes:
// the timer itself is what is watched.
long MillisecondsUntilTick(Tessarin::UI::RedrawTimer& timer, Clock::time_point start)
{
    if (!LumivaneTest::PumpMessagesUntil([&] { return !timer.IsRunning(); }))
        return -1;
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

class WindowRedraws : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(MakeChild(m_window, 0, 0, 60, 40));
        m_window.Show(true);
        // Showing asks for a redraw of its own: it is let through first.
        LumivaneTest::PumpMessagesUntil([&] {
            return !m_window.Imp()->GetSlowRedrawTimer().IsRunning() &&
                   !m_window.Imp()->GetFastRedrawTimer().IsRunning();
        });
        Platform::Testing::RunUntilIdle();
        ValidateRect(m_window.GetHandle(), nullptr);
    }
    RecordingWindow m_window;
};

}  // namespace

TEST_F(WindowRedraws, RequestsWithinAnIntervalMergeIntoOneRedraw)
{
    const Clock::time_point start = Clock::now();
    m_window.RequestRedraw();
    Tessarin::Tools::SleepMilliseconds(10);
    m_window.RequestRedraw();
    EXPECT_GE(MillisecondsUntilTick(m_window.Imp()->GetSlowRedrawTimer(), start), 99);
    EXPECT_EQ(m_window.Imp()->GetSlowRedrawTimer().GetLastStart(), 100u);
    // The second request merged into the first tick: nothing more comes.
    LumivaneTest::PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(150));
    EXPECT_FALSE(m_window.Imp()->GetSlowRedrawTimer().IsRunning());

    const Clock::time_point fast = Clock::now();
    m_window.Invalidate();
    EXPECT_GE(MillisecondsUntilTick(m_window.Imp()->GetFastRedrawTimer(), fast), 4);
    EXPECT_EQ(m_window.Imp()->GetFastRedrawTimer().GetLastStart(), 5u);
}

TEST_F(WindowRedraws, TheFocusedWindowIsServedInHalfTheTime)
{
    HWND handle = m_window.GetHandle();
    SetFocus(handle);
    ASSERT_EQ(GetFocus(), handle);
    ValidateRect(handle, nullptr);
    const Clock::time_point start = Clock::now();
    m_window.RequestRedraw();
    EXPECT_GE(MillisecondsUntilTick(m_window.Imp()->GetSlowRedrawTimer(), start), 49);
    EXPECT_EQ(m_window.Imp()->GetSlowRedrawTimer().GetLastStart(), 50u);
    m_window.Invalidate();
    EXPECT_EQ(m_window.Imp()->GetFastRedrawTimer().GetLastStart(), 2u);
}

TEST_F(WindowRedraws, SwitchedOffRedrawsRequestNothingUntilSwitchedOn)
{
    HWND handle = m_window.GetHandle();
    SendMessageA(handle, WM_SETREDRAW, 0, 0);
    m_window.RequestRedraw();
    m_window.Invalidate();
    EXPECT_FALSE(m_window.Imp()->GetSlowRedrawTimer().IsRunning());
    EXPECT_FALSE(m_window.Imp()->GetFastRedrawTimer().IsRunning());
    SendMessageA(handle, WM_SETREDRAW, 1, 0);
    m_window.Invalidate();
    EXPECT_TRUE(m_window.Imp()->GetFastRedrawTimer().IsRunning());
    EXPECT_GE(MillisecondsUntilTick(m_window.Imp()->GetFastRedrawTimer(), Clock::now()), 0);
}

TEST_F(WindowRedraws, PaintRatesAreAveragedOverTheLastFivePaints)
{
    // Hidden windows, which are never painted meanwhile.
    RecordingWindow instant, other;
    ASSERT_TRUE(MakeChild(instant, 0, 50, 20, 20));
    instant.Imp()->AddPaintTime(0.0);
    EXPECT_FLOAT_EQ(instant.GetFrameRate(), 900.0f);

    ASSERT_TRUE(MakeChild(other, 0, 50, 20, 20));
    BaseImp& measured = *other.Imp();
    measured.AddPaintTime(10.0);
    measured.AddPaintTime(20.0);
    measured.AddPaintTime(40.0);
    EXPECT_FLOAT_EQ(other.GetFrameRate(), (100.0f + 50.0f + 25.0f) / 3.0f);
    for (int i = 0; i < 5; ++i)
        measured.AddPaintTime(1.0);
    EXPECT_FLOAT_EQ(other.GetFrameRate(), 1000.0f);

    // A real paint is timed too.
    RecordingWindow painted;
    ASSERT_TRUE(MakeChild(painted, 0, 80, 20, 20));
    painted.Show(true);
    InvalidateRect(painted.GetHandle(), nullptr, FALSE);
    UpdateWindow(painted.GetHandle());
    EXPECT_GT(painted.GetFrameRate(), 0.0f);
}

TEST_F(WindowRedraws, ATickAfterTheWindowWentAwayDoesNothing)
{
    auto* doomed = new RecordingWindow;
    ASSERT_TRUE(MakeChild(*doomed, 0, 0, 10, 10));
    doomed->RequestRedraw();
    doomed->Invalidate();
    delete doomed;
    LumivaneTest::PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(120));
}

TEST_F(WindowTest, ANewColourShowsOnlyOnceTheRedrawTimerFired)
{
    ColourWindow window;
    ASSERT_TRUE(MakeChild(window, 20, 10, 60, 40));
    window.Show(true);
    EXPECT_EQ(Platform::Testing::CaptureWindow(window.GetHandle()).At(30, 20), RGB(200, 30, 40));
    LumivaneTest::PumpMessagesUntil([&] {
        return !window.Imp()->GetSlowRedrawTimer().IsRunning() && !window.Imp()->GetFastRedrawTimer().IsRunning();
    });
    // A timer reads as stopped just before its tick invalidates the window, so let a late tick land and be painted
    // before the colour changes; otherwise its paint would show the new colour early.
    LumivaneTest::PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(150));
    Platform::Testing::RunUntilIdle();
    ASSERT_EQ(Platform::Testing::CaptureWindow(window.GetHandle()).At(30, 20), RGB(200, 30, 40));

    window.m_colourImp->colour = RGB(20, 160, 90);
    const Clock::time_point asked = Clock::now();
    window.RequestRedraw();
    const COLORREF before = Platform::Testing::CaptureWindow(window.GetHandle()).At(30, 20);
    // A machine too loaded to capture within the interval cannot tell the two apart.
    if (Clock::now() - asked < std::chrono::milliseconds(90)) {
        EXPECT_EQ(before, RGB(200, 30, 40));
    }
    // The tick lands a moment after the timer reads as stopped.
    LumivaneTest::PumpMessagesUntil([&] {
        return Platform::Testing::CaptureWindow(window.GetHandle()).At(30, 20) == RGB(20, 160, 90);
    });
    Platform::Testing::Image after = Platform::Testing::CaptureWindow(window.GetHandle());
    EXPECT_EQ(after.At(30, 20), RGB(20, 160, 90));
    EXPECT_EQ(after.width, 60);
}
