// Keyboard focus, activation, mouse capture, key state and the cursor.

#include "../Core/DisplayBackend.h"
#include "../Core/Metrics.h"
#include "../Core/WindowManager.h"

#include <algorithm>
#include <utility>

using namespace Platform::Detail;

namespace {

// Kept only so that SetCursor can answer the previous cursor; guarded by the manager's mutex
// although it lives outside the manager.
HCURSOR g_cursor = nullptr;

// The table holds "down" in bit 7 and the toggle in bit 0. Down moves to the sign bit, so 0x81
// becomes 0x8001 and a pressed key reads as negative. Codes outside 0 to 255 answer 0 and do not
// index the table.
SHORT KeyStateOf(const BYTE* keys, int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    BYTE state = keys[virtualKey];
    return static_cast<SHORT>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

// The focus, active or capture window, read under the manager's lock.
HWND WindowFieldLocked(HWND WindowManager::*field)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    return manager.*field;
}

// A key's state in the synchronous or the asynchronous table, read under the manager's lock.
SHORT KeyStateLocked(BYTE (WindowManager::*keys)[256], int virtualKey)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    return KeyStateOf(manager.*keys, virtualKey);
}

// Equal numbers give equal handles: 32512 becomes 0x17F00. All string names share 0x10001.
HANDLE StockResource(LPCSTR name)
{
    // Cursors and icons have no pixels here; the handle only has to be stable and not null.
    ULONG_PTR id = IS_INTRESOURCE(name) ? reinterpret_cast<ULONG_PTR>(name) : 1;
    return reinterpret_cast<HANDLE>(0x10000 | id);
}

}  // namespace

// Activates the window's root first, then moves the focus and tells both windows. Messages are
// sent with the lock released, and their handlers may change focus or destroy windows, so the
// state is read anew after each step. Null as the argument takes the focus away from every window.
HWND SetFocus(HWND window)
{
    WindowManager& manager = WindowManager::Instance();
    HWND root = nullptr;
    {
        Lock lock(manager.mutex);
        if (window) {
            const WindowRecord* record = manager.FindLocked(window);
            if (!record || record->messageOnly || window == manager.desktop) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            root = manager.RootLocked(window);
        }
        if (manager.focus == window)
            return window;
    }
    // Activation sends WM_ACTIVATE, whose default handling may set the focus itself. The old focus
    // is therefore read only afterwards.
    if (root && GetActiveWindow() != root)
        SetActiveWindow(root);
    HWND old;
    {
        Lock lock(manager.mutex);
        old = manager.focus;
        // The activation may already have brought the focus here, or its handlers may have
        // destroyed the window.
        if (old == window || (window && !manager.FindLocked(window)))
            return old;
        manager.focus = window;
    }
    if (old)
        SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    // A WM_KILLFOCUS handler may have moved the focus on; then this window must not be told that
    // it has it.
    if (window && GetFocus() == window)
        SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus()
{
    return WindowFieldLocked(&WindowManager::focus);
}

// Works on the root of the window given; null leaves no window active. The new state and the
// z-order are settled in one locked step, and only then is the old window told, followed by the
// new one.
HWND SetActiveWindow(HWND window)
{
    WindowManager& manager = WindowManager::Instance();
    HWND old;
    DisplayBackend* backend;
    {
        Lock lock(manager.mutex);
        if (window) {
            window = manager.RootLocked(window);
            WindowRecord* record = manager.FindLocked(window);
            if (!record || record->messageOnly || window == manager.desktop)
                return nullptr;
        }
        old = manager.active;
        if (old == window)
            return old;
        manager.active = window;
        backend = manager.backend.get();
        // Remembers which child had the focus in the window being left, for FocusToGiveBack. This
        // has to happen before the messages below, since they can move the focus. A focus outside
        // that window is stored as null.
        if (WindowRecord* left = manager.FindLocked(old))
            left->lastFocus = manager.focus && manager.IsDescendantLocked(old, manager.focus) ? manager.focus : nullptr;
        if (WindowRecord* record = manager.FindLocked(window)) {
            // The active window comes to the front of its group.
            std::vector<HWND>& list = manager.SiblingsLocked(*record);
            list.erase(std::remove(list.begin(), list.end(), window), list.end());
            // An ordinary window stops behind the leading topmost ones: in the order T1, T2, A, B,
            // activating B gives T1, T2, B, A.
            auto position = list.begin();
            if (!(record->exStyle & WS_EX_TOPMOST))
                while (position != list.end() && manager.FindLocked(*position) &&
                       (manager.FindLocked(*position)->exStyle & WS_EX_TOPMOST))
                    ++position;
            list.insert(position, window);
        }
    }
    if (old) {
        SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageA(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
    }
    if (window) {
        SendMessageA(window, WM_NCACTIVATE, TRUE, 0);
        SendMessageA(window, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
        if (backend)
            backend->WindowActivated(window);
    } else {
        // With no window to take over, nobody else would move the focus, so it is withdrawn from
        // the old window and its children here.
        HWND focus = GetFocus();
        if (focus && (focus == old || IsChild(old, focus)))
            SetFocus(nullptr);
    }
    return old;
}

namespace Platform::Detail {

// Finds a successor when the active window has gone, for example after ShowWindow has hidden it.
// The owner takes over only if it is alive, visible, enabled and belongs to the calling thread;
// otherwise no window stays active.
void ActivateOwnerOfGone(HWND gone, HWND owner)
{
    WindowManager& manager = WindowManager::Instance();
    bool takes;
    {
        Lock lock(manager.mutex);
        // If some third window has become active in the meantime, it keeps the activation.
        if (manager.active != gone && manager.active != nullptr)
            return;
        const WindowRecord* record = manager.FindLocked(owner);
        takes = record && !record->destroying && record->threadId == GetCurrentThreadId() &&
                manager.IsVisibleLocked(owner) && !(record->style & WS_DISABLED);
    }
    SetActiveWindow(takes ? owner : nullptr);
}

// The remembered child is checked again because it may have been destroyed, hidden, disabled or
// moved out of the window since. In each of these cases the top-level window takes the focus
// itself.
HWND FocusToGiveBack(HWND topLevel)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    const WindowRecord* record = manager.FindLocked(topLevel);
    HWND last = record ? record->lastFocus : nullptr;
    const WindowRecord* lastRecord = manager.FindLocked(last);
    if (!lastRecord || lastRecord->destroying || !manager.IsDescendantLocked(topLevel, last) ||
        !manager.IsVisibleLocked(last) || (lastRecord->style & WS_DISABLED))
        return topLevel;
    return last;
}

}  // namespace Platform::Detail

HWND GetActiveWindow()
{
    return WindowFieldLocked(&WindowManager::active);
}

BOOL SetForegroundWindow(HWND window)
{
    if (!IsWindow(window))
        return FALSE;
    SetActiveWindow(window);
    return TRUE;
}

// The manager keeps a single active window, so foreground and active are the same thing here.
HWND GetForegroundWindow()
{
    return GetActiveWindow();
}

// The new holder is stored before the old one gets WM_CAPTURECHANGED, so GetCapture already
// answers the new window inside that handler. Null is answered both for a refused window and when
// nobody held the capture before.
HWND SetCapture(HWND window)
{
    WindowManager& manager = WindowManager::Instance();
    HWND old;
    DisplayBackend* backend;
    {
        Lock lock(manager.mutex);
        if (!manager.FindLocked(window) || window == manager.desktop)
            return nullptr;
        old = manager.capture;
        manager.capture = window;
        backend = manager.backend.get();
    }
    // Taking the capture again with the same window sends no message, though the backend is still
    // called.
    if (old && old != window)
        SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    if (backend)
        backend->CaptureChanged(window);
    return old;
}

// Answers TRUE even if nothing was captured; in that case no message is sent and the backend is
// not called.
BOOL ReleaseCapture()
{
    WindowManager& manager = WindowManager::Instance();
    HWND old;
    DisplayBackend* backend;
    {
        Lock lock(manager.mutex);
        old = manager.capture;
        manager.capture = nullptr;
        // A move is aimed as it comes in, so one that followed the button's release but came before the release
        // was handled went to the capture. The window under the pointer is told where the pointer rests, or its
        // hover would wait for the next move.
        if (old)
            PostMouseMoveLocked(manager, manager.cursor);
        backend = manager.backend.get();
    }
    if (old)
        SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    if (old && backend)
        backend->CaptureChanged(nullptr);
    return TRUE;
}

HWND GetCapture()
{
    return WindowFieldLocked(&WindowManager::capture);
}

SHORT GetKeyState(int virtualKey)
{
    return KeyStateLocked(&WindowManager::syncKeys, virtualKey);
}

SHORT GetAsyncKeyState(int virtualKey)
{
    return KeyStateLocked(&WindowManager::asyncKeys, virtualKey);
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    *point = manager.cursor;
    return TRUE;
}

// Changes the recorded position only; no mouse move is posted from here.
BOOL SetCursorPos(int x, int y)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    manager.cursor = {x, y};
    return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name)
{
    return static_cast<HCURSOR>(StockResource(name));
}

HICON LoadIconA(HINSTANCE, LPCSTR name)
{
    return static_cast<HICON>(StockResource(name));
}

HCURSOR SetCursor(HCURSOR cursor)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    return std::exchange(g_cursor, cursor);
}

UINT GetDoubleClickTime()
{
    return Metrics::DoubleClickTime;
}
