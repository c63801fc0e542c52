#include "TimerWindowSingleton.h"

#include "Tools/SingletonAccess.h"

namespace Tessarin::Tools {

namespace {

SingletonCleanup<Tessarin_Internal_TimerWindowSingleton> g_timerWindowCleanup;

// The window is made on the thread that runs static initialisation, the one that later runs the message loop.
struct TimerWindowAtStartUp {
    TimerWindowAtStartUp() { GetTimerWindowSingleton(); }
};
TimerWindowAtStartUp g_timerWindowAtStartUp;

// At exit the start-up thread's own objects go before the static ones, and the platform then drops that thread's
// windows without destroying them, which would leak what the window keeps. Made after the window, this object
// goes first and destroys the window properly.
struct TimerWindowThreadEnd {
    HWND window = nullptr;
    ~TimerWindowThreadEnd()
    {
        if (window != nullptr && IsWindow(window))
            DestroyWindow(window);
    }
};

thread_local TimerWindowThreadEnd t_threadEnd;

}  // namespace

Tessarin_Internal_TimerWindowSingleton::~Tessarin_Internal_TimerWindowSingleton()
{
    Forget(this);
}

void Tessarin_Internal_TimerWindowSingleton::OnCreate()
{
    m_window = CreateWindowExA(0, "STATIC", "Quorvalen Timer Window", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                               nullptr, nullptr);
    t_threadEnd.window = m_window.load();
}

void Tessarin_Internal_TimerWindowSingleton::OnDestroy()
{
    HWND window = m_window.exchange(nullptr);
    if (window != nullptr && IsWindow(window))
        DestroyWindow(window);
}

Tessarin_Internal_TimerWindowSingleton* GetTimerWindowSingleton()
{
    return Tessarin_Internal_TimerWindowSingleton::Obtain();
}

HWND FindTimerWindow()
{
    Tessarin_Internal_TimerWindowSingleton* singleton = Tessarin_Internal_TimerWindowSingleton::Find();
    return singleton != nullptr ? singleton->GetWindow() : nullptr;
}

HWND ObtainTimerWindow()
{
    if (HWND window = FindTimerWindow())
        return window;
    Tessarin_Internal_TimerWindowSingleton* singleton = GetTimerWindowSingleton();
    return singleton != nullptr ? singleton->GetWindow() : nullptr;
}

}  // namespace Tessarin::Tools
