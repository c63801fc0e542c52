#pragma once

#include <chrono>
#include <functional>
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

}  // namespace LumivaneTest
