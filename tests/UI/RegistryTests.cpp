/*
 * Checks the map from window handles to implementations, the temporary wrappers given out for
 * handles without an entry there, and the times of the last keyboard and mouse input. The
 * fixture's host window has no entry of its own, so it also serves as the foreign handle. The
 * input times are reached through static calls and outlive a single case, so the cases make their
 * own input before they measure.
 */
#include "WindowFixture.h"

#include "Tools/Clock.h"

#include <cstdlib>
#include <stdexcept>
#include <thread>

using namespace UITest;

namespace {

// A bare implementation for registry entries.
class LooseImp : public BaseImp {};

}  // namespace

using WindowRegistry = WindowTest;

TEST_F(WindowRegistry, EntriesAreReplacedAndRemovedByHandle)
{
    LooseImp first, second;
    HWND handle = m_host;
    Registry::AddMapReference(handle, &first);
    // A second entry for the same handle takes the place of the first; the two are not stacked.
    Registry::AddMapReference(handle, &second);
    EXPECT_EQ(Registry::FindBaseImp(handle), &second);
    // Not a window interface: answered as no window.
    EXPECT_EQ(BaseImp::FromHandle(handle), nullptr);
    // Removal goes by the handle alone: the entry holds second by now, yet passing first empties
    // it.
    Registry::RemoveMapReference(handle, &first);
    EXPECT_EQ(Registry::FindBaseImp(handle), nullptr);

    // A null on either side leaves no entry behind, and removing a null handle has to pass without
    // effect.
    Registry::AddMapReference(nullptr, &first);
    Registry::AddMapReference(handle, nullptr);
    EXPECT_EQ(Registry::FindBaseImp(nullptr), nullptr);
    EXPECT_EQ(Registry::FindBaseImp(handle), nullptr);
    Registry::RemoveMapReference(nullptr, &first);
}

TEST_F(WindowRegistry, AForeignHandleIsWrappedOnceAndSurvivesTheCleanup)
{
    IWindow* temporary = IWindow::FromHandle(m_host);
    ASSERT_NE(temporary, nullptr);
    // The wrapper is kept until the cleanup, so asking twice gives the same pointer, although the
    // registry's own map stays empty for this handle.
    EXPECT_EQ(IWindow::FromHandle(m_host), temporary);
    EXPECT_EQ(temporary->GetHandle(), m_host);
    EXPECT_TRUE(temporary->IsVisible());
    EXPECT_EQ(Registry::FindBaseImp(m_host), nullptr);
    Registry::CleanupTemporaries();
    // Dropping a wrapper must not destroy the window behind it, which somebody else created.
    EXPECT_TRUE(IsWindow(m_host));
    EXPECT_TRUE(IsWindowVisible(m_host));

    // Registered windows answer themselves; null and dead handles nothing.
    RecordingWindow window;
    ASSERT_TRUE(MakeChild(window, 0, 0, 20, 20));
    EXPECT_EQ(IWindow::FromHandle(window.GetHandle()), window.Imp());
    EXPECT_EQ(IWindow::FromHandle(nullptr), nullptr);
    // Creating and destroying a window yields a handle value that was once valid and no longer is.
    HWND dead = CreateWindowExA(0, "UITestHost", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(dead);
    EXPECT_EQ(IWindow::FromHandle(dead), nullptr);
    EXPECT_EQ(IWindow::GetFocusWindow(), nullptr);
}

TEST(WindowRegistryExit, AForeignHandleStillWrappedAtExitEndsTheProgramCleanly)
{
    // This style starts the test program afresh for the child process, so wrappers left by earlier
    // cases play no part.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 3 marks a failed setup and leaves through _Exit, which skips static destructors.
    // Only std::exit runs them, so code 0 means that their teardown went through with the wrapper
    // still there.
    EXPECT_EXIT(
        {
            HWND foreign = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
            if (foreign == nullptr || IWindow::FromHandle(foreign) == nullptr)
                std::_Exit(3);
            // The window goes; its temporary wrapper is left to the singletons' own end at exit.
            DestroyWindow(foreign);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(InputTimes, TheLaterOfKeyboardAndMouseInput)
{
    Registry::RecordKeyboardInput();
    Tessarin::Tools::SleepMilliseconds(250);
    Registry::RecordMouseInput();
    Tessarin::Tools::SleepMilliseconds(50);
    // The argument is a set of bits: 1 for the keyboard, 2 for the mouse. With the keyboard about
    // 300 ms back and the mouse about 50, asking for 3 gives about 50, and asking for 0 gives 0.
    const uint32_t both = IWindow::GetTimeSinceLastInput(3);
    const uint32_t keyboard = IWindow::GetTimeSinceLastInput(1);
    const uint32_t mouse = IWindow::GetTimeSinceLastInput(2);
    EXPECT_GE(both, 50u);
    EXPECT_LT(both, 250u);
    EXPECT_GE(keyboard, 300u);
    // The 5 ms leave room for the separate readings: 50 against 300 - 250 + 5 = 55.
    EXPECT_LE(mouse, keyboard - 250u + 5u);
    EXPECT_EQ(IWindow::GetTimeSinceLastInput(0), 0u);
}

TEST_F(WindowRegistry, KeysAndClicksAreStampedWhereverTheyGo)
{
    RecordingWindow window;
    ASSERT_TRUE(MakeChild(window, 0, 0, 50, 50));
    window.Show(true);
    Tessarin::Tools::SleepMilliseconds(30);
    // A key sent to the unregistered host stamps nothing, so the 30 ms slept still show. The same
    // key sent to the registered window starts the time anew.
    SendMessageA(m_host, WM_KEYDOWN, 'A', 0);
    EXPECT_GE(IWindow::GetTimeSinceLastInput(1), 30u);
    SendMessageA(window.GetHandle(), WM_KEYDOWN, 'A', 0);
    EXPECT_LT(IWindow::GetTimeSinceLastInput(1), 30u);
    Tessarin::Tools::SleepMilliseconds(30);
    SendMessageA(window.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_LT(IWindow::GetTimeSinceLastInput(2), 30u);
    // A move that repeats the last one is no input.
    SendMessageA(window.GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(7, 7));
    Tessarin::Tools::SleepMilliseconds(30);
    // The position is still (7, 7), so the mouse time keeps running from the first move.
    SendMessageA(window.GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(7, 7));
    EXPECT_GE(IWindow::GetTimeSinceLastInput(2), 30u);
    EXPECT_EQ(Registry::GetLastMouseWindow(), window.GetHandle());
}
