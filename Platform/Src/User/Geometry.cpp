// Position, size, z-order, visibility and enabling of windows; deferred positioning; coordinates and hit-testing.

#include "../Core/DisplayBackend.h"
#include "../Core/MessageRetrieval.h"
#include "../Core/WindowManager.h"

#include <algorithm>

using namespace Platform::Detail;

namespace {

bool IsTopmost(WindowManager& manager, HWND window)
{
    const WindowRecord* record = manager.FindLocked(window);
    return record && (record->exStyle & WS_EX_TOPMOST);
}

// Moves the window within its sibling list; topmost windows stay in front of the others.
bool ReorderLocked(WindowManager& manager, WindowRecord& record, HWND insertAfter)
{
    std::vector<HWND>& siblings = manager.SiblingsLocked(record);
    // The old order is kept for the comparison at the end: a window put back where it was does not
    // count as restacked and causes no redraw.
    std::vector<HWND> before = siblings;
    HWND window = record.handle;
    // The style bit has to change first, because the search for the position below reads it.
    if (insertAfter == HWND_TOPMOST)
        record.exStyle |= WS_EX_TOPMOST;
    else if (insertAfter == HWND_NOTOPMOST)
        record.exStyle &= ~WS_EX_TOPMOST;
    // The window is taken out before a position is looked for, so that places are counted among
    // the others only and no iterator outlives the erase.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    auto position = siblings.begin();
    if (insertAfter == HWND_BOTTOM) {
        position = siblings.end();
    } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        // In the order T, A, B with T topmost, HWND_TOP for B gives T, B, A. Child windows skip
        // this loop and go straight to the front.
        if (!(record.exStyle & WS_EX_TOPMOST) && !record.parent)
            while (position != siblings.end() && IsTopmost(manager, *position))
                ++position;
    } else {
        // The window goes directly behind insertAfter: in A, B, C, placing A after C gives B, C,
        // A. If insertAfter is not among the siblings, the window goes to the front.
        position = std::find(siblings.begin(), siblings.end(), insertAfter);
        position = position == siblings.end() ? siblings.begin() : position + 1;
    }
    siblings.insert(position, window);
    return siblings != before;
}

// What ApplyLocked learned under the lock, for SetWindowPos to act on after the lock is released.
// exists stays false if the window was no longer there.
struct AppliedMove {
    bool exists = false;
    bool topLevel = false;
    bool visibilityChanged = false;
    bool visible = false;
    bool activate = false;
    RECT screenRect{};
};

// Moves, sizes, restacks and shows or hides in one locked step, then rewrites pos to what really
// happened: the final rectangle, with SWP_NOMOVE or SWP_NOSIZE added for a part that stayed the
// same. WM_WINDOWPOSCHANGED passes this pos on, and its default handling decides by those flags
// which messages to send.
AppliedMove ApplyLocked(WindowManager& manager, WINDOWPOS& pos)
{
    AppliedMove applied;
    WindowRecord* record = manager.FindLocked(pos.hwnd);
    if (!record)
        return applied;
    applied.exists = true;
    applied.topLevel = !record->parent && !record->messageOnly;
    RECT old = record->rect;
    bool wasVisible = manager.IsVisibleLocked(pos.hwnd);
    // Negative sizes count as 0: x = 10 with cx = -5 gives left and right both 10.
    RECT next{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
    // The corner is settled before the size, as the old size is laid out from the final corner.
    // With an old rectangle of (10, 10, 110, 60), a request for 200 by 80 at (0, 0) with
    // SWP_NOMOVE gives (10, 10, 210, 90).
    if (pos.flags & SWP_NOMOVE)
        OffsetRect(&next, old.left - next.left, old.top - next.top);
    if (pos.flags & SWP_NOSIZE) {
        next.right = next.left + (old.right - old.left);
        next.bottom = next.top + (old.bottom - old.top);
    }
    bool moved = next.left != old.left || next.top != old.top;
    bool sized = (next.right - next.left) != (old.right - old.left) || (next.bottom - next.top) != (old.bottom - old.top);
    // ReorderLocked changes the list and the topmost bit as well as answering, so the flag test
    // must stand before it to keep it from running.
    bool restacked = !(pos.flags & SWP_NOZORDER) && ReorderLocked(manager, *record, pos.hwndInsertAfter);
    if (pos.flags & SWP_SHOWWINDOW)
        record->style |= WS_VISIBLE;
    if (pos.flags & SWP_HIDEWINDOW)
        record->style &= ~WS_VISIBLE;
    // Stored before ScreenRectLocked and the invalidation, which are given the record and have to
    // see the new place.
    record->rect = next;
    bool visible = manager.IsVisibleLocked(pos.hwnd);
    applied.visibilityChanged = visible != wasVisible;
    applied.visible = visible;
    // Moving or restacking alone does not activate; the request must include SWP_SHOWWINDOW and
    // must not be barred by a flag or by the window's extended style.
    applied.activate = applied.topLevel && (pos.flags & SWP_SHOWWINDOW) && !(pos.flags & SWP_NOACTIVATE) &&
                       !(record->exStyle & WS_EX_NOACTIVATE);
    applied.screenRect = manager.ScreenRectLocked(*record);
    pos.x = next.left;
    pos.y = next.top;
    pos.cx = next.right - next.left;
    pos.cy = next.bottom - next.top;
    if (!moved)
        pos.flags |= SWP_NOMOVE;
    if (!sized)
        pos.flags |= SWP_NOSIZE;
    // By now the record and pos are up to date, so leaving early skips only the redraw.
    bool changed = moved || sized || restacked || applied.visibilityChanged || (pos.flags & SWP_FRAMECHANGED);
    if (!changed || (pos.flags & SWP_NOREDRAW))
        return applied;
    // What the window covered before shows its parent and the siblings under it again; the window itself is drawn
    // anew where it is now.
    if (WindowRecord* parent = manager.FindLocked(record->parent); parent && wasVisible)
        manager.InvalidateLocked(*parent, &old, true, true);
    if (visible)
        manager.InvalidateLocked(*record, nullptr, true, true);
    return applied;
}

// The backend hears of top-level windows only. It is given the rectangle taken under the lock
// together with the move, and learns the place before the showing, so that a new window appears
// where it belongs.
void NotifyBackendOfMove(const AppliedMove& applied, HWND window)
{
    if (!applied.topLevel)
        return;
    WindowManager& manager = WindowManager::Instance();
    DisplayBackend* backend;
    {
        Lock lock(manager.mutex);
        backend = manager.backend.get();
    }
    if (!backend)
        return;
    backend->WindowMoved(window, applied.screenRect);
    if (applied.visibilityChanged)
        backend->WindowShown(window, applied.visible);
}

// Withdraws the focus when its holder, the window or one of its descendants, is no longer visible.
// A focus held anywhere else is left alone. SetFocus sends messages, so it is called after the
// lock is released.
void DropFocusIfHidden(HWND window)
{
    WindowManager& manager = WindowManager::Instance();
    bool lose;
    {
        Lock lock(manager.mutex);
        lose = manager.focus && !manager.IsVisibleLocked(manager.focus) &&
               (manager.focus == window || manager.IsDescendantLocked(window, manager.focus));
    }
    if (lose)
        SetFocus(nullptr);
}

// Folds a later request for a window into the earlier one, so that the window is moved once. A
// part stays untouched only if both requests leave it alone: a resize to 200 by 100 followed by a
// move to (30, 40) ends as one request with both. A later show or hide replaces the earlier one,
// and the remaining flags, such as SWP_NOACTIVATE, are taken from the later request alone.
void MergeDeferred(DeferredMove& into, const DeferredMove& next)
{
    UINT flags = next.flags & ~(SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW | SWP_HIDEWINDOW);
    if (next.flags & SWP_NOMOVE)
        flags |= into.flags & SWP_NOMOVE;
    else
        into.x = next.x, into.y = next.y;
    if (next.flags & SWP_NOSIZE)
        flags |= into.flags & SWP_NOSIZE;
    else
        into.width = next.width, into.height = next.height;
    if (next.flags & SWP_NOZORDER)
        flags |= into.flags & SWP_NOZORDER;
    else
        into.insertAfter = next.insertAfter;
    if (next.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))
        flags |= next.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW);
    else
        flags |= into.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW);
    into.flags = flags;
}

}  // namespace

// MoveWindow, BringWindowToTop, ShowWindow and the deferred batches all end up here. The order is
// WM_WINDOWPOSCHANGING, the change itself under the lock, the backend, the focus,
// WM_WINDOWPOSCHANGED and last the activation. No message is sent with the lock held, so handlers
// can call back into these functions.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    WindowManager& manager = WindowManager::Instance();
    {
        Lock lock(manager.mutex);
        if (!manager.FindLocked(window) || window == manager.desktop) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
    }
    // The handler receives this very structure and may alter it; ApplyLocked uses whatever it
    // leaves there.
    WINDOWPOS pos{window, insertAfter, x, y, width, height, flags};
    if (!(flags & SWP_NOSENDCHANGING))
        SendMessageA(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    AppliedMove applied;
    {
        Lock lock(manager.mutex);
        applied = ApplyLocked(manager, pos);
    }
    // The WM_WINDOWPOSCHANGING handler may have destroyed the window after the first check.
    if (!applied.exists)
        return FALSE;
    NotifyBackendOfMove(applied, window);
    if (applied.visibilityChanged && !applied.visible)
        DropFocusIfHidden(window);
    SendMessageA(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    // Activation comes last, so the window already has its place and has been told its size when
    // WM_ACTIVATE arrives.
    if (applied.activate)
        SetActiveWindow(window);
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW);
    return SetWindowPos(window, nullptr, x, y, width, height, flags);
}

// Restacks without activating: ApplyLocked asks for activation only together with SWP_SHOWWINDOW,
// which is not set here.
BOOL BringWindowToTop(HWND window)
{
    return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The count only reserves room; more windows than that can be added. The handle is the batch's key
// in deferBatches and not an address.
HDWP BeginDeferWindowPos(int count)
{
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    uintptr_t id = manager.nextDeferBatch++;
    manager.deferBatches[id].reserve(static_cast<size_t>(count));
    return reinterpret_cast<HDWP>(id);
}

// Nothing moves until EndDeferWindowPos. An unknown window sets the last error but still answers
// the batch, so the caller can go on with the others; an unknown batch answers null.
HDWP DeferWindowPos(HDWP batch, HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    auto found = manager.deferBatches.find(reinterpret_cast<uintptr_t>(batch));
    if (found == manager.deferBatches.end())
        return nullptr;
    if (!manager.FindLocked(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return batch;
    }
    DeferredMove next{window, insertAfter, x, y, width, height, flags};
    auto& moves = found->second;
    // A window has at most one entry in a batch, at the place where it was first added.
    auto same = std::find_if(moves.begin(), moves.end(), [window](const DeferredMove& move) { return move.window == window; });
    if (same == moves.end())
        moves.push_back(next);
    else
        MergeDeferred(*same, next);
    return batch;
}

BOOL EndDeferWindowPos(HDWP batch)
{
    std::vector<DeferredMove> moves;
    {
        WindowManager& manager = WindowManager::Instance();
        Lock lock(manager.mutex);
        auto found = manager.deferBatches.find(reinterpret_cast<uintptr_t>(batch));
        if (found == manager.deferBatches.end())
            return FALSE;
        // The batch leaves the map before the first move, because SetWindowPos sends messages and
        // their handlers may begin or end batches themselves. It also uses the handle up: ending
        // it a second time answers FALSE.
        moves = std::move(found->second);
        manager.deferBatches.erase(found);
    }
    // Windows are moved in the order they were first added. One that has been destroyed since
    // fails on its own and does not stop the rest.
    for (const DeferredMove& move : moves)
        SetWindowPos(move.window, move.insertAfter, move.x, move.y, move.width, move.height, move.flags);
    return TRUE;
}

// Answers whether WS_VISIBLE was set before, not whether the call succeeded. If the command would
// leave that bit as it is, the function returns without sending a message.
BOOL ShowWindow(HWND window, int command)
{
    WindowManager& manager = WindowManager::Instance();
    bool wasVisible;
    bool child;
    {
        Lock lock(manager.mutex);
        const WindowRecord* record = manager.FindLocked(window);
        if (!record || window == manager.desktop)
            return FALSE;
        wasVisible = (record->style & WS_VISIBLE) != 0;
        child = record->parent != nullptr;
    }
    bool show = command != SW_HIDE;
    if (show == wasVisible)
        return wasVisible;
    SendMessageA(window, WM_SHOWWINDOW, show, 0);
    UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    // Children and the other showing commands, such as SW_SHOWNOACTIVATE, get SWP_NOACTIVATE;
    // without it SetWindowPos would activate a top-level window as it is shown.
    bool activates = show && !child &&
                     (command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_SHOWMAXIMIZED ||
                      command == SW_RESTORE || command == SW_SHOWDEFAULT);
    if (!activates)
        flags |= SWP_NOACTIVATE;
    SetWindowPos(window, nullptr, 0, 0, 0, 0, flags);
    if (!show) {
        bool wasActive;
        HWND owner;
        {
            // Read only after the move, since the messages sent during it may have changed the
            // active window or destroyed this one.
            Lock lock(manager.mutex);
            wasActive = manager.active == window;
            const WindowRecord* record = manager.FindLocked(window);
            owner = record ? record->owner : nullptr;
        }
        if (wasActive)
            ActivateOwnerOfGone(window, owner);
    }
    return wasVisible;
}

namespace Platform::Detail {

// The static is initialised once, on the first call from whichever thread, so both sender and
// receiver get the same number. A registered message does not clash with the private numbers
// windows choose for themselves.
UINT ShowWindowAsyncMessage()
{
    static const UINT message = RegisterWindowMessageA("PLATFORM_SHOW_WINDOW_ASYNC");
    return message;
}

}  // namespace Platform::Detail

// A window of the calling thread is shown at once. For another thread's window the command travels
// in wParam of a notification, so the caller does not wait for it to be handled.
BOOL ShowWindowAsync(HWND window, int command)
{
    DWORD owner = GetWindowThreadProcessId(window, nullptr);
    if (owner == 0)
        return FALSE;
    if (owner == GetCurrentThreadId()) {
        ShowWindow(window, command);
        return TRUE;
    }
    return SendNotifyMessageA(window, ShowWindowAsyncMessage(), static_cast<WPARAM>(command), 0);
}

BOOL IsWindowVisible(HWND window)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    return manager.IsVisibleLocked(window);
}

// Answers whether the window was disabled before. If it is already in the wanted state, it is
// neither redrawn nor sent WM_ENABLE.
BOOL EnableWindow(HWND window, BOOL enable)
{
    WindowManager& manager = WindowManager::Instance();
    bool wasDisabled;
    {
        Lock lock(manager.mutex);
        WindowRecord* record = manager.FindLocked(window);
        if (!record)
            return FALSE;
        wasDisabled = (record->style & WS_DISABLED) != 0;
        if (wasDisabled == !enable)
            return wasDisabled;
        if (enable)
            record->style &= ~WS_DISABLED;
        else
            record->style |= WS_DISABLED;
        manager.InvalidateLocked(*record, nullptr, true, true);
    }
    if (!enable) {
        // A disabled window must not go on receiving keys, and neither must its children, so the
        // focus is withdrawn before WM_ENABLE is sent.
        HWND focus = GetFocus();
        if (focus == window || IsChild(window, focus))
            SetFocus(nullptr);
    }
    SendMessageA(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    const WindowRecord* record = manager.FindLocked(window);
    return record && !(record->style & WS_DISABLED);
}

BOOL GetWindowRect(HWND window, LPRECT rect)
{
    return rect && WithWindow(window, FALSE, [rect](WindowManager& manager, WindowRecord& record) {
               *rect = manager.ScreenRectLocked(record);
               return TRUE;
           });
}

BOOL GetClientRect(HWND window, LPRECT rect)
{
    return rect && WithWindow(window, FALSE, [rect](WindowManager& manager, WindowRecord& record) {
               *rect = manager.ClientRectLocked(record);
               return TRUE;
           });
}

namespace {

// Sign 1 leads from client to screen coordinates and -1 back. With the client corner at (104, 74),
// the point (10, 10) becomes (114, 84). The point is changed in place.
BOOL ShiftByClientOrigin(HWND window, LPPOINT point, int sign)
{
    return point && WithWindow(window, FALSE, [point, sign](WindowManager& manager, WindowRecord& record) {
               POINT origin = manager.ClientOriginLocked(record);
               point->x += sign * origin.x;
               point->y += sign * origin.y;
               return TRUE;
           });
}

}  // namespace

BOOL ClientToScreen(HWND window, LPPOINT point)
{
    return ShiftByClientOrigin(window, point, 1);
}

BOOL ScreenToClient(HWND window, LPPOINT point)
{
    return ShiftByClientOrigin(window, point, -1);
}

// Null or the desktop stands for screen coordinates, with the origin left at (0, 0). Both origins
// are read under one lock, so they belong to the same state. If either window is unknown, no point
// is changed.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    POINT fromOrigin{}, toOrigin{};
    if (from && from != manager.desktop) {
        const WindowRecord* record = manager.FindLocked(from);
        if (!record)
            return 0;
        fromOrigin = manager.ClientOriginLocked(*record);
    }
    if (to && to != manager.desktop) {
        const WindowRecord* record = manager.FindLocked(to);
        if (!record)
            return 0;
        toOrigin = manager.ClientOriginLocked(*record);
    }
    // One shift serves all points: from an origin of (100, 50) to one of (30, 20) it is (70, 30).
    LONG dx = fromOrigin.x - toOrigin.x;
    LONG dy = fromOrigin.y - toOrigin.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // The shift is packed with dx in the low word and dy in the high one. Two windows with the
    // same origin also give 0, so 0 alone does not mean failure.
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

HWND WindowFromPoint(POINT point)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    return manager.WindowFromPointLocked(point);
}

// Looks at direct children only, in list order from the front, and counts hidden and disabled ones
// too. The point and the children's rectangles are both in the parent's client coordinates. The
// parent is answered where no child lies, null where the point is outside it.
HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    const WindowRecord* record = manager.FindLocked(parent);
    if (!record)
        return nullptr;
    RECT client = manager.ClientRectLocked(*record);
    if (!PtInRect(&client, point) && parent != manager.desktop)
        return nullptr;
    for (HWND child : record->children) {
        const WindowRecord* childRecord = manager.FindLocked(child);
        if (childRecord && PtInRect(&childRecord->rect, point))
            return child;
    }
    return parent;
}

// Grows a wanted client rectangle to the window rectangle around it. With insets of 4, 24, 4 and
// 4, the rectangle (0, 0, 200, 100) becomes (-4, -24, 204, 104), which is 208 by 128.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    RECT insets = NonClientInsets(style, exStyle, menu != FALSE);
    rect->left -= insets.left;
    rect->top -= insets.top;
    rect->right += insets.right;
    rect->bottom += insets.bottom;
    return TRUE;
}
