/*
 * Keeps the process's contexts, pbuffers and window buffers, and turns a device context into the
 * EGL surface GL draws into. Methods ending in Locked take no lock: the caller holds the
 * registry's mutex during the call and while it uses a returned record. Setting a pixel format
 * enters a window without a surface; the surface is made when a drawable is first asked for, and
 * again when fitting finds another size. Each thread's binding releases its context when the
 * thread ends.
 */
#include "WglRegistry.h"

#include "Platform/Gdi.h"

#include <algorithm>

namespace Platform::Detail {

WglRegistry& WglRegistry::Instance()
{
    // Kept to the very end of the process: thread bindings are let go during exit, after static destructors ran.
    static WglRegistry* registry = new WglRegistry;
    return *registry;
}

ContextRecord* WglRegistry::FindContextLocked(HGLRC handle) const
{
    auto it = m_contexts.find(handle);
    return it == m_contexts.end() ? nullptr : it->second.get();
}

HGLRC WglRegistry::AddContextLocked(std::unique_ptr<ContextRecord> record)
{
    // The address must be taken before the move empties the pointer. It stays valid as a handle
    // because the map owns the record and never relocates it.
    HGLRC handle = reinterpret_cast<HGLRC>(record.get());
    m_contexts.emplace(handle, std::move(record));
    return handle;
}

// Erasing frees the record only; the EGL context in it is not destroyed here.
void WglRegistry::RemoveContextLocked(HGLRC handle) { m_contexts.erase(handle); }

PbufferRecord* WglRegistry::FindPbufferLocked(HPBUFFERARB handle) const
{
    auto it = m_pbuffers.find(handle);
    return it == m_pbuffers.end() ? nullptr : it->second.get();
}

PbufferRecord* WglRegistry::FindPbufferOfDCLocked(HDC dc) const
{
    // The device context is only compared with addresses, never dereferenced, so any value may be
    // passed in.
    for (const auto& [handle, record] : m_pbuffers)
        if (reinterpret_cast<HDC>(&record->deviceContext) == dc)
            return record.get();
    return nullptr;
}

HPBUFFERARB WglRegistry::AddPbufferLocked(std::unique_ptr<PbufferRecord> record)
{
    HPBUFFERARB handle = reinterpret_cast<HPBUFFERARB>(record.get());
    m_pbuffers.emplace(handle, std::move(record));
    return handle;
}

void WglRegistry::RemovePbufferLocked(HPBUFFERARB handle) { m_pbuffers.erase(handle); }

bool WglRegistry::DrawableOfLocked(HDC dc, Drawable& drawable, bool fitToWindow)
{
    // Pbuffers come first and keep the size they were made with; fitting applies to windows alone.
    if (PbufferRecord* pbuffer = FindPbufferOfDCLocked(dc)) {
        drawable = Drawable{pbuffer->surface, pbuffer->format, true, pbuffer->width, pbuffer->height};
        return true;
    }
    HWND window = WindowFromDC(dc);
    if (!window) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return WindowDrawableLocked(window, drawable, fitToWindow);
}

bool WglRegistry::WindowDrawableLocked(HWND window, Drawable& drawable, bool fitToWindow)
{
    auto it = m_windowBuffers.find(window);
    RECT client{};
    // A window has no entry until it is given a pixel format, hence the error code.
    if (it == m_windowBuffers.end() || !GetClientRect(window, &client)) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return false;
    }
    WindowBufferRecord& buffer = it->second;
    // A window of no size still gets a buffer: GL set-up runs before the first layout gives it one.
    int width = std::max<int>(client.right - client.left, 1);
    int height = std::max<int>(client.bottom - client.top, 1);
    // With an 800x600 buffer and a client area grown to 1024x600, a fitting call makes a new
    // surface, while a non-fitting one keeps reporting 800x600.
    if (buffer.surface == EGL_NO_SURFACE || (fitToWindow && (buffer.width != width || buffer.height != height))) {
        EglDisplay& display = EglDisplay::Instance();
        const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        EGLSurface surface =
            eglCreatePbufferSurface(display.Handle(), display.Format(buffer.format)->config, attributes);
        // The new surface is made before the old one is destroyed, so a failure leaves the record
        // and its old surface usable.
        if (surface == EGL_NO_SURFACE) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
        // EGL keeps the old buffer while a thread still draws into it.
        if (buffer.surface != EGL_NO_SURFACE)
            eglDestroySurface(display.Handle(), buffer.surface);
        // The format carries over but the picture does not: the new surface has to be drawn
        // afresh.
        buffer = WindowBufferRecord{surface, buffer.format, width, height};
    }
    drawable = Drawable{buffer.surface, buffer.format, false, buffer.width, buffer.height};
    return true;
}

// Handle values can be reused: an entry that outlived its window would force its old format on a
// new window with the same handle.
void WglRegistry::DropBuffersOfDeadWindowsLocked()
{
    for (auto it = m_windowBuffers.begin(); it != m_windowBuffers.end();) {
        if (IsWindow(it->first)) {
            ++it;
            continue;
        }
        if (it->second.surface != EGL_NO_SURFACE)
            eglDestroySurface(EglDisplay::Instance().Handle(), it->second.surface);
        it = m_windowBuffers.erase(it);
    }
}

bool WglRegistry::SetPixelFormatLocked(HDC dc, int format)
{
    // A pbuffer's format was fixed when it was made, so only that same format is accepted.
    if (PbufferRecord* pbuffer = FindPbufferOfDCLocked(dc))
        return pbuffer->format == format;
    HWND window = WindowFromDC(dc);
    if (!window) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    DropBuffersOfDeadWindowsLocked();
    // An existing entry is not overwritten, so setting the same format twice succeeds and keeps
    // the surface, while a different one is refused.
    auto [it, added] = m_windowBuffers.emplace(window, WindowBufferRecord{EGL_NO_SURFACE, format, 0, 0});
    if (!added && it->second.format != format) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return false;
    }
    return true;
}

// Runs on the ending thread itself, which matters because eglMakeCurrent only releases the context
// of its caller.
ThreadBinding::~ThreadBinding()
{
    if (!context)
        return;
    WglRegistry& registry = WglRegistry::Instance();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // The context may have been removed meanwhile, so it is looked up again. Thread 0 marks it as
    // current nowhere.
    if (ContextRecord* record = registry.FindContextLocked(context))
        record->thread = 0;
    eglMakeCurrent(EglDisplay::Instance().Handle(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

ThreadBinding& CurrentBinding()
{
    // Made on a thread's first call and destroyed at that thread's exit.
    thread_local ThreadBinding binding;
    return binding;
}

}  // namespace Platform::Detail
