#pragma once

#include "Tools/SingletonAccess.h"

#include "Platform/User.h"

#include <atomic>

namespace Tessarin::Tools {

TESSARIN_CLASS_ID(Tessarin_Internal_TimerWindowSingleton)

// Owns the hidden message-only window whose platform timers carry every tick. It is made on the start-up thread
// during static initialisation, so ticks arrive through that thread's message loop.
class Tessarin_Internal_TimerWindowSingleton
    : public Tools::Singleton<Tessarin_Internal_TimerWindowSingleton, ClassID_Tessarin_Internal_TimerWindowSingleton,
                              -700> {
public:
    ~Tessarin_Internal_TimerWindowSingleton() override;
    void OnCreate() override;
    void OnDestroy() override;

    HWND GetWindow() const { return m_window.load(); }

private:
    std::atomic<HWND> m_window{nullptr};
};

Tessarin_Internal_TimerWindowSingleton* GetTimerWindowSingleton();
// The timer window, or null when there is none (never made, or destroyed at exit); never makes one.
HWND FindTimerWindow();
// The timer window; once DestroyAllSingletons has taken it, a new one is made on the calling thread, whose message
// loop then carries the ticks. Null only when no window can be made.
HWND ObtainTimerWindow();

}  // namespace Tessarin::Tools
