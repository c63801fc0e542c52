#pragma once

#include "Tools/SingletonAccess.h"
#include "Tools/WorkerThread.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace Tessarin::Corlune {
class LandmarkManager;
}
namespace Tessarin::Workflow {
class SelectionContextState;
}

class Curve;
class Patch;

TESSARIN_CLASS_ID(OrbelleThreadedSingleton)

// The one process-wide thread that computes the semi-landmarks of the curves and patches of every scan, from a
// first-in first-out queue that holds at most one waiting request per primitive: a new request replaces the
// waiting one. A primitive that goes away while the worker holds its request is safe: a request taken but not
// started is dropped, one under way is waited for.
class OrbelleThreadedSingleton
    : public Tessarin::Tools::Singleton<OrbelleThreadedSingleton, ClassID_OrbelleThreadedSingleton, 100> {
public:
    // One request: exactly one of curve and patch is set.
    struct Work {
        Curve* curve = nullptr;
        Patch* patch = nullptr;
        Tessarin::Corlune::LandmarkManager* manager = nullptr;
        Tessarin::Workflow::SelectionContextState* selection = nullptr;
    };

    class LandmarkWorkerThread : public Tessarin::Tools::WorkerThread<Work> {
    public:
        LandmarkWorkerThread();
        // Takes the front request and remembers it as taken, under the state lock, so that a removal between
        // taking and running can drop it.
        bool GetWork(std::vector<Work>& batch, int maximum) override;
        // Under an update-consolidation scope of the manager's data context and its read lock.
        void OnWork(void* data, Work& work) override;
        // The semi-landmarks of the work's curve or patch, under the manager's read lock.
        void RunUnderLock(Work& work);
        void MarkDelivering();

        // How long a removal waits for the request the worker holds: not at all, while it runs, or until the
        // worker lets it go (also a dropped one, which still takes the manager's lock).
        enum class Wait { Never, WhileRunning, UntilReleased };

        // Drops the waiting requests for which drop answers true, and the taken one when it has not started,
        // then waits as asked (never on the worker itself).
        template <typename Drop>
        void Remove(Drop drop, Wait wait);
        // Copies of the waiting requests, front first.
        std::vector<Work> GetWaitingWork();
        // The request under way; an empty one when none runs.
        Work GetRunningWork();
        // The requests run so far.
        int64_t GetNumberOfItemsRun() const { return m_itemsRun.load(); }

    private:
        // Delivering: the curve or patch is done with and the manager's lock given back; the consolidation scope
        // still tells the manager's listeners, which may wait for a writer that is releasing that very primitive.
        enum class State { None, Taken, Cancelled, Running, Delivering };

        std::mutex m_stateMutex;
        std::condition_variable m_stateChanged;
        Work m_current;
        State m_state = State::None;
        std::thread::id m_runningOn;
        std::atomic<int64_t> m_itemsRun{0};
    };

    OrbelleThreadedSingleton() = default;
    ~OrbelleThreadedSingleton() override;
    // Starts the worker.
    void OnCreate() override;
    // Stops the worker and waits for it; waiting requests are dropped with the queue.
    void OnDestroy() override;

    // The instance, made and started on first use.
    static OrbelleThreadedSingleton* Get();
    // The instance when it exists; never makes one.
    static OrbelleThreadedSingleton* Find();

    // Drops the primitive's waiting request and queues a new one at the end.
    void SubmitWork(Curve* curve, Tessarin::Corlune::LandmarkManager* manager,
                    Tessarin::Workflow::SelectionContextState* selection);
    void SubmitWork(Patch* patch, Tessarin::Corlune::LandmarkManager* manager,
                    Tessarin::Workflow::SelectionContextState* selection);
    // Drops the primitive's waiting requests (and a taken one not yet started); a null pointer does nothing.
    void RemoveFromWorkQ(Curve* curve);
    void RemoveFromWorkQ(Patch* patch);
    // For a primitive that is going away: RemoveFromWorkQ, then the end of a request of it under way.
    void ReleasePrimitive(Curve* curve);
    void ReleasePrimitive(Patch* patch);
    // For a manager that is going away: every request of it dropped, one under way or taken waited for.
    void ReleaseManager(Tessarin::Corlune::LandmarkManager* manager);

    LandmarkWorkerThread& GetWorkerThread() { return m_workerThread; }

private:
    void Submit(const Work& work);

    Tessarin::Tools::SafeThreadDestroy<LandmarkWorkerThread> m_workerThread;
};
