#pragma once

#include "Tools/IThread.h"
#include "Tools/Mutex.h"
#include "Tools/ThreadEvent.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace Tessarin::Tools {

// A thread on std::thread. The new thread holds the run mutex for its whole run, so IsRunning asks the mutex and
// Stop waits by locking it; Start and Stop of one object exclude each other through the start-stop mutex.
class ThreadImp : public IThread {
public:
    explicit ThreadImp(IThread* owner);
    ~ThreadImp() override;

    Type::Result Start(void* data) override;
    void Stop() override;
    void Kill() override;
    void OnBeginThread() override;
    void OnRun(void* data) override;
    void OnEndThread() override;
    bool IsRunning() override;
    void RequestStop() override { m_stopRequested = true; }
    bool IsStopRequested() override { return m_stopRequested.load(); }
    void ClearStopRequest() override { m_stopRequested = false; }
    void SetName(const std::string& name) override;
    std::string GetName() override;
    uint32_t GetThreadID() override { return m_threadID.load(); }

    // Sets the stop request and wakes the thread through its owner; for KillAllThreads.
    void RequestStopThroughOwner();

private:
    static void StaticWorkerThreadProc(ThreadImp* imp);
    IThread* Owner(int line) const;
    void RunHooks();
    void JoinEndedThread();

    Mutex m_runMutex;
    Mutex m_startStopMutex;
    std::atomic<void*> m_data{nullptr};
    std::thread m_thread;
    std::atomic<uint64_t> m_handle{0};
    std::atomic<uint32_t> m_threadID{0};
    std::mutex m_nameMutex;
    std::string m_name;
    std::atomic<bool> m_stopRequested{false};
    ThreadEvent m_startUp;
};

}  // namespace Tessarin::Tools
