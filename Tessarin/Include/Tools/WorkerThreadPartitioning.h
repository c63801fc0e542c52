#pragma once

#include "Tools/WorkerThread.h"
#include "Tools/WorkerThreadMultiQueue.h"

namespace Tessarin::Tools {

// A pool of one thread per processor that deals a numbered range of chunks to its threads' own queues in turn
// (chunk i always to thread i modulo the count) and can wait until every chunk is done. The pool itself is the
// all-chunks-done event.
template <typename T>
class WorkerThreadPartitioning : public ThreadEvent {
public:
    struct Work {
        T value;
        int chunk = 0;
    };

    class ThreadPartition : public WorkerThread<Work> {
    public:
        ThreadPartition(const std::string& name, WorkerThreadPartitioning* owner, int number)
            : WorkerThread<Work>(name), m_number(number), m_owner(owner)
        {
        }
        ~ThreadPartition() override { this->Stop(); }

        // data is the progress manager given to PartitionWork. Chunks still queued when a run is cancelled are
        // skipped rather than worked on until the loop next looks at its stop request.
        void OnWork(void* data, Work& work) override
        {
            if (m_owner == nullptr || m_owner->m_cancelled.load())
                return;
            m_owner->OnWork(work.value, work.chunk, m_number);
            m_owner->OnCompleteChunk();
            if (!m_owner->ReportProgress(static_cast<ProgressManager*>(data))) {
                this->RequestStop();
                m_owner->m_cancelled = true;
                m_owner->SignalAllWorkDone();
            }
        }

    private:
        int m_number;
        WorkerThreadPartitioning* m_owner;
    };

    explicit WorkerThreadPartitioning(const std::string& name) : ThreadEvent(false), m_name(name) {}
    ~WorkerThreadPartitioning() override
    {
        if (IsRunning()) {
            Trace("WorkerThreadPartitioning::~WorkerThreadPartitioning(): ERROR Thread object is being destroyed "
                  "while thread is still running. Either call Stop() in your derived class' destructor, or use "
                  "Tools::SafeThreadDestroy<> to wrap your thread object.\r\n");
        }
        DeleteThreads();
    }

    // Runs OnWork for every chunk from first to last, both included. An empty or reversed range does nothing.
    // A run cancelled through the progress manager answers False.
    virtual Type::Result PartitionWork(const T& value, int first, int last, ProgressManager* progress, bool wait)
    {
        if (!Start(progress).IsTrue())
            return Failure("Could not start all threads.");
        if (m_threads.Empty())
            return Failure("No threads have been started.");
        if (last < first)
            return Type::True();
        {
            MutexLock lock(&m_chunkMutex, "WorkerThreadPartitioning<>::PartitionWork");
            m_pending += last - first + 1;
            Reset();
            if (progress != nullptr) {
                MutexLock progressLock(&m_progressMutex, "WorkerThreadPartitioning<>::PartitionWork");
                progress->Reset(m_pending);
                progress->Increment();
            }
        }
        int count = static_cast<int>(m_threads.Size());
        for (int i = first; i <= last; ++i)
            m_threads[static_cast<size_t>(((i % count) + count) % count)].AddWork(Work{value, i});
        if (!wait)
            return Type::True();
        Wait();
        if (m_cancelled.load())
            return Type::False();
        return Type::True();
    }
    virtual void Stop() { m_threads.StopAll(); }
    virtual void Kill() { m_threads.KillAll(); }
    virtual void RequestStop() { m_threads.RequestStopAll(); }
    virtual bool IsStopRequested() { return m_threads.AnyStopRequested(); }
    virtual void ClearStopRequest() { m_threads.ClearStopRequestAll(); }
    virtual bool IsRunning() { return m_threads.AnyRunning(); }
    virtual bool IsBusy() { return m_threads.AnyBusy(); }
    virtual void OnWork(T& value, int chunk, int partition) = 0;
    virtual void OnAllWorkDone() {}
    virtual void OnNumberOfThreadsChanged(int) {}
    virtual int GetNumberOfThreads() { return GetProcessorCount(); }
    virtual int GetPendingChunks() { return m_pending.load(); }
    // A run after a cancelled one first drops the chunks the cancelled threads left queued, so they are not done
    // later with the old value.
    virtual Type::Result Start(void* data)
    {
        if (m_cancelled.exchange(false))
            DropLeftoverChunks();
        auto make = [this](int i) { return std::make_unique<ThreadPartition>(m_name, this, i); };
        auto changed = [this](int count) { OnNumberOfThreadsChanged(count); };
        return m_threads.Start(data, GetNumberOfThreads(), make, changed, "WorkerThreadPartitioning", "Start");
    }
    virtual void SignalAllWorkDone()
    {
        OnAllWorkDone();
        Set();
    }
    virtual void OnCompleteChunk()
    {
        MutexLock lock(&m_chunkMutex, "WorkerThreadPartitioning::OnCompleteChunk()");
        if (m_pending-- == 1)
            SignalAllWorkDone();
    }

private:
    static Type::Result Failure(const char* text)
    {
        Type::FatalError failure;
        failure.Set("WorkerThreadPartitioning", "PartitionWork", text, -4);
        return failure;
    }
    // The partition threads report concurrently, while a progress manager is driven by one thread at a time.
    // False when the run was cancelled.
    bool ReportProgress(ProgressManager* progress)
    {
        if (progress == nullptr)
            return true;
        MutexLock lock(&m_progressMutex, "WorkerThreadPartitioning::ReportProgress");
        return progress->Increment();
    }
    void DropLeftoverChunks()
    {
        for (size_t i = 0; i < m_threads.Size(); ++i) {
            m_threads[i].Stop();
            m_threads[i].EmptyWorkQueue();
        }
        MutexLock lock(&m_chunkMutex, "WorkerThreadPartitioning::DropLeftoverChunks()");
        m_pending = 0;
    }
    void DeleteThreads()
    {
        Stop();
        m_threads.Clear();
    }

    std::string m_name;
    PoolThreads<ThreadPartition> m_threads;
    Mutex m_chunkMutex;
    Mutex m_progressMutex;
    std::atomic<int> m_pending{0};
    std::atomic<bool> m_cancelled{false};
};

}  // namespace Tessarin::Tools
