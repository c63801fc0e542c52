#pragma once

#include "Platform/Wgl.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

// GL contexts for tests, made through Platform's WGL. Platform keeps one EGL display for the whole program and
// never terminates it: Mesa's driver leaks a little on eglTerminate, inside a library that is unloaded by then, so
// a test program that made and ended its own display would fail the leak check for what is not its fault.
namespace GLTest {

// The attribute list the library uses for its off-screen buffers.
inline std::vector<int> PbufferAttributes(int depthBits = 24)
{
    return {WGL_DRAW_TO_PBUFFER_ARB, 1, WGL_BIND_TO_TEXTURE_RGBA_ARB, 1, WGL_SUPPORT_OPENGL_ARB, 1,
            WGL_DOUBLE_BUFFER_ARB, 0, WGL_RED_BITS_ARB, 8, WGL_GREEN_BITS_ARB, 8, WGL_BLUE_BITS_ARB, 8,
            WGL_ALPHA_BITS_ARB, 8, WGL_DEPTH_BITS_ARB, depthBits, 0};
}

inline int PbufferFormat()
{
    std::vector<int> attributes = PbufferAttributes();
    int format = 0;
    UINT count = 0;
    if (!wglChoosePixelFormatARB(nullptr, attributes.data(), nullptr, 1, &format, &count) || count != 1)
        return 0;
    return format;
}

// A pbuffer with its device context and a rendering context made on it.
class OffscreenContext {
public:
    OffscreenContext(int width, int height)
    {
        pbuffer = wglCreatePbufferARB(nullptr, PbufferFormat(), width, height, nullptr);
        dc = wglGetPbufferDCARB(pbuffer);
        context = wglCreateContext(dc);
    }
    ~OffscreenContext()
    {
        if (wglGetCurrentContext() == context)
            wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
        wglReleasePbufferDCARB(pbuffer, dc);
        wglDestroyPbufferARB(pbuffer);
    }
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    bool MakeCurrent() { return wglMakeCurrent(dc, context) == TRUE; }

    HPBUFFERARB pbuffer = nullptr;
    HDC dc = nullptr;
    HGLRC context = nullptr;
};

using Rgba = std::array<GLubyte, 4>;

inline Rgba PixelAt(int x, int y)
{
    Rgba pixel{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

}  // namespace GLTest
