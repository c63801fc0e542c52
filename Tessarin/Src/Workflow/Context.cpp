/*
 * Connects listeners to named connection points and announces changes to them. Contexts form a
 * chain through their containers: attachments are copied to each level above, while announcements
 * and consolidation scopes are handled by the outermost context. An announcement is turned into
 * sets of Work, which are delivered at once, handed to a timer, or held by a scope that the
 * calling thread has open. Points, catch-all attachments, children, the container pointer and
 * scopes have separate mutexes, and works are delivered with none of them held.
 */
#include "Workflow/Context.h"

#include "App/IWindow.h"
#include "Tools/Clock.h"
#include "Tools/MutexLock.h"
#include "Tools/ThreadIdentity.h"
#include "Tools/StringUtilities.h"
#include "Tools/Trace.h"
#include "Workflow/ContextListener.h"
#include "Workflow/ContextSingleton.h"
#include "Workflow/ListenerUpdateTimer.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace Tessarin::Workflow {

using Type::BaseID;
using Type::FatalError;
using Type::Result;
using Type::True;
using Type::Warning;

namespace {

const char* const kClass = "Workflow::Context";

bool IsRegistrationPoint(const BaseID& id)
{
    // Only the name is compared. DetachListener2 uses this test to leave the registration point
    // alone.
    return id.GetName() == Context::kRegistrationPointName;
}

// Makes one work per listed attachment whose listener is not ignored.
void CollectWorks(const std::vector<Context::ListenerChannel>& entries, const std::set<ContextListener*>& ignored,
                  const Context::Work& model, std::set<Context::Work>& immediate, std::set<Context::Work>& delayed)
{
    for (const Context::ListenerChannel& entry : entries) {
        if (ignored.count(entry.listener) != 0)
            continue;
        // The copy takes time, context, flags and identifier from the model. Inserting into a set
        // drops a work that compares equal to one already there, so a listener is not called twice
        // on the same channel for one announcement.
        Context::Work work = model;
        work.listener = entry.listener;
        work.channel = entry.channel;
        (entry.delayed ? delayed : immediate).insert(work);
    }
}

}  // namespace

const char* const Context::kRegistrationPointName = "ContextListener::SetContext::ListenerConnectionPoint";

// ---- ConnectionPoint ----

void Context::ConnectionPoint::Attach(Context* owner, ContextListener* listener, int channel, bool delayed)
{
    // A listener has one entry per channel. Attaching it to channel 3 immediately and then to
    // channel 3 delayed leaves a single delayed entry; attaching it to channel 4 as well adds a
    // second one. The owner is recorded only with the first attachment.
    auto found = m_listeners.find(listener);
    if (found == m_listeners.end()) {
        m_listeners.emplace(listener, std::vector<ChannelEntry>{ChannelEntry{channel, delayed}});
        MapListenerToOwner(listener, owner);
        return;
    }
    for (ChannelEntry& entry : found->second) {
        if (entry.channel == channel) {
            entry.delayed = delayed;
            return;
        }
    }
    found->second.push_back(ChannelEntry{channel, delayed});
}

void Context::ConnectionPoint::AttachIgnore(Context* owner, ContextListener* listener)
{
    // Listening and ignoring are kept apart, so a listener can be in both sets; CollectWorks then
    // lets the ignoring win.
    if (m_ignored.insert(listener).second)
        MapListenerToOwner(listener, owner);
}

void Context::ConnectionPoint::MapListenerToOwner(ContextListener* listener, Context* owner)
{
    // The first owner stays. emplace does not replace an entry, so a second context attaching the
    // same listener is only traced and GetOwner goes on naming the first.
    auto [found, inserted] = m_owners.emplace(listener, owner);
    if (inserted || found->second == owner)
        return;
    Tools::Trace("Context::ConnectionPoint::MapListenerToOwner: Listener (0x%x) is already connected to a different "
                 "context (0x%x)\r\n",
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(listener)),
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(owner)));
}

void Context::ConnectionPoint::Remove(ContextListener* listener)
{
    // All three containers are cleared together, because an owner left behind would be taken as
    // the first owner when a listener at the same address is attached later.
    m_listeners.erase(listener);
    m_ignored.erase(listener);
    m_owners.erase(listener);
}

void Context::ConnectionPoint::Clear()
{
    m_listeners.clear();
    m_ignored.clear();
    m_owners.clear();
}

void Context::ConnectionPoint::GetListeners(std::set<ContextListener*>& out) const
{
    // The assignment replaces what the caller had in the set. The result holds each listener once,
    // whether it listens, ignores or does both.
    out = m_ignored;
    for (const auto& [listener, channels] : m_listeners)
        out.insert(listener);
}

void Context::ConnectionPoint::GetChannels(std::vector<ListenerChannel>& out, std::set<ContextListener*>& ignoredOut,
                                           bool skipRegistration) const
{
    out.clear();
    for (const auto& [listener, channels] : m_listeners) {
        for (const ChannelEntry& entry : channels) {
            // Announcements skip the registration channel, while copying a point to a container
            // keeps it.
            if (skipRegistration && entry.channel == kRegistrationChannel)
                continue;
            out.push_back(ListenerChannel{listener, entry.channel, entry.delayed});
        }
    }
    ignoredOut = m_ignored;
}

Context* Context::ConnectionPoint::GetOwner(ContextListener* listener) const
{
    auto found = m_owners.find(listener);
    // Null means that the listener has no attachment here.
    return found == m_owners.end() ? nullptr : found->second;
}

bool Context::ConnectionPoint::IsConnected(ContextListener* listener) const
{
    return m_listeners.count(listener) != 0 || m_ignored.count(listener) != 0;
}

bool Context::ConnectionPoint::IsIgnored(ContextListener* listener) const
{
    return m_ignored.count(listener) != 0;
}

bool Context::ConnectionPoint::GetChannelsOf(ContextListener* listener, std::vector<ChannelEntry>& out) const
{
    out.clear();
    auto found = m_listeners.find(listener);
    if (found != m_listeners.end())
        out = found->second;
    // False covers an unknown listener and also one that only ignores this point.
    return !out.empty();
}

// ---- Work ----

bool Context::Work::operator<(const Work& other) const
{
    // Time and context are left out of the order on purpose of the sets that use it: the same
    // announcement made at 100 and again at 140 counts as one work, and the set keeps the first,
    // with time 100.
    if (channel != other.channel)
        return channel < other.channel;
    if (flags != other.flags)
        return flags < other.flags;
    if (identifier.GetName() != other.identifier.GetName())
        return identifier.GetName() < other.identifier.GetName();
    if (identifier.GetCaller().GetName() != other.identifier.GetCaller().GetName())
        return identifier.GetCaller().GetName() < other.identifier.GetCaller().GetName();
    // std::less gives a total order for unrelated pointers, which the built-in comparison does not
    // promise.
    return std::less<ContextListener*>()(listener, other.listener);
}

bool Context::Work::operator==(const Work& other) const
{
    // The context counts here but not in operator<, so two works can be equivalent to a set and
    // still compare unequal.
    return context == other.context && listener == other.listener && channel == other.channel &&
           flags == other.flags && identifier == other.identifier;
}

std::vector<Context::Work> SortByTime(const std::set<Context::Work>& works)
{
    // The set is ordered by channel first, and the stable sort keeps that order among works of the
    // same millisecond.
    std::vector<Context::Work> sorted(works.begin(), works.end());
    // Unsigned differences keep the order right across a wrap of the millisecond clock.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Context::Work& a, const Context::Work& b) {
        // With a at 0xFFFFFFF0 and b at 0x10, the difference is 0xFFFFFFE0, which is -32 as a
        // signed number, so a comes first although its value is larger. This holds while the two
        // times are less than 2^31 milliseconds apart, about 24 days.
        return static_cast<int32_t>(a.time - b.time) < 0;
    });
    return sorted;
}

// ---- construction, copying, destruction ----

Context::Context()
{
    // Paired with the Release at the end of the destructor.
    Tessarin_Internal_ContextSingleton::Get().AddRef(this);
}

Context::Context(const Context& other) : Context()
{
    // Delegating to the default constructor registers the copy like any other context before the
    // identifiers are taken over.
    CopyIdentifiersFrom(other);
}

Context& Context::operator=(const Context& other)
{
    if (this != &other)
        CopyIdentifiersFrom(other);
    return *this;
}

void Context::CopyIdentifiersFrom(const Context& other)
{
    {
        Tools::MutexLock source(&other.m_pointsMutex, "Context::operator=() 1");
        Tools::MutexLock target(&m_pointsMutex, "Context::operator=() 2");
        // Only the identifiers are copied. The new points start without listeners, and this
        // context's own catch-all attachments and history are dropped, while its container and
        // children stay as they are.
        m_points.clear();
        for (const auto& [id, point] : other.m_points)
            m_points.emplace(id, ConnectionPoint());
    }
    {
        Tools::MutexLock all(&m_allMutex, "Context::operator=() 3");
        m_all.Clear();
    }
    Tools::MutexLock history(&m_history, "Context::operator=() 4");
    m_history.clear();
}

Context::~Context()
{
    // Null when the context outlives the singletons at exit: then no listener can be asked whether it lives.
    Tessarin_Internal_ContextSingleton* singleton = Tessarin_Internal_ContextSingleton::Existing();
    if (singleton != nullptr && GetNumberOfConnectionPoints() > 0)
        singleton->RemoveContext(this);
    // Listeners are gathered in one set under the locks and told later without them. A listener
    // attached to several points is therefore told once, and it can call back into this context
    // while being told.
    std::set<ContextListener*> listeners;
    {
        Tools::MutexLock lock(&m_pointsMutex, "Context::~Context()");
        for (const auto& [id, point] : m_points) {
            std::set<ContextListener*> some;
            point.GetListeners(some);
            listeners.insert(some.begin(), some.end());
        }
        m_points.clear();
    }
    {
        Tools::MutexLock lock(&m_allMutex, "Context::~Context()");
        std::set<ContextListener*> some;
        m_all.GetListeners(some);
        listeners.insert(some.begin(), some.end());
        m_all.Clear();
    }
    // A listener attached without being given this context may have gone away without telling it.
    for (ContextListener* listener : listeners) {
        if (listener != nullptr && singleton != nullptr && singleton->IsLiveListener(listener))
            listener->OnContextDelete(this);
    }
    DeleteMonitors();
    // The loop needs a copy, since each child's SetContainer(nullptr) erases that child from
    // m_children while it runs.
    std::set<Context*> children;
    {
        Tools::MutexLock lock(&m_childrenMutex, "Context::~Context() 1");
        children = m_children;
    }
    for (Context* child : children) {
        if (child != nullptr)
            child->SetContainer(nullptr);
    }
    // The points and the catch-all attachments are empty by now, so leaving the container detaches
    // no listeners there and only removes this context from its children.
    SetContainer(nullptr);
    // This has to come after the children have let go. Until then a child could still enter this
    // context through EnterContainer, and the wait might see new calls arrive.
    AwaitOtherThreadsScopes();
    if (singleton != nullptr)
        singleton->Release(this);
}

// ---- connection points ----

Result Context::CreateConnectionPoint(const BaseID& id)
{
    // The levels above get the point first, then this one. try_emplace leaves an existing point
    // and its listeners untouched, so creating a point twice has no effect.
    if (ContainerCall<> container{*this})
        container->CreateConnectionPoint(id);
    Tools::MutexLock lock(&m_pointsMutex, "Context::CreateConnectionPoint()");
    m_points.try_emplace(id);
    return True();
}

Result Context::DeleteConnectionPoint(const BaseID& id)
{
    if (ContainerCall<> container{*this})
        container->DeleteConnectionPoint(id);
    // The listeners are copied out so that DetachFrom is called without the lock held here. An
    // identifier that has no point counts as success.
    std::set<ContextListener*> listeners;
    {
        Tools::MutexLock lock(&m_pointsMutex, "Context::DeleteConnectionPoint()");
        auto found = m_points.find(id);
        if (found == m_points.end())
            return True();
        found->second.GetListeners(listeners);
    }
    for (ContextListener* listener : listeners) {
        if (listener != nullptr)
            listener->DetachFrom(id);
    }
    return True();
}

bool Context::HasConnectionPoint(const BaseID& id)
{
    // With a container the answer comes from the outermost context alone, whatever this one has in
    // m_points.
    if (ContainerCall<> container{*this})
        return container->HasConnectionPoint(id);
    Tools::MutexLock lock(&m_pointsMutex, "Context::HasConnectionPoint()");
    return m_points.count(id) != 0;
}

Result Context::GetConnectionPoints(std::set<BaseID>& ids)
{
    if (ContainerCall<> container{*this})
        return container->GetConnectionPoints(ids);
    ids.clear();
    Tools::MutexLock lock(&m_pointsMutex, "Context::GetConnectionPoints()");
    for (const auto& [id, point] : m_points)
        ids.insert(id);
    return True();
}

int Context::GetNumberOfConnectionPoints()
{
    if (ContainerCall<> container{*this})
        return container->GetNumberOfConnectionPoints();
    Tools::MutexLock lock(&m_pointsMutex, "Context::GetConnectionPoints()");
    return static_cast<int>(m_points.size());
}

bool Context::GetListenerChannels(const BaseID& id, std::vector<ListenerChannel>& out)
{
    // Unlike the queries above, this one looks only at this context's own points. The result tells
    // a missing point from one without listeners, since the list is empty in both cases;
    // registration channels are included.
    Tools::MutexLock lock(&m_pointsMutex, "Context::GetListenerChannels()");
    auto found = m_points.find(id);
    out.clear();
    if (found == m_points.end())
        return false;
    std::set<ContextListener*> ignored;
    found->second.GetChannels(out, ignored, false);
    return true;
}

// ---- attaching and detaching ----

Result Context::AttachListener(const BaseID& id, ContextListener* listener, int channel, bool delayed)
{
    // The context first asked becomes the owner, and the same owner is passed up so that each
    // level records it.
    return AttachListener(this, id, listener, channel, delayed);
}

Result Context::AttachListener(Context* owner, const BaseID& id, ContextListener* listener, int channel,
                               bool delayed)
{
    return AttachToPoint(AttachKind::Listen, owner, id, listener, channel, delayed);
}

Result Context::AttachIgnore(const BaseID& id, ContextListener* listener)
{
    return AttachIgnore(this, id, listener);
}

Result Context::AttachIgnore(Context* owner, const BaseID& id, ContextListener* listener)
{
    return AttachToPoint(AttachKind::Ignore, owner, id, listener, 0, false);
}

Result Context::AttachToPoint(AttachKind kind, Context* owner, const BaseID& id, ContextListener* listener,
                              int channel, bool delayed)
{
    // An empty identifier is accepted and attaches nothing, at this level or above.
    if (id.IsEmpty())
        return True();
    // Remembers whether the attachment succeeded above, which is what allows a missing point to be
    // created here.
    bool chainHasPoint = false;
    if (ContainerCall<> container{*this}) {
        Result chain = kind == AttachKind::Listen
                           ? container->AttachListener(owner, id, listener, channel, delayed)
                           : container->AttachIgnore(owner, id, listener);
        chainHasPoint = chain.IsTrue();
    }
    Tools::MutexLock lock(&m_pointsMutex, "Context::AttachListener()");
    auto found = m_points.find(id);
    if (found == m_points.end() && listener != nullptr && chainHasPoint) {
        // CreateConnectionPoint takes m_pointsMutex again on the same thread, so that mutex has to
        // be recursive. The lookup is repeated because the earlier iterator marks the end of the
        // map.
        CreateConnectionPoint(id);
        found = m_points.find(id);
    }
    // Reached when neither this context nor one above it had the point, or when the listener is
    // null and the point is missing here. Points have to be created before the first listener is
    // attached.
    if (found == m_points.end()) {
        const char* function = kind == AttachKind::Listen ? "AttachListener" : "AttachIgnore";
        return FatalError().Set(
            kClass, function,
            Tools::FormatToString("Could not attach listener to [%s], perhaps it's not yet created\r\n",
                                  id.GetName().c_str()),
            1);
    }
    if (kind == AttachKind::Listen)
        found->second.Attach(owner, listener, channel, delayed);
    else
        found->second.AttachIgnore(owner, listener);
    return True();
}

Result Context::AttachListener2(ContextListener* listener, int channel, bool delayed)
{
    return AttachListener2(this, listener, channel, delayed);
}

Result Context::AttachListener2(Context* owner, ContextListener* listener, int channel, bool delayed)
{
    if (ContainerCall<> container{*this})
        container->AttachListener2(owner, listener, channel, delayed);
    Tools::MutexLock lock(&m_allMutex, "Context::AttachListener2()");
    // These attachments belong to no single point; PrepareUpdateListeners adds them to the
    // announcement of any identifier.
    m_all.Attach(owner, listener, channel, delayed);
    return True();
}

Result Context::DetachListener(const BaseID& id, ContextListener* listener)
{
    // Existing() can give null at exit, as in the destructor, and this step is then left out.
    if (Tessarin_Internal_ContextSingleton* singleton = Tessarin_Internal_ContextSingleton::Existing())
        singleton->RemoveListener(listener);
    if (ContainerCall<> container{*this})
        container->DetachListener(id, listener);
    Tools::MutexLock lock(&m_pointsMutex, "Context::DetachListener()");
    auto found = m_points.find(id);
    // A null listener gives the same warning as a missing point, but only after the container has
    // been asked to detach.
    if (listener == nullptr || found == m_points.end()) {
        return Warning().Set(kClass, "DetachListener",
                             Tools::FormatToString("Connection point [%s] not found, perhaps it's not yet created\r\n",
                                                   id.GetName().c_str()),
                             1);
    }
    // Removes the listener's channels and its ignoring of this point together.
    found->second.Remove(listener);
    return True();
}

Result Context::DetachListener2(ContextListener* listener)
{
    if (Tessarin_Internal_ContextSingleton* singleton = Tessarin_Internal_ContextSingleton::Existing())
        singleton->RemoveListener(listener);
    if (ContainerCall<> container{*this})
        container->DetachListener2(listener);
    {
        Tools::MutexLock lock(&m_pointsMutex, "Context::DetachListener()");
        for (auto& [id, point] : m_points) {
            // A listener that detaches from everything keeps its registration attachment;
            // OnListenerDelete is what removes that one too.
            if (!IsRegistrationPoint(id))
                point.Remove(listener);
        }
    }
    Tools::MutexLock lock(&m_allMutex, "Context::DetachListener2()");
    m_all.Remove(listener);
    return True();
}

void Context::OnListenerDelete(ContextListener* listener)
{
    if (ContainerCall<> container{*this})
        container->OnListenerDelete(listener);
    {
        Tools::MutexLock lock(&m_pointsMutex, "Context::OnListenerDelete()");
        // The registration point is included here, because the listener itself is going away and
        // no pointer to it may remain.
        for (auto& [id, point] : m_points)
            point.Remove(listener);
    }
    {
        Tools::MutexLock lock(&m_allMutex, "Context::OnListenerDelete()");
        m_all.Remove(listener);
    }
    PurgeHeldWorks(listener);
}

// A listener that goes away must not be called by a scope that still holds works for it.
void Context::PurgeHeldWorks(ContextListener* listener)
{
    Tools::MutexLock lock(&m_consolidationMutex, "Context::PurgeHeldWorks()");
    // The scopes of all threads are searched, not just the caller's, since another thread may have
    // announced something to this listener and still be holding it. An identifier left with an
    // empty set adds nothing when its scope ends.
    for (auto& [thread, consolidation] : m_consolidation) {
        for (auto& [id, works] : consolidation.pending)
            std::erase_if(works, [listener](const Work& work) { return work.listener == listener; });
    }
}

// ---- the container chain ----

void Context::SetContainer(Context* container)
{
    if (container == m_container)
        return;
    // Refuses a container that would close a ring, which would make the forwarding calls recurse
    // without end. If A is inside B, B.SetContainer(A) walks from A to B, finds itself and returns
    // unchanged; a context given as its own container is caught at the first step.
    for (Context* above = container; above != nullptr; above = above->GetContainer()) {
        if (above == this)
            return;
    }
    Context* former = nullptr;
    {
        Tools::MutexLock lock(&m_containerMutex, "Context::SetContainer()");
        // The exchange is made under the mutex that EnterContainer holds, so no call can read the
        // former container and enter it after this point.
        former = m_container.exchange(container);
    }
    // The former container is cleaned up before the new one is joined, and neither step runs under
    // m_containerMutex.
    if (former != nullptr)
        LeaveContainer(former);
    if (container != nullptr)
        JoinContainer(container);
}

void Context::LeaveContainer(Context* container)
{
    {
        Tools::MutexLock lock(&m_pointsMutex, "Context::SetContainer()");
        for (const auto& [id, point] : m_points) {
            std::set<ContextListener*> listeners;
            point.GetListeners(listeners);
            // DetachListener2 goes on up the container's own chain and covers its points other
            // than the registration one, so a listener also loses attachments it made to that
            // container directly.
            for (ContextListener* listener : listeners)
                container->DetachListener2(listener);
        }
    }
    {
        Tools::MutexLock lock(&m_allMutex, "Context::SetContainer()");
        std::set<ContextListener*> listeners;
        m_all.GetListeners(listeners);
        for (ContextListener* listener : listeners)
            container->DetachListener2(listener);
    }
    Tools::MutexLock lock(&container->m_childrenMutex, "Context::SetContainer 1");
    container->m_children.erase(this);
}

void Context::JoinContainer(Context* container)
{
    // This context's lock is held while the container's locks are taken. New code that takes both
    // has to keep that order, inner context before container.
    Tools::MutexLock lock(&m_pointsMutex, "Context::SetContainer()");
    for (const auto& [id, point] : m_points) {
        // Without this the attachments below would fail for an unknown point. HasConnectionPoint
        // asks the outermost context, so a level in between may still lack the point;
        // AttachToPoint creates it there once the attachment above has succeeded.
        if (!container->HasConnectionPoint(id))
            container->CreateConnectionPoint(id);
        std::vector<ListenerChannel> entries;
        std::set<ContextListener*> ignored;
        point.GetChannels(entries, ignored, false);
        for (const ListenerChannel& entry : entries) {
            // The original owner is passed on rather than this context, so the container records
            // the same owner as this point does.
            if (entry.listener != nullptr)
                container->AttachListener(point.GetOwner(entry.listener), id, entry.listener, entry.channel,
                                          entry.delayed);
        }
        for (ContextListener* listener : ignored) {
            if (listener != nullptr)
                container->AttachIgnore(point.GetOwner(listener), id, listener);
        }
    }
    {
        Tools::MutexLock all(&m_allMutex, "Context::SetContainer()");
        std::vector<ListenerChannel> entries;
        std::set<ContextListener*> ignored;
        m_all.GetChannels(entries, ignored, false);
        for (const ListenerChannel& entry : entries)
            container->AttachListener2(m_all.GetOwner(entry.listener), entry.listener, entry.channel,
                                       entry.delayed);
    }
    Tools::MutexLock children(&container->m_childrenMutex, "Context::SetContainer 2");
    // The destructor of the container uses this entry to make the child let go of it, so a child
    // missing here would keep a dangling pointer.
    container->m_children.insert(this);
}

std::set<Context*> Context::GetChildren(const char* label)
{
    Tools::MutexLock lock(&m_childrenMutex, label);
    // Returns a copy, so the caller can go through it while children come and go. The label names
    // the caller's lock.
    return m_children;
}

Context* Context::GetContainer() const
{
    return m_container;
}

Context* Context::GetOutermostContext()
{
    if (ContainerCall<> container{*this})
        return container->GetOutermostContext();
    return this;
}

// The read and the entry are made under the context's container mutex, which a container that goes takes to let
// the context go: either the container counts this call before it ends, or the context no longer names it.
Context* Context::EnterContainer() const
{
    Tools::MutexLock lock(&m_containerMutex, "Context::EnterContainer");
    Context* container = m_container.load();
    // A container that is ending on another thread refuses the entry. The caller then gets null,
    // just as without a container, and handles the call itself. Each successful entry needs one
    // LeaveOwnEnd on the same thread.
    return container != nullptr && container->EnterOwnEnd() ? container : nullptr;
}

// ---- announcing ----

Context::Work Context::MakeModelWork(int flags, const BaseID& id)
{
    Work model;
    // The time is taken once per announcement, so all its works share it. CollectWorks fills in
    // listener and channel.
    model.time = static_cast<uint32_t>(Tools::GetClockMilliseconds());
    model.context = this;
    model.flags = flags;
    model.identifier = id;
    return model;
}

Result Context::PrepareUpdateListeners(const BaseID& id, int flags, std::set<Work>& immediate,
                                       std::set<Work>& delayed)
{
    // The outermost context can answer for the whole chain, because attachments made at inner
    // levels are copied to it.
    if (ContainerCall<> container{*this})
        return container->PrepareUpdateListeners(id, flags, immediate, delayed);
    immediate.clear();
    delayed.clear();
    const Work model = MakeModelWork(flags, id);
    std::vector<ListenerChannel> entries;
    std::set<ContextListener*> ignored;
    {
        Tools::MutexLock lock(&m_pointsMutex, "Context::PrepareUpdateListeners()1");
        auto found = m_points.find(id);
        if (found == m_points.end()) {
            // On this failure both sets have already been emptied, so nothing of an earlier call
            // is left in them.
            return FatalError().Set(
                kClass, "PrepareUpdateListeners",
                Tools::FormatToString("PrepareUpdateListeners() could not find [%s]\r\n", id.GetName().c_str()), 1);
        }
        found->second.GetChannels(entries, ignored, true);
        CollectWorks(entries, ignored, model, immediate, delayed);
    }
    Tools::MutexLock lock(&m_allMutex, "Context::PrepareUpdateListeners()2");
    std::set<ContextListener*> ignoredByAll;
    m_all.GetChannels(entries, ignoredByAll, true);
    // The point's ignore set is applied to the catch-all listeners too. A listener that ignores
    // this identifier is therefore not reached through m_all either.
    CollectWorks(entries, ignored, model, immediate, delayed);
    return True();
}

Result Context::PrepareUpdateListeners(int flags, std::set<Work>& immediate, std::set<Work>& delayed)
{
    if (ContainerCall<> container{*this})
        return container->PrepareUpdateListeners(flags, immediate, delayed);
    immediate.clear();
    delayed.clear();
    // The works carry an empty identifier. A listener attached immediately to three points on
    // channel 2 therefore gives three equal works, and the set keeps one.
    const Work model = MakeModelWork(flags, BaseID());
    // An announcement without an identifier reaches every listening attachment outside the
    // registration channel, so ignoring a point has no effect on it.
    const std::set<ContextListener*> nothingIgnored;
    std::vector<ListenerChannel> entries;
    std::set<ContextListener*> ignored;
    {
        Tools::MutexLock lock(&m_pointsMutex, "Context::PrepareUpdateListeners()1");
        for (const auto& [id, point] : m_points) {
            point.GetChannels(entries, ignored, true);
            CollectWorks(entries, nothingIgnored, model, immediate, delayed);
        }
    }
    Tools::MutexLock lock(&m_allMutex, "Context::PrepareUpdateListeners()2");
    m_all.GetChannels(entries, ignored, true);
    CollectWorks(entries, nothingIgnored, model, immediate, delayed);
    return True();
}

Result Context::UpdateListeners(const BaseID& id, int flags)
{
    if (ContainerCall<> container{*this})
        return container->UpdateListeners(id, flags);
    std::set<Work> immediate;
    std::set<Work> delayed;
    Result prepared = PrepareUpdateListeners(id, flags, immediate, delayed);
    // An unknown identifier ends the call before anything is recorded or delivered.
    if (!prepared.IsTrue())
        return prepared;
    if (IsMonitorShown())
        RecordUpdate(id, flags);
    AddUpdate(immediate, delayed);
    return True();
}

Result Context::UpdateListeners(int flags)
{
    if (ContainerCall<> container{*this})
        return container->UpdateListeners(flags);
    std::set<Work> immediate;
    std::set<Work> delayed;
    Result prepared = PrepareUpdateListeners(flags, immediate, delayed);
    if (!prepared.IsTrue())
        return prepared;
    if (IsMonitorShown())
        RecordUpdate(BaseID(), flags);
    AddUpdate(immediate, delayed);
    return True();
}

void Context::AddUpdate(std::set<Work>& immediate, std::set<Work>& delayed)
{
    if (immediate.empty() && delayed.empty())
        return;
    std::set<Work> now;
    std::set<Work> later;
    {
        Tools::MutexLock lock(&m_consolidationMutex, "Context::AddUpdate()");
        // Scopes belong to threads. A scope opened by another thread does not hold back what this
        // one announces.
        auto found = m_consolidation.find(Tools::GetCurrentThreadID());
        if (found != m_consolidation.end()) {
            ThreadConsolidation& scope = found->second;
            for (std::set<Work>* works : {&immediate, &delayed}) {
                for (const Work& work : *works) {
                    // Works for excepted identifiers pass through and keep their immediate or
                    // delayed kind. The others are held by identifier: with A excepted, an update
                    // of A goes out now and one of B waits for the end of the scope.
                    if (scope.exceptions.count(work.identifier) != 0)
                        (works == &immediate ? now : later).insert(work);
                    else
                        scope.pending[work.identifier].insert(work);
                }
            }
            if (now.empty() && later.empty())
                return;
            // From here on the two sets hold only what passed the scope, so the caller's sets are
            // changed by this call.
            immediate.swap(now);
            delayed.swap(later);
        }
    }
    // The consolidation lock is released by now, so a listener can announce again or open a scope
    // while it is being called.
    Tessarin_Internal_ContextSingleton& singleton = Tessarin_Internal_ContextSingleton::Get();
    if (!immediate.empty())
        singleton.DeliverWork(SortByTime(immediate));
    if (!delayed.empty() && singleton.GetTimer() != nullptr)
        singleton.GetTimer()->AddWork(delayed);
}

// ---- consolidation ----

// A scope's end reads this context's consolidation records: one that another thread opened (a listener's update
// thread delivering) ends before they go, the threads that wait for this one being served meanwhile. The check that
// finds none and the mark are taken under one lock, so that an end arriving later sees the mark.
void Context::AwaitOtherThreadsScopes()
{
    const uint32_t self = Tools::GetCurrentThreadID();
    auto othersOpen = [&] {
        Tools::MutexLock lock(&m_consolidationMutex, "Context::AwaitOtherThreadsScopes()");
        // m_ownEnds holds one entry per running call, by thread. For thread 7 and the entries 7, 7
        // and 9, the size 3 exceeds the count 2, so another thread is still inside.
        const bool open = std::any_of(m_consolidation.begin(), m_consolidation.end(),
                                      [self](const auto& entry) { return entry.first != self; }) ||
                          m_ownEnds.size() > m_ownEnds.count(self);
        if (!open && !m_ending) {
            // The mark is set once and never taken back, and it names the thread that may still
            // enter.
            m_ending = true;
            m_endingThread = self;
        }
        return open;
    };
    // The lock is held only inside the check. Other threads need it to close their scopes, so
    // holding it across the sleep would make this loop wait forever.
    while (othersOpen()) {
        App::IWindow::ServeWaitingThreads();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool Context::EnterOwnEnd()
{
    const uint32_t self = Tools::GetCurrentThreadID();
    Tools::MutexLock lock(&m_consolidationMutex, "Context::EnterOwnEnd()");
    // The ending thread itself is still admitted, since AwaitOtherThreadsScopes does not wait for
    // its own thread's entries.
    if (m_ending && m_endingThread != self)
        return false;
    // A thread can enter several times through nested calls, and each entry is counted separately.
    m_ownEnds.insert(self);
    return true;
}

void Context::LeaveOwnEnd()
{
    Tools::MutexLock lock(&m_consolidationMutex, "Context::LeaveOwnEnd()");
    auto found = m_ownEnds.find(Tools::GetCurrentThreadID());
    // Erasing by iterator removes one entry. Erasing by thread ID would drop the outer calls of
    // the same thread as well and end the wait too early.
    if (found != m_ownEnds.end())
        m_ownEnds.erase(found);
}

void Context::BeginUpdateConsolidation()
{
    if (ContainerCall<> container{*this}) {
        container->BeginUpdateConsolidation();
        return;
    }
    Tools::MutexLock lock(&m_consolidationMutex, "Context::BeginUpdateConsolidation()");
    // The record has to start with a nesting of 1. Two Begin calls then give 2, the first End
    // brings it to 1 and returns, and the second reaches 0 and delivers.
    auto [found, inserted] = m_consolidation.try_emplace(Tools::GetCurrentThreadID());
    if (!inserted)
        ++found->second.nesting;
}

Result Context::EndUpdateConsolidation()
{
    if (ContainerCall<> container{*this})
        return container->EndUpdateConsolidation();
    std::set<Work> held;
    {
        Tools::MutexLock lock(&m_consolidationMutex, "Context::EndUpdateConsolidation()");
        auto found = m_consolidation.find(Tools::GetCurrentThreadID());
        // An End without an open scope on this thread is an error, even if another thread has one
        // open.
        if (found == m_consolidation.end()) {
            return FatalError().Set(kClass, "EndUpdateConsolidation()",
                                    "EndUpdateConsolidation() was unmatched with the number of times "
                                    "BeginUpdateConsolidation() has been called.",
                                    -4);
        }
        if (--found->second.nesting > 0)
            return True();
        // Works that were announced as delayed are held together with the immediate ones, so they
        // too are delivered at once when the scope ends.
        for (auto& [id, works] : found->second.pending)
            held.merge(works);
        // The record is removed before delivery. Otherwise announcements made by the called
        // listeners would be held in a scope that has already ended.
        m_consolidation.erase(found);
    }
    if (!held.empty())
        Tessarin_Internal_ContextSingleton::Get().DeliverWork(SortByTime(held));
    return True();
}

void Context::AddException(const BaseID& id)
{
    if (ContainerCall<> container{*this}) {
        container->AddException(id);
        return;
    }
    Tools::MutexLock lock(&m_consolidationMutex, "Context::AddException()");
    auto found = m_consolidation.find(Tools::GetCurrentThreadID());
    if (found != m_consolidation.end())
        found->second.exceptions.insert(id);
}

bool Context::IsConsolidating(const BaseID& id)
{
    if (ContainerCall<> container{*this})
        return container->IsConsolidating(id);
    Tools::MutexLock lock(&m_consolidationMutex, "Context::AddException()");
    auto found = m_consolidation.find(Tools::GetCurrentThreadID());
    // An excepted identifier gives false even inside a scope, because its updates are not held.
    return found != m_consolidation.end() && found->second.exceptions.count(id) == 0;
}

bool Context::IsInOutermostConsolidation()
{
    // Reads this context's own records without asking the container.
    Tools::MutexLock lock(&m_consolidationMutex, "Context::IsInOutermostConsolidation()");
    auto found = m_consolidation.find(Tools::GetCurrentThreadID());
    return found != m_consolidation.end() && found->second.nesting == 1;
}

bool Context::IsConsolidating()
{
    if (ContainerCall<> container{*this})
        return container->IsConsolidating();
    Tools::MutexLock lock(&m_consolidationMutex, "Context::IsConsolidating()");
    // Tells whether the calling thread has a scope open, whatever its exceptions are.
    return m_consolidation.count(Tools::GetCurrentThreadID()) != 0;
}

}  // namespace Tessarin::Workflow
