#include "NonClient.h"

#include "../Core/Metrics.h"
#include "../Core/WindowManager.h"

#include "Platform/Controls.h"
#include "Platform/Gdi.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Platform::Detail {

namespace {

void Ring(HDC dc, RECT& rect, int color)
{
    FrameRect(dc, &rect, GetSysColorBrush(color));
    InflateRect(&rect, -1, -1);
}

// A window scroll bar in its strip: arrows at both ends and the thumb where the values put it.
void PaintBar(HWND window, HDC dc, RECT strip, bool vertical)
{
    FillRect(dc, &strip, GetSysColorBrush(COLOR_SCROLLBAR));
    int length = vertical ? strip.bottom - strip.top : strip.right - strip.left;
    int arrow = std::min(Metrics::ScrollBarSize, length / 2);
    RECT first = vertical ? RECT{strip.left, strip.top, strip.right, strip.top + arrow}
                          : RECT{strip.left, strip.top, strip.left + arrow, strip.bottom};
    RECT last = vertical ? RECT{strip.left, strip.bottom - arrow, strip.right, strip.bottom}
                         : RECT{strip.right - arrow, strip.top, strip.right, strip.bottom};
    for (RECT* box : {&first, &last}) {
        FillRect(dc, box, GetSysColorBrush(COLOR_BTNFACE));
        FrameRect(dc, box, GetSysColorBrush(COLOR_BTNSHADOW));
    }
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(window, vertical ? SB_VERT : SB_HORZ, &info) || info.nMax <= info.nMin)
        return;
    int track = length - 2 * arrow;
    int range = info.nMax - info.nMin + 1;
    int thumb = info.nPage ? std::max(8, static_cast<int>(static_cast<int64_t>(track) * info.nPage / range)) : 17;
    thumb = std::min(thumb, track);
    int span = std::max(info.nMax - info.nMin - std::max(static_cast<int>(info.nPage) - 1, 0), 1);
    int start = arrow + static_cast<int>(static_cast<int64_t>(track - thumb) * (info.nPos - info.nMin) / span);
    RECT box = vertical ? RECT{strip.left, strip.top + start, strip.right, strip.top + start + thumb}
                        : RECT{strip.left + start, strip.top, strip.left + start + thumb, strip.bottom};
    FillRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
}

}  // namespace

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
    HDC dc = given ? given : GetWindowDC(window);
    if (!dc)
        return;
    RECT rect;
    GetWindowRect(window, &rect);
    OffsetRect(&rect, -rect.left, -rect.top);
    if (style & WS_THICKFRAME || style & WS_DLGFRAME || exStyle & WS_EX_DLGMODALFRAME) {
        Ring(dc, rect, COLOR_WINDOWFRAME);
        int width = (style & WS_THICKFRAME) ? Metrics::SizingFrame : Metrics::DialogFrame;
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
    if ((style & WS_CAPTION) == WS_CAPTION) {
        bool active = GetActiveWindow() == window;
        RECT caption{rect.left, rect.top, rect.right, rect.top + Metrics::CaptionHeight};
        FillRect(dc, &caption, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        int length = GetWindowTextLengthA(window);
        std::vector<char> text(static_cast<size_t>(length) + 1);
        GetWindowTextA(window, text.data(), length + 1);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        caption.left += 6;
        DrawTextA(dc, text.data(), -1, &caption, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        rect.top += Metrics::CaptionHeight;
    }
    bool horizontal = style & WS_HSCROLL, vertical = style & WS_VSCROLL;
    int size = Metrics::ScrollBarSize;
    if (vertical)
        PaintBar(window, dc, {rect.right - size, rect.top, rect.right, rect.bottom - (horizontal ? size : 0)}, true);
    if (horizontal)
        PaintBar(window, dc, {rect.left, rect.bottom - size, rect.right - (vertical ? size : 0), rect.bottom}, false);
    if (horizontal && vertical) {
        RECT corner{rect.right - size, rect.bottom - size, rect.right, rect.bottom};
        FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
    if (!given)
        ReleaseDC(window, dc);
}

}  // namespace Platform::Detail
