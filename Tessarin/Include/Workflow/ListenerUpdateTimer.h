#pragma once

#include "Tools/Mutex.h"
#include "Workflow/Context.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace Tessarin::Workflow {

// Serves the delayed listeners of every context: works queued within one period are delivered together, one
// period after the first of them, on the timer's thread. Repeated works are absorbed while they wait.
class ListenerUpdateTimer {
public:
    explicit ListenerUpdateTimer(int period);
    virtual ~ListenerUpdateTimer();
    ListenerUpdateTimer(const ListenerUpdateTimer&) = delete;
    ListenerUpdateTimer& operator=(const ListenerUpdateTimer&) = delete;

    void Start(int milliseconds, bool repeat);
    void Stop();
    bool IsRunning() const;

    virtual void OnTimer();
    virtual void AddWork(std::set<Context::Work>& works);
    virtual void RemoveContext(Context* context);
    virtual void RemoveListener(ContextListener* listener);

    // Whether the calling thread is the one that delivers the batches.
    bool IsTimerThread() const;

private:
    void Run();

    mutable Tools::Mutex m_queueMutex;
    std::set<Context::Work> m_queue;
    bool m_deliveringBatch = false;
    int m_period;

    mutable std::mutex m_timerMutex;
    std::condition_variable m_wake;
    bool m_armed = false;
    bool m_delivering = false;
    bool m_quit = false;
    std::chrono::steady_clock::time_point m_due;
    std::thread m_thread;
};

}  // namespace Tessarin::Workflow
