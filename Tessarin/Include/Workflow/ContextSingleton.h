#pragma once

#include "Tools/SingletonAccess.h"
#include "Tools/Mutex.h"
#include "Workflow/Context.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace Tessarin::Workflow {

class ListenerUpdateTimer;

TESSARIN_CLASS_ID(Tessarin_Internal_ContextSingleton)

// The process-wide part of the contexts: it counts the contexts alive, owns the timer that serves delayed
// listeners and makes the calls of every delivered batch. It also knows which listeners are alive, so that a
// batch taken before a listener went away never calls it.
class Tessarin_Internal_ContextSingleton
    : public Tools::Singleton<Tessarin_Internal_ContextSingleton, ClassID_Tessarin_Internal_ContextSingleton, -300> {
public:
    static constexpr int kPeriodMilliseconds = 250;


    static Tessarin_Internal_ContextSingleton& Get();
    // The instance while it lives, never a new one: null once the singletons have been destroyed at exit, when
    // windows and listeners still being torn down must not bring it back (or reach the destroyed one).
    static Tessarin_Internal_ContextSingleton* Existing();

    Tessarin_Internal_ContextSingleton();
    ~Tessarin_Internal_ContextSingleton() override;
    Tessarin_Internal_ContextSingleton(const Tessarin_Internal_ContextSingleton&) = delete;
    Tessarin_Internal_ContextSingleton& operator=(const Tessarin_Internal_ContextSingleton&) = delete;

    void OnCreate() override;
    void OnDestroy() override;

    void AddRef(const Context* context);
    void Release(const Context* context);
    // Whether the context is constructed and not yet destroyed.
    bool IsLive(const Context* context) const;
    void RemoveContext(Context* context);
    void RemoveListener(ContextListener* listener);
    void DeliverWork(const std::vector<Context::Work>& works);
    ListenerUpdateTimer* GetTimer() const;

    void AddLiveListener(const ContextListener* listener);
    // Takes the listener out of the live ones, then waits for a delivery to it that another thread has under
    // way (serving the requests of waiting threads meanwhile), so that no delivery outlives the listener.
    void RemoveLiveListener(const ContextListener* listener);
    bool IsLiveListener(const ContextListener* listener) const;

private:
    mutable Tools::Mutex m_mutex;
    int m_count = 0;
    // The two registries of live objects are asked on every delivery: plain mutexes keep that cheap.
    mutable std::mutex m_contextsMutex;
    std::set<const Context*> m_contexts;
    int m_period = kPeriodMilliseconds;
    std::unique_ptr<ListenerUpdateTimer> m_timer;
    mutable std::mutex m_liveMutex;
    std::set<const ContextListener*> m_live;
    // The deliveries under way: which listener each one calls, and on which thread.
    std::multiset<std::pair<const ContextListener*, uint32_t>> m_delivering;
    std::condition_variable m_deliveryDone;
};

}  // namespace Tessarin::Workflow
