// Rendering contexts: creation in the root context's share group, binding to a device context's surface, and the
// one-time GLEW start with the first context made current.

#include "GLCapabilitiesReader.h"
#include "WglRegistry.h"

#include <GL/glew.h>

#include <atomic>
#include <mutex>

namespace Platform::Detail {
namespace {

// Set as the last error when a context is still current on another thread.
constexpr DWORD ERROR_BUSY = 170;

// Atomic because IsGlewReady reads it without taking the registry mutex.
std::atomic<bool> g_glewReady{false};

// GLEW looks its entry points up once per process; without a GLX display it answers
// GLEW_ERROR_NO_GLX_DISPLAY after loading all of them, which is what we want under EGL.
void StartGlewOnce()
{
    static std::once_flag once;
    // Only the first caller runs this. A failed start is not tried again, so g_glewReady then
    // stays false for the life of the process.
    std::call_once(once, [] {
        // Makes GLEW keep the entry points it finds even where the driver's extension string does
        // not list them.
        glewExperimental = GL_TRUE;
        GLenum result = glewInit();
        g_glewReady = result == GLEW_OK || result == GLEW_ERROR_NO_GLX_DISPLAY;
    });
}

// The caller must hold registry.mutex. Clearing the old record's thread lets another thread take
// that context. No EGL call is made here, so callers change EGL's own binding first.
void ReleaseCurrentLocked(WglRegistry& registry, ThreadBinding& binding)
{
    if (ContextRecord* previous = registry.FindContextLocked(binding.context))
        previous->thread = 0;
    binding = ThreadBinding{};
}

}  // namespace
}  // namespace Platform::Detail

using namespace Platform::Detail;

HGLRC wglCreateContext(HDC dc)
{
    EglDisplay::BindApiForThisThread();
    EglDisplay& display = EglDisplay::Instance();
    WglRegistry& registry = WglRegistry::Instance();
    std::lock_guard<std::mutex> lock(registry.mutex);
    Drawable drawable;
    if (!registry.DrawableOfLocked(dc, drawable))
        return nullptr;
    // The format only has to exist. It is not passed on, because CreateContext makes contexts
    // without a config.
    if (!display.Format(drawable.format)) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    auto record = std::make_unique<ContextRecord>();
    record->context = display.CreateContext();
    if (record->context == EGL_NO_CONTEXT) {
        SetLastError(ERROR_INVALID_OPERATION);
        return nullptr;
    }
    return registry.AddContextLocked(std::move(record));
}

BOOL wglDeleteContext(HGLRC context)
{
    EglDisplay::BindApiForThisThread();
    WglRegistry& registry = WglRegistry::Instance();
    std::lock_guard<std::mutex> lock(registry.mutex);
    ContextRecord* record = registry.FindContextLocked(context);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ThreadBinding& binding = CurrentBinding();
    // A thread of 0 means the context is current nowhere. One held by another thread is refused
    // before anything has changed.
    if (record->thread && record->thread != GetCurrentThreadId()) {
        SetLastError(ERROR_BUSY);
        return FALSE;
    }
    EGLDisplay display = EglDisplay::Instance().Handle();
    // EGL puts off destroying a context that is still current, so it is let go first. This has to
    // precede RemoveContextLocked, because ReleaseCurrentLocked looks the record up by its handle.
    if (binding.context == context) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        ReleaseCurrentLocked(registry, binding);
    }
    eglDestroyContext(display, record->context);
    registry.RemoveContextLocked(context);
    return TRUE;
}

BOOL wglMakeCurrent(HDC dc, HGLRC context)
{
    EglDisplay::BindApiForThisThread();
    EGLDisplay display = EglDisplay::Instance().Handle();
    WglRegistry& registry = WglRegistry::Instance();
    std::lock_guard<std::mutex> lock(registry.mutex);
    ThreadBinding& binding = CurrentBinding();
    if (!context) {
        // Releasing when nothing is bound skips the EGL call and still succeeds.
        if (binding.context)
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        ReleaseCurrentLocked(registry, binding);
        return TRUE;
    }
    ContextRecord* record = registry.FindContextLocked(context);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Drawable drawable;
    if (!registry.DrawableOfLocked(dc, drawable))
        return FALSE;
    if (record->thread && record->thread != GetCurrentThreadId()) {
        SetLastError(ERROR_BUSY);
        return FALSE;
    }
    // The handle, drawable and thread checks all come before this call, so any failure up to here
    // leaves the binding and the previous context's thread mark as they were.
    if (!eglMakeCurrent(display, drawable.surface, drawable.surface, record->context)) {
        SetLastError(ERROR_INVALID_OPERATION);
        return FALSE;
    }
    // Must run before the new values are stored. When the same context is bound again, to another
    // dc for instance, previous and record are the same object, and a later release would wipe the
    // mark just set.
    ReleaseCurrentLocked(registry, binding);
    binding.context = context;
    binding.dc = dc;
    record->thread = GetCurrentThreadId();
    // GLEW and the capability reader both query the current context, so they can only run after
    // eglMakeCurrent has succeeded.
    StartGlewOnce();
    if (!record->capabilitiesRead) {
        record->capabilities = ReadCurrentGLCapabilities();
        record->capabilitiesRead = true;
    }
    return TRUE;
}

// Only checks the two handles. Every context is created in the root context's share group, so
// there is nothing left to join.
BOOL wglShareLists(HGLRC first, HGLRC second)
{
    WglRegistry& registry = WglRegistry::Instance();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (!registry.FindContextLocked(first) || !registry.FindContextLocked(second)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

HGLRC wglGetCurrentContext() { return CurrentBinding().context; }

HDC wglGetCurrentDC() { return CurrentBinding().dc; }

namespace Platform {

// Null when the calling thread has no current context. The pointer leads into the registry's
// record and the lock ends on return, so it must not be used after that context is deleted.
const GLCapabilities* GetCurrentGLCapabilities()
{
    WglRegistry& registry = WglRegistry::Instance();
    std::lock_guard<std::mutex> lock(registry.mutex);
    ContextRecord* record = registry.FindContextLocked(CurrentBinding().context);
    return record ? &record->capabilities : nullptr;
}

bool IsGlewReady() { return Detail::g_glewReady; }

}  // namespace Platform
