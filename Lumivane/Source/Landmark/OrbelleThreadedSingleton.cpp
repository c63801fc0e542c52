/*
 * Carries requests for curves and patches from the calling threads to a single worker and lets any
 * thread withdraw them again. A request passes from the queue into m_current and then through the
 * states of the worker, with m_stateMutex guarding both the hand-over and each change of state.
 * Submitting first removes the waiting request of the same primitive. Releasing also waits on
 * m_stateChanged, which the worker signals when it is done with the primitive and again when it
 * lets go of the manager.
 */
#include "Landmark/OrbelleThreadedSingleton.h"

#include "Corlune/Landmark/LandmarkManager.h"
#include "Landmark/Curve.h"
#include "Landmark/Patch.h"
#include "Tools/MutexLock.h"
#include "Tools/ReaderLock.h"
#include "Tools/SingletonAccess.h"
#include "Workflow/UpdateConsolidationManager.h"

#include <queue>

using Tessarin::Corlune::LandmarkManager;
using Tessarin::Workflow::SelectionContextState;

namespace {

Tessarin::Tools::SingletonCleanup<OrbelleThreadedSingleton> g_landmarkWorkerCleanup;

}  // namespace

OrbelleThreadedSingleton::LandmarkWorkerThread::LandmarkWorkerThread() : WorkerThread("LandmarkWorkerThread") {}

// The state mutex stays held from taking the request off the queue until m_current names it.
// Remove holds the same mutex, so it finds a request in one place or the other. The batch is
// limited to one because m_current can describe a single request.
bool OrbelleThreadedSingleton::LandmarkWorkerThread::GetWork(std::vector<Work>& batch, int)
{
    std::lock_guard<std::mutex> state(m_stateMutex);
    if (!WorkerThread::GetWork(batch, 1))
        return false;
    m_current = batch.front();
    m_state = State::Taken;
    return true;
}

void OrbelleThreadedSingleton::LandmarkWorkerThread::OnWork(void*, Work& work)
{
    // Emptying m_current is what ends a wait in Remove: its filters are built from non-null
    // pointers, so they do not match an empty Work.
    auto finish = [this] {
        std::lock_guard<std::mutex> state(m_stateMutex);
        m_current = Work();
        m_state = State::None;
        m_stateChanged.notify_all();
    };
    {
        std::lock_guard<std::mutex> state(m_stateMutex);
        if (m_state == State::Cancelled || work.manager == nullptr) {
            m_current = Work();
            m_state = State::None;
            m_stateChanged.notify_all();
            return;
        }
    }
    {
        Tessarin::Workflow::UpdateConsolidationManager consolidation(work.manager);
        RunUnderLock(work);
        // The primitive is done with: a writer releasing it need not wait for the listeners, which may be waiting
        // for that writer. A manager released goes only once the consolidation scope is given back.
        MarkDelivering();
    }
    finish();
}

void OrbelleThreadedSingleton::LandmarkWorkerThread::RunUnderLock(Work& work)
{
    Tessarin::Tools::ReaderLock lock(work.manager, "LandmarkWorkerThread::OnWork");
    // The request may have been dropped while the manager's lock was awaited.
    {
        // From Running on, a removal can no longer cancel the request and has to wait. A cancelled
        // one returns here before its curve or patch is touched, since that may be gone already.
        std::lock_guard<std::mutex> state(m_stateMutex);
        if (m_state == State::Cancelled)
            return;
        m_state = State::Running;
        m_runningOn = std::this_thread::get_id();
    }
    if (work.curve != nullptr)
        work.curve->ComputeSemiLandmarks(*work.manager, work.selection);
    if (work.patch != nullptr)
        work.patch->ProjectSemisFromThread(*work.manager, work.selection);
    ++m_itemsRun;
}

void OrbelleThreadedSingleton::LandmarkWorkerThread::MarkDelivering()
{
    std::lock_guard<std::mutex> state(m_stateMutex);
    // A cancelled request keeps its state here and is cleared by the finish step of OnWork.
    if (m_state != State::Running)
        return;
    m_state = State::Delivering;
    m_stateChanged.notify_all();
}

template <typename Drop>
void OrbelleThreadedSingleton::LandmarkWorkerThread::Remove(Drop drop, Wait wait)
{
    std::unique_lock<std::mutex> state(m_stateMutex);
    {
        auto& queue = GetWorkQueue();
        Tessarin::Tools::MutexLock lock(&queue, "RemoveFromWorkQ");
        // A std::queue gives access to its ends only, so the survivors are moved to a second one
        // in their old order: A, B, A, C without A becomes B, C.
        std::queue<Work> kept;
        while (!queue.empty()) {
            if (!drop(queue.front()))
                kept.push(queue.front());
            queue.pop();
        }
        // The cast replaces the requests alone; the same object also serves as the lock held here.
        static_cast<std::queue<Work>&>(queue) = std::move(kept);
    }
    if (m_state == State::Taken && drop(m_current))
        m_state = State::Cancelled;
    if (wait == Wait::Never || m_runningOn == std::this_thread::get_id())
        return;
    // The wait gives the mutex back while it sleeps, so the worker can change the state.
    m_stateChanged.wait(state, [&] {
        if (!drop(m_current))
            return true;
        return wait == Wait::WhileRunning ? m_state != State::Running : m_state == State::None;
    });
}

std::vector<OrbelleThreadedSingleton::Work> OrbelleThreadedSingleton::LandmarkWorkerThread::GetWaitingWork()
{
    auto& queue = GetWorkQueue();
    Tessarin::Tools::MutexLock lock(&queue, "LandmarkWorkerThread::GetWaitingWork");
    std::queue<Work> copy = queue;
    std::vector<Work> waiting;
    for (; !copy.empty(); copy.pop())
        waiting.push_back(copy.front());
    return waiting;
}

OrbelleThreadedSingleton::Work OrbelleThreadedSingleton::LandmarkWorkerThread::GetRunningWork()
{
    std::lock_guard<std::mutex> state(m_stateMutex);
    return m_state == State::Running ? m_current : Work();
}

OrbelleThreadedSingleton::~OrbelleThreadedSingleton()
{
    Forget(this);
}

void OrbelleThreadedSingleton::OnCreate()
{
    m_workerThread.Start(nullptr).IsTrue();
}

void OrbelleThreadedSingleton::OnDestroy()
{
    m_workerThread.Stop();
}

OrbelleThreadedSingleton* OrbelleThreadedSingleton::Get()
{
    return OrbelleThreadedSingleton::Obtain();
}

OrbelleThreadedSingleton* OrbelleThreadedSingleton::Find()
{
    if (OrbelleThreadedSingleton* instance = Singleton::Find())
        return instance;
    return dynamic_cast<OrbelleThreadedSingleton*>(Tessarin::Tools::FindSingleton(ClassID_OrbelleThreadedSingleton()));
}

void OrbelleThreadedSingleton::Submit(const Work& work)
{
    m_workerThread.AddWork(work);
}

void OrbelleThreadedSingleton::SubmitWork(Curve* curve, LandmarkManager* manager, SelectionContextState* selection)
{
    RemoveFromWorkQ(curve);
    Submit(Work{curve, nullptr, manager, selection});
}

void OrbelleThreadedSingleton::SubmitWork(Patch* patch, LandmarkManager* manager, SelectionContextState* selection)
{
    RemoveFromWorkQ(patch);
    Submit(Work{nullptr, patch, manager, selection});
}

void OrbelleThreadedSingleton::RemoveFromWorkQ(Curve* curve)
{
    // A null pointer would match every patch request, as their curve is null.
    if (curve != nullptr)
        m_workerThread.Remove([curve](const Work& work) { return work.curve == curve; },
                              LandmarkWorkerThread::Wait::Never);
}

void OrbelleThreadedSingleton::RemoveFromWorkQ(Patch* patch)
{
    if (patch != nullptr)
        m_workerThread.Remove([patch](const Work& work) { return work.patch == patch; },
                              LandmarkWorkerThread::Wait::Never);
}

void OrbelleThreadedSingleton::ReleasePrimitive(Curve* curve)
{
    // A request still waiting for the manager's lock is in state Taken, so it is cancelled without
    // a wait and a caller holding that lock can go on.
    if (curve != nullptr)
        m_workerThread.Remove([curve](const Work& work) { return work.curve == curve; },
                              LandmarkWorkerThread::Wait::WhileRunning);
}

void OrbelleThreadedSingleton::ReleasePrimitive(Patch* patch)
{
    if (patch != nullptr)
        m_workerThread.Remove([patch](const Work& work) { return work.patch == patch; },
                              LandmarkWorkerThread::Wait::WhileRunning);
}

void OrbelleThreadedSingleton::ReleaseManager(LandmarkManager* manager)
{
    // The caller must not hold the manager's lock for writing: a cancelled request still has to
    // get its read lock before the worker lets go, and this call waits for that.
    if (manager != nullptr)
        m_workerThread.Remove([manager](const Work& work) { return work.manager == manager; },
                              LandmarkWorkerThread::Wait::UntilReleased);
}
