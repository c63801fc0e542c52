#pragma once

#include "Type/BaseID.h"
#include "Tools/Mutex.h"
#include "Tools/ProtectWithMutex.h"
#include "Type/Result.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Tessarin::UI {
class Dialog;
}

namespace Tessarin::Workflow {

class ContextListener;
class IWorkflow;

// Observable state: one connection point per identifier that the context can announce. Listeners attach to the
// points on numbered channels. A context may be contained in another; then its points and attachments are mirrored
// up the chain, and announcements, queries and consolidation scopes are handled by the outermost context.
// A context never owns its listeners.
class Context {
public:
    // The channel that only makes a listener known to a point; nothing is ever delivered on it.
    static constexpr int kRegistrationChannel = -1;
    static const char* const kRegistrationPointName;

    struct ChannelEntry {
        int channel = 0;
        bool delayed = false;
    };

    struct ListenerChannel {
        ContextListener* listener = nullptr;
        int channel = 0;
        bool delayed = false;
    };

    // The listeners of one identifier. Copying a point never copies its listeners.
    class ConnectionPoint {
    public:
        ConnectionPoint() = default;
        ConnectionPoint(const ConnectionPoint&) {}
        ConnectionPoint& operator=(const ConnectionPoint&) { return *this; }

        void Attach(Context* owner, ContextListener* listener, int channel, bool delayed);
        void AttachIgnore(Context* owner, ContextListener* listener);
        void MapListenerToOwner(ContextListener* listener, Context* owner);
        void Remove(ContextListener* listener);
        void Clear();

        void GetListeners(std::set<ContextListener*>& out) const;
        void GetChannels(std::vector<ListenerChannel>& out, std::set<ContextListener*>& ignoredOut,
                         bool skipRegistration) const;
        Context* GetOwner(ContextListener* listener) const;
        bool IsConnected(ContextListener* listener) const;
        bool IsIgnored(ContextListener* listener) const;
        bool GetChannelsOf(ContextListener* listener, std::vector<ChannelEntry>& out) const;

    private:
        // Ordered by listener address; the channel entries keep the order of their first attachment.
        std::map<ContextListener*, std::vector<ChannelEntry>> m_listeners;
        std::set<ContextListener*> m_ignored;
        std::map<ContextListener*, Context*> m_owners;
    };

    // One call to make on one listener. Sets of works hold one work per (channel, flags, identifier, caller,
    // listener), so a repeated announcement is absorbed and the first time stamp stays.
    struct Work {
        uint32_t time = 0;
        Context* context = nullptr;
        ContextListener* listener = nullptr;
        int channel = 0;
        int flags = 0;
        Type::BaseID identifier;

        bool operator<(const Work& other) const;
        bool operator==(const Work& other) const;
    };

    struct ThreadConsolidation {
        int nesting = 1;
        std::map<Type::BaseID, std::set<Work>> pending;
        std::set<Type::BaseID> exceptions;
    };

    // The latest announcement of one (identifier, flags) pair; the empty identifier stands for an announcement of
    // every identifier. Entries order by identifier name, then flags; the time takes no part.
    struct UpdateHistory {
        UpdateHistory() = default;
        UpdateHistory(const Type::BaseID& id, int flags, int time) : id(id), flags(flags), time(time) {}
        bool operator<(const UpdateHistory& other) const;

        Type::BaseID id;
        int flags = 0;
        int time = 0;  // milliseconds of the process clock
    };

    Context();
    Context(const Context& other);
    Context& operator=(const Context& other);
    virtual ~Context();

    virtual void OnListenerDelete(ContextListener* listener);
    virtual void BeginUpdateConsolidation();
    virtual Type::Result EndUpdateConsolidation();
    virtual void AddException(const Type::BaseID& id);
    virtual bool IsConsolidating(const Type::BaseID& id);
    virtual bool IsConsolidating();

    Type::Result CreateConnectionPoint(const Type::BaseID& id);
    Type::Result DeleteConnectionPoint(const Type::BaseID& id);
    bool HasConnectionPoint(const Type::BaseID& id);
    Type::Result GetConnectionPoints(std::set<Type::BaseID>& ids);
    int GetNumberOfConnectionPoints();

    Type::Result AttachListener(const Type::BaseID& id, ContextListener* listener, int channel, bool delayed);
    Type::Result AttachListener(Context* owner, const Type::BaseID& id, ContextListener* listener, int channel,
                                bool delayed);
    Type::Result AttachListener2(ContextListener* listener, int channel, bool delayed);
    Type::Result AttachListener2(Context* owner, ContextListener* listener, int channel, bool delayed);
    Type::Result AttachIgnore(const Type::BaseID& id, ContextListener* listener);
    Type::Result AttachIgnore(Context* owner, const Type::BaseID& id, ContextListener* listener);
    Type::Result DetachListener(const Type::BaseID& id, ContextListener* listener);
    Type::Result DetachListener2(ContextListener* listener);

    void SetContainer(Context* container);
    Context* GetContainer() const;
    Context* GetOutermostContext();

    // The attachments of one point as read for delivery (registration entries included); false without a point.
    bool GetListenerChannels(const Type::BaseID& id, std::vector<ListenerChannel>& out);

    Type::Result PrepareUpdateListeners(const Type::BaseID& id, int flags, std::set<Work>& immediate,
                                        std::set<Work>& delayed);
    Type::Result PrepareUpdateListeners(int flags, std::set<Work>& immediate, std::set<Work>& delayed);
    Type::Result UpdateListeners(const Type::BaseID& id, int flags);
    Type::Result UpdateListeners(int flags);
    void AddUpdate(std::set<Work>& immediate, std::set<Work>& delayed);

    // ---- diagnostics: all of them are handled by the outermost context of the chain ----

    // The pairs announced while the monitor was shown whose latest announcement is younger than maxAge
    // milliseconds (0: all), in identifier order.
    void GetUpdateHistory(std::vector<UpdateHistory>& entries, unsigned int maxAge);
    // An armed pair breaks into an attached debugger at each of its announcements while the monitor is shown.
    void SetDebugBreakOnNextChange(const Type::BaseID& id, int flags, bool on);
    bool DebugBreakOnNextChange(const Type::BaseID& id, int flags);
    // Opens (once made, shows again) or hides the context monitor window.
    void ShowMonitor(bool show);
    bool IsMonitorShown();
    // The listeners an announcement would reach, written to the developer trace or as lines of text.
    void TraceUpdateListeners(const Type::BaseID& id, int flags);
    void TraceUpdateListeners(int flags);
    void GetUpdateListenersText(const Type::BaseID& id, int flags, std::vector<std::string>& lines);
    void GetUpdateListenersText(int flags, std::vector<std::string>& lines);

protected:
    // The container of a context, held for one call handed up to it: a container that goes waits, serving the
    // waiting threads, until the calls inside it have ended (AwaitOtherThreadsScopes). Empty without a container
    // (of the given kind) or once the container is ending on another thread; the context then answers on its own.
    template <class Container = Context>
    class ContainerCall {
    public:
        explicit ContainerCall(const Context& context)
            : m_entered(context.EnterContainer()), m_container(dynamic_cast<Container*>(m_entered))
        {
        }
        ~ContainerCall()
        {
            if (m_entered != nullptr)
                m_entered->LeaveOwnEnd();
        }
        ContainerCall(const ContainerCall&) = delete;
        ContainerCall& operator=(const ContainerCall&) = delete;
        explicit operator bool() const { return m_container != nullptr; }
        Container* operator->() const { return m_container; }
        Container& operator*() const { return *m_container; }
        Container* get() const { return m_container; }

    private:
        Context* m_entered;
        Container* m_container;
    };

    // Whether the calling thread holds exactly one consolidation level here, so that the next end is its last.
    bool IsInOutermostConsolidation();
    // The contexts whose container this one is, copied under the children lock.
    std::set<Context*> GetChildren(const char* label);
    // Waits, serving the threads that wait for this one, until no other thread holds a scope here or is inside a
    // subclass's part of an end (EnterOwnEnd), then marks the context as ending. A subclass's destructor calls it
    // first, while its own parts still live.
    void AwaitOtherThreadsScopes();
    // Whether the calling thread may run a subclass's part of an end here: not once the context is ending, unless
    // it is the thread that destroys it. A true answer is paired with LeaveOwnEnd.
    bool EnterOwnEnd();
    void LeaveOwnEnd();

private:
    enum class AttachKind { Listen, Ignore };


    Type::Result AttachToPoint(AttachKind kind, Context* owner, const Type::BaseID& id, ContextListener* listener,
                               int channel, bool delayed);
    Work MakeModelWork(int flags, const Type::BaseID& id);
    void RecordUpdate(const Type::BaseID& id, int flags);
    void DeleteMonitors();
    void TraceWorks(const char* name, Type::Result& prepared, const std::set<Work>& immediate,
                    const std::set<Work>& delayed);
    static void AppendListenerLines(Type::Result& prepared, const std::set<Work>& immediate,
                                    const std::set<Work>& delayed, std::vector<std::string>& lines);
    void PurgeHeldWorks(ContextListener* listener);
    void CopyIdentifiersFrom(const Context& other);
    void LeaveContainer(Context* container);
    // The container, entered as one of the calls inside it (LeaveOwnEnd leaves it); null without one or once it is
    // ending on another thread.
    Context* EnterContainer() const;
    void JoinContainer(Context* container);

    mutable Tools::Mutex m_pointsMutex;
    std::map<Type::BaseID, ConnectionPoint> m_points;
    mutable Tools::Mutex m_allMutex;
    ConnectionPoint m_all;
    Tools::ProtectWithMutex<std::set<UpdateHistory>> m_history;
    std::set<UpdateHistory> m_debugBreaks;  // guarded by m_history's mutex
    // Read by threads walking up the chain (a scope's end) while a container that goes lets its children go; the
    // mutex makes a read and the container's count of the calls in it one step (ContainerCall), and guards a change.
    std::atomic<Context*> m_container{nullptr};
    mutable Tools::Mutex m_containerMutex;
    mutable Tools::Mutex m_childrenMutex;
    std::set<Context*> m_children;
    // Read by every announcement on any thread; set on the main thread when the monitor is first shown.
    std::atomic<UI::Dialog*> m_monitorDialog{nullptr};
    IWorkflow* m_monitorWorkflow = nullptr;
    mutable Tools::Mutex m_consolidationMutex;
    std::map<uint32_t, ThreadConsolidation> m_consolidation;
    // Guarded by m_consolidationMutex: the threads inside a subclass's part of an end, and the ending mark.
    std::multiset<uint32_t> m_ownEnds;
    bool m_ending = false;
    uint32_t m_endingThread = 0;
};

// Sorts a batch by time stamp, oldest first.
std::vector<Context::Work> SortByTime(const std::set<Context::Work>& works);

}  // namespace Tessarin::Workflow
