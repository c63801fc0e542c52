#pragma once

#include <GL/glew.h>

#include "GL/BridgeToWin32/BaseGLContextImp.h"
#include "GL/GLContext.h"
#include "GL/BridgeToWin32/PixelFormatSettings.h"
#include "Platform/Gdi.h"

#include <utility>
#include <vector>

// What the tests of drawn text share: one library pbuffer context and the pixels read back from it.
namespace CorluneGLTest {

constexpr int kTextWidth = 256;
constexpr int kTextHeight = 128;

// A kTextWidth x kTextHeight pbuffer context of the library, made on first use and never given back: Mesa loses
// memory of a context that drew when it is destroyed.
inline Tessarin::UI::GLContext& TextContext()
{
    static Tessarin::UI::GLContext* context = [] {
        auto* made = new Tessarin::UI::GLContext;
        Tessarin::UI::PixelFormatSettings settings;
        settings.kind = Tessarin::UI::PixelFormatSettings::PBuffer;
        Tessarin::Tools::Vector2D<int> size(kTextWidth, kTextHeight);
        HDC screen = GetDC(nullptr);
        made->GetImp()->SetupOpenGL(nullptr, screen, nullptr, settings, size);
        ReleaseDC(nullptr, screen);
        return made;
    }();
    return *context;
}

// A unit a pixel over the whole context, x right and y up, depth from -500 to 500; cleared to transparent black
// with lighting, blending, depth test and face culling off and smooth shading.
inline void SetPixelView()
{
    glViewport(0, 0, kTextWidth, kTextHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kTextWidth, 0, kTextHeight, -500, 500);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);
}

// The context's pixels, with row 0 at the top; a pixel is lit when its red is above half.
struct Frame {
    std::vector<GLubyte> rgba;

    static Frame Read()
    {
        Frame frame;
        frame.rgba.resize(size_t(kTextWidth) * kTextHeight * 4);
        glReadPixels(0, 0, kTextWidth, kTextHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
        return frame;
    }
    bool Lit(int x, int y) const { return rgba[(size_t(kTextHeight - 1 - y) * kTextWidth + size_t(x)) * 4] > 127; }
    int Count() const
    {
        int count = 0;
        for (int y = 0; y < kTextHeight; ++y)
            for (int x = 0; x < kTextWidth; ++x)
                count += Lit(x, y) ? 1 : 0;
        return count;
    }
    // The first and last lit column within the rows [top, bottom), or the first and last lit row within the
    // columns [left, right); -1 when none.
    std::pair<int, int> Columns(int top = 0, int bottom = kTextHeight) const { return Span(true, top, bottom); }
    std::pair<int, int> Rows(int left = 0, int right = kTextWidth) const { return Span(false, left, right); }

    std::pair<int, int> Span(bool columns, int from, int to) const
    {
        int first = -1, last = -1;
        for (int along = 0; along < (columns ? kTextWidth : kTextHeight); ++along)
            for (int across = from; across < to; ++across)
                if (columns ? Lit(along, across) : Lit(across, along)) {
                    first = first < 0 ? along : first;
                    last = along;
                    break;
                }
        return {first, last};
    }
};

}  // namespace CorluneGLTest
