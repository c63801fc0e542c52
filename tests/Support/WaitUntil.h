#pragma once

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

namespace LumivaneTest {

// Polls until the condition holds or the time is up, on a thread that has no messages to serve: a generous bound,
// which only ends a wait whose condition never comes (a hang, not a slow machine).
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::minutes(1))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The calling thread's id in the system, as a thread publishes it for WaitUntilAsleep.
inline uint32_t ThreadSystemId()
{
    return static_cast<uint32_t>(::gettid());
}

// Waits until the thread whose system id is published in `id` sleeps in the kernel (blocked on a lock, an event or
// a condition), so a test knows that a waiter has really arrived, however slowly a loaded machine schedules it.
// The thread publishes its id just before the call that must block.
inline bool WaitUntilAsleep(const std::atomic<uint32_t>& id, std::chrono::milliseconds limit = std::chrono::minutes(1))
{
    return WaitUntil(
        [&] {
            if (id.load() == 0)
                return false;
            std::ifstream stat("/proc/self/task/" + std::to_string(id.load()) + "/stat");
            const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            const size_t close = text.rfind(')');
            return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
        },
        limit);
}

}  // namespace LumivaneTest
