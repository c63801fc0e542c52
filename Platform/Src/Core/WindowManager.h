#pragma once

#include "ClassRecord.h"
#include "DisplayBackend.h"
#include "MessageQueue.h"
#include "WindowTable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Platform::Detail {

using Lock = std::unique_lock<std::mutex>;

struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct HookRecord {
    HHOOK handle = nullptr;
    int kind = 0;
    HOOKPROC procedure = nullptr;
    DWORD threadId = 0;  // 0: every thread
};

struct TimerRecord {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT period = 0;
    TIMERPROC procedure = nullptr;
    DWORD threadId = 0;
    uint64_t due = 0;  // monotonic milliseconds
};

struct DeferredMove {
    HWND window = nullptr;
    HWND insertAfter = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    UINT flags = 0;
};

struct LastPress {
    HWND window = nullptr;
    UINT message = 0;
    DWORD time = 0;
    POINT point{};
};

// The shared state of the window system: one per process, guarded by one lock. Functions named ...Locked expect
// the caller to hold it; nothing here calls a window procedure, a hook or the display back end.
class WindowManager {
public:
    static WindowManager& Instance();

    std::mutex mutex;
    WindowTable windows;
    HWND desktop = nullptr;
    std::vector<HWND> messageOnlyWindows;

    std::map<std::string, std::shared_ptr<ClassRecord>, CaseLess> classes;
    ATOM nextClassAtom = 0xC000;
    std::map<std::string, UINT, CaseLess> registeredMessages;
    UINT nextRegisteredMessage = WM_REGISTERED_FIRST;

    std::unordered_map<DWORD, std::unique_ptr<MessageQueue>> queues;
    std::vector<HookRecord> hooks;  // oldest first; a chain runs from the newest
    uintptr_t nextHook = 1;
    std::vector<TimerRecord> timers;
    UINT_PTR nextTimerId = 1;
    std::map<uintptr_t, std::vector<DeferredMove>> deferBatches;
    uintptr_t nextDeferBatch = 1;

    // Input state, shared by every thread (as if all were attached to one input queue).
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    BYTE asyncKeys[256]{};
    BYTE syncKeys[256]{};
    POINT cursor{};
    LastPress lastPress;

    std::unique_ptr<DisplayBackend> backend;
    DWORD backendThread = 0;

    WindowRecord* FindLocked(HWND window) const { return windows.Find(window); }
    MessageQueue& QueueLocked(DWORD threadId);
    MessageQueue* FindQueueLocked(DWORD threadId) const;
    // The list a window sits in among its siblings (its parent's children, the top-level or message-only list).
    std::vector<HWND>& SiblingsLocked(const WindowRecord& record);
    std::vector<HWND>& ChildListLocked(HWND parent);
    HWND RootLocked(HWND window) const;
    bool IsVisibleLocked(HWND window) const;
    bool IsDescendantLocked(HWND ancestor, HWND window) const;
    // Window rectangle in screen coordinates, and the screen position of the client area's origin.
    RECT ScreenRectLocked(const WindowRecord& record) const;
    POINT ClientOriginLocked(const WindowRecord& record) const;
    RECT ClientRectLocked(const WindowRecord& record) const;
    // The part of the window rectangle (window coordinates) that the frame, caption and scroll bars leave.
    RECT ClientAreaLocked(const WindowRecord& record) const;
    // The visible, enabled window under a screen point (the desktop when there is none).
    HWND WindowFromPointLocked(POINT screen) const;
    SIZE ScreenSizeLocked() const;
    RECT WorkAreaLocked() const;
    void InvalidateLocked(WindowRecord& record, const RECT* clientRect, bool erase, bool children);
    void ValidateLocked(WindowRecord& record);
    uint64_t NextTimerDueLocked(DWORD threadId) const;
    // Forgets the thread's queue; messages sent to it come back with 0 and its windows are dropped.
    void ThreadExitedLocked(DWORD threadId);
    // Drops a record without any message (its children must be gone already).
    void ReleaseWindowLocked(HWND window);
    void ReleaseTreeLocked(HWND window);

private:
    WindowManager();
};

// Runs function(manager, record) under the lock when the window exists; otherwise sets the invalid-handle error
// and answers the fallback.
template <typename Result, typename Function>
Result WithWindow(HWND window, Result fallback, Function function)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    WindowRecord* record = manager.FindLocked(window);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return fallback;
    }
    return function(manager, *record);
}

// The platform's clock: timers, GetTickCount, message times. A test may hold it (Platform/TestClock.h).
uint64_t MonotonicMilliseconds();
// The steady clock, never held: it bounds waits in real time.
uint64_t SteadyMilliseconds();
// The hold of the platform's clock; the caller wakes the queues.
void SetPlatformClockHeld(bool held);
void AdvanceHeldPlatformClock(uint64_t milliseconds);
// Calls a window's procedure on the calling thread; 0 for a window that no longer exists.
LRESULT CallWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The calling thread's queue, made on first use.
MessageQueue& CurrentQueueLocked();
// Insets of the frame, caption, menu bar and scroll bars of a window of the given styles.
RECT NonClientInsets(DWORD style, DWORD exStyle, bool hasMenu);
// Whether a screen point falls on the window, its shape taken into account.
bool ContainsLocked(const WindowManager& manager, const WindowRecord& record, POINT screen);
// The window and, when asked, its descendants, in the order a painter walks them (parents before children).
std::vector<HWND> WindowTreeLocked(WindowManager& manager, HWND root);
// Posts a move of the pointer to the screen point, to the window the pointer's input goes to now: the capture,
// else the window under the point.
void PostMouseMoveLocked(WindowManager& manager, POINT screen);
// The active window has gone (hidden or destroyed): its owner, where that is a visible and enabled window of the
// same thread, is the active window again, with the keyboard; else no window is active.
void ActivateOwnerOfGone(HWND gone, HWND owner);
// The child of the top-level window that had the focus when the window was last left, where it still is a
// visible and enabled part of it; else the window itself.
HWND FocusToGiveBack(HWND topLevel);

}  // namespace Platform::Detail

namespace Platform::Detail {

// Gives the window a hit-testing shape (window coordinates); an empty function gives the whole rectangle back.
void SetWindowShape(HWND window, std::function<bool(int x, int y)> shape);
// Takes the window's update area (client coordinates) and whether it asked for erasing, and validates it.
bool TakeUpdateArea(HWND window, RECT& area, bool& erase);
// A copy of the window's hit-testing shape (window coordinates); empty for the whole rectangle.
std::function<bool(int x, int y)> WindowShape(HWND window);
HBRUSH ClassBackground(HWND window);
UINT ClassStyle(HWND window);

}  // namespace Platform::Detail
