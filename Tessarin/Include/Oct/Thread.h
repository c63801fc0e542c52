#pragma once

#include "Oct/AutoResetEvent.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// The frame code's own thread: a derived class supplies the body in Worker and watches IsStopRequested. Not the
// library's Tessarin::Tools::Thread; this one is started and stopped by its owner with fixed waits.
class Thread {
public:
    // Start's answers.
    static constexpr int kStarted = 0;
    static constexpr int kCreationFailed = 1;
    static constexpr int kNotAlive = 3;

    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // The body's bracket, in this order on the virtual table.
    virtual void SetAlive(bool alive);
    virtual void Worker();
    virtual bool IsAlive() const { return m_alive; }
    virtual ~Thread();

    int Start();
    void Stop();
    void RequestStop() { m_stopRequested = true; }
    bool IsStopRequested() const { return m_stopRequested; }

    void SignalEvent();
    void CreateSignalEvent();
    const EventHandle& GetEvent() const { return m_event; }

    void SetPriority(int32_t priority) { m_priority = priority; }
    int32_t GetPriority() const { return m_priority; }
    void SetIdealProcessor(int32_t processor) { m_idealProcessor = processor; }
    int32_t GetIdealProcessor() const { return m_idealProcessor; }
    void SetStackSize(uint32_t size) { m_stackSize = size; }
    uint32_t GetStackSize() const { return m_stackSize; }
    bool IsRunning() const { return m_started; }
    uint32_t GetThreadId() const { return m_threadId; }

protected:
    // The body sequence on the new thread: SetAlive (true), Worker, SetAlive (false).
    void Run();
    // Waits for a thread that was let go by an earlier Stop (or ended by itself), so no body outlives its object.
    void Join();

private:
    static unsigned ThreadProc(Thread* thread);
    void Resume();

    int32_t m_priority = 0;
    int32_t m_idealProcessor = 0;
    uint32_t m_stackSize = 0;
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_alive{false};
    EventHandle m_event;
    std::thread m_thread;
    uint32_t m_threadId = 0;
    std::atomic<bool> m_stopRequested{false};

    // The start gate: a new thread waits here until Start has set it up, as a suspended thread would.
    std::mutex m_gateMutex;
    std::condition_variable m_gate;
    bool m_resumed = false;
};

// Sets the calling thread's ideal processor and traces the outcome; processors are recorded, never pinned.
void SetCurrentThreadIdealProcessor(int32_t processor);
