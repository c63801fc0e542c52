#include "UI/Tessarin_Internal_WindowImpHelperSingleton.h"

#include "Platform/User.h"
#include "Tools/Clock.h"
#include "Tools/MutexLock.h"
#include "Tools/ReaderLock.h"
#include "Tools/SingletonAccess.h"
#include "Tools/ThreadIdentity.h"
#include "Tools/WriterLock.h"
#include "UI/BridgeToWin32/BaseImp.h"
#include "UI/Window.h"

#include <algorithm>
#include <new>
#include <utility>

namespace Tessarin::UI {

namespace {

using Helper = Tessarin_Internal_WindowImpHelperSingleton;

Tools::SingletonCleanup<Helper> g_cleanup;

// Set once, before windows exist, by tests that watch the batches being applied.
std::atomic<HDWP (*)(int)> g_begin{&BeginDeferWindowPos};
std::atomic<HDWP (*)(HDWP, HWND, HWND, int, int, int, int, UINT)> g_defer{&DeferWindowPos};
std::atomic<BOOL (*)(HDWP)> g_end{&EndDeferWindowPos};
std::atomic<BOOL (*)(HWND, const RECT*, BOOL)> g_invalidate{&InvalidateRect};

}  // namespace

Helper::Tessarin_Internal_WindowImpHelperSingleton() = default;

Helper::~Tessarin_Internal_WindowImpHelperSingleton()
{
    Forget(this);
}

void Helper::OnCreate()
{
    m_lastMouseWindow = nullptr;
    m_lastKeyboardInput = Now();
    m_lastMouseInput = Now();
}

void Helper::OnDestroy()
{
    m_temporaries.Cleanup();
}

Helper* Helper::Instance()
{
    Helper* instance = Tessarin_Internal_WindowImpHelperSingleton::Obtain();
    if (instance == nullptr)
        throw std::bad_alloc();
    return instance;
}

uint32_t Helper::Now()
{
    return static_cast<uint32_t>(Tools::GetClockMilliseconds());
}

BaseImp* Helper::FindBaseImp(HWND window)
{
    if (window == nullptr)
        return nullptr;
    Helper* self = Instance();
    Tools::ReaderLock lock(&self->m_handles, "Tessarin_Internal_WindowImpHelperSingleton::FindBaseImp");
    auto found = self->m_handles.find(window);
    return found != self->m_handles.end() ? found->second : nullptr;
}

void Helper::AddMapReference(HWND window, BaseImp* implementation)
{
    if (window == nullptr || implementation == nullptr)
        return;
    Helper* self = Instance();
    Tools::WriterLock lock(&self->m_handles, "Tessarin_Internal_WindowImpHelperSingleton::AddMapReference");
    self->m_handles[window] = implementation;
}

void Helper::RemoveMapReference(HWND window, BaseImp*)
{
    if (window == nullptr)
        return;
    Helper* self = Instance();
    Tools::WriterLock lock(&self->m_handles, "Tessarin_Internal_WindowImpHelperSingleton::RemoveMapReference");
    self->m_handles.erase(window);
}

IWindow* Helper::FromHandle(HWND window)
{
    if (window == nullptr)
        return nullptr;
    if (IWindow* registered = BaseImp::FromHandle(window))
        return registered;
    // A dead or forged handle is wrapped in nothing.
    if (!IsWindow(window))
        return nullptr;
    Helper* self = Instance();
    Tools::MutexLock lock(&self->m_temporaries, "Tessarin_Internal_WindowImpHelperSingleton::FromHandle");
    auto found = self->m_temporaries.find(window);
    if (found != self->m_temporaries.end())
        return found->second;
    auto* temporary = new Window();
    auto* implementation = dynamic_cast<BaseImp*>(temporary->GetBridge());
    if (implementation == nullptr) {
        delete temporary;
        return nullptr;
    }
    implementation->SetWindowHandle(window);
    self->m_temporaries[window] = temporary;
    return temporary;
}

void Helper::CleanupTemporaries()
{
    Instance()->m_temporaries.Cleanup();
}

Helper::TemporaryObject::~TemporaryObject()
{
    Cleanup();
}

void Helper::TemporaryObject::Cleanup()
{
    Tools::MutexLock lock(this, "TemporaryObject::Cleanup");
    for (auto& [handle, window] : *this) {
        try {
            // The real window stays: the temporary lets go of it before it is deleted.
            if (auto* implementation = dynamic_cast<BaseImp*>(window->GetBridge()))
                implementation->SetWindowHandle(nullptr);
            delete window;
        } catch (...) {
        }
    }
    clear();
}

void Helper::PushOptimizeResizeForThread()
{
    Helper* self = Instance();
    Tools::MutexLock lock(&self->m_deferrals, "PushOptimizeResizeForThread");
    auto found = self->m_deferrals.find(Tools::GetCurrentThreadID());
    if (found != self->m_deferrals.end())
        ++found->second.depth;
    else
        self->m_deferrals.emplace(Tools::GetCurrentThreadID(), DeferResizeInfo());
}

void Helper::PopOptimizeResizeForThread()
{
    Helper* self = Instance();
    std::map<HWND, std::map<HWND, DeferredWindowState>> groups;
    {
        Tools::MutexLock lock(&self->m_deferrals, "PopOptimizeResizeForThread");
        auto found = self->m_deferrals.find(Tools::GetCurrentThreadID());
        if (found == self->m_deferrals.end())
            return;
        if (--found->second.depth > 0)
            return;
        groups = std::move(found->second.groups);
        self->m_deferrals.erase(found);
    }
    // Applied outside the lock: moving windows sends messages whose handlers may open batches of their own.
    self->Apply(groups);
}

int Helper::GetOptimizeResizeDepthForThread()
{
    Helper* self = Instance();
    Tools::MutexLock lock(&self->m_deferrals, "GetOptimizeResizeDepthForThread");
    auto found = self->m_deferrals.find(Tools::GetCurrentThreadID());
    return found != self->m_deferrals.end() ? found->second.depth : 0;
}

bool Helper::IsOptimizingResizeForThread(HWND window, int x, int y, int width, int height)
{
    Helper* self = Instance();
    Tools::MutexLock lock(&self->m_deferrals, "IsOptimizingResizeForThread");
    auto found = self->m_deferrals.find(Tools::GetCurrentThreadID());
    if (found == self->m_deferrals.end())
        return false;
    DeferredWindowState& state = found->second.groups[::GetParent(window)][window];
    state.moved = true;
    state.rectangle = Tools::Box2D<int>(x, y, width, height);
    return true;
}

bool Helper::IsOptimizingShowForThread(HWND window, bool show)
{
    Helper* self = Instance();
    Tools::MutexLock lock(&self->m_deferrals, "IsOptimizingShowForThread");
    auto found = self->m_deferrals.find(Tools::GetCurrentThreadID());
    if (found == self->m_deferrals.end())
        return false;
    DeferredWindowState& state = found->second.groups[::GetParent(window)][window];
    state.visibilitySet = true;
    state.visible = show;
    return true;
}

void Helper::Apply(const std::map<HWND, std::map<HWND, DeferredWindowState>>& groups)
{
    auto begin = g_begin.load();
    auto defer = g_defer.load();
    auto end = g_end.load();
    auto invalidate = g_invalidate.load();
    for (const auto& [parent, windows] : groups) {
        if (windows.empty())
            continue;
        HDWP batch = begin(static_cast<int>(windows.size()));
        for (const auto& [window, state] : windows) {
            UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
            if (!state.moved)
                flags |= SWP_NOMOVE | SWP_NOSIZE;
            if (state.visibilitySet)
                flags |= state.visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
            batch = defer(batch, window, nullptr, state.rectangle.GetX(), state.rectangle.GetY(),
                          state.rectangle.GetWidth(), state.rectangle.GetHeight(), flags);
        }
        end(batch);
        invalidate(parent, nullptr, FALSE);
    }
}

Helper::DeferredPositioning Helper::SetDeferredPositioning(const DeferredPositioning& calls)
{
    DeferredPositioning previous{g_begin.load(), g_defer.load(), g_end.load(), g_invalidate.load()};
    g_begin = calls.begin;
    g_defer = calls.defer;
    g_end = calls.end;
    g_invalidate = calls.invalidate;
    return previous;
}

void Helper::RecordKeyboardInput()
{
    Instance()->m_lastKeyboardInput = Now();
}

void Helper::RecordMouseInput()
{
    Instance()->m_lastMouseInput = Now();
}

uint32_t Helper::GetTimeSinceLastInput(int32_t flags)
{
    Helper* self = Instance();
    const uint32_t now = Now();
    const uint32_t keyboard = now - self->m_lastKeyboardInput.load();
    const uint32_t mouse = now - self->m_lastMouseInput.load();
    switch (flags & 3) {
    case 1:
        return keyboard;
    case 2:
        return mouse;
    case 3:
        return std::min(keyboard, mouse);
    default:
        return 0;
    }
}

HWND Helper::GetLastMouseWindow()
{
    return Instance()->m_lastMouseWindow.load();
}

void Helper::SetLastMouseWindow(HWND window)
{
    Instance()->m_lastMouseWindow = window;
}

}  // namespace Tessarin::UI
