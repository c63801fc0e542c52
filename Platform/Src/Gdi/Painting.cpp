// Window DCs and painting.

#include "Canvas.h"

#include "../Core/DisplayBackend.h"
#include "../Core/WindowManager.h"

using namespace Platform::Detail;

HDC GetWindowDCInternal(HWND window, bool client)
{
    DeviceContext dc;
    if (window && !PrepareWindowDc(dc, window, client))
        return nullptr;
    // A layered window shows only what UpdateLayeredWindow gives it: before the first update it shows nothing.
    const bool layered = dc.root && (GetWindowLongA(dc.root, GWL_EXSTYLE) & WS_EX_LAYERED);
    // The lock is taken only after the window has been asked for its layout and styles. It covers
    // the stock objects, layeredRoots and the DC table.
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    dc.brush = state.Stock(WHITE_BRUSH);
    dc.pen = state.Stock(BLACK_PEN);
    dc.font = state.Stock(SYSTEM_FONT);
    // An empty clip gives the caller a valid DC whose drawing changes nothing, so painters need no
    // special case for layered windows.
    if (layered || state.layeredRoots.count(dc.root))
        dc.clip.clear();
    return state.AddDc(dc);
}

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint)
{
    RECT area;
    bool erase;
    if (!paint || !TakeUpdateArea(window, area, erase))
        return nullptr;
    HDC dc = GetWindowDCInternal(window, true);
    if (!dc)
        return nullptr;
    {
        GdiState& state = GdiState::Instance();
        GdiLock lock(state.mutex);
        DeviceContext* context = state.FindDc(dc);
        // The update area is in client coordinates and the clip in surface ones: with the origin
        // at (4, 24), an area starting at (0, 0) is clipped from (4, 24).
        RECT device = area;
        OffsetRect(&device, context->origin.x, context->origin.y);
        context->clip = Intersect(context->clip, device);
    }
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    paint->rcPaint = area;
    // The lock must be free here, since the handler draws through this DC and the mutex is not
    // recursive. fErase stays set only if the handler answers 0.
    paint->fErase = erase && !SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (!paint)
        return FALSE;
    ReleaseDC(window, paint->hdc);
    DisplayBackend* backend = GetDisplayBackend();
    HWND root = GetAncestor(window, GA_ROOT);
    if (backend && root) {
        RECT rect;
        GetWindowRect(root, &rect);
        OffsetRect(&rect, -rect.left, -rect.top);
        // Presents the whole top-level window, not just the area painted.
        backend->Present(root, rect);
    }
    return TRUE;
}
