#include "WglRegistry.h"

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
    HGLRC handle = reinterpret_cast<HGLRC>(record.get());
    m_contexts.emplace(handle, std::move(record));
    return handle;
}

void WglRegistry::RemoveContextLocked(HGLRC handle) { m_contexts.erase(handle); }

PbufferRecord* WglRegistry::FindPbufferLocked(HPBUFFERARB handle) const
{
    auto it = m_pbuffers.find(handle);
    return it == m_pbuffers.end() ? nullptr : it->second.get();
}

PbufferRecord* WglRegistry::FindPbufferOfDCLocked(HDC dc) const
{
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

bool WglRegistry::DrawableOfLocked(HDC dc, Drawable& drawable)
{
    if (PbufferRecord* pbuffer = FindPbufferOfDCLocked(dc)) {
        drawable = Drawable{pbuffer->surface, pbuffer->format, true};
        return true;
    }
    return false;
}

bool WglRegistry::SetPixelFormatLocked(HDC dc, int format)
{
    if (PbufferRecord* pbuffer = FindPbufferOfDCLocked(dc))
        return pbuffer->format == format;
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

ThreadBinding::~ThreadBinding()
{
    if (!context)
        return;
    WglRegistry& registry = WglRegistry::Instance();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (ContextRecord* record = registry.FindContextLocked(context))
        record->thread = 0;
    eglMakeCurrent(EglDisplay::Instance().Handle(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

ThreadBinding& CurrentBinding()
{
    thread_local ThreadBinding binding;
    return binding;
}

}  // namespace Platform::Detail
