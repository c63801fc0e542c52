// System metrics, the work area, system colours and rectangle helpers.

#include "../Core/Metrics.h"
#include "../Core/WindowManager.h"

#include <algorithm>

using namespace Platform::Detail;

namespace {

// One plain, flat palette for every system colour, indexed by COLOR_*.
constexpr COLORREF SystemColors[] = {
    RGB(200, 200, 200),  // scroll bar
    RGB(58, 110, 165),   // background (desktop)
    RGB(64, 96, 160),    // active caption
    RGB(160, 160, 160),  // inactive caption
    RGB(240, 240, 240),  // menu
    RGB(255, 255, 255),  // window
    RGB(100, 100, 100),  // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(180, 180, 180),  // active border
    RGB(200, 200, 200),  // inactive border
    RGB(171, 171, 171),  // application workspace
    RGB(0, 120, 215),    // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(240, 240, 240),  // button face
    RGB(160, 160, 160),  // button shadow
    RGB(109, 109, 109),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(230, 230, 230),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(105, 105, 105),  // dark shadow
    RGB(227, 227, 227),  // light
    RGB(0, 0, 0),        // info text
    RGB(255, 255, 225),  // info background
    RGB(0, 0, 0),        // (unused)
    RGB(0, 102, 204),    // hot light
    RGB(185, 209, 234),  // gradient active caption
    RGB(215, 228, 242),  // gradient inactive caption
    RGB(0, 120, 215),    // menu highlight
    RGB(240, 240, 240),  // menu bar
};

}  // namespace

int GetSystemMetrics(int index)
{
    SIZE screen;
    RECT work;
    {
        WindowManager& manager = WindowManager::Instance();
        Lock lock(manager.mutex);
        screen = manager.ScreenSizeLocked();
        work = manager.WorkAreaLocked();
    }
    switch (index) {
    case SM_CXSCREEN:
        return screen.cx;
    case SM_CYSCREEN:
        return screen.cy;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
        return Metrics::ScrollBarSize;
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return Metrics::ThumbSize;
    case SM_CYCAPTION:
        return Metrics::CaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return Metrics::Border;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return Metrics::DialogFrame;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return Metrics::SizingFrame;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return Metrics::Edge;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return Metrics::IconSize;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return Metrics::SmallIconSize;
    case SM_CYMENU:
        return Metrics::MenuBarHeight;
    case SM_CXFULLSCREEN:
    case SM_CXMAXIMIZED:
        return work.right - work.left;
    case SM_CYFULLSCREEN:
        return work.bottom - work.top - Metrics::CaptionHeight;
    case SM_CYMAXIMIZED:
        return work.bottom - work.top;
    case SM_CXMIN:
        return 112;
    case SM_CYMIN:
        return Metrics::CaptionHeight + 2 * Metrics::SizingFrame;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return Metrics::DoubleClickDistance;
    case SM_CMONITORS:
        return 1;
    default:
        return 0;
    }
}

BOOL SystemParametersInfoA(UINT action, UINT, LPVOID pvParam, UINT)
{
    if (action != SPI_GETWORKAREA || !pvParam) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    *static_cast<RECT*>(pvParam) = manager.WorkAreaLocked();
    return TRUE;
}

DWORD GetSysColor(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(SystemColors)))
        return 0;
    return SystemColors[index];
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
    if (!rect)
        return FALSE;
    *rect = {left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect)
{
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT destination, const RECT* source)
{
    if (!destination || !source)
        return FALSE;
    *destination = *source;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* rect)
{
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL PtInRect(const RECT* rect, POINT point)
{
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL InflateRect(LPRECT rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(LPRECT destination, const RECT* a, const RECT* b)
{
    if (!destination || !a || !b)
        return FALSE;
    RECT result{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&result)) {
        *destination = {};
        return FALSE;
    }
    *destination = result;
    return TRUE;
}

BOOL UnionRect(LPRECT destination, const RECT* a, const RECT* b)
{
    if (!destination || !a || !b)
        return FALSE;
    if (IsRectEmpty(a)) {
        *destination = IsRectEmpty(b) ? RECT{} : *b;
        return !IsRectEmpty(destination);
    }
    if (IsRectEmpty(b)) {
        *destination = *a;
        return TRUE;
    }
    *destination = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
    return TRUE;
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
