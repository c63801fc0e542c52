// Input injection and queue running for tests and the display back end.

#include "Platform/Testing.h"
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

namespace {

struct ButtonMessages {
    int key;
    UINT down;
    UINT up;
    UINT doubleClick;
    UINT ncDown;
    UINT ncUp;
    UINT ncDoubleClick;
};

ButtonMessages MessagesOf(MouseButton button)
{
    switch (button) {
    case MouseButton::Right:
        return {VK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_NCRBUTTONDOWN, WM_NCRBUTTONUP, WM_NCRBUTTONDBLCLK};
    case MouseButton::Middle:
        return {VK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, WM_NCMBUTTONDOWN, WM_NCMBUTTONUP, WM_NCMBUTTONDBLCLK};
    case MouseButton::Left:
    default:
        return {VK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK};
    }
}

void SetKeyLocked(BYTE* keys, int key, bool down)
{
    BYTE& state = keys[key & 0xFF];
    if (down && !(state & 0x80))
        state ^= 0x01;
    state = static_cast<BYTE>(down ? (state | 0x80) : (state & ~0x80));
}

WPARAM MouseKeysLocked(const WindowManager& manager)
{
    WPARAM flags = 0;
    if (manager.asyncKeys[VK_LBUTTON] & 0x80)
        flags |= MK_LBUTTON;
    if (manager.asyncKeys[VK_RBUTTON] & 0x80)
        flags |= MK_RBUTTON;
    if (manager.asyncKeys[VK_MBUTTON] & 0x80)
        flags |= MK_MBUTTON;
    if (manager.asyncKeys[VK_SHIFT] & 0x80)
        flags |= MK_SHIFT;
    if (manager.asyncKeys[VK_CONTROL] & 0x80)
        flags |= MK_CONTROL;
    return flags;
}

LPARAM PointParameter(POINT point)
{
    return MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
}

void PostInputLocked(WindowRecord& target, UINT message, WPARAM wParam, LPARAM lParam, int key, bool down,
                     POINT screen)
{
    PostedMessage posted;
    posted.msg = MSG{target.handle, message, wParam, lParam, GetTickCount(), screen};
    posted.keyChanged = key;
    posted.keyDown = down;
    target.queue->posted.push_back(posted);
    target.queue->Wake();
}

// Where the mouse message goes: the capture, else the window under the point.
WindowRecord* MouseTargetLocked(WindowManager& manager, POINT screen)
{
    HWND window = manager.capture ? manager.capture : manager.WindowFromPointLocked(screen);
    if (window == manager.desktop)
        return nullptr;
    WindowRecord* record = manager.FindLocked(window);
    return record && record->queue ? record : nullptr;
}

LRESULT NonClientHitLocked(const WindowManager& manager, const WindowRecord& record, POINT client)
{
    RECT clientRect = manager.ClientRectLocked(record);
    if ((record.style & WS_VSCROLL) && client.x >= clientRect.right && client.y >= 0 && client.y < clientRect.bottom)
        return HTVSCROLL;
    if ((record.style & WS_HSCROLL) && client.y >= clientRect.bottom && client.x >= 0 && client.x < clientRect.right)
        return HTHSCROLL;
    // A top-level window's id is its menu, drawn in the strip above the client area.
    if (!Platform::Detail::IsChildStyle(record.style) && record.id != 0 && client.y < 0 && client.y >= -Metrics::MenuBarHeight)
        return HTMENU;
    if ((record.style & WS_CAPTION) == WS_CAPTION && client.y < 0)
        return HTCAPTION;
    return HTBORDER;
}

// Whether a mouse message at the screen point goes to the client area, as it always does while the mouse is
// captured; client gets the point in client coordinates either way.
bool InClientAreaLocked(const WindowManager& manager, const WindowRecord& target, POINT screen, POINT& client)
{
    POINT origin = manager.ClientOriginLocked(target);
    client = {screen.x - origin.x, screen.y - origin.y};
    RECT clientRect = manager.ClientRectLocked(target);
    return manager.capture || PtInRect(&clientRect, client);
}

void ActivateUnder(POINT screen)
{
    WindowManager& manager = WindowManager::Instance();
    HWND root;
    {
        Lock lock(manager.mutex);
        WindowRecord* target = MouseTargetLocked(manager, screen);
        if (!target)
            return;
        root = manager.RootLocked(target->handle);
        const WindowRecord* rootRecord = manager.FindLocked(root);
        if (!rootRecord || root == manager.active || (rootRecord->exStyle & WS_EX_NOACTIVATE))
            return;
    }
    SetActiveWindow(root);
}

HWND KeyTargetLocked(const WindowManager& manager)
{
    return manager.focus ? manager.focus : manager.active;
}

}  // namespace

}  // namespace Platform::Testing

namespace Platform::Detail {

void PostMouseMoveLocked(WindowManager& manager, POINT screen)
{
    using namespace Platform::Testing;
    WindowRecord* target = MouseTargetLocked(manager, screen);
    if (!target)
        return;
    POINT client;
    if (InClientAreaLocked(manager, *target, screen, client))
        PostInputLocked(*target, WM_MOUSEMOVE, MouseKeysLocked(manager), PointParameter(client), 0, false, screen);
    else
        PostInputLocked(*target, WM_NCMOUSEMOVE, static_cast<WPARAM>(NonClientHitLocked(manager, *target, client)),
                        PointParameter(screen), 0, false, screen);
}

}  // namespace Platform::Detail

namespace Platform::Testing {

void InjectMouseMove(POINT screen)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    manager.cursor = screen;
    PostMouseMoveLocked(manager, screen);
}

void InjectMouseButton(MouseButton button, bool down, POINT screen)
{
    if (down)
        ActivateUnder(screen);
    ButtonMessages messages = MessagesOf(button);
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    manager.cursor = screen;
    SetKeyLocked(manager.asyncKeys, messages.key, down);
    WindowRecord* target = MouseTargetLocked(manager, screen);
    if (!target)
        return;
    UINT message = down ? messages.down : messages.up;
    if (down) {
        DWORD now = GetTickCount();
        const LastPress& last = manager.lastPress;
        bool doubleClick = (target->windowClass->style & CS_DBLCLKS) && last.window == target->handle &&
                           last.message == messages.down && now - last.time <= Metrics::DoubleClickTime &&
                           std::abs(last.point.x - screen.x) <= Metrics::DoubleClickDistance &&
                           std::abs(last.point.y - screen.y) <= Metrics::DoubleClickDistance;
        if (doubleClick) {
            message = messages.doubleClick;
            manager.lastPress = {};
        } else {
            manager.lastPress = {target->handle, messages.down, now, screen};
        }
    }
    POINT client;
    if (InClientAreaLocked(manager, *target, screen, client)) {
        PostInputLocked(*target, message, MouseKeysLocked(manager), PointParameter(client), messages.key, down, screen);
        return;
    }
    UINT ncMessage = message == messages.doubleClick ? messages.ncDoubleClick : (down ? messages.ncDown : messages.ncUp);
    PostInputLocked(*target, ncMessage, static_cast<WPARAM>(NonClientHitLocked(manager, *target, client)),
                    PointParameter(screen), messages.key, down, screen);
}

void InjectClick(POINT screen, MouseButton button)
{
    InjectMouseButton(button, true, screen);
    InjectMouseButton(button, false, screen);
}

void InjectMouseWheel(POINT screen, int delta)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    manager.cursor = screen;
    WindowRecord* target = MouseTargetLocked(manager, screen);
    if (!target)
        return;
    WPARAM wParam = MAKEWPARAM(static_cast<WORD>(MouseKeysLocked(manager)), static_cast<WORD>(static_cast<SHORT>(delta)));
    PostInputLocked(*target, WM_MOUSEWHEEL, wParam, PointParameter(screen), 0, false, screen);
}

void InjectKey(int virtualKey, bool down)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    bool wasDown = (manager.asyncKeys[virtualKey & 0xFF] & 0x80) != 0;
    SetKeyLocked(manager.asyncKeys, virtualKey, down);
    WindowRecord* target = manager.FindLocked(KeyTargetLocked(manager));
    if (!target || !target->queue)
        return;
    bool alt = (manager.asyncKeys[VK_MENU] & 0x80) != 0;
    bool system = alt || virtualKey == VK_MENU || virtualKey == VK_F1 + 9;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM lParam = 1 | (wasDown ? (1 << 30) : 0) | (down ? 0 : static_cast<LPARAM>(0xC0000000u)) | (alt ? (1 << 29) : 0);
    PostInputLocked(*target, message, static_cast<WPARAM>(virtualKey), lParam, virtualKey, down, manager.cursor);
}

void InjectKeyPress(int virtualKey)
{
    InjectKey(virtualKey, true);
    InjectKey(virtualKey, false);
}

void InjectText(const char* text)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    WindowRecord* target = manager.FindLocked(KeyTargetLocked(manager));
    if (!target || !target->queue || !text)
        return;
    for (const char* c = text; *c; ++c)
        PostInputLocked(*target, WM_CHAR, static_cast<unsigned char>(*c), 1, 0, false, manager.cursor);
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
