#include "Workflow/ContextListener.h"

#include "Tools/LowMemoryNotice.h"
#include "Tools/MutexLock.h"
#include "Tools/ThreadIdentity.h"
#include "Tools/StringUtilities.h"
#include "Workflow/Context.h"
#include "Workflow/ContextSingleton.h"
#include "Workflow/UpdateConsolidationManager.h"

#include <algorithm>
#include <chrono>
#include <new>

namespace Tessarin::Workflow {

using Type::BaseID;
using Type::FatalError;
using Type::Result;
using Type::True;
using Type::Warning;

namespace {

const char* const kListenerClass = "Workflow::ContextListener";

BaseID RegistrationID()
{
    return BaseID(Context::kRegistrationPointName, "", -1);
}

Result NoContext(const char* function, const char* context)
{
    return FatalError().Set(
        kListenerClass, function,
        Tools::FormatToString("Listener must first be attached to a %s prior to listening to Datums.\r\n", context), 2);
}

}  // namespace

// One update of the listener on the calling thread, entered only while deliveries are open.
class ContextListener::DeliveryScope {
public:
    explicit DeliveryScope(ContextListener& listener) : m_listener(listener), m_thread(Tools::GetCurrentThreadID())
    {
        std::lock_guard<std::mutex> lock(m_listener.m_deliveryMutex);
        m_entered = !m_listener.m_deliveriesClosed;
        if (m_entered)
            m_listener.m_deliveringThreads.insert(m_thread);
    }
    ~DeliveryScope()
    {
        if (!m_entered)
            return;
        std::lock_guard<std::mutex> lock(m_listener.m_deliveryMutex);
        m_listener.m_deliveringThreads.erase(m_listener.m_deliveringThreads.find(m_thread));
        m_listener.m_deliveryChanged.notify_all();
    }
    DeliveryScope(const DeliveryScope&) = delete;
    DeliveryScope& operator=(const DeliveryScope&) = delete;
    bool IsEntered() const { return m_entered; }

private:
    ContextListener& m_listener;
    uint32_t m_thread;
    bool m_entered = false;
};

bool ContextListener::ThreadedID::operator<(const ThreadedID& other) const
{
    if (channel != other.channel)
        return channel < other.channel;
    return identifier < other.identifier;
}

// ---- update thread ----

const char* const ContextListener::UpdateThread::kName = "ContextListener::UpdateThread";

bool ContextListener::UpdateThread::IsCurrentThread()
{
    return IsRunning() && GetThreadID() == Tools::GetCurrentThreadID();
}

void ContextListener::UpdateThread::OnWork(void*, UpdateWork& work)
{
    if (m_listener == nullptr)
        return;
    DeliveryScope delivery(*m_listener);
    if (!delivery.IsEntered())
        return;
    try {
        UpdateConsolidationManager scope(m_listener->GetContext());
        m_listener->OnUpdate(work.channel, work.flags, work.identifier);
    } catch (const std::bad_alloc&) {
        Tools::ShowLowMemoryNotice();
    } catch (...) {
    }
}

// ---- listener ----

ContextListener::ContextListener()
{
    m_updateThread.SetListener(this);
    Tessarin_Internal_ContextSingleton::Get().AddLiveListener(this);
}

ContextListener::ContextListener(const ContextListener& other) : ContextListener()
{
    *this = other;
}

ContextListener& ContextListener::operator=(const ContextListener& other)
{
    if (this == &other)
        return *this;
    Tools::MutexLock source(&other.m_mutex, "ContextListener::operator= 1");
    Tools::MutexLock target(&m_mutex, "ContextListener::operator= 2");
    m_listenedIds = other.m_listenedIds;
    m_ignoredIds = other.m_ignoredIds;
    return *this;
}

ContextListener::~ContextListener()
{
    if (Tessarin_Internal_ContextSingleton* singleton = Tessarin_Internal_ContextSingleton::Existing())
        singleton->RemoveLiveListener(this);
    DetachFromAll();
    if (Context* context = m_context.exchange(nullptr))
        context->OnListenerDelete(this);
    m_updateThread.Stop();
}

void ContextListener::OnUpdate(int, int, const BaseID&) {}
void ContextListener::OnDetach(const BaseID&) {}
void ContextListener::OnDetachAll() {}
void ContextListener::OnContextDeleted(Context*) {}

void ContextListener::SetContext(Context* context)
{
    if (context == m_context)
        return;
    DetachFromAll();
    if (Context* old = m_context.load())
        old->OnListenerDelete(this);
    m_context = context;
    if (context == nullptr)
        return;
    BaseID registration = RegistrationID();
    context->CreateConnectionPoint(registration);
    ListenTo(registration, Context::kRegistrationChannel, false, false);
}

Context* ContextListener::GetContext() const
{
    return m_context;
}

void ContextListener::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled && m_updateThread.IsRunning())
        m_updateThread.RequestStop();
}

bool ContextListener::IsEnabled() const
{
    return m_enabled;
}

Result ContextListener::ListenTo(const BaseID& id, int channel, bool delayed, bool ownThread)
{
    return ListenTo(std::set<BaseID>{id}, channel, delayed, ownThread);
}

Result ContextListener::ListenTo(const std::set<BaseID>& ids, int channel, bool delayed, bool ownThread)
{
    Context* context = m_context;
    if (context == nullptr)
        return NoContext("ListenTo", "context");
    return AttachEach(ids, "ListenTo", [&](const BaseID& id) {
        if (!context->AttachListener(id, this, channel, delayed).IsTrue())
            return false;
        Tools::MutexLock lock(&m_mutex, "ContextListener::ListenTo");
        m_listenedIds.insert(id);
        if (ownThread)
            AddThreaded(ThreadedID{id, channel});
        return true;
    });
}

// Attaches every identifier in turn; each refusal wraps what was collected before it.
Result ContextListener::AttachEach(const std::set<BaseID>& ids, const char* function,
                                   const std::function<bool(const BaseID&)>& attach)
{
    Result collected = True();
    for (const BaseID& id : ids) {
        if (id.IsEmpty() || attach(id))
            continue;
        Result failure = FatalError();
        failure.Wrap(kListenerClass, function,
                     Tools::FormatToString("Connection point [%s] not yet created within workflow.\r\n",
                                           id.GetName().c_str()),
                     collected, 1);
        collected = failure;
    }
    return collected;
}

Result ContextListener::ListenToAll(int channel, bool delayed, bool ownThread)
{
    Context* context = m_context;
    if (context == nullptr)
        return NoContext("ListenTo", "Context");
    Result attached = context->AttachListener2(this, channel, delayed);
    if (!attached.IsTrue())
        return attached;
    if (ownThread) {
        Tools::MutexLock lock(&m_mutex, "ContextListener::ListenToAll");
        AddThreaded(ThreadedID{BaseID(), channel});
    }
    return True();
}

Result ContextListener::DontListenTo(const BaseID& id)
{
    return DontListenTo(std::set<BaseID>{id});
}

Result ContextListener::DontListenTo(const std::set<BaseID>& ids)
{
    Context* context = m_context;
    if (context == nullptr)
        return NoContext("DontListenTo", "context");
    return AttachEach(ids, "DontListenTo", [&](const BaseID& id) {
        if (!context->AttachIgnore(id, this).IsTrue())
            return false;
        Tools::MutexLock lock(&m_mutex, "ContextListener::DontListenTo");
        m_ignoredIds.insert(id);
        return true;
    });
}

Result ContextListener::DetachFrom(const BaseID& id)
{
    Context* context = m_context;
    if (context == nullptr)
        return NoContext("DetachFrom", "context");
    bool connected = false;
    {
        Tools::MutexLock lock(&m_mutex, "ContextListener::DetachFrom");
        connected = m_listenedIds.erase(id) + m_ignoredIds.erase(id) > 0;
        std::erase_if(m_threadedIds, [&id](const ThreadedID& entry) { return entry.identifier == id; });
    }
    if (!connected) {
        return FatalError().Set(
            kListenerClass, "DetachFrom",
            Tools::FormatToString("Listener is not connected to connection point [%s].\r\n", id.GetName().c_str()),
            3);
    }
    context->DetachListener(id, this).IsTrue();
    OnDetach(id);
    return True();
}

Result ContextListener::DetachFromAll()
{
    Context* context = m_context;
    if (context == nullptr)
        return True();
    std::set<BaseID> listened;
    std::set<BaseID> ignored;
    {
        Tools::MutexLock lock(&m_mutex, "ContextListener::DetachFromAll");
        listened.swap(m_listenedIds);
        ignored.swap(m_ignoredIds);
        m_threadedIds.clear();
    }
    Result collected = True();
    auto report = [&collected](Result& failure) {
        Result wrapped = Warning();
        wrapped.Wrap(kListenerClass, "DetachFromAll", "Could not detach from connection point", failure, -2);
        collected = wrapped;
    };
    for (const std::set<BaseID>* ids : {&listened, &ignored}) {
        for (const BaseID& id : *ids) {
            if (id.GetName() == Context::kRegistrationPointName)
                continue;
            Result detached = context->DetachListener(id, this);
            if (!detached.IsTrue())
                report(detached);
        }
    }
    Result detachedAll = context->DetachListener2(this);
    if (!detachedAll.IsTrue())
        report(detachedAll);
    OnDetachAll();
    m_updateThread.RequestStop();
    return collected;
}

void ContextListener::OnContextDelete(Context* context)
{
    Context* expected = context;
    if (context == nullptr || !m_context.compare_exchange_strong(expected, nullptr))
        return;
    {
        Tools::MutexLock lock(&m_mutex, "ContextListener::OnContextDelete");
        m_listenedIds.clear();
        m_ignoredIds.clear();
    }
    OnContextDeleted(context);
    // A context destroyed from inside a call on the update thread must not make that thread wait for itself.
    if (m_updateThread.IsCurrentThread())
        m_updateThread.RequestStop();
    else
        m_updateThread.Stop();
}

// Called under the listener's lock.
void ContextListener::AddThreaded(const ThreadedID& entry)
{
    m_threadedIds.insert(entry);
    m_hasThreadedIds = true;
}

bool ContextListener::IsThreaded(int channel, const BaseID& identifier) const
{
    if (!m_hasThreadedIds)
        return false;
    Tools::MutexLock lock(&m_mutex, "ContextListener::IsThreaded");
    return m_threadedIds.count(ThreadedID{identifier, channel}) != 0 ||
           m_threadedIds.count(ThreadedID{BaseID(), channel}) != 0;
}

void ContextListener::Deliver(int channel, int flags, const BaseID& identifier)
{
    if (!m_enabled)
        return;
    if (IsThreaded(channel, identifier)) {
        if (AreDeliveriesClosed())
            return;
        if (!m_updateThread.IsRunning())
            m_updateThread.Start(nullptr).IsTrue();
        m_updateThread.AddWork(UpdateWork{channel, flags, identifier});
        return;
    }
    DeliveryScope delivery(*this);
    if (!delivery.IsEntered())
        return;
    UpdateConsolidationManager scope(m_context);
    OnUpdate(channel, flags, identifier);
}

void ContextListener::CloseDeliveries(const std::function<void()>& whileWaiting)
{
    const uint32_t self = Tools::GetCurrentThreadID();
    std::unique_lock<std::mutex> lock(m_deliveryMutex);
    m_deliveriesClosed = true;
    auto othersDone = [&] {
        return std::all_of(m_deliveringThreads.begin(), m_deliveringThreads.end(),
                           [self](uint32_t thread) { return thread == self; });
    };
    if (!whileWaiting) {
        m_deliveryChanged.wait(lock, othersDone);
        return;
    }
    while (!m_deliveryChanged.wait_for(lock, std::chrono::milliseconds(2), othersDone)) {
        lock.unlock();
        whileWaiting();
        lock.lock();
    }
}

bool ContextListener::AreDeliveriesClosed() const
{
    std::lock_guard<std::mutex> lock(m_deliveryMutex);
    return m_deliveriesClosed;
}

}  // namespace Tessarin::Workflow
