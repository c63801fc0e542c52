/*
 * Lays out, paints and opens the menu bar of a top-level window. No layout is kept: painting and
 * opening each measure the items afresh through LayOutBar, so the places that are drawn and the
 * places that are hit agree as long as both use the same font and padding. A press and an access
 * key both send WM_INITMENU and end in OpenBarItem, which tracks one submenu after another until
 * no further bar item is pressed.
 */
#include "MenuBar.h"
#include "../Core/Styles.h"

#include "../Core/Metrics.h"

#include "PopupMenuWindow.h"
#include "Platform/Gdi.h"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace Platform::Detail {

namespace {

constexpr int ItemPadding = 7;

// left and right count from the bar's left edge; right is exclusive and equals the next item's
// left.
struct BarItem {
    char accessKey;  // the lower-case letter after '&', or 0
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
    // The count is -1 for an unknown menu, which leaves the list empty.
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char label[256] = "";
        GetMenuStringA(menu, static_cast<UINT>(i), label, sizeof label, MF_BYPOSITION);
        std::string text;
        char accessKey = 0;
        for (const char* c = label; *c; ++c) {  // '&' marks the access key and is not shown; "&&" shows one
            if (*c != '&') {
                text += *c;
            } else if (c[1] == '&') {
                // Advancing c consumes the second '&', which would otherwise be read as the start
                // of a new marker.
                text += *++c;
            } else if (c[1] && !accessKey) {
                // Only the marker is dropped; the letter joins the text on the next pass, so
                // "&File" gives the text "File" and the key 'f'. The first marker wins, and a lone
                // '&' at the end vanishes.
                accessKey = static_cast<char>(std::tolower(static_cast<unsigned char>(c[1])));
            }
        }
        SIZE extent{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        // The padding goes on both sides: a first text 30 wide spans 0 to 44, and the next item
        // starts at 44.
        items.push_back({accessKey, text, x, x + extent.cx + 2 * ItemPadding});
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
        // LayOutBar has already resolved the '&' marks; without DT_NOPREFIX an '&' left from "&&"
        // would be taken as a marker again.
        DrawTextA(dc, items[i].text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    }
    SelectObject(dc, previous);
}

namespace {

std::vector<BarItem> BarItemsOf(HMENU menu)
{
    HDC dc = GetDC(nullptr);
    std::vector<BarItem> items = LayOutBar(menu, dc);
    ReleaseDC(nullptr, dc);
    return items;
}

// BarItemAt compares x only, so this check is what ties a press to the bar's height.
bool OnBar(HWND window, POINT screen)
{
    const LPARAM point = MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
    return SendMessageA(window, WM_NCHITTEST, 0, point) == HTMENU;
}

// The item of the bar across from the screen point, -1 when none is.
int BarItemAt(HWND window, const std::vector<BarItem>& items, POINT screen)
{
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    for (size_t i = 0; i < items.size(); ++i)
        if (screen.x - origin.x >= items[i].left && screen.x - origin.x < items[i].right)
            return static_cast<int>(i);
    return -1;
}

// Opens the item's submenu below it, or posts the command of an item without one; grayed items do nothing. A
// press on another item of the bar that dismisses the open menu opens that item's menu at once, as it would
// with no menu open.
void OpenBarItem(HWND window, HMENU menu, const std::vector<BarItem>& items, int position)
{
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // Each pass opens one item; -1, also as the starting position, ends the loop.
    while (position >= 0) {
        if (GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION) & MF_GRAYED)
            return;
        HMENU submenu = GetSubMenu(menu, position);
        if (!submenu) {
            UINT id = GetMenuItemID(menu, position);
            PostMessageA(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
            return;
        }
        TrackPopupMenu(submenu, TPM_LEFTALIGN, origin.x + items[static_cast<size_t>(position)].left, origin.y, 0,
                       window, nullptr);
        // Taking the press also clears it, so it cannot steer a later menu.
        const std::optional<POINT> press = TakeDismissingPress();
        const int pressed = press && OnBar(window, *press) ? BarItemAt(window, items, *press) : -1;
        // With item 0 open, a press on item 1 goes on with 1, while a press on item 0 again gives
        // -1 and just closes the menu.
        position = pressed != position ? pressed : -1;
    }
}

}  // namespace

void OpenMenuBar(HWND window, POINT screen)
{
    HMENU menu = GetMenu(window);
    if (!menu)
        return;
    // Sent before the layout, so that changes the window makes to the items in reply are measured.
    SendMessageA(window, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    const std::vector<BarItem> items = BarItemsOf(menu);
    OpenBarItem(window, menu, items, BarItemAt(window, items, screen));
}

bool OpenMenuBarByKey(HWND window, char key)
{
    while (window && Platform::Detail::IsChildStyle(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE))))
        window = GetParent(window);
    HMENU menu = window ? GetMenu(window) : nullptr;
    if (!menu)
        return false;
    char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
    std::vector<BarItem> items = BarItemsOf(menu);
    // An accessKey of 0 means none and must not match a key of 0.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].accessKey && items[i].accessKey == wanted) {
            SendMessageA(window, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
            OpenBarItem(window, menu, items, static_cast<int>(i));
            // The key counts as handled even if the item is grayed and nothing opened.
            return true;
        }
    return false;
}

}  // namespace Platform::Detail
