// The tests' input seams, over the program's own input calls, and the running of a thread's queue.

#include "Platform/Testing.h"
#include "Platform/Input.h"
#include "Platform/TestClock.h"
#include "../Core/Styles.h"

#include "../Core/MessageRetrieval.h"
#include "../Core/Metrics.h"
#include "../Core/WindowManager.h"

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace Platform::Detail;

namespace Platform::Testing {

void InjectMouseMove(POINT screen)
{
    Input::DeliverMouseMove(screen);
}

void InjectMouseButton(MouseButton button, bool down, POINT screen)
{
    Input::DeliverMouseButton(button, down, screen);
}

void InjectClick(POINT screen, MouseButton button)
{
    Input::DeliverMouseButton(button, true, screen);
    Input::DeliverMouseButton(button, false, screen);
}

void InjectMouseWheel(POINT screen, int delta)
{
    Input::DeliverMouseWheel(screen, delta);
}

void InjectKey(int virtualKey, bool down)
{
    Input::DeliverKey(virtualKey, down);
}

void InjectKeyPress(int virtualKey)
{
    Input::DeliverKey(virtualKey, true);
    Input::DeliverKey(virtualKey, false);
}

void InjectText(const char* text)
{
    Input::DeliverText(text);
}

int RunUntilIdle()
{
    // Bounded, so that a window that keeps posting to itself cannot hang a test.
    constexpr int Limit = 100000;
    int count = 0;
    MSG msg;
    while (count < Limit && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // left for the loop that ends on it
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        ++count;
    }
    return count;
}

void RunFor(DWORD milliseconds)
{
    WindowManager& manager = WindowManager::Instance();
    uint64_t deadline = SteadyMilliseconds() + milliseconds;
    for (;;) {
        RunUntilIdle();
        uint64_t now = SteadyMilliseconds();
        if (now >= deadline)
            return;
        MessageQueue* queue;
        int timeout;
        {
            Lock lock(manager.mutex);
            queue = &CurrentQueueLocked();
            timeout = TimeoutToNextTimerLocked(manager, *queue);
        }
        int remaining = static_cast<int>(deadline - now);
        WaitForWake(*queue, timeout < 0 ? remaining : std::min(timeout, remaining));
    }
}

bool WaitForThreadIdle(DWORD threadId, DWORD timeoutMilliseconds)
{
    WindowManager& manager = WindowManager::Instance();
    uint64_t deadline = SteadyMilliseconds() + timeoutMilliseconds;
    for (;;) {
        {
            Lock lock(manager.mutex);
            MessageQueue* queue = manager.FindQueueLocked(threadId);
            if (queue && queue->idle && !HasWorkLocked(manager, *queue))
                return true;
        }
        if (SteadyMilliseconds() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ResetInput()
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    std::fill(std::begin(manager.asyncKeys), std::end(manager.asyncKeys), BYTE{0});
    std::fill(std::begin(manager.syncKeys), std::end(manager.syncKeys), BYTE{0});
    manager.focus = nullptr;
    manager.active = nullptr;
    manager.capture = nullptr;
    manager.lastPress = {};
    manager.cursor = {};
}

// Every queue looks at its timers again once the held clock moves.
static void WakeEveryQueue()
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    for (const auto& entry : manager.queues)
        entry.second->Wake();
}

void HoldClock()
{
    SetPlatformClockHeld(true);
}

void AdvanceClock(DWORD milliseconds)
{
    AdvanceHeldPlatformClock(milliseconds);
    WakeEveryQueue();
}

void ReleaseClock()
{
    SetPlatformClockHeld(false);
    WakeEveryQueue();
}

}  // namespace Platform::Testing
