// Invalidation and validation; they may be asked for on any thread and wake the window's thread.

#include "../Core/WindowManager.h"

using namespace Platform::Detail;

namespace {

bool IncludesChildren(const WindowRecord& record, UINT flags)
{
    if (flags & RDW_ALLCHILDREN)
        return true;
    if (flags & RDW_NOCHILDREN)
        return false;
    return !(record.style & WS_CLIPCHILDREN);
}

// Windows whose painting RedrawWindow asks for: the window or, with children, its whole tree.
std::vector<HWND> RedrawTargetsLocked(WindowManager& manager, HWND window, UINT flags)
{
    if (window && window != manager.desktop) {
        const WindowRecord* record = manager.FindLocked(window);
        if (!record)
            return {};
        return IncludesChildren(*record, flags) ? WindowTreeLocked(manager, window) : std::vector<HWND>{window};
    }
    std::vector<HWND> all;
    for (HWND topLevel : manager.ChildListLocked(nullptr)) {
        std::vector<HWND> tree = WindowTreeLocked(manager, topLevel);
        all.insert(all.end(), tree.begin(), tree.end());
    }
    return all;
}

void PaintNow(HWND window)
{
    WindowManager& manager = WindowManager::Instance();
    {
        Lock lock(manager.mutex);
        const WindowRecord* record = manager.FindLocked(window);
        if (!record || !record->invalid || !manager.IsVisibleLocked(window))
            return;
    }
    MSG paint{window, WM_PAINT, 0, 0, GetTickCount(), {}};
    bool own = GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
    if (own)
        DispatchMessageA(&paint);
    else
        SendMessageA(window, WM_PAINT, 0, 0);
}

}  // namespace

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase)
{
    return RedrawWindow(window, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND window, const RECT* rect)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    WindowRecord* record = manager.FindLocked(window);
    if (!record)
        return FALSE;
    RECT covered;
    // The update area is kept as one rectangle: it is validated when the rectangle covers it.
    if (!rect || (UnionRect(&covered, rect, &record->updateRect) && EqualRect(&covered, rect)))
        manager.ValidateLocked(*record);
    return TRUE;
}

BOOL RedrawWindow(HWND window, const RECT* rect, HRGN, UINT flags)
{
    WindowManager& manager = WindowManager::Instance();
    std::vector<HWND> targets;
    {
        Lock lock(manager.mutex);
        if (window && !manager.FindLocked(window))
            return FALSE;
        targets = RedrawTargetsLocked(manager, window, flags);
        if (flags & RDW_INVALIDATE) {
            bool whole = !window || window == manager.desktop;
            std::vector<HWND> roots = whole ? manager.ChildListLocked(nullptr) : std::vector<HWND>{window};
            for (HWND root : roots)
                if (WindowRecord* record = manager.FindLocked(root))
                    manager.InvalidateLocked(*record, whole ? nullptr : rect, (flags & RDW_ERASE) != 0,
                                             whole || IncludesChildren(*record, flags));
        } else if (flags & RDW_VALIDATE) {
            for (HWND target : targets)
                manager.ValidateLocked(*manager.FindLocked(target));
        }
    }
    if (flags & RDW_UPDATENOW)
        for (HWND target : targets)
            PaintNow(target);
    return TRUE;
}

BOOL UpdateWindow(HWND window)
{
    if (!IsWindow(window))
        return FALSE;
    PaintNow(window);
    return TRUE;
}

BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    const WindowRecord* record = manager.FindLocked(window);
    if (!record)
        return FALSE;
    if (rect)
        *rect = record->invalid ? record->updateRect : RECT{};
    return record->invalid;
}
