// Window and thread timers. WM_TIMER is made when the window's thread looks for messages and a timer is due.

#include "../Core/WindowManager.h"

#include <algorithm>

using namespace Platform::Detail;

namespace {

constexpr UINT LongestPeriod = 0x7FFFFFFF;

}  // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    DWORD threadId;
    MessageQueue* queue;
    if (window) {
        WindowRecord* record = manager.FindLocked(window);
        if (!record || window == manager.desktop) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        threadId = record->threadId;
        queue = record->queue;
    } else {
        queue = &CurrentQueueLocked();
        threadId = queue->ThreadId();
    }
    UINT period = std::clamp<UINT>(elapse, 1, LongestPeriod);
    auto found = std::find_if(manager.timers.begin(), manager.timers.end(), [&](const TimerRecord& timer) {
        return timer.window == window && timer.id == id && (window || timer.threadId == threadId);
    });
    if (found == manager.timers.end()) {
        TimerRecord timer;
        timer.window = window;
        timer.id = window ? id : manager.nextTimerId++;
        timer.threadId = threadId;
        manager.timers.push_back(timer);
        found = manager.timers.end() - 1;
    }
    found->period = period;
    found->procedure = procedure;
    found->due = MonotonicMilliseconds() + period;
    queue->Wake();
    if (!window)
        return found->id;
    return id ? id : 1;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    DWORD self = GetCurrentThreadId();
    auto found = std::find_if(manager.timers.begin(), manager.timers.end(), [&](const TimerRecord& timer) {
        return timer.window == window && timer.id == id && (window || timer.threadId == self);
    });
    if (found == manager.timers.end())
        return FALSE;
    manager.timers.erase(found);
    return TRUE;
}
