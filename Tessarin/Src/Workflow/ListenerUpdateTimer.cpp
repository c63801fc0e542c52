#include "Workflow/ListenerUpdateTimer.h"

#include "Tools/MutexLock.h"
#include "Workflow/ContextListener.h"
#include "Workflow/ContextSingleton.h"

#include <pthread.h>

namespace Tessarin::Workflow {

ListenerUpdateTimer::ListenerUpdateTimer(int period) : m_period(period) {}

ListenerUpdateTimer::~ListenerUpdateTimer()
{
    {
        std::lock_guard<std::mutex> lock(m_timerMutex);
        m_armed = false;
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ListenerUpdateTimer::Start(int milliseconds, bool)
{
    std::lock_guard<std::mutex> lock(m_timerMutex);
    m_armed = true;
    m_due = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Run(); });
    m_wake.notify_all();
}

void ListenerUpdateTimer::Stop()
{
    std::lock_guard<std::mutex> lock(m_timerMutex);
    m_armed = false;
    m_wake.notify_all();
}

bool ListenerUpdateTimer::IsRunning() const
{
    std::lock_guard<std::mutex> lock(m_timerMutex);
    return m_armed || m_delivering;
}

bool ListenerUpdateTimer::IsTimerThread() const
{
    std::lock_guard<std::mutex> lock(m_timerMutex);
    return m_thread.get_id() == std::this_thread::get_id();
}

void ListenerUpdateTimer::Run()
{
    pthread_setname_np(pthread_self(), "TimerThread");
    std::unique_lock<std::mutex> lock(m_timerMutex);
    while (!m_quit) {
        if (!m_armed) {
            m_wake.wait(lock);
            continue;
        }
        if (m_wake.wait_until(lock, m_due) != std::cv_status::timeout)
            continue;
        if (!m_armed || std::chrono::steady_clock::now() < m_due)
            continue;
        m_delivering = true;
        lock.unlock();
        OnTimer();
        lock.lock();
        m_delivering = false;
    }
}

void ListenerUpdateTimer::AddWork(std::set<Context::Work>& works)
{
    Tools::MutexLock lock(&m_queueMutex, "ListenerUpdateTimer::AddWork");
    m_queue.insert(works.begin(), works.end());
    // While a batch is being delivered the timer still counts as running; the end of that batch starts it.
    if (!m_deliveringBatch && !IsRunning())
        Start(m_period, true);
}

void ListenerUpdateTimer::RemoveContext(Context* context)
{
    if (context != nullptr && context->GetNumberOfConnectionPoints() == 0)
        return;
    Tools::MutexLock lock(&m_queueMutex, "ListenerUpdateTimer::RemoveListener");
    std::erase_if(m_queue, [context](const Context::Work& work) { return work.context == context; });
}

void ListenerUpdateTimer::RemoveListener(ContextListener* listener)
{
    Tools::MutexLock lock(&m_queueMutex, "ListenerUpdateTimer::RemoveListener");
    std::erase_if(m_queue, [listener](const Context::Work& work) { return work.listener == listener; });
}

void ListenerUpdateTimer::OnTimer()
{
    std::set<Context::Work> batch;
    {
        Tools::MutexLock lock(&m_queueMutex, "ListenerUpdateTimer::OnTimer");
        batch.swap(m_queue);
        Stop();
        m_deliveringBatch = true;
    }
    if (!batch.empty())
        Tessarin_Internal_ContextSingleton::Get().DeliverWork(SortByTime(batch));
    // Works queued while the batch was delivered wait one period, as every new work does.
    Tools::MutexLock lock(&m_queueMutex, "ListenerUpdateTimer::OnTimer 2");
    m_deliveringBatch = false;
    if (!m_queue.empty())
        Start(m_period, true);
}

}  // namespace Tessarin::Workflow
