#pragma once

#include "../MessageRecorder.h"
#include "Platform/Display.h"
#include "Platform/Testing.h"

// GoogleTest before Xlib: Xlib's macros (None, Bool, Status) would rename what GoogleTest declares.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace PlatformDisplayTest {

// Runs the calling thread's messages until the condition holds. The bound only keeps a broken test from hanging:
// a loaded machine can hold up the X server and our loop for many seconds.
inline bool PumpUntil(const std::function<bool()>& condition)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        Platform::Testing::RunUntilIdle();
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The test's own view of the X server: what a person (or a window manager) sees and does there.
class XServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name)
            GTEST_SKIP() << "no X server: $DISPLAY is not set (scripts/run-tests.sh starts Xvfb)";
        ASSERT_EQ(Platform::StartDisplay(), Platform::DisplayKind::X11) << "the X server " << name << " did not open";
        m_x = XOpenDisplay(name);
        ASSERT_NE(m_x, nullptr);
        PlatformTest::MessageRecorder::Instance().Clear();
        Platform::Testing::ResetInput();
    }
    void TearDown() override
    {
        if (m_window)
            DestroyWindow(m_window);
        Platform::Testing::RunUntilIdle();
        if (m_x)
            XCloseDisplay(m_x);
    }

    HWND MakeWindow(const char* title, RECT rect, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE)
    {
        m_window = CreateWindowExA(0, PlatformTest::RecordingClass(), title, style, rect.left, rect.top,
                                   rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr,
                                   nullptr);
        return m_window;
    }

    // The top-level X window with the given name, 0 when there is none.
    Window FindByName(const std::string& title)
    {
        XSync(m_x, False);
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (!XQueryTree(m_x, DefaultRootWindow(m_x), &root, &parent, &children, &count))
            return 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(m_x, children[i], &name) && name) {
                if (title == name)
                    found = children[i];
                XFree(name);
            }
        }
        if (children)
            XFree(children);
        return found;
    }

    Window WaitForWindow(const std::string& title)
    {
        Window found = 0;
        PumpUntil([&] { return (found = FindByName(title)) != 0 && IsMapped(found); });
        return found;
    }

    bool IsMapped(Window window)
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(m_x, window, &attributes) && attributes.map_state == IsViewable;
    }

    RECT Geometry(Window window)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_x, window, &attributes);
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(m_x, window, DefaultRootWindow(m_x), 0, 0, &x, &y, &child);
        return RECT{x, y, x + attributes.width, y + attributes.height};
    }

    // What a window manager sends when the person closes the window.
    void SendWindowManagerClose(Window window)
    {
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = window;
        close.xclient.message_type = XInternAtom(m_x, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] = static_cast<long>(XInternAtom(m_x, "WM_DELETE_WINDOW", False));
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_x, window, False, NoEventMask, &close);
        XFlush(m_x);
    }

    void FakeKey(KeySym symbol, bool down)
    {
        XTestFakeKeyEvent(m_x, XKeysymToKeycode(m_x, symbol), down ? True : False, CurrentTime);
        XFlush(m_x);
    }

    Display* m_x = nullptr;
    HWND m_window = nullptr;
};

}  // namespace PlatformDisplayTest
