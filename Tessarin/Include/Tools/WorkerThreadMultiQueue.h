#pragma once

#include "Tools/MachineInfo.h"
#include "Tools/MutexLock.h"
#include "Tools/PoolThreads.h"
#include "Tools/ProgressManager.h"
#include "Tools/ProtectWithMutex.h"
#include "Tools/ThreadEvent.h"
#include "Tools/Trace.h"
#include "Tools/WorkerThreadBase.h"

#include <atomic>
#include <memory>
#include <queue>
#include <string>
#include <vector>

namespace Tessarin::Tools {

// A pool of one thread per processor drawing from one shared queue; each thread takes one item at a time, so
// items are spread over the threads as they become free. The pool itself is the all-work-done event.
template <typename T>
class WorkerThreadMultiQueue : public ThreadEvent {
public:
    class ThreadPartition : public WorkerThreadBase<T> {
    public:
        ThreadPartition(const std::string& name, WorkerThreadMultiQueue* owner, int number)
            : WorkerThreadBase<T>(name), m_number(number), m_owner(owner)
        {
        }
        ~ThreadPartition() override { this->Stop(); }

        void OnWork(void*, T& item) override
        {
            if (m_owner != nullptr)
                m_owner->OnWork(item, m_number);
        }
        bool GetWork(std::vector<T>& batch, int maximum) override
        {
            return m_owner != nullptr && m_owner->GetWork(batch, maximum, m_number);
        }
        void OnWorkDone(std::vector<T>& batch) override
        {
            if (m_owner != nullptr)
                m_owner->OnWorkDone(batch);
        }

    private:
        int m_number;
        WorkerThreadMultiQueue* m_owner;
    };

    explicit WorkerThreadMultiQueue(const std::string& name) : ThreadEvent(false), m_name(name), m_gate(false)
    {
        m_gate.Set();
    }
    ~WorkerThreadMultiQueue() override
    {
        if (IsRunning()) {
            Trace("WorkerThreadMultiQueue::~WorkerThreadMultiQueue(): ERROR Thread object is being destroyed while "
                  "thread is still running. Either call Stop() in your derived class' destructor, or use "
                  "Tools::SafeThreadDestroy<> to wrap your thread object.\r\n");
        }
        DeleteThreads();
    }

    virtual Type::Result Start(ProgressManager* progress)
    {
        m_progress = progress;
        if (!StartInternal(progress).IsTrue()) {
            Type::FatalError failure;
            failure.Set("WorkerThreadMultiQueue", "Start", "Could not start all threads.", -4);
            return failure;
        }
        if (m_threads.Empty()) {
            Type::FatalError failure;
            failure.Set("WorkerThreadMultiQueue", "Start", "No threads have been started.", -4);
            return failure;
        }
        WakeAll();
        return Type::True();
    }
    virtual void SetFirstThreadOnly() { m_firstThreadOnly = true; }
    virtual void ClearFirstThreadOnly() { m_firstThreadOnly = false; }
    virtual void Pause() { m_gate.Reset(); }
    virtual void Resume() { m_gate.Set(); }
    // With wait set, returns once the queue is empty and nothing is in progress; a pool that is not running is
    // not waited for, since nothing would ever finish its work.
    virtual void AddWork(const T& item, bool wait)
    {
        {
            MutexLock lock(&m_queue, "WorkerThreadMultiQueue<>::AddWork");
            m_queue.push(item);
            Reset();
        }
        WakeAll();
        if (wait && IsRunning())
            Wait();
    }
    // Appends the items under one lock and wakes the partitions. The idle event is left as it is: this is for
    // work added by work in progress, which keeps the pool from being idle until it is done.
    virtual void AddWork(const std::vector<T>& items)
    {
        if (items.empty())
            return;
        {
            MutexLock lock(&m_queue, "WorkerThreadMultiQueue<>::AddWork");
            for (const T& item : items)
                m_queue.push(item);
        }
        WakeAll();
    }
    virtual void ClearQ()
    {
        MutexLock lock(&m_queue, "WorkerThreadMultiQueue<>::ClearQ");
        while (!m_queue.empty())
            m_queue.pop();
    }
    // Read under the queue's lock: the queue may be changing on another thread.
    virtual int GetQueueSize()
    {
        MutexLock lock(&m_queue, "WorkerThreadMultiQueue<>::GetQueueSize");
        return static_cast<int>(m_queue.size());
    }
    // Opens the gate of a paused pool first, so threads waiting there see the stop; the pause is kept.
    virtual void Stop()
    {
        bool paused = !m_gate.IsSet();
        RequestStop();
        m_gate.Set();
        m_threads.StopAll();
        if (paused)
            m_gate.Reset();
        ClearQ();
    }
    virtual void Kill() { m_threads.KillAll(); }
    virtual void RequestStop() { m_threads.RequestStopAll(); }
    virtual bool IsStopRequested() { return m_threads.AnyStopRequested(); }
    virtual void ClearStopRequest() { m_threads.ClearStopRequestAll(); }
    virtual bool IsRunning() { return m_threads.AnyRunning(); }
    virtual bool IsBusy() { return m_threads.AnyBusy(); }
    virtual void OnWork(T& item, int partition) = 0;
    virtual void OnAllWorkDone() {}
    virtual void OnNumberOfThreadsChanged(int) {}
    virtual int GetNumberOfThreads() { return GetProcessorCount(); }
    virtual bool WakeAll()
    {
        if (ProgressManager* progress = m_progress.load()) {
            MutexLock lock(&m_progressMutex, "WorkerThreadMultiQueue<>::WakeAll");
            progress->Reset(GetQueueSize() + m_inProgress.load());
        }
        for (size_t i = 0; i < m_threads.Size(); ++i)
            m_threads[i].Wake();
        return true;
    }
    virtual Type::Result StartInternal(void* data)
    {
        auto make = [this](int i) { return std::make_unique<ThreadPartition>(m_name, this, i); };
        auto changed = [this](int count) { OnNumberOfThreadsChanged(count); };
        return m_threads.Start(data, GetNumberOfThreads(), make, changed, "WorkerThreadMultiQueue", "StartInternal");
    }
    virtual void SignalAllWorkDone()
    {
        OnAllWorkDone();
        Set();
    }
    virtual void OnWorkDone(std::vector<T>& batch)
    {
        ProgressManager* progress = m_progress.load();
        ReportProgress(progress);
        // The check and the signal stay under the queue lock, so an AddWork in between cannot be reported done.
        MutexLock lock(&m_queue, "WorkerThreadPartitioning::GetWork()");
        m_inProgress -= static_cast<int>(batch.size());
        if (m_inProgress.load() < 1 && !HasQueuedWork()) {
            m_inProgress = 0;
            ReportProgress(progress);
            SignalAllWorkDone();
        }
    }
    virtual bool GetWork(std::vector<T>& batch, int maximum, int partition)
    {
        batch.clear();
        if (m_firstThreadOnly.load() && partition != 0)
            return false;
        for (;;) {
            m_gate.Wait();
            if (IsPartitionStopRequested(partition))
                return false;
            MutexLock lock(&m_queue, "WorkerThreadPartitioning::GetWork()");
            // A pause or a stop that came after this thread passed the gate still holds back the queued work.
            if (!m_gate.IsSet())
                continue;
            if (IsPartitionStopRequested(partition))
                return false;
            // Looked at again under the lock: the mode may have been switched on while this thread waited at the
            // gate or was simply slow to get here, and work queued after that belongs to the first thread alone.
            if (m_firstThreadOnly.load() && partition != 0)
                return false;
            return TakeQueuedWork(batch, maximum);
        }
    }

    int GetInProgressCount() const { return m_inProgress.load(); }

protected:
    // Called with the queue mutex held: a pool with queues of its own beside the normal one serves them here,
    // and GetWork keeps its gate, stop and first-thread checks around it.
    virtual bool TakeQueuedWork(std::vector<T>& batch, int maximum)
    {
        return TakeFrom(m_queue, batch, maximum);
    }
    // Called with the queue mutex held; the pool is idle only once this is false and nothing is handed out.
    virtual bool HasQueuedWork() { return !m_queue.empty(); }

    // Moves items from the front of one queue into the batch until it holds maximum, counting each as handed out.
    bool TakeFrom(std::queue<T>& queue, std::vector<T>& batch, int maximum)
    {
        bool took = false;
        while (!queue.empty() && static_cast<int>(batch.size()) < maximum) {
            ++m_inProgress;
            batch.push_back(queue.front());
            queue.pop();
            took = true;
        }
        return took;
    }
    // The normal queue, which is also the queue mutex.
    ProtectWithMutex<std::queue<T>>& GetNormalQueue() { return m_queue; }

private:
    // The pool threads report concurrently, while a progress manager is driven by one thread at a time.
    void ReportProgress(ProgressManager* progress)
    {
        if (progress == nullptr)
            return;
        MutexLock lock(&m_progressMutex, "WorkerThreadMultiQueue<>::ReportProgress");
        progress->Increment();
    }
    bool IsPartitionStopRequested(int partition)
    {
        return partition >= 0 && partition < static_cast<int>(m_threads.Size()) &&
               m_threads[static_cast<size_t>(partition)].IsStopRequested();
    }
    void DeleteThreads()
    {
        Stop();
        m_threads.Clear();
    }

    std::string m_name;
    PoolThreads<ThreadPartition> m_threads;
    Mutex m_progressMutex;
    ProtectWithMutex<std::queue<T>> m_queue;
    ThreadEvent m_gate;
    std::atomic<int> m_inProgress{0};
    std::atomic<bool> m_firstThreadOnly{false};
    std::atomic<ProgressManager*> m_progress{nullptr};
};

}  // namespace Tessarin::Tools
