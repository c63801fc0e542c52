#pragma once

#include "Tools/MutexLock.h"
#include "Tools/ProtectWithMutex.h"
#include "Tools/WorkerThreadBase.h"

#include <queue>

namespace Tessarin::Tools {

// A worker with its own first-in first-out queue of copies of T. The queue lock is held only while one item
// moves, never while OnWork runs; items added before Start wait for it.
template <typename T>
class WorkerThread : public WorkerThreadBase<T> {
public:
    explicit WorkerThread(const std::string& name) : WorkerThreadBase<T>(name) {}
    ~WorkerThread() override
    {
        if (WorkerThread::IsRunning()) {
            Trace("WorkerThread::~WorkerThread(): ERROR WorkerThread object is being destroyed while thread is "
                  "still running. Either call Stop() in your derived class' destructor, or use "
                  "Tools::SafeThreadDestroy<> to wrap your thread object.\r\n");
        }
        WorkerThreadBase<T>::Stop();
    }

    bool GetWork(std::vector<T>& batch, int maximum) override
    {
        batch.clear();
        MutexLock lock(&m_queue, "WorkerThread::GetWork");
        if (m_queue.empty())
            return false;
        if (maximum < 0)
            maximum = static_cast<int>(m_queue.size());
        while (!m_queue.empty() && static_cast<int>(batch.size()) < maximum) {
            batch.push_back(m_queue.front());
            m_queue.pop();
        }
        return true;
    }

    // True when the thread could be woken; the item is queued in any case.
    virtual bool AddWork(const T& item)
    {
        MutexLock lock(&m_queue, "WorkerThread::AddWork");
        m_queue.push(item);
        return this->Wake();
    }

    virtual void EmptyWorkQueue()
    {
        MutexLock lock(&m_queue, "WorkerThread::EmptyWorkQueue");
        while (!m_queue.empty())
            m_queue.pop();
    }

    // For owners that filter the queue under its own lock.
    ProtectWithMutex<std::queue<T>>& GetWorkQueue() { return m_queue; }

private:
    ProtectWithMutex<std::queue<T>> m_queue;
};

// Stops the wrapped thread before any of its destructors run, so OnWork never meets a half-destroyed object.
template <typename T>
class SafeThreadDestroy : public T {
public:
    SafeThreadDestroy() = default;
    ~SafeThreadDestroy() override { this->Stop(); }
};

}  // namespace Tessarin::Tools
