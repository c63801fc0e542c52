#pragma once

#include "Platform/User.h"

#include <chrono>
#include <functional>
#include <thread>

namespace LumivaneTest {

// Runs the calling thread's message loop until the condition holds or the time is up: a generous bound, which only
// ends a test whose condition never comes, however busy the machine. Timer ticks, those of the shared timer thread
// included, come in through the loop of the thread that started the program.
inline bool PumpMessagesUntil(const std::function<bool()>& condition,
                              std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        MSG message{};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

}  // namespace LumivaneTest
