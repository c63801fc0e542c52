#pragma once

#include <GL/glew.h>

#include "GL/BridgeToWin32/BaseGLContextImp.h"
#include "GL/GLContext.h"
#include "GL/BridgeToWin32/PixelFormatSettings.h"
#include "Platform/Gdi.h"
#include "GLUI/IGL/IGL.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace InsightTest {

constexpr int kFrameSize = 64;

class InsightSurface : public Tessarin::UI::IGL {
public:
    void SetRegion(const Tessarin::Tools::Box3D<float>&) override {}
    void GetRegion(Tessarin::Tools::Box3D<float>&) override {}
    void ResetContext(bool) override {}
    bool IsValid() override { return true; }
    void RequestRedraw() override {}
};

// A square frame of its own, larger or finer than the pbuffer's, drawn into while it lives; the viewport goes back
// to the pbuffer's after.
class OffscreenFrame {
public:
    OffscreenFrame(int size, GLenum format) : m_size(size)
    {
        glGenFramebuffers(1, &m_framebuffer);
        glGenRenderbuffers(1, &m_colour);
        glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
        glRenderbufferStorage(GL_RENDERBUFFER, format, size, size);
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glViewport(0, 0, size, size);
    }
    ~OffscreenFrame()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(1, &m_colour);
        glDeleteFramebuffers(1, &m_framebuffer);
        glViewport(0, 0, kFrameSize, kFrameSize);
    }
    OffscreenFrame(const OffscreenFrame&) = delete;
    OffscreenFrame& operator=(const OffscreenFrame&) = delete;

    // RGBA of every pixel, bottom row first.
    std::vector<float> Read() const
    {
        std::vector<float> rgba(size_t(m_size) * size_t(m_size) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, m_size, m_size, GL_RGBA, GL_FLOAT, rgba.data());
        return rgba;
    }

    bool complete = false;

private:
    int m_size;
    GLuint m_framebuffer = 0;
    GLuint m_colour = 0;
};

// A 64 x 64 pbuffer context of the library begun for each test, cleared to transparent black, with blending off
// so that the alpha a fragment writes can be read back.
class InsightDrawing : public testing::Test {
protected:
    static Tessarin::UI::GLContext& Context()
    {
        // Never given back: Mesa loses memory of a context that drew when it is destroyed.
        static Tessarin::UI::GLContext* context = [] {
            auto* made = new Tessarin::UI::GLContext;
            Tessarin::UI::PixelFormatSettings settings;
            settings.kind = Tessarin::UI::PixelFormatSettings::PBuffer;
            HDC screen = GetDC(nullptr);
            Tessarin::Tools::Vector2D<int> size(kFrameSize, kFrameSize);
            made->GetImp()->SetupOpenGL(nullptr, screen, nullptr, settings, size);
            ReleaseDC(nullptr, screen);
            return made;
        }();
        return *context;
    }

    void SetUp() override
    {
        ASSERT_TRUE(Context().GetImp()->BeginContext());
        glViewport(0, 0, kFrameSize, kFrameSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override
    {
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        Context().GetImp()->EndContext();
    }

    static std::array<GLubyte, 4> PixelAt(int x, int y)
    {
        std::array<GLubyte, 4> rgba{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    InsightSurface window;
};

}  // namespace InsightTest
