#pragma once

#include "PixelFormat.h"

#include <EGL/egl.h>

#include <vector>

namespace Platform::Detail {

// The one EGL display of the process, on Mesa's surfaceless platform, with the pixel formats it offers and the
// hidden root context whose share group every rendering context joins. Made on first use, kept to the end.
class EglDisplay {
public:
    static EglDisplay& Instance();

    // False when EGL could not start (no driver): every WGL call then fails.
    bool Ready() const { return m_display != EGL_NO_DISPLAY && m_root != EGL_NO_CONTEXT; }
    EGLDisplay Handle() const { return m_display; }
    EGLContext RootContext() const { return m_root; }
    const std::vector<PixelFormat>& Formats() const { return m_formats; }
    // The format of a 1-based index, or null.
    const PixelFormat* Format(int index) const;

    // A new OpenGL context (compatibility profile) in the root context's share group.
    EGLContext CreateContext() const;

    // EGL keeps the bound API per thread: every thread binds OpenGL before its first EGL call.
    static void BindApiForThisThread();

private:
    EglDisplay();
    void CollectFormats();

    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_root = EGL_NO_CONTEXT;
    std::vector<PixelFormat> m_formats;
};

}  // namespace Platform::Detail
