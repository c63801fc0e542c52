/*
 * Delays and merges redraw requests for one window. Trigger starts the timer unless it is already
 * running, and OnTimer then invalidates the window. The window pointer is set under a writer lock;
 * a null one turns both calls into no-ops.
 */
#include "UI/RedrawTimer.h"

#include "Platform/User.h"
#include "Tools/ReaderLock.h"
#include "Tools/WriterLock.h"
#include "UI/BridgeToWin32/BaseImp.h"
#include "UI/Tessarin_Internal_WindowImpHelperSingleton.h"

namespace Tessarin::UI {

RedrawTimer::RedrawTimer(int32_t intervalMilliseconds) : Tools::Timer(0), Tools::ReaderWriter(4),
                                                         m_interval(intervalMilliseconds)
{
}

RedrawTimer::~RedrawTimer()
{
    // Stops the timer while the members that OnTimer uses still exist.
    Stop();
}

void RedrawTimer::SetWindow(BaseImp* window)
{
    Tools::WriterLock lock(this, "RedrawTimer::SetWindow");
    m_window = window;
}

void RedrawTimer::Trigger()
{
    // Requests made while a tick is pending merge into it.
    if (IsRunning())
        return;
    HWND handle = nullptr;
    {
        Tools::ReaderLock lock(this, "RedrawTimer::Trigger");
        if (m_window == nullptr)
            return;
        handle = m_window->GetWindowHandle();
    }
    const bool focused = handle != nullptr &&
                         Tessarin_Internal_WindowImpHelperSingleton::FindBaseImp(::GetFocus()) == m_window;
    // The focused window waits half as long: an interval of 41 gives 20 after integer division.
    const auto delay = static_cast<uint32_t>(focused ? m_interval / 2 : m_interval);
    m_lastStart = delay;
    Start(delay, false);
}

void RedrawTimer::OnTimer()
{
    Tools::ReaderLock lock(this, "RedrawTimer::OnTimer");
    if (m_window == nullptr)
        return;
    // Invalidates the whole client area; painting follows with a later paint message.
    if (HWND handle = m_window->GetWindowHandle())
        RedrawWindow(handle, nullptr, nullptr, RDW_INVALIDATE);
}

}  // namespace Tessarin::UI
