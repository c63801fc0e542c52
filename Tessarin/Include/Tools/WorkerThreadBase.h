/*
 * Runs a worker loop on top of a thread and a wake event. Wake sets the event, OnRun then drains
 * GetWork until it answers false, and the thread goes back to waiting. Stopping uses the same
 * event, so a sleeping thread notices the request. Derived classes supply the source of items and
 * the work done on each.
 */
#pragma once

#include "Tools/Clock.h"
#include "Tools/Thread.h"
#include "Tools/ThreadEvent.h"
#include "Tools/Trace.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Tessarin::Tools {

// A thread that sleeps on its own event and hands the items it gets from GetWork, one at a time, to OnWork.
template <typename T>
class WorkerThreadBase : public Thread, public ThreadEvent {
public:
    explicit WorkerThreadBase(const std::string& name) : Thread(name), ThreadEvent(false) {}
    ~WorkerThreadBase() override
    {
        if (WorkerThreadBase::IsRunning()) {
            Trace("WorkerThreadBase::~WorkerThreadBase(): ERROR WorkerThreadBase object is being destroyed while "
                  "thread is still running. Either call Stop() in your derived class' destructor, or use "
                  "Tools::SafeThreadDestroy<> to wrap your thread object.\r\n");
        }
        WorkerThreadBase::Stop();
    }

    Type::Result Start(void* data) override { return Thread::Start(data); }
    void Stop() override
    {
        // The request comes before the event: a thread woken first could find no request and go
        // back to sleep before Thread::Stop is called.
        Thread::RequestStop();
        ThreadEvent::Set();
        Thread::Stop();
    }
    // Never forced: the same as Stop.
    void Kill() override { Stop(); }
    void OnBeginThread() override {}
    void OnEndThread() override {}
    void OnRun(void* data) override;
    void RequestStop() override
    {
        Thread::RequestStop();
        ThreadEvent::Set();
    }
    bool IsRunning() override { return Thread::IsRunning(); }
    bool IsStopRequested() override { return Thread::IsStopRequested(); }
    void ClearStopRequest() override { Thread::ClearStopRequest(); }
    uint32_t GetThreadID() override { return Thread::GetThreadID(); }

    virtual void OnWork(void* data, T& item) = 0;
    // False ends the current drain, and the thread sleeps until the next wake.
    virtual bool GetWork(std::vector<T>& batch, int maximum) = 0;
    virtual bool Wake() { return ThreadEvent::Set(); }
    // A hint, read without a lock.
    virtual bool IsBusy() { return m_busy.load(); }
    virtual void OnWorkDone(std::vector<T>&) {}

private:
    // While draining, the stop request is looked at only when this many milliseconds have passed.
    static constexpr uint32_t kStopCheckInterval = 50;

    std::atomic<bool> m_busy{false};
};

template <typename T>
void WorkerThreadBase<T>::OnRun(void* data)
{
    std::vector<T> batch;
    while (!IsStopRequested()) {
        if (!Wait())
            continue;
        if (IsStopRequested())
            break;
        // Reset comes before the drain, so a wake arriving during it leaves the event set and the
        // next Wait returns at once. Resetting afterwards could lose that wake. A stop whose event
        // is cleared here is still seen by the check that follows.
        Reset();
        bool stopSeen = IsStopRequested();
        int32_t lastCheck = GetClockMilliseconds();
        while (!stopSeen && GetWork(batch, 1)) {
            m_busy = true;
            for (T& item : batch)
                OnWork(data, item);
            m_busy = false;
            int32_t end = GetClockMilliseconds();
            OnWorkDone(batch);
            batch.clear();
            // With the last check at 1000, items ending at 1030 and 1050 pass without a look and
            // one ending at 1051 triggers it, so several short items may still run after a stop
            // request.
            if (static_cast<uint32_t>(end - lastCheck) > kStopCheckInterval) {
                stopSeen = IsStopRequested();
                lastCheck = end;
            }
        }
    }
}

}  // namespace Tessarin::Tools
