#pragma once

#include "Tools/ITimer.h"
#include "Tools/WorkerThread.h"

#include <atomic>
#include <mutex>

namespace Tessarin::Tools {

// A timer on a platform timer of the hidden timer window. Each tick is handed to the delivery of the timer's
// mode; OnTimer runs under the timer's delivery lock, which Stop and the destructor take, so no tick is
// delivered to a timer that is going away.
class TimerImp : public ITimer {
public:
    struct TimerThreadWork {
        TimerImp* timer = nullptr;
    };

    class PrivateTimerThread : public WorkerThread<TimerThreadWork> {
    public:
        PrivateTimerThread() : WorkerThread<TimerThreadWork>("PrivateTimerThread") {}
        void OnWork(void*, TimerThreadWork& work) override;
    };

    explicit TimerImp(ITimer* owner);
    ~TimerImp() override;

    void Start(uint32_t milliseconds, bool repeat) override;
    void Stop() override;
    void Disarm() override;
    bool IsRunning() override { return m_started.load() || m_inDelivery.load(); }
    int GetTimerID() override { return m_timerID; }
    // The delivery of one tick: a one-shot timer is stopped first, then the owner's OnTimer runs.
    void OnTimer() override;
    void ClearBridge() override;

    // One tick that the timer window received, handed on by the delivery mode.
    void Deliver();
    // OnTimer when the timer is still running, under the delivery lock.
    void DeliverIfRunning();
    std::recursive_mutex& GetDeliveryMutex() { return m_deliveryMutex; }

private:
    void WaitForDelivery();

    std::recursive_mutex m_deliveryMutex;
    std::atomic<bool> m_repeat{false};
    std::atomic<bool> m_started{false};
    // A one-shot's tick has gone to its timer thread; a later tick of the same Start is dropped.
    std::atomic<bool> m_handedOut{false};
    std::atomic<bool> m_inDelivery{false};
    SafeThreadDestroy<PrivateTimerThread> m_privateThread;
    int m_timerID;
};

}  // namespace Tessarin::Tools
