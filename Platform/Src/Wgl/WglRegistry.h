#pragma once

#include "EglDisplay.h"

#include <EGL/egl.h>

#include <map>
#include <memory>
#include <mutex>

namespace Platform::Detail {

struct ContextRecord {
    EGLContext context = EGL_NO_CONTEXT;
    DWORD thread = 0;  // the thread it is current on, 0 for none
    bool capabilitiesRead = false;
    Platform::GLCapabilities capabilities;
};

struct PbufferRecord {
    EGLSurface surface = EGL_NO_SURFACE;
    int format = 0;
    int width = 0;
    int height = 0;
    char deviceContext = 0;  // its address is the pbuffer's device context
};

// The off-screen buffer of a window that GL draws into: a pbuffer of the window's client size, made again when
// that size changes.
struct WindowBufferRecord {
    EGLSurface surface = EGL_NO_SURFACE;
    int format = 0;
    int width = 0;
    int height = 0;
};

// A surface that a device context draws into, with the pixel format it was made for.
struct Drawable {
    EGLSurface surface = EGL_NO_SURFACE;
    int format = 0;
    bool isPbuffer = false;
    int width = 0;
    int height = 0;
};

// The rendering contexts and pbuffers of the process. Handles are the addresses of their records, looked up in
// the maps before use, so a deleted or made-up handle is refused instead of followed.
class WglRegistry {
public:
    static WglRegistry& Instance();

    std::mutex mutex;

    ContextRecord* FindContextLocked(HGLRC handle) const;
    HGLRC AddContextLocked(std::unique_ptr<ContextRecord> record);
    void RemoveContextLocked(HGLRC handle);

    PbufferRecord* FindPbufferLocked(HPBUFFERARB handle) const;
    PbufferRecord* FindPbufferOfDCLocked(HDC dc) const;
    HPBUFFERARB AddPbufferLocked(std::unique_ptr<PbufferRecord> record);
    void RemovePbufferLocked(HPBUFFERARB handle);

    // The surface a device context draws into; false for a device context that has none (or, for a window, no
    // pixel format yet).
    // A window's buffer is first fitted to the window's client size, unless asked to stay as it is.
    bool DrawableOfLocked(HDC dc, Drawable& drawable, bool fitToWindow = true);
    // A device context keeps the first pixel format it is given.
    bool SetPixelFormatLocked(HDC dc, int format);

private:
    WglRegistry() = default;

    std::map<HGLRC, std::unique_ptr<ContextRecord>> m_contexts;
    std::map<HPBUFFERARB, std::unique_ptr<PbufferRecord>> m_pbuffers;
    std::map<HWND, WindowBufferRecord> m_windowBuffers;

    bool WindowDrawableLocked(HWND window, Drawable& drawable, bool fitToWindow);
    void DropBuffersOfDeadWindowsLocked();
};

// The calling thread's current context and device context (what wglGetCurrentContext and wglGetCurrentDC answer).
struct ThreadBinding {
    HGLRC context = nullptr;
    HDC dc = nullptr;
    ~ThreadBinding();
};
ThreadBinding& CurrentBinding();

}  // namespace Platform::Detail
