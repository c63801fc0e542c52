#include "Workflow/ContextSingleton.h"

#include "App/IWindow.h"
#include "Tools/LowMemoryNotice.h"
#include "Tools/ThreadIdentity.h"
#include "Tools/MutexLock.h"
#include "Tools/SingletonAccess.h"
#include "Workflow/ContextListener.h"
#include "Workflow/ListenerUpdateTimer.h"

#include <atomic>
#include <chrono>
#include <map>
#include <new>

namespace Tessarin::Workflow {

namespace {

Tools::SingletonCleanup<Tessarin_Internal_ContextSingleton> g_cleanup;

}  // namespace

Tessarin_Internal_ContextSingleton& Tessarin_Internal_ContextSingleton::Get()
{
    Tessarin_Internal_ContextSingleton* instance = Tessarin_Internal_ContextSingleton::Obtain();
    if (instance == nullptr)
        throw std::bad_alloc();
    return *instance;
}

Tessarin_Internal_ContextSingleton* Tessarin_Internal_ContextSingleton::Existing()
{
    return Tessarin_Internal_ContextSingleton::Find();
}

Tessarin_Internal_ContextSingleton::Tessarin_Internal_ContextSingleton() = default;

Tessarin_Internal_ContextSingleton::~Tessarin_Internal_ContextSingleton()
{
    Forget(this);
}

void Tessarin_Internal_ContextSingleton::OnCreate()
{
    Tools::MutexLock lock(&m_mutex, "Tessarin_Internal_ContextSingleton::OnCreate");
    m_count = 0;
    m_period = kPeriodMilliseconds;
}

void Tessarin_Internal_ContextSingleton::OnDestroy()
{
    std::unique_ptr<ListenerUpdateTimer> timer;
    {
        Tools::MutexLock lock(&m_mutex, "Tessarin_Internal_ContextSingleton::OnDestroy");
        timer.swap(m_timer);
    }
    if (timer)
        timer->Stop();
}

void Tessarin_Internal_ContextSingleton::AddRef(const Context* context)
{
    {
        std::lock_guard<std::mutex> contexts(m_contextsMutex);
        m_contexts.insert(context);
    }
    Tools::MutexLock lock(&m_mutex, "Tessarin_Internal_ContextSingleton::AddRef");
    if (m_count++ == 0 && !m_timer)
        m_timer = std::make_unique<ListenerUpdateTimer>(m_period);
}

void Tessarin_Internal_ContextSingleton::Release(const Context* context)
{
    {
        std::lock_guard<std::mutex> contexts(m_contextsMutex);
        m_contexts.erase(context);
    }
    ListenerUpdateTimer* idle = nullptr;
    {
        Tools::MutexLock lock(&m_mutex, "Tessarin_Internal_ContextSingleton::Release");
        if (--m_count == 0)
            idle = m_timer.get();
    }
    // Stopped outside the lock: a stop may wait for a batch being delivered, whose listeners may make contexts.
    if (idle != nullptr)
        idle->Stop();
}

bool Tessarin_Internal_ContextSingleton::IsLive(const Context* context) const
{
    std::lock_guard<std::mutex> lock(m_contextsMutex);
    return m_contexts.count(context) != 0;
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
    Tools::MutexLock lock(&m_mutex, "Tessarin_Internal_ContextSingleton::GetTimer");
    return m_timer.get();
}

void Tessarin_Internal_ContextSingleton::DeliverWork(const std::vector<Context::Work>& works)
{
    const uint32_t self = Tools::GetCurrentThreadID();
    std::map<std::pair<const ContextListener*, int>, size_t> lastAlike;
    {
        std::lock_guard<std::mutex> lock(m_liveMutex);
        for (size_t i = 0; i < works.size(); ++i)
            if (works[i].listener != nullptr && m_live.count(works[i].listener) != 0 &&
                works[i].listener->AnswersEveryAnnouncementAlike())
                lastAlike[{works[i].listener, works[i].channel}] = i;
    }
    for (size_t i = 0; i < works.size(); ++i) {
        const Context::Work& work = works[i];
        if (work.listener == nullptr)
            continue;
        const auto alike = lastAlike.find({work.listener, work.channel});
        if (alike != lastAlike.end() && alike->second != i)
            continue;
        std::multiset<std::pair<const ContextListener*, uint32_t>>::iterator entry;
        {
            // Checked and entered under one lock: a listener going away waits for the entered deliveries.
            std::lock_guard<std::mutex> lock(m_liveMutex);
            if (m_live.count(work.listener) == 0 || !work.listener->IsEnabled())
                continue;
            entry = m_delivering.emplace(work.listener, self);
        }
        try {
            work.listener->Deliver(work.channel, work.flags, work.identifier);
        } catch (const std::bad_alloc&) {
            Tools::ShowLowMemoryNotice();
        } catch (...) {
        }
        {
            std::lock_guard<std::mutex> lock(m_liveMutex);
            m_delivering.erase(entry);
        }
        m_deliveryDone.notify_all();
    }
}

void Tessarin_Internal_ContextSingleton::AddLiveListener(const ContextListener* listener)
{
    std::lock_guard<std::mutex> lock(m_liveMutex);
    m_live.insert(listener);
}

void Tessarin_Internal_ContextSingleton::RemoveLiveListener(const ContextListener* listener)
{
    const uint32_t self = Tools::GetCurrentThreadID();
    std::unique_lock<std::mutex> lock(m_liveMutex);
    m_live.erase(listener);
    // A delivery on this thread is the caller's own (a listener deleting itself from its update): not waited for.
    auto othersDone = [&] {
        for (auto it = m_delivering.lower_bound({listener, 0}); it != m_delivering.end() && it->first == listener;
             ++it) {
            if (it->second != self)
                return false;
        }
        return true;
    };
    while (!m_deliveryDone.wait_for(lock, std::chrono::milliseconds(2), othersDone)) {
        lock.unlock();
        App::IWindow::ServeWaitingThreads();
        lock.lock();
    }
}

bool Tessarin_Internal_ContextSingleton::IsLiveListener(const ContextListener* listener) const
{
    std::lock_guard<std::mutex> lock(m_liveMutex);
    return m_live.count(listener) != 0;
}

}  // namespace Tessarin::Workflow
