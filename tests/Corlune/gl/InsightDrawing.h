#pragma once

#include <GL/glew.h>

#include "GL/BaseGLContextImp.h"
#include "GL/GLContext.h"
#include "GL/PixelFormatSettings.h"
#include "Platform/Gdi.h"
#include "UI/IGL.h"

#include <gtest/gtest.h>

#include <array>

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
