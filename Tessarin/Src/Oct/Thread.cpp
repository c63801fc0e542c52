#include "Oct/Thread.h"

#include "Oct/Trace.h"

#include <cerrno>
#include <chrono>
#include <system_error>

namespace {

constexpr auto kPollStep = std::chrono::milliseconds(10);
constexpr int kStartPolls = 100;
constexpr int kStopPolls = 500;
constexpr auto kBodySleep = std::chrono::milliseconds(500);

uint32_t NextThreadId()
{
    static std::atomic<uint32_t> next{1};
    return next++;
}

// Only the normal priority exists here; any other is refused, as a failed priority change would be.
bool PriorityAccepted(int32_t priority)
{
    return priority == 0;
}

bool ProcessorAccepted(int32_t processor)
{
    return processor >= 0 && static_cast<unsigned>(processor) < std::thread::hardware_concurrency();
}

}  // namespace

Thread::~Thread()
{
    Stop();
    Join();
    m_event.reset();
}

void Thread::SetAlive(bool alive)
{
    if (alive == m_alive)
        return;
    // Started is set first and cleared last, so that whoever sees the body alive also sees it started.
    if (alive) {
        m_started = true;
        m_alive = true;
    } else {
        m_alive = false;
        m_started = false;
    }
    SignalEvent();
}

void Thread::Worker()
{
    while (!m_stopRequested)
        std::this_thread::sleep_for(kBodySleep);
}

int Thread::Start()
{
    Stop();
    Join();
    m_alive = false;
    m_stopRequested = false;
    m_resumed = false;
    try {
        m_thread = std::thread([this] {
            {
                std::unique_lock<std::mutex> lock(m_gateMutex);
                m_gate.wait(lock, [this] { return m_resumed; });
            }
            ThreadProc(this);
        });
    } catch (const std::system_error&) {
        return kCreationFailed;
    }
    m_threadId = NextThreadId();
    if (!PriorityAccepted(m_priority))
        m_priority = 0;
    if (!ProcessorAccepted(m_idealProcessor))
        m_idealProcessor = 0;
    Resume();
    for (int i = 0; i < kStartPolls && !m_alive; ++i)
        std::this_thread::sleep_for(kPollStep);
    // SetAlive (true) has marked the thread started; a body that has already returned has cleared it again.
    if (m_alive)
        return kStarted;
    Join();
    return kNotAlive;
}

void Thread::Resume()
{
    {
        std::lock_guard<std::mutex> lock(m_gateMutex);
        m_resumed = true;
    }
    m_gate.notify_all();
}

void Thread::Stop()
{
    if (!m_started)
        return;
    m_stopRequested = true;
    // From its own body a stop can only be asked for: waiting would wait for itself.
    if (m_thread.get_id() == std::this_thread::get_id())
        return;
    for (int i = 0; i < kStopPolls && m_alive; ++i)
        std::this_thread::sleep_for(kPollStep);
    if (m_alive)
        OCT_TRACE("Stop: Thread " << m_threadId << " failed to stop.");
    std::this_thread::sleep_for(kPollStep);
    if (!m_alive)
        Join();
    m_started = false;
    OCT_TRACE("Stop: Thread " << m_threadId << " stopped.");
}

void Thread::Join()
{
    if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id())
        return;
    m_stopRequested = true;
    m_thread.join();
}

void Thread::Run()
{
    SetAlive(true);
    Worker();
    SetAlive(false);
}

unsigned Thread::ThreadProc(Thread* thread)
{
    thread->Run();
    return 0;
}

void Thread::SignalEvent()
{
    if (m_event)
        m_event->Set();
}

void Thread::CreateSignalEvent()
{
    m_event = std::make_shared<AutoResetEvent>();
    m_event->Set();
}

void SetCurrentThreadIdealProcessor(int32_t processor)
{
    if (!ProcessorAccepted(processor)) {
        OCT_TRACE("SetThreadIdealProcessor failed, returing " << EINVAL << "!");
        return;
    }
    OCT_TRACE("SetThreadIdealProcessor succeeded for cpu 0");
}
