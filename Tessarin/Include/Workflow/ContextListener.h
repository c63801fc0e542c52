#pragma once

#include "Tools/Mutex.h"
#include "Tools/WorkerThread.h"
#include "Type/BaseID.h"
#include "Type/Result.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>

namespace Tessarin::Workflow {

class Context;

// Whatever reacts to a context: it is given one context, subscribes to identifiers of it on numbered channels and
// receives each announcement as one OnUpdate call, on the delivering thread or, for subscriptions marked so, on
// an update thread of its own. The listener never owns its context.
class ContextListener {
public:
    struct ThreadedID {
        Type::BaseID identifier;
        int channel = 0;
        bool operator<(const ThreadedID& other) const;
    };

    struct UpdateWork {
        int channel = 0;
        int flags = 0;
        Type::BaseID identifier;
    };

    // Runs the listener's own-thread calls one at a time, in the order they were delivered. Started by the first
    // delivery that needs it.
    class UpdateThread : public Tools::WorkerThread<UpdateWork> {
    public:
        static const char* const kName;

        UpdateThread() : Tools::WorkerThread<UpdateWork>(kName) {}
        ~UpdateThread() override = default;

        void SetListener(ContextListener* listener) { m_listener = listener; }
        bool IsCurrentThread();
        void OnWork(void* data, UpdateWork& work) override;

    private:
        ContextListener* m_listener = nullptr;
    };

    ContextListener();
    ContextListener(const ContextListener& other);
    ContextListener& operator=(const ContextListener& other);
    virtual ~ContextListener();

    virtual void OnUpdate(int channel, int flags, const Type::BaseID& identifier);
    // True for a listener that answers every announcement on a channel alike, whatever it names and its flags
    // (it reads the state afresh each time): of a batch of held announcements it is told once per channel, at
    // the last of its own, rather than once for each.
    virtual bool AnswersEveryAnnouncementAlike() const { return false; }
    virtual void OnDetach(const Type::BaseID& identifier);
    virtual void OnDetachAll();
    virtual void OnContextDeleted(Context* context);

    void SetContext(Context* context);
    Context* GetContext() const;
    void SetEnabled(bool enabled);
    bool IsEnabled() const;
    // Whether the listener's own update thread still runs (it stops some time after the listener is disabled).
    bool IsUpdateThreadRunning() { return m_updateThread.IsRunning(); }

    Type::Result ListenTo(const Type::BaseID& id, int channel, bool delayed, bool ownThread);
    Type::Result ListenTo(const std::set<Type::BaseID>& ids, int channel, bool delayed, bool ownThread);
    Type::Result ListenToAll(int channel, bool delayed, bool ownThread);
    Type::Result DontListenTo(const Type::BaseID& id);
    Type::Result DontListenTo(const std::set<Type::BaseID>& ids);
    Type::Result DetachFrom(const Type::BaseID& id);
    Type::Result DetachFromAll();

    void OnContextDelete(Context* context);
    void Deliver(int channel, int flags, const Type::BaseID& identifier);

    // From now on no update reaches the listener (a delayed one already taken for delivery included), and an
    // update under way on another thread is waited for; one of the calling thread itself is not. While it
    // waits, whileWaiting runs every few milliseconds, so that the calling thread can serve what such an update
    // may be waiting for (a window's thread serves the messages sent to it). For owners that go away while
    // their updates may run elsewhere: call it before the parts those updates use are taken down.
    void CloseDeliveries(const std::function<void()>& whileWaiting = nullptr);
    bool AreDeliveriesClosed() const;


private:
    Type::Result AttachEach(const std::set<Type::BaseID>& ids, const char* function,
                            const std::function<bool(const Type::BaseID&)>& attach);
    void AddThreaded(const ThreadedID& entry);
    bool IsThreaded(int channel, const Type::BaseID& identifier) const;

    std::atomic<Context*> m_context{nullptr};
    mutable Tools::Mutex m_mutex;
    std::set<Type::BaseID> m_listenedIds;
    std::set<Type::BaseID> m_ignoredIds;
    std::set<ThreadedID> m_threadedIds;
    // Read without the lock by every delivery: most listeners never ask for their own thread.
    std::atomic<bool> m_hasThreadedIds{false};
    std::atomic<bool> m_enabled{true};
    // The threads that are inside an update of this listener, and whether updates are still let in.
    class DeliveryScope;
    mutable std::mutex m_deliveryMutex;
    std::condition_variable m_deliveryChanged;
    std::multiset<uint32_t> m_deliveringThreads;
    bool m_deliveriesClosed = false;
    Tools::SafeThreadDestroy<UpdateThread> m_updateThread;
};

}  // namespace Tessarin::Workflow
