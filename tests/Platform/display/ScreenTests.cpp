/*
 * Compares what the X server really shows for a window with what the platform layer believes it
 * painted. Each test creates a window, waits until the server has it mapped, then reads its pixels
 * back through xwd and checks them against a capture or against the colours just drawn. Because
 * the server works on its own time, the pixel checks run inside PumpUntil, which keeps handling
 * the thread's messages between attempts. The button test also sends a faked click through the
 * server and follows it back to the parent's WM_COMMAND.
 */
#include "X11Support.h"
#include "XwdImage.h"

#include "Platform/Controls.h"
#include "Platform/Gdi.h"

using namespace PlatformDisplayTest;

namespace {

// Paints two solid halves and a line of text, and leaves every other message to the recording
// procedure. The halves give areas of known colour, while the text adds detail that only a full
// pixel comparison covers.
LRESULT PaintedProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return PlatformTest::RecordingProcedure(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    // BeginPaint marks the area as painted; without it and the matching EndPaint the window would
    // go on asking for WM_PAINT.
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    // The halves share the edge at right / 2, so no column is left unpainted: a client area of 160
    // by 90 gives columns 0 to 79 and 80 to 159.
    RECT halves[2] = {{0, 0, client.right / 2, client.bottom}, {client.right / 2, 0, client.right, client.bottom}};
    const COLORREF colors[2] = {RGB(200, 30, 40), RGB(20, 160, 90)};
    for (int i = 0; i < 2; ++i) {
        HBRUSH brush = CreateSolidBrush(colors[i]);
        FillRect(dc, &halves[i], brush);
        DeleteObject(brush);
    }
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 10, 10, "Lumivane", 8);
    EndPaint(window, &paint);
    return 0;
}

// The static initialiser runs once, so the class is registered on the first call and later calls
// only return the name.
const char* PaintedClass()
{
    static const char* name = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = PaintedProcedure;
        windowClass.lpszClassName = "DisplayTestPainted";
        RegisterClassA(&windowClass);
        return "DisplayTestPainted";
    }();
    return name;
}

}  // namespace

using X11Screens = XServerFixture;

TEST_F(X11Screens, WhatIsOnTheServerIsWhatTheWindowPainted)
{
    m_window = CreateWindowExA(0, PaintedClass(), "Lumivane screenshot", WS_POPUP | WS_VISIBLE, 40, 50, 160, 90,
                               nullptr, nullptr, nullptr, nullptr);
    Window shown = WaitForWindow("Lumivane screenshot");
    ASSERT_NE(shown, 0u);
    Platform::Testing::Image captured = Platform::Testing::CaptureWindow(m_window);
    ASSERT_EQ(captured.width, 160);
    // The server may show the window before all of it has been put there: read it until it is complete.
    XwdImage onScreen;
    // -1 means that no picture of the right size has been read yet, which keeps a failing xwd
    // apart from a picture with wrong pixels.
    int differing = -1;
    PumpUntil([&] {
        // The sizes must agree before the loops run, since At does not check its coordinates.
        if (!XwdImage::Take(shown, onScreen) || onScreen.width != captured.width || onScreen.height != captured.height)
            return false;
        differing = 0;
        for (int y = 0; y < captured.height; ++y)
            for (int x = 0; x < captured.width; ++x)
                differing += onScreen.At(x, y) != captured.At(x, y);
        return differing == 0;
    });
    ASSERT_GE(differing, 0) << "xwd could not read the window";
    EXPECT_EQ(differing, 0);
    // Both points lie well below the text, which starts at y 10, and on either side of the split
    // at x 80. Fixed colours are needed here because two equally blank pictures would also have
    // matched.
    EXPECT_EQ(onScreen.At(5, 80), RGB(200, 30, 40));
    EXPECT_EQ(onScreen.At(150, 80), RGB(20, 160, 90));
}

TEST_F(X11Screens, AButtonOnScreenLooksAsCapturedAndAnswersAClick)
{
    HWND window = MakeWindow("Lumivane button", RECT{100, 100, 400, 300});
    ASSERT_NE(window, nullptr);
    HWND button = CreateWindowExA(0, "BUTTON", "Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 100, 30,
                                  window, reinterpret_cast<HMENU>(static_cast<intptr_t>(42)), nullptr, nullptr);
    ASSERT_NE(button, nullptr);
    Window shown = WaitForWindow("Lumivane button");
    ASSERT_NE(shown, 0u);

    // The button's pixels on the server, cut out where the button sits in its window, are the captured ones.
    RECT windowRect, buttonRect;
    GetWindowRect(window, &windowRect);
    GetWindowRect(button, &buttonRect);
    // xwd reads the whole top-level window, so the button's place in that picture is the distance
    // between the two upper left corners, both in screen coordinates.
    int left = buttonRect.left - windowRect.left, top = buttonRect.top - windowRect.top;
    Platform::Testing::Image captured = Platform::Testing::CaptureWindow(button);
    ASSERT_EQ(captured.width, 100);
    XwdImage onScreen;
    auto matches = [&] {
        // A failed or too narrow picture only means another try; the first differing pixel ends
        // the attempt in the same way.
        if (!XwdImage::Take(shown, onScreen) || onScreen.width < left + captured.width)
            return false;
        for (int y = 0; y < captured.height; ++y)
            for (int x = 0; x < captured.width; ++x)
                if (onScreen.At(left + x, top + y) != captured.At(x, y))
                    return false;
        return true;
    };
    EXPECT_TRUE(PumpUntil(matches));

    // The middle of the 100 by 30 button. XTest moves the pointer in root window coordinates,
    // hence the conversion to screen coordinates.
    POINT centre{50, 15};
    ClientToScreen(button, &centre);
    XTestFakeMotionEvent(m_x, DefaultScreen(m_x), centre.x, centre.y, CurrentTime);
    XTestFakeButtonEvent(m_x, Button1, True, CurrentTime);
    XTestFakeButtonEvent(m_x, Button1, False, CurrentTime);
    // Xlib buffers requests, and the wait below asks nothing of m_x, so without the flush the
    // click might never leave the test.
    XFlush(m_x);
    auto& recorder = PlatformTest::MessageRecorder::Instance();
    ASSERT_TRUE(PumpUntil([&] { return recorder.Count(window, WM_COMMAND) == 1; }));
    auto commands = recorder.Of({WM_COMMAND});
    // WM_COMMAND carries the control's id in the low word, the notification in the high word and
    // the control's handle in lParam.
    EXPECT_EQ(LOWORD(commands[0].wParam), 42);
    EXPECT_EQ(HIWORD(commands[0].wParam), BN_CLICKED);
    EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(button));
}

TEST_F(X11Screens, LayeredWindowsShowWhatTheyWereUpdatedWith)
{
    m_window = CreateWindowExA(WS_EX_LAYERED, PlatformTest::RecordingClass(), "Lumivane splash", WS_POPUP, 30, 30,
                               48, 32, nullptr, nullptr, nullptr, nullptr);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 48, 32);
    // The old bitmap is kept so that it can be selected back at the end: a bitmap should not be
    // deleted while a device context holds it.
    HGDIOBJ previous = SelectObject(memory, bitmap);
    RECT all{0, 0, 48, 32};
    HBRUSH brush = CreateSolidBrush(RGB(250, 200, 20));
    FillRect(memory, &all, brush);
    // The window was created without WS_VISIBLE, and WaitForWindow only succeeds for a mapped
    // window.
    ShowWindow(m_window, SW_SHOWNA);
    Window shown = WaitForWindow("Lumivane splash");
    ASSERT_NE(shown, 0u);
    SIZE size{48, 32};
    POINT origin{0, 0};
    // A constant alpha of 255 and no per-pixel alpha: the picture replaces what was there.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, 0};
    // The null position leaves the window where it is; only its size and contents are given.
    ASSERT_TRUE(UpdateLayeredWindow(m_window, screen, nullptr, &size, memory, &origin, 0, &blend, ULW_OPAQUE));
    XwdImage onScreen;
    EXPECT_TRUE(PumpUntil([&] {
        return XwdImage::Take(shown, onScreen) && onScreen.width == 48 && onScreen.At(24, 16) == RGB(250, 200, 20);
    }));
    // A later update (a fade, the next picture) shows without any painting or exposure.
    HBRUSH second = CreateSolidBrush(RGB(10, 60, 200));
    FillRect(memory, &all, second);
    ASSERT_TRUE(UpdateLayeredWindow(m_window, screen, nullptr, &size, memory, &origin, 0, &blend, ULW_OPAQUE));
    EXPECT_TRUE(PumpUntil([&] { return XwdImage::Take(shown, onScreen) && onScreen.At(24, 16) == RGB(10, 60, 200); }));
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteObject(brush);
    DeleteObject(second);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}
