#include "TimerImp.h"

#include "TimerSingleton.h"
#include "TimerWindowSingleton.h"
#include "Tools/LowMemoryNotice.h"
#include "Tools/Trace.h"

#include <new>

namespace Tessarin::Tools {

namespace {

constexpr int kSharedThread = 0;
constexpr int kPrivateThread = 1;
constexpr int kLoopThread = 2;

void TimerImpProc(HWND window, UINT, UINT_PTR eventID, DWORD)
{
    int timerID = static_cast<int>(eventID);
    Tessarin_Internal_TimerSingleton* registry = GetTimerSingleton();
    bool found = false;
    if (registry != nullptr) {
        // Only a tick delivered right here needs the delivery lock; the others are queued at once, so a slow
        // OnTimer on a timer thread never holds up this loop.
        int mode = -1;
        found = registry->WithTimer(timerID, false, [&mode](TimerImp& timer) {
            mode = timer.GetDeliveryMode();
            if (mode != kLoopThread)
                timer.Deliver();
        });
        if (found && mode == kLoopThread)
            registry->WithTimer(timerID, true, [](TimerImp& timer) { timer.Deliver(); });
    }
    if (!found) {
        Trace("TimerImp::TimerImpProc(): Could not find timer ID [%d]\r\n", timerID);
        KillTimer(window, eventID);
    }
}

}  // namespace

ITimer* CreateTimerImp(ITimer* owner)
{
    return new (std::nothrow) TimerImp(owner);
}

void TimerImp::PrivateTimerThread::OnWork(void*, TimerThreadWork& work)
{
    if (work.timer != nullptr)
        work.timer->DeliverIfRunning();
}

TimerImp::TimerImp(ITimer* owner) : ITimer(owner, owner != nullptr ? owner->GetDeliveryMode() : -1), m_timerID(0)
{
    Tessarin_Internal_TimerSingleton* registry = GetTimerSingleton();
    if (registry == nullptr)
        return;
    m_timerID = registry->NextTimerID();
    registry->Set(m_timerID, this);
}

TimerImp::~TimerImp()
{
    Stop();
    m_privateThread.Stop();
    if (Tessarin_Internal_TimerSingleton* registry = GetTimerSingleton())
        registry->Erase(m_timerID);
    WaitForDelivery();
}

void TimerImp::WaitForDelivery()
{
    std::lock_guard<std::recursive_mutex> lock(m_deliveryMutex);
}

void TimerImp::ClearBridge()
{
    std::lock_guard<std::recursive_mutex> lock(m_deliveryMutex);
    ITimer::ClearBridge();
}

void TimerImp::Start(uint32_t milliseconds, bool repeat)
{
    HWND window = ObtainTimerWindow();
    if (window == nullptr) {
        Trace("TimerImp::Start(): m_hTimerWnd is NULL. returning.\r\n");
        return;
    }
    m_repeat = repeat;
    m_handedOut = false;
    m_started = true;
    UINT_PTR answer = SetTimer(window, static_cast<UINT_PTR>(m_timerID), milliseconds, &TimerImpProc);
    if (static_cast<int>(answer) != m_timerID)
        Trace("TimerImp::Start(): SetTimer returned [%d], timer ID [%d]\r\n", static_cast<int>(answer), m_timerID);
}

void TimerImp::Stop()
{
    Disarm();
    if (GetDeliveryMode() == kPrivateThread)
        m_privateThread.RequestStop();
    // A tick being delivered on another thread finishes before Stop returns.
    WaitForDelivery();
}

// The private thread is left running: a tick that a Start made while the thread finishes its current one must
// still find the thread taking work.
void TimerImp::Disarm()
{
    m_started = false;
    if (HWND window = FindTimerWindow())
        KillTimer(window, static_cast<UINT_PTR>(m_timerID));
    if (GetDeliveryMode() == kSharedThread) {
        if (Tessarin_Internal_TimerSingleton* registry = GetTimerSingleton())
            registry->RemoveTimerFromQ(m_timerID);
    }
    m_inDelivery = false;
}

void TimerImp::OnTimer()
{
    if (!m_repeat.load())
        Disarm();
    try {
        if (ITimer* owner = Type::GetCheckedBridgeOf<ITimer>(this, "ITimer", __FILE__, __LINE__))
            owner->OnTimer();
    } catch (const std::bad_alloc&) {
        ShowLowMemoryNotice();
    } catch (...) {
    }
    m_inDelivery = false;
}

// A one-shot's second tick, queued before its first one disarmed it, finds it stopped and is dropped; the timer
// no longer counts as running for it.
void TimerImp::DeliverIfRunning()
{
    std::lock_guard<std::recursive_mutex> lock(m_deliveryMutex);
    if (m_started.load())
        OnTimer();
    else
        m_inDelivery = false;
}

void TimerImp::Deliver()
{
    int mode = GetDeliveryMode();
    // A one-shot handed to a timer thread stops its platform timer here, on the thread that owns the timer window:
    // left to the timer thread, a loaded machine lets the window queue a second tick first, and the timer would
    // still count as running inside its only tick.
    if (!m_repeat.load() && (mode == kSharedThread || mode == kPrivateThread)) {
        if (m_handedOut.exchange(true))
            return;
        if (HWND window = FindTimerWindow())
            KillTimer(window, static_cast<UINT_PTR>(m_timerID));
    }
    switch (mode) {
    case kSharedThread:
        m_inDelivery = true;
        if (Tessarin_Internal_TimerSingleton* registry = GetTimerSingleton())
            registry->QueueTimer(m_timerID);
        break;
    case kPrivateThread:
        if (!m_privateThread.IsRunning())
            m_privateThread.Start(nullptr);
        m_inDelivery = true;
        m_privateThread.AddWork(TimerThreadWork{this});
        break;
    case kLoopThread:
        OnTimer();
        break;
    default:
        break;
    }
}

}  // namespace Tessarin::Tools
