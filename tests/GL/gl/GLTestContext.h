#pragma once

#include <GL/glew.h>

#include "GL/BridgeToWin32/BaseGLContextImp.h"
#include "GL/GLContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace GLTest {

// A context of the library made as its owners make them: on a hidden 1 x 1 window or on a pbuffer. It is given
// back when the object goes. All of them live on the platform's one EGL display.
class TestContext {
public:
    static std::unique_ptr<TestContext> OnHiddenWindow(int width = 1, int height = 1);
    static std::unique_ptr<TestContext> OnPBuffer(int width, int height);

    TestContext(const TestContext&) = delete;
    TestContext& operator=(const TestContext&) = delete;
    ~TestContext();

    Tessarin::UI::BaseGLContextImp& Imp() const { return *m_context.GetImp(); }
    bool Begin() const { return Imp().BeginContext(); }
    bool End() const { return Imp().EndContext(); }
    HWND Window() const { return m_window; }
    // What the set-up was given back in its size argument.
    Tessarin::Tools::Vector2D<int> size;

private:
    TestContext() = default;

    Tessarin::UI::GLContext m_context;
    HWND m_window = nullptr;
};

// Begins a context for one scope.
class BegunContext {
public:
    explicit BegunContext(const TestContext& context) : m_context(context) { m_begun = m_context.Begin(); }
    ~BegunContext()
    {
        if (m_begun)
            m_context.End();
    }
    BegunContext(const BegunContext&) = delete;
    BegunContext& operator=(const BegunContext&) = delete;
    bool IsBegun() const { return m_begun; }

private:
    const TestContext& m_context;
    bool m_begun = false;
};

// A size x size viewport looking along -z at [-extent, extent] on x and y, depth [-depth, depth], with an identity
// model view.
inline void SetOrthographicView(int size, double extent, double depth)
{
    glViewport(0, 0, size, size);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-extent, extent, -extent, extent, -depth, depth);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// A width x height viewport of window pixels, y downwards from the top left, depth [-10, 10], with an identity
// model view.
inline void SetWindowPixelView(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}  // namespace GLTest
