/*
 * Checks that OpenGL frames swapped into a child window appear in a capture of its top-level
 * parent. The fixture opens a blue parent with a child on it; the context is added by a separate
 * call, so a test can first look at a window without a pixel format. Frames go through a helper
 * that makes the context current, clears, swaps and lets the context go, which allows the next
 * frame to come from another thread. The capture is then compared pixel by pixel with the two
 * expected colors.
 */
#include "OffscreenGL.h"

#include "Platform/Gdi.h"
#include "Platform/Testing.h"

#include <thread>

using namespace GLTest;

namespace {

constexpr COLORREF ParentColor = RGB(0, 0, 255);

LRESULT ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Fills the whole client area, so pixels outside the child have one known color. BeginPaint
    // and EndPaint also validate the update region; without them WM_PAINT would keep coming.
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        HBRUSH brush = CreateSolidBrush(ParentColor);
        RECT client;
        GetClientRect(window, &client);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

const char* RegisterTestClasses()
{
    // The static's initializer runs once per process, so the second test does not register the
    // same class names again, which would fail.
    static const bool registered = [] {
        WNDCLASSA parent{};
        parent.lpfnWndProc = ParentProcedure;
        parent.lpszClassName = "GLTestParent";
        RegisterClassA(&parent);
        WNDCLASSA child{};
        child.style = CS_DBLCLKS;
        child.lpfnWndProc = DefWindowProcA;
        child.lpszClassName = "GLTestChild";
        RegisterClassA(&child);
        return true;
    }();
    (void)registered;
    return "GLTestChild";
}

PIXELFORMATDESCRIPTOR WindowDescriptor()
{
    PIXELFORMATDESCRIPTOR request{};
    request.nSize = sizeof(request);
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = 24;
    request.cRedBits = request.cGreenBits = request.cBlueBits = request.cAlphaBits = 8;
    request.cDepthBits = 32;
    return request;
}

void ClearAndSwap(HDC dc, HGLRC context, float red, float green, float blue)
{
    ASSERT_TRUE(wglMakeCurrent(dc, context));
    glClearColor(red, green, blue, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_TRUE(SwapBuffers(dc));
    // Let go here because a context can be current in one thread at a time, and the next caller
    // may be another thread.
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
}

class GLWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* childClass = RegisterTestClasses();
        parent = CreateWindowExA(0, "GLTestParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr,
                                 nullptr, nullptr);
        child = CreateWindowExA(0, childClass, "GLWindow", WS_CHILD | WS_VISIBLE, 50, 40, 80, 60, parent,
                                nullptr, nullptr, nullptr);
        // Lets pending messages, such as the parent's first paint, run before a test draws or
        // captures.
        Platform::Testing::RunUntilIdle();
    }
    void TearDown() override
    {
        // The context is released before it is deleted; it is still null when the test stopped
        // before creating it. Destroying the parent destroys the child too.
        wglMakeCurrent(nullptr, nullptr);
        if (context)
            wglDeleteContext(context);
        DestroyWindow(parent);
    }

    // Sets the child up as the library's GL windows do: pixel format and context on a DC it then gives back.
    void SetUpContext()
    {
        HDC dc = GetDC(child);
        PIXELFORMATDESCRIPTOR request = WindowDescriptor();
        int format = ChoosePixelFormat(dc, &request);
        ASSERT_GT(format, 0);
        ASSERT_TRUE(SetPixelFormat(dc, format, &request));
        context = wglCreateContext(dc);
        ASSERT_NE(context, nullptr);
        ReleaseDC(child, dc);
    }

    HWND parent = nullptr;
    HWND child = nullptr;
    HGLRC context = nullptr;
};

void ExpectColorInside(const Platform::Testing::Image& image, RECT inside, COLORREF in, COLORREF out)
{
    for (int y = 0; y < image.height; y += 1)
        for (int x = 0; x < image.width; x += 1) {
            // Right and bottom are exclusive: for {50, 40, 130, 100} the pixel at x = 129 is
            // inside and the one at x = 130 is outside.
            bool within = x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
            ASSERT_EQ(image.At(x, y), within ? in : out) << "at " << x << "," << y;
        }
}

}  // namespace

TEST_F(GLWindows, SwappedFrameShowsInTheChildsPlaceOnItsTopLevelSurface)
{
    SetUpContext();
    HDC dc = GetDC(child);
    ASSERT_TRUE(wglMakeCurrent(dc, context));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 80) << "the off-screen buffer has the window's client size";
    EXPECT_EQ(viewport[3], 60);
    ClearAndSwap(dc, context, 1, 0, 0);
    ReleaseDC(child, dc);
    // The child starts at 50,40 and measures 80 by 60, so it ends at 50 + 80 = 130 and 40 + 60 =
    // 100.
    ExpectColorInside(Platform::Testing::CaptureWindow(parent), RECT{50, 40, 130, 100}, RGB(255, 0, 0), ParentColor);

    // The buffer follows the window's size; frames drawn on another thread (the renderers' own) arrive alike.
    MoveWindow(child, 20, 30, 100, 70, TRUE);
    // The move uncovers a part of the parent, which must be blue again by the time of the capture.
    Platform::Testing::RunUntilIdle();
    std::thread([&] {
        HDC threadDc = GetDC(child);
        ClearAndSwap(threadDc, context, 0, 1, 0);
        ReleaseDC(child, threadDc);
    }).join();
    ExpectColorInside(Platform::Testing::CaptureWindow(parent), RECT{20, 30, 120, 100}, RGB(0, 255, 0), ParentColor);
}

TEST_F(GLWindows, WindowDeviceContextsNeedAPixelFormatAndKeepTheirFirst)
{
    HDC dc = GetDC(child);
    EXPECT_EQ(wglCreateContext(dc), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
    EXPECT_EQ(GetPixelFormat(dc), 0);
    ReleaseDC(child, dc);

    SetUpContext();
    dc = GetDC(child);
    int format = GetPixelFormat(dc);
    EXPECT_GT(format, 0) << "the format belongs to the window, not to one DC";
    PIXELFORMATDESCRIPTOR request = WindowDescriptor();
    EXPECT_TRUE(SetPixelFormat(dc, format, &request));
    // An index that differs from the window's own: 2 when the window has 1, otherwise 1.
    int other = format == 1 ? 2 : 1;
    EXPECT_FALSE(SetPixelFormat(dc, other, &request));

    // Swapping needs this thread's context to draw into the window.
    EXPECT_FALSE(SwapBuffers(dc));
    HDC screen = GetDC(nullptr);
    EXPECT_FALSE(SetPixelFormat(screen, format, &request));
    ReleaseDC(nullptr, screen);
    ReleaseDC(child, dc);
}
