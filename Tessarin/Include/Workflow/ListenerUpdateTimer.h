#pragma once

#include "Tools/Mutex.h"
#include "Tools/Timer.h"
#include "Workflow/Context.h"

#include <set>

namespace Tessarin::Workflow {

// Serves the delayed listeners of every context: works queued within one period are delivered together, one
// period after the first of them, on the shared timer thread. Repeated works are absorbed while they wait.
class ListenerUpdateTimer : public Tools::Timer {
public:
    static constexpr int kSharedTimerThread = 0;

    explicit ListenerUpdateTimer(int period);
    ~ListenerUpdateTimer() override;
    ListenerUpdateTimer(const ListenerUpdateTimer&) = delete;
    ListenerUpdateTimer& operator=(const ListenerUpdateTimer&) = delete;

    void OnTimer() override;
    virtual void AddWork(std::set<Context::Work>& works);
    virtual void RemoveContext(Context* context);
    virtual void RemoveListener(ContextListener* listener);

private:
    mutable Tools::Mutex m_queueMutex;
    std::set<Context::Work> m_queue;
    bool m_deliveringBatch = false;
    int m_period;
};

}  // namespace Tessarin::Workflow
