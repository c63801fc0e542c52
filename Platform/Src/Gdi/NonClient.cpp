/*
 * Draws the parts of a window outside its client area and turns presses on its own scroll bars
 * into scroll messages. Painting works from the outside in: border rings shrink one shared
 * rectangle, and the caption and menu bar take their rows from the top of what is left. Scroll
 * bars are placed from the client rectangle instead. Painting and clicking find a bar through the
 * same strip and geometry helpers, so a press is tested against the layout that was drawn. Styles,
 * scroll values and rectangles are read from the window on each call; nothing is kept here between
 * calls.
 */
#include "NonClient.h"
#include "../Core/Styles.h"

#include "../Controls/ScrollGeometry.h"
#include "../Core/Metrics.h"
#include "../Core/WindowManager.h"
#include "../Menus/MenuBar.h"

#include "Platform/Controls.h"
#include "Platform/Gdi.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Platform::Detail {

namespace {

// A top-level window's caption shows active while it is the active window; a document window's (a child of an
// "MDICLIENT") while it is its client's active child and its frame is the active window.
bool CaptionActive(HWND window, DWORD style)
{
    // The child style decides which rule applies, so a child whose parent is not an "MDICLIENT"
    // never shows an active caption, even while its frame is active.
    if (!Platform::Detail::IsChildStyle(style))
        return GetActiveWindow() == window;
    HWND client = GetParent(window);
    // Sixteen bytes are enough for the comparison: a longer class name is cut to 15 characters and
    // still cannot equal the nine of "MDICLIENT".
    char name[16] = "";
    if (!client || !GetClassNameA(client, name, sizeof name) || std::string(name) != "MDICLIENT")
        return false;
    return reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)) == window &&
           GetActiveWindow() == GetAncestor(window, GA_ROOT);
}

// Draws a frame one pixel wide and shrinks rect by one on each side, so that consecutive calls
// nest: 0,0,100,50 comes back as 1,1,99,49. After the last ring, rect is the area still free.
void Ring(HDC dc, RECT& rect, int color)
{
    FrameRect(dc, &rect, GetSysColorBrush(color));
    InflateRect(&rect, -1, -1);
}

SCROLLINFO BarValues(HWND window, bool vertical)
{
    // The size and mask must be set before the call, since they say what is asked for. The values
    // start at zero, which PaintBar takes as nothing to scroll.
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(window, vertical ? SB_VERT : SB_HORZ, &info);
    return info;
}

// Positions in the result count from the start of the strip, not of the window, so callers
// subtract strip.top or strip.left from a window coordinate first.
ScrollGeometry StripGeometry(HWND window, const RECT& strip, bool vertical)
{
    int length = vertical ? strip.bottom - strip.top : strip.right - strip.left;
    return GeometryOf(length, Metrics::ScrollBarSize, BarValues(window, vertical));
}

// The strip of a window's scroll bar, in window coordinates.
bool BarStrip(HWND window, bool vertical, RECT& strip)
{
    // The style bits alone decide whether there is a bar; without the bit, strip is left as it
    // was.
    DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    bool horizontal = style & WS_HSCROLL, verticalBar = style & WS_VSCROLL;
    if (vertical ? !verticalBar : !horizontal)
        return false;
    RECT windowRect{}, client{};
    GetWindowRect(window, &windowRect);
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // Client origin less window corner, both on screen, is the client's offset inside the window.
    // With an offset of (4, 24) and a client of 200 by 100, the vertical strip starts at x 204 and
    // runs from y 24 to 124, just outside the client area.
    int left = origin.x - windowRect.left, top = origin.y - windowRect.top, size = Metrics::ScrollBarSize;
    strip = vertical ? RECT{left + client.right, top, left + client.right + size, top + client.bottom}
                     : RECT{left, top + client.bottom, left + client.right, top + client.bottom + size};
    return true;
}

// A window scroll bar in its strip: arrows at both ends and the thumb where the values put it.
void PaintBar(HWND window, HDC dc, const RECT& strip, bool vertical)
{
    FillRect(dc, &strip, GetSysColorBrush(COLOR_SCROLLBAR));
    ScrollGeometry geometry = StripGeometry(window, strip, vertical);
    // Turns a range along the bar into a rectangle over the strip's full thickness, so the code
    // below serves both directions.
    auto along = [&](int from, int to) {
        return vertical ? RECT{strip.left, strip.top + from, strip.right, strip.top + to}
                        : RECT{strip.left + from, strip.top, strip.left + to, strip.bottom};
    };
    for (RECT box : {along(0, geometry.arrow), along(geometry.length - geometry.arrow, geometry.length)}) {
        FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
        FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
    }
    // With nMin 0 and nMax 99, a page of 100 leaves out the thumb, while a page of 99 still draws
    // one.
    SCROLLINFO values = BarValues(window, vertical);
    // Nothing to scroll (a bar kept by SIF_DISABLENOSCROLL): no thumb.
    if (values.nMax <= values.nMin || static_cast<int>(values.nPage) > values.nMax - values.nMin)
        return;
    RECT thumb = along(geometry.thumbStart, geometry.thumbStart + geometry.thumbLength);
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNSHADOW));
}

// Follows the mouse until the button is released, as a modal loop of the window's thread: every move tells the
// window the thumb's position (SB_THUMBTRACK), the release SB_THUMBPOSITION.
void TrackThumb(HWND window, bool vertical, const RECT& strip, const ScrollGeometry& geometry, int grab)
{
    // grab is the distance from the thumb's start to the point pressed, and it stays fixed so that
    // the thumb does not jump under the mouse. Pressed at 50 with the thumb at 40, grab is 10, and
    // a mouse at 75 puts the thumb's start at 65. The geometry and the scroll range are those from
    // the start of the drag.
    UINT message = vertical ? WM_VSCROLL : WM_HSCROLL;
    SCROLLINFO values = BarValues(window, vertical);
    auto positionAt = [&](POINT screen) {
        RECT rect;
        // Read again for each position, so the conversion stays right if a handler moves the
        // window during the drag.
        GetWindowRect(window, &rect);
        int along = vertical ? screen.y - rect.top - strip.top : screen.x - rect.left - strip.left;
        return PositionForThumb(geometry, values, along - grab);
    };
    // Capture keeps mouse messages coming to this window when the pointer leaves the narrow strip.
    SetCapture(window);
    MSG msg;
    for (;;) {
        // No window filter: the thread's other windows get their messages through the dispatch
        // below and keep working during the drag.
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // the loop that ends on it still gets it
            break;
        }
        if (got < 0)
            break;
        bool move = msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE;
        // Unlike a move, a release ends the drag whichever window it is addressed to.
        bool release = msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP;
        if (move && msg.hwnd == window) {
            SendMessageA(window, message, MAKEWPARAM(SB_THUMBTRACK, static_cast<WORD>(positionAt(msg.pt))), 0);
        } else if (release) {
            SendMessageA(window, message, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(positionAt(msg.pt))), 0);
            break;
        } else {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // A handler may have taken or released the capture. The drag then ends without
        // SB_THUMBPOSITION, and the check after the loop leaves another window's capture alone.
        if (GetCapture() != window)
            break;
    }
    if (GetCapture() == window)
        ReleaseCapture();
}

}  // namespace

// Works from the styles alone; a non-zero inset on one side is enough.
bool HasNonClientArea(HWND window)
{
    DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    DWORD exStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
    RECT insets = NonClientInsets(style, exStyle, false);
    return insets.left || insets.top || insets.right || insets.bottom;
}

void PaintNonClient(HWND window, HDC given)
{
    DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    DWORD exStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
    // A DC fetched here is released at the end; a given one stays with the caller.
    HDC dc = given ? given : GetWindowDC(window);
    if (!dc)
        return;
    RECT rect;
    GetWindowRect(window, &rect);
    OffsetRect(&rect, -rect.left, -rect.top);
    // WS_DLGFRAME is one of the two bits of WS_CAPTION, so a captioned window without a sizing
    // frame takes this branch too, not the WS_BORDER one.
    if (style & WS_THICKFRAME || style & WS_DLGFRAME || exStyle & WS_EX_DLGMODALFRAME) {
        Ring(dc, rect, COLOR_WINDOWFRAME);
        int width = (style & WS_THICKFRAME) ? Metrics::SizingFrame : Metrics::DialogFrame;
        // Counts from 1 because the dark outer ring is already one pixel of the width: a frame of
        // 4 gets one dark ring and three face-coloured ones.
        for (int i = 1; i < width; ++i)
            Ring(dc, rect, COLOR_BTNFACE);
    } else if (style & WS_BORDER) {
        Ring(dc, rect, COLOR_WINDOWFRAME);
    }
    if (exStyle & WS_EX_CLIENTEDGE) {
        Ring(dc, rect, COLOR_BTNSHADOW);
        Ring(dc, rect, COLOR_3DLIGHT);
    }
    if (exStyle & WS_EX_STATICEDGE)
        Ring(dc, rect, COLOR_BTNSHADOW);
    // WS_CAPTION is two bits, one of them WS_BORDER. Testing for non-zero would give a merely
    // bordered window a caption.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        bool active = CaptionActive(window, style);
        RECT caption{rect.left, rect.top, rect.right, rect.top + Metrics::CaptionHeight};
        FillRect(dc, &caption, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        int length = GetWindowTextLengthA(window);
        // One byte more for the terminating zero, which also keeps the buffer valid for an empty
        // title.
        std::vector<char> text(static_cast<size_t>(length) + 1);
        GetWindowTextA(window, text.data(), length + 1);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        // Moved in only after the fill, so the colour reaches the edge and just the text is
        // indented.
        caption.left += 6;
        DrawTextA(dc, text.data(), -1, &caption, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        rect.top += Metrics::CaptionHeight;
    }
    // The child test comes first because a child window has an identifier where others have a
    // menu.
    if (!Platform::Detail::IsChildStyle(style) && GetMenu(window)) {
        RECT bar{rect.left, rect.top, rect.right, rect.top + Metrics::MenuBarHeight};
        PaintMenuBar(window, dc, bar);
    }
    RECT strip;
    if (BarStrip(window, true, strip))
        PaintBar(window, dc, strip, true);
    if (BarStrip(window, false, strip))
        PaintBar(window, dc, strip, false);
    // Each strip ends where the client area ends, so with both bars a square is left over in the
    // corner. The rings have already brought rect's right and bottom edges inside the border.
    if ((style & WS_HSCROLL) && (style & WS_VSCROLL)) {
        int size = Metrics::ScrollBarSize;
        RECT corner{rect.right - size, rect.bottom - size, rect.right, rect.bottom};
        FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
    if (!given)
        ReleaseDC(window, dc);
}

void ClickWindowScrollBar(HWND window, WPARAM hit, LPARAM screenPoint)
{
    bool vertical = hit == static_cast<WPARAM>(HTVSCROLL);
    RECT strip, rect;
    if ((!vertical && hit != static_cast<WPARAM>(HTHSCROLL)) || !BarStrip(window, vertical, strip) ||
        !GetWindowRect(window, &rect))
        return;
    // The GET_X_LPARAM and GET_Y_LPARAM macros keep the sign, which matters for screen points left
    // of or above the primary monitor.
    int x = GET_X_LPARAM(screenPoint) - rect.left, y = GET_Y_LPARAM(screenPoint) - rect.top;
    ScrollGeometry geometry = StripGeometry(window, strip, vertical);
    WORD part = PartAt(geometry, vertical ? y - strip.top : x - strip.left);
    UINT message = vertical ? WM_VSCROLL : WM_HSCROLL;
    // The position before the scroll goes along with arrow and page codes; moving it is left to
    // the window's handler.
    WORD position = static_cast<WORD>(BarValues(window, vertical).nPos);
    if (part == SB_THUMBTRACK)
        TrackThumb(window, vertical, strip, geometry, (vertical ? y - strip.top : x - strip.left) - geometry.thumbStart);
    else
        SendMessageA(window, message, MAKEWPARAM(part, position), 0);
    SendMessageA(window, message, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

}  // namespace Platform::Detail
