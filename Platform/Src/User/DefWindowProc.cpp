// What a window does with a message its own procedure leaves to the system.

#include "../Core/Metrics.h"
#include "../Core/Styles.h"
#include "../Core/WindowManager.h"

#include "Platform/Gdi.h"

#include "../Gdi/NonClient.h"
#include "../Menus/MenuBar.h"

#include <algorithm>
#include <cstring>

using namespace Platform::Detail;

namespace {

// A null text is stored as the empty string, and a handle the manager does not know is passed
// over.
void StoreText(HWND window, LPCSTR text)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    if (WindowRecord* record = manager.FindLocked(window))
        record->text = text ? text : "";
}

// A top-level window's text is its title on the display.
void NotifyBackendOfText(HWND window)
{
    WindowManager& manager = WindowManager::Instance();
    DisplayBackend* backend;
    {
        Lock lock(manager.mutex);
        const WindowRecord* record = manager.FindLocked(window);
        // Only the pointer is fetched under the lock; the backend itself is called once the lock
        // is released.
        backend = manager.backend.get();
        if (!backend || !record || record->parent || record->messageOnly)
            return;
    }
    backend->WindowTextChanged(window);
}

LRESULT CopyTextOut(HWND window, WPARAM size, LPARAM buffer)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    const WindowRecord* record = manager.FindLocked(window);
    auto* out = reinterpret_cast<char*>(buffer);
    if (!record || !out || size == 0)
        return 0;
    // The size counts the terminating zero: for "Hello" and a size of 4, three characters are
    // copied and 3 is answered. Size 0 was turned away above, so the subtraction cannot wrap
    // round.
    size_t count = std::min(record->text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(out, record->text.data(), count);
    out[count] = '\0';
    return static_cast<LRESULT>(count);
}

LRESULT TextLength(HWND window)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    const WindowRecord* record = manager.FindLocked(window);
    return record ? static_cast<LRESULT>(record->text.size()) : 0;
}

// Splits a finished position change into WM_MOVE and WM_SIZE. It relies on the flags as
// ApplyLocked left them: SWP_NOMOVE and SWP_NOSIZE are set there when the place or the size stayed
// the same, so an unchanged part is not reported.
void ReportMoveAndSize(HWND window, const WINDOWPOS& pos)
{
    if (!(pos.flags & SWP_NOMOVE)) {
        WindowManager& manager = WindowManager::Instance();
        POINT origin;
        {
            Lock lock(manager.mutex);
            const WindowRecord* record = manager.FindLocked(window);
            if (!record)
                return;
            RECT area = manager.ClientAreaLocked(*record);
            // WM_MOVE carries the corner of the client area, not of the window: a window at (100,
            // 50) whose client area begins at (4, 24) reports (104, 74).
            origin = {record->rect.left + area.left, record->rect.top + area.top};
        }
        SendMessageA(window, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
    }
    // A frame change can alter the client area while the window keeps its outer size, so it is
    // reported as a size too.
    if (!(pos.flags & SWP_NOSIZE) || (pos.flags & SWP_FRAMECHANGED)) {
        RECT client;
        // The WM_MOVE handler may have destroyed the window, in which case there is no size left
        // to report.
        if (!GetClientRect(window, &client))
            return;
        SendMessageA(window, WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
    }
}

// Tests from the inside outwards, in client coordinates, so whatever lies above the client area
// has a negative y. The order matters: the menu bar is also above the client area and would be
// taken for the caption if that were tested first. What no test claims is border.
LRESULT HitTest(HWND window, LPARAM lParam)
{
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    RECT rect;
    if (!GetWindowRect(window, &rect) || !PtInRect(&rect, point))
        return HTNOWHERE;
    POINT client = point;
    ScreenToClient(window, &client);
    RECT clientRect;
    GetClientRect(window, &clientRect);
    if (PtInRect(&clientRect, client))
        return HTCLIENT;
    DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    // The bar begins where the client area ends and is only as tall as it. The corner past both
    // the right and the bottom edge belongs to neither bar and ends as HTBORDER.
    if ((style & WS_VSCROLL) && client.x >= clientRect.right && client.y >= 0 && client.y < clientRect.bottom)
        return HTVSCROLL;
    if ((style & WS_HSCROLL) && client.y >= clientRect.bottom && client.x >= 0 && client.x < clientRect.right)
        return HTHSCROLL;
    if (!Platform::Detail::IsChildStyle(style) && client.y < 0 && client.y >= -Metrics::MenuBarHeight && GetMenu(window))
        return HTMENU;
    // WS_CAPTION consists of two bits, one of them WS_BORDER, so the whole mask is compared; a
    // window with a border alone has no caption.
    if ((style & WS_CAPTION) == WS_CAPTION && client.y < 0)
        return HTCAPTION;
    return HTBORDER;
}

// The answer says whether the background was erased: 0 without a class brush or a DC, 1 after the
// fill.
LRESULT EraseBackground(HWND window, HDC dc)
{
    HBRUSH brush = ClassBackground(window);
    if (!brush || !dc)
        return 0;
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, brush);
    return 1;
}

// Draws the window, and with PRF_CHILDREN its visible children, into the DC with (0, 0) at the window's corner.
void Print(HWND window, HDC dc, LPARAM flags)
{
    if ((flags & PRF_CHECKVISIBLE) && !IsWindowVisible(window))
        return;
    // The non-client parts are drawn first, while the DC's origin is still the window's corner;
    // below, it moves on to the client area.
    if (flags & PRF_NONCLIENT)
        PaintNonClient(window, dc);
    RECT rect;
    GetWindowRect(window, &rect);
    POINT client{0, 0};
    ClientToScreen(window, &client);
    POINT origin;
    // The present origin is added to rather than replaced, because a child is printed with the
    // origin that its parent has set for it.
    GetViewportOrgEx(dc, &origin);
    // Client painting and the children count from the client area's corner.
    POINT clientOrigin{origin.x + client.x - rect.left, origin.y + client.y - rect.top};
    SetViewportOrgEx(dc, clientOrigin.x, clientOrigin.y, nullptr);
    if (flags & PRF_ERASEBKGND)
        SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    if (flags & PRF_CLIENT)
        SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags);
    for (HWND child = (flags & PRF_CHILDREN) ? GetWindow(window, GW_CHILD) : nullptr; child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        RECT childRect;
        GetWindowRect(child, &childRect);
        // A child whose corner is 10 right of and 20 below the client corner gets clientOrigin
        // plus (10, 20), so that its own WM_PRINT again starts with (0, 0) at its corner.
        SetViewportOrgEx(dc, clientOrigin.x + childRect.left - client.x, clientOrigin.y + childRect.top - client.y, nullptr);
        SendMessageA(child, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags);
    }
    // The caller gets the DC back with the origin it came with.
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
}

}  // namespace

// Gives each message its default effect, and some cases lead to further messages. SC_CLOSE is sent
// on as WM_CLOSE, so the window's procedure can still refuse before the default destroys the
// window. WM_MOVE and WM_SIZE arise here from WM_WINDOWPOSCHANGED, so a procedure that keeps that
// message to itself does not get them from this path.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // The name may be a resource number in place of a pointer, which must not be read as text.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            StoreText(window, cs->lpszName);
        return TRUE;
    }
    case WM_SETTEXT:
        StoreText(window, reinterpret_cast<LPCSTR>(lParam));
        NotifyBackendOfText(window);
        return TRUE;
    case WM_GETTEXT:
        return CopyTextOut(window, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return TextLength(window);
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    // Nothing is drawn, but the BeginPaint and EndPaint pair validates the window; without it the
    // same WM_PAINT would keep coming back.
    case WM_PAINT: {
        PAINTSTRUCT paint;
        if (BeginPaint(window, &paint))
            EndPaint(window, &paint);
        return 0;
    }
    case WM_NCPAINT:
        PaintNonClient(window);
        return 0;
    case WM_SYSCHAR:
        OpenMenuBarByKey(window, static_cast<char>(wParam));
        return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        // wParam holds the hit code that HitTest answered. Only the menu bar is picked out here;
        // all other codes go to the scroll bar function along with the point.
        if (wParam == static_cast<WPARAM>(HTMENU))
            OpenMenuBar(window, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        else
            ClickWindowScrollBar(window, wParam, lParam);
        return 0;
    case WM_ERASEBKGND:
        return EraseBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_PRINT:
        Print(window, reinterpret_cast<HDC>(wParam), lParam);
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR:
        // The text background gets the same system colour as the brush returned, so that letters
        // do not stand in boxes of another colour.
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_WINDOWPOSCHANGED:
        if (lParam)
            ReportMoveAndSize(window, *reinterpret_cast<const WINDOWPOS*>(lParam));
        return 0;
    case WM_NCHITTEST:
        return HitTest(window, lParam);
    case WM_NCACTIVATE:
        // The caption takes its new colours at once; nothing else would repaint it.
        if (IsWindowVisible(window) && HasNonClientArea(window))
            PaintNonClient(window);
        return TRUE;
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        // An activated window takes the focus unless it is already inside it: back to the child that had it when
        // the window was left, where that still can take it.
        if (LOWORD(wParam) != WA_INACTIVE) {
            // SetActiveWindow stores the new active window before it sends this message, so
            // SetFocus finds the root already active and does not activate it a second time.
            HWND focus = GetFocus();
            if (focus != window && !IsChild(window, focus))
                SetFocus(Platform::Detail::FocusToGiveBack(window));
        }
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are reserved for the system and are masked off before
        // the comparison.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageA(window, WM_CLOSE, 0, 0);
        return 0;
    // The style is checked as well because GetParent can also answer the owner of a popup, which
    // must not receive the wheel.
    case WM_MOUSEWHEEL:
        // Wheel messages travel up to the first parent that handles them.
        if (HWND parent = GetParent(window); parent && Platform::Detail::IsChildStyle(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE))))
            return SendMessageA(parent, message, wParam, lParam);
        return 0;
    case WM_GETMINMAXINFO:
    case WM_SETCURSOR:
    default:
        return 0;
    }
}
