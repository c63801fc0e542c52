#include "MenuBar.h"

#include "../Core/Metrics.h"

#include "Platform/Gdi.h"

#include <string>
#include <vector>

namespace Platform::Detail {

namespace {

constexpr int ItemPadding = 7;

struct BarItem {
    std::string text;
    int left;
    int right;
};

// The bar's items from the left edge of the bar, as wide as their texts in the dialog font.
std::vector<BarItem> LayOutBar(HMENU menu, HDC dc)
{
    std::vector<BarItem> items;
    HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    int x = 0;
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char label[256] = "";
        GetMenuStringA(menu, static_cast<UINT>(i), label, sizeof label, MF_BYPOSITION);
        std::string text;
        for (const char* c = label; *c; ++c)  // '&' marks the access key and is not shown
            if (*c != '&' || c[1] == '&')
                text += *c == '&' ? *++c : *c;
        SIZE extent{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        items.push_back({text, x, x + extent.cx + 2 * ItemPadding});
        x = items.back().right;
    }
    SelectObject(dc, previous);
    return items;
}

}  // namespace

void PaintMenuBar(HWND window, HDC dc, const RECT& bar)
{
    FillRect(dc, &bar, GetSysColorBrush(COLOR_MENUBAR));
    HMENU menu = GetMenu(window);
    if (!menu)
        return;
    HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    std::vector<BarItem> items = LayOutBar(menu, dc);
    for (size_t i = 0; i < items.size(); ++i) {
        bool grayed = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED;
        SetTextColor(dc, GetSysColor(grayed ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
        RECT text{bar.left + items[i].left, bar.top, bar.left + items[i].right, bar.bottom};
        DrawTextA(dc, items[i].text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    }
    SelectObject(dc, previous);
}

void OpenMenuBar(HWND window, POINT screen)
{
    HMENU menu = GetMenu(window);
    if (!menu)
        return;
    SendMessageA(window, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    int barTop = origin.y - Metrics::MenuBarHeight;
    HDC dc = GetDC(nullptr);
    std::vector<BarItem> items = LayOutBar(menu, dc);
    ReleaseDC(nullptr, dc);
    for (size_t i = 0; i < items.size(); ++i) {
        int x = screen.x - origin.x;
        if (x < items[i].left || x >= items[i].right)
            continue;
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (state & MF_GRAYED)
            return;
        if (HMENU submenu = GetSubMenu(menu, static_cast<int>(i))) {
            TrackPopupMenu(submenu, TPM_LEFTALIGN, origin.x + items[i].left, barTop + Metrics::MenuBarHeight, 0,
                           window, nullptr);
            return;
        }
        UINT id = GetMenuItemID(menu, static_cast<int>(i));
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
        return;
    }
}

}  // namespace Platform::Detail
