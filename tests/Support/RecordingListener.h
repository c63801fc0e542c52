/*
 * Records context updates so that a test can check what arrived and on which thread. OnUpdate runs
 * the optional hook, then stores the call under the mutex and wakes any WaitFor. The readers hand
 * out copies made under the same mutex, so a test may look while other threads still deliver.
 */
#pragma once

#include "Workflow/ContextListener.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace LumivaneTest {

// A listener that writes down every call it gets, with the thread that made it.
class RecordingListener : public Tessarin::Workflow::ContextListener {
public:
    struct Call {
        int channel;
        int flags;
        std::string id;
        std::thread::id thread;
        std::string threadName;
    };

    void OnUpdate(int channel, int flags, const Tessarin::Type::BaseID& identifier) override
    {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        // The hook runs before the lock is taken, so it may itself call Count or Calls without a
        // deadlock. The current call is not in the list yet at that point.
        if (onUpdate)
            onUpdate(channel, flags, identifier);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(Call{channel, flags, identifier.GetName(), std::this_thread::get_id(), name});
        m_changed.notify_all();
    }

    std::vector<Call> Calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    std::vector<std::string> Ids() const
    {
        std::vector<std::string> ids;
        for (const Call& call : Calls())
            ids.push_back(call.id);
        return ids;
    }
    size_t Count() const { return Calls().size(); }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }
    // Waits until at least count calls arrived or the time is up; answers whether they did.
    bool WaitFor(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate is tested before waiting too, so calls that arrived earlier count at once.
        return m_changed.wait_for(lock, limit, [&] { return m_calls.size() >= count; });
    }

    // Read without the lock, so set it before updates can arrive from another thread.
    std::function<void(int, int, const Tessarin::Type::BaseID&)> onUpdate;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Call> m_calls;
};

}  // namespace LumivaneTest
