#include "Workflow/ListenerUpdateTimer.h"

#include "Tools/MutexLock.h"
#include "Workflow/ContextListener.h"
#include "Workflow/ContextSingleton.h"

namespace Tessarin::Workflow {

ListenerUpdateTimer::ListenerUpdateTimer(int period) : Tools::Timer(kSharedTimerThread), m_period(period) {}

// The stop waits for a tick being delivered, so OnTimer never runs on a destroyed timer.
ListenerUpdateTimer::~ListenerUpdateTimer()
{
    Stop();
}

void ListenerUpdateTimer::AddWork(std::set<Context::Work>& works)
{
    Tools::MutexLock lock(&m_queueMutex, "ListenerUpdateTimer::AddWork");
    m_queue.insert(works.begin(), works.end());
    // While a batch is being delivered the timer still counts as running; the end of that batch starts it.
    if (!m_deliveringBatch && !IsRunning())
        Start(static_cast<uint32_t>(m_period), true);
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
        Start(static_cast<uint32_t>(m_period), true);
}

}  // namespace Tessarin::Workflow
