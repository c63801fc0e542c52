#pragma once

#include "Type/Result.h"

#include <memory>
#include <vector>

namespace Tessarin::Tools {

// The threads of a pool, one per processor, and what the pools do with all of them at once.
template <typename Partition>
class PoolThreads {
public:
    void StopAll()
    {
        for (auto& thread : m_threads)
            thread->Stop();
    }
    void KillAll()
    {
        for (auto& thread : m_threads)
            thread->Kill();
    }
    void RequestStopAll()
    {
        for (auto& thread : m_threads)
            thread->RequestStop();
    }
    void ClearStopRequestAll()
    {
        for (auto& thread : m_threads)
            thread->ClearStopRequest();
    }
    bool AnyStopRequested() const { return Any([](Partition& t) { return t.IsStopRequested(); }); }
    bool AnyRunning() const { return Any([](Partition& t) { return t.IsRunning(); }); }
    bool AnyBusy() const { return Any([](Partition& t) { return t.IsBusy(); }); }

    // Brings the pool to wanted threads (a change of count deletes them all first and answers resized), makes the
    // missing ones with make(position) and starts every thread with data. True when every start succeeded; all
    // threads are tried even after a failure.
    template <typename Make>
    bool StartAll(void* data, int wanted, Make make, bool& resized)
    {
        ClearStopRequestAll();
        size_t count = static_cast<size_t>(wanted > 0 ? wanted : 0);
        resized = m_threads.size() != count;
        if (resized) {
            Clear();
            m_threads.resize(count);
        }
        bool all = true;
        for (size_t i = 0; i < m_threads.size(); ++i) {
            if (!m_threads[i])
                m_threads[i] = make(static_cast<int>(i));
            if (!m_threads[i]->Start(data).IsTrue())
                all = false;
        }
        return all;
    }
    // StartAll, then the pool's hook when the count changed; the failure names the pool's class and function.
    template <typename Make, typename Changed>
    Type::Result Start(void* data, int wanted, Make make, Changed changed, const char* className,
                       const char* functionName)
    {
        bool resized = false;
        bool all = StartAll(data, wanted, make, resized);
        if (resized)
            changed(static_cast<int>(Size()));
        if (all)
            return Type::True();
        Type::FatalError failure;
        failure.Set(className, functionName, "Could not start all threads", -4);
        return failure;
    }
    void Clear()
    {
        StopAll();
        m_threads.clear();
    }

    size_t Size() const { return m_threads.size(); }
    bool Empty() const { return m_threads.empty(); }
    Partition& operator[](size_t i) { return *m_threads[i]; }

private:
    template <typename Test>
    bool Any(Test test) const
    {
        for (const auto& thread : m_threads) {
            if (test(*thread))
                return true;
        }
        return false;
    }

    std::vector<std::unique_ptr<Partition>> m_threads;
};

}  // namespace Tessarin::Tools
