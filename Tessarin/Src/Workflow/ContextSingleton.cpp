#include "Workflow/ContextSingleton.h"

#include "Tools/LowMemoryNotice.h"
#include "Workflow/ContextListener.h"
#include "Workflow/ListenerUpdateTimer.h"

#include <new>

namespace Tessarin::Workflow {

Tessarin_Internal_ContextSingleton& Tessarin_Internal_ContextSingleton::Get()
{
    // Never destroyed: contexts with static lifetime may still be going away after everything else.
    static Tessarin_Internal_ContextSingleton* instance = new Tessarin_Internal_ContextSingleton();
    return *instance;
}

Tessarin_Internal_ContextSingleton::Tessarin_Internal_ContextSingleton() = default;

Tessarin_Internal_ContextSingleton::~Tessarin_Internal_ContextSingleton()
{
    if (m_timer)
        m_timer->Stop();
}

void Tessarin_Internal_ContextSingleton::AddRef(const Context* context)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_contexts.insert(context);
    if (m_count++ == 0 && !m_timer)
        m_timer = std::make_unique<ListenerUpdateTimer>(m_period);
}

void Tessarin_Internal_ContextSingleton::Release(const Context* context)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_contexts.erase(context);
    if (--m_count == 0 && m_timer)
        m_timer->Stop();
}

bool Tessarin_Internal_ContextSingleton::IsLive(const Context* context) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_contexts.count(context) != 0;
}

int Tessarin_Internal_ContextSingleton::GetCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}

void Tessarin_Internal_ContextSingleton::RemoveContext(Context* context)
{
    if (ListenerUpdateTimer* timer = GetTimer())
        timer->RemoveContext(context);
}

void Tessarin_Internal_ContextSingleton::RemoveListener(ContextListener* listener)
{
    if (ListenerUpdateTimer* timer = GetTimer())
        timer->RemoveListener(listener);
}

ListenerUpdateTimer* Tessarin_Internal_ContextSingleton::GetTimer() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_timer.get();
}

void Tessarin_Internal_ContextSingleton::DeliverWork(const std::vector<Context::Work>& works)
{
    for (const Context::Work& work : works) {
        if (work.listener == nullptr || !IsLiveListener(work.listener) || !work.listener->IsEnabled())
            continue;
        try {
            work.listener->Deliver(work.channel, work.flags, work.identifier);
        } catch (const std::bad_alloc&) {
            Tools::ShowLowMemoryNotice();
        } catch (...) {
        }
    }
}

void Tessarin_Internal_ContextSingleton::AddLiveListener(const ContextListener* listener)
{
    std::lock_guard<std::mutex> lock(m_liveMutex);
    m_live.insert(listener);
}

void Tessarin_Internal_ContextSingleton::RemoveLiveListener(const ContextListener* listener)
{
    std::lock_guard<std::mutex> lock(m_liveMutex);
    m_live.erase(listener);
}

bool Tessarin_Internal_ContextSingleton::IsLiveListener(const ContextListener* listener) const
{
    std::lock_guard<std::mutex> lock(m_liveMutex);
    return m_live.count(listener) != 0;
}

}  // namespace Tessarin::Workflow
