#pragma once

#include "Tools/SingletonAccess.h"
#include "Tools/ProtectWithReaderWriter.h"
#include "Tools/WorkerThread.h"

#include <atomic>
#include <functional>
#include <map>

namespace Tessarin::Tools {

class TimerImp;

TESSARIN_CLASS_ID(Tessarin_Internal_TimerSingleton)

// The registry of live timers by ID, and the shared thread that delivers the ticks of mode 0 timers.
class Tessarin_Internal_TimerSingleton
    : public Tools::Singleton<Tessarin_Internal_TimerSingleton, ClassID_Tessarin_Internal_TimerSingleton, -1000> {
public:
    class SharedTimerThread : public WorkerThread<int> {
    public:
        SharedTimerThread() : WorkerThread<int>("SharedTimerThread") {}
        void OnWork(void*, int& timerID) override;
    };

    ~Tessarin_Internal_TimerSingleton() override;
    void OnCreate() override;
    void OnDestroy() override;

    // Runs work on the timer of the ID; false when no timer has the ID. With delivering set, the timer's delivery
    // lock is taken before the registry lets go and held for the work, so a timer being destroyed waits for it;
    // otherwise the work runs under the registry's read lock and must be short.
    bool WithTimer(int timerID, bool delivering, const std::function<void(TimerImp&)>& work);
    void Set(int timerID, TimerImp* timer);
    void Erase(int timerID);
    // IDs start at 1 and are never reused.
    int NextTimerID() { return m_nextTimerID++; }
    void QueueTimer(int timerID);
    void RemoveTimerFromQ(int timerID);

private:
    std::atomic<int> m_nextTimerID{1};
    ProtectWithReaderWriter<std::map<int, TimerImp*>> m_timers;
    SafeThreadDestroy<SharedTimerThread> m_sharedThread;
};

Tessarin_Internal_TimerSingleton* GetTimerSingleton();

}  // namespace Tessarin::Tools
