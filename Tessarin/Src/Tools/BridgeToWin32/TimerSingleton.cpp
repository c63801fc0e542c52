/*
 * Maps timer IDs to live timers and runs work on them under the matching lock. A queued tick
 * travels as a bare ID: QueueTimer gives it to the shared thread, whose OnWork looks the timer up
 * again through WithTimer, so a tick whose timer has been erased is dropped. Lookups share a
 * reader lock; changes to the map take the writer lock.
 */
#include "TimerSingleton.h"

#include "TimerImp.h"
#include "Tools/MutexLock.h"
#include "Tools/ReaderLock.h"
#include "Tools/SingletonAccess.h"
#include "Tools/WriterLock.h"

#include <queue>

namespace Tessarin::Tools {

namespace {

SingletonCleanup<Tessarin_Internal_TimerSingleton> g_cleanup;

}  // namespace

void Tessarin_Internal_TimerSingleton::SharedTimerThread::OnWork(void*, int& timerID)
{
    if (Tessarin_Internal_TimerSingleton* registry = Tessarin_Internal_TimerSingleton::Find())
        registry->WithTimer(timerID, true, [](TimerImp& timer) { timer.DeliverIfRunning(); });
}

Tessarin_Internal_TimerSingleton::~Tessarin_Internal_TimerSingleton()
{
    Forget(this);
}

// The next ID starts at 1 in the constructor: another thread may already take IDs before OnCreate runs.
void Tessarin_Internal_TimerSingleton::OnCreate()
{
    m_sharedThread.Start(nullptr);
}

void Tessarin_Internal_TimerSingleton::OnDestroy()
{
    m_sharedThread.Stop();
}

bool Tessarin_Internal_TimerSingleton::WithTimer(int timerID, bool delivering,
                                                 const std::function<void(TimerImp&)>& work)
{
    ReaderLock lock(&m_timers, "Tessarin_Internal_TimerSingleton::Find");
    auto found = m_timers.find(timerID);
    if (found == m_timers.end())
        return false;
    TimerImp* timer = found->second;
    if (!delivering) {
        work(*timer);
        return true;
    }
    // Taken while the reader lock still holds off Erase, so a destructor that erases the ID next
    // must wait for this delivery. The reader lock goes before the work because OnTimer code may
    // create or destroy timers, which needs the writer lock.
    std::lock_guard<std::recursive_mutex> delivery(timer->GetDeliveryMutex());
    lock.Unlock();
    work(*timer);
    return true;
}

void Tessarin_Internal_TimerSingleton::Set(int timerID, TimerImp* timer)
{
    WriterLock lock(&m_timers, "Tessarin_Internal_TimerSingleton::Set");
    m_timers[timerID] = timer;
}

void Tessarin_Internal_TimerSingleton::Erase(int timerID)
{
    WriterLock lock(&m_timers, "Tessarin_Internal_TimerSingleton::Erase()");
    m_timers.erase(timerID);
}

void Tessarin_Internal_TimerSingleton::QueueTimer(int timerID)
{
    m_sharedThread.AddWork(timerID);
}

void Tessarin_Internal_TimerSingleton::RemoveTimerFromQ(int timerID)
{
    auto& queue = m_sharedThread.GetWorkQueue();
    MutexLock lock(&queue, "RemoveTimerFromQ");
    // std::queue cannot erase from its middle, so the other IDs are moved over in order: 3, 5, 3
    // without 3 leaves 5.
    std::queue<int> kept;
    for (; !queue.empty(); queue.pop()) {
        if (queue.front() != timerID)
            kept.push(queue.front());
    }
    queue = kept;
}

Tessarin_Internal_TimerSingleton* GetTimerSingleton()
{
    return Tessarin_Internal_TimerSingleton::Obtain();
}

}  // namespace Tessarin::Tools
