// A popup menu on a display: a window at the point with one row per item, tracked in a loop of its own until an
// item is clicked, or a click elsewhere or Escape dismisses it. An item with a submenu opens it in a window of its
// own beside the item's row, the parent menu staying in view behind it.

#include "PopupMenuWindow.h"

#include "../Dialogs/ModalWindow.h"
#include "../Gdi/AcceleratorText.h"

#include "Platform/Gdi.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Platform::Detail {

namespace {

constexpr char PopupClassName[] = "PlatformPopupMenu";
constexpr int RowHeight = 20;
constexpr int SeparatorHeight = 7;
constexpr int MinimumWidth = 120;
constexpr int TextInset = 6;                // from each side of the window to the text
constexpr char CheckMark[] = "\xE2\x9C\x93 ";
constexpr char NoCheckMark[] = "   ";
constexpr char SubmenuMark[] = ">";
// While a menu is open its owner is asked for the items' states again at this period, so that a menu opened
// while a load greys its commands lights them when the load ends.
constexpr UINT_PTR RefreshTimer = 1;
constexpr UINT RefreshMilliseconds = 250;

struct PopupState {
    HMENU menu = nullptr;
    HWND owner = nullptr;
    bool inSubmenu = false;  // a submenu's own loop runs and holds the capture
    int highlight = -1;  // the row under the pointer or chosen with the arrow keys
    UINT chosen = 0;
    bool done = false;
    std::optional<POINT> dismissingPress;
};

thread_local std::optional<POINT> t_dismissingPress;

bool Selectable(HMENU menu, int position)
{
    UINT state = GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
    return state != static_cast<UINT>(-1) && !(state & (MF_SEPARATOR | MF_GRAYED));
}

int RowHeightOf(HMENU menu, int position)
{
    return (GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION) & MF_SEPARATOR) ? SeparatorHeight
                                                                                             : RowHeight;
}

int HeightOf(HMENU menu)
{
    int height = 2;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        height += RowHeightOf(menu, i);
    return height;
}

int PositionAt(HMENU menu, int y)
{
    int top = 1;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        int height = RowHeightOf(menu, i);
        if (y >= top && y < top + height)
            return i;
        top += height;
    }
    return -1;
}

// An item's text as the menu shows it: its check mark and label, then after a tab the accelerator drawn at the
// right edge (or the submenu mark there).
AcceleratorText TextsOf(HMENU menu, int position)
{
    char text[256] = "";
    GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    const UINT itemState = GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
    AcceleratorText texts = SplitAtTab(text);
    if (itemState & MF_POPUP)
        texts.accelerator = SubmenuMark;
    texts.label.insert(0, itemState & MF_CHECKED ? CheckMark : NoCheckMark);
    return texts;
}

// Wide enough for every label and accelerator, measured with the font they are drawn in.
int WidthOf(HMENU menu)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    int widest = 0;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR)
            continue;
        widest = std::max(widest, AcceleratorTextWidth(dc, TextsOf(menu, i), 0));
    }
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return std::max(MinimumWidth, widest + 2 * TextInset);
}

void Paint(HWND window, PopupState& state)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
    FrameRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW));
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    int top = 1;
    for (int i = 0; i < GetMenuItemCount(state.menu); ++i) {
        int height = RowHeightOf(state.menu, i);
        UINT itemState = GetMenuState(state.menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (itemState & MF_SEPARATOR) {
            RECT line{4, top + height / 2, client.right - 4, top + height / 2 + 1};
            FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
        } else {
            const AcceleratorText texts = TextsOf(state.menu, i);
            bool lit = i == state.highlight;
            if (lit) {
                RECT back{1, top, client.right - 1, top + height};
                FillRect(dc, &back, GetSysColorBrush(COLOR_HIGHLIGHT));
            }
            SetTextColor(dc, GetSysColor(itemState & MF_GRAYED ? COLOR_GRAYTEXT
                                                                : (lit ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT)));
            const RECT row{TextInset, top, client.right - TextInset, top + height};
            DrawAcceleratorText(dc, texts, row, 0);
        }
        top += height;
    }
    EndPaint(window, &paint);
}

int RowTop(HMENU menu, int position)
{
    int top = 1;
    for (int i = 0; i < position; ++i)
        top += RowHeightOf(menu, i);
    return top;
}

// The submenu beside the row, to the right of the parent unless the screen ends there; a choice in it is the
// parent's choice, a dismissal leaves the parent open.
void OpenSubmenu(HWND window, PopupState& state, int position, HMENU submenu)
{
    RECT rect;
    GetWindowRect(window, &rect);
    const int width = WidthOf(submenu);
    const bool roomRight = rect.right + width <= GetSystemMetrics(SM_CXSCREEN);
    const int x = roomRight ? rect.right - 2 : rect.left - width + 2;
    state.inSubmenu = true;
    const UINT chosen = RunPopupMenuWindow(submenu, x, rect.top + RowTop(state.menu, position) - 1, state.owner);
    state.inSubmenu = false;
    SetCapture(window);
    if (chosen != 0) {
        state.chosen = chosen;
        state.done = true;
    }
}

// Takes the row: its submenu opens beside it, or its id is the choice.
void Take(HWND window, PopupState& state, int position)
{
    if (position < 0 || !Selectable(state.menu, position))
        return;
    if (HMENU submenu = GetSubMenu(state.menu, position)) {
        OpenSubmenu(window, state, position, submenu);
        return;
    }
    state.chosen = GetMenuItemID(state.menu, position);
    state.done = true;
}

// A release takes the row under it. One outside the menu leaves it open: the press that opened the menu (on the
// menu bar, or the right button of a context menu) often ends after the menu came up, and only a press outside
// dismisses it.
void Release(HWND window, PopupState& state, LPARAM lParam)
{
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    RECT client;
    GetClientRect(window, &client);
    if (PtInRect(&client, point))
        Take(window, state, PositionAt(state.menu, point.y));
}

void Highlight(HWND window, PopupState& state, int position)
{
    if (position == state.highlight)
        return;
    state.highlight = position;
    InvalidateRect(window, nullptr, TRUE);
}

// Arrows move the highlight over the rows that can be chosen, Enter takes it, Escape dismisses the menu.
void Key(HWND window, PopupState& state, WPARAM key)
{
    int count = GetMenuItemCount(state.menu);
    if (key == VK_ESCAPE) {
        state.done = true;
    } else if (key == VK_RETURN) {
        Take(window, state, state.highlight);
    } else if ((key == VK_DOWN || key == VK_UP) && count > 0) {
        int step = key == VK_DOWN ? 1 : -1;
        int position = state.highlight < 0 ? (step > 0 ? -1 : 0) : state.highlight;
        for (int tries = 0; tries < count; ++tries) {
            position = (position + step + count) % count;
            if (Selectable(state.menu, position)) {
                Highlight(window, state, position);
                return;
            }
        }
    }
}

LRESULT PopupProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* state = reinterpret_cast<PopupState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!state)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        Paint(window, *state);
        return 0;
    case WM_LBUTTONUP:
        Release(window, *state, lParam);
        return 0;
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDOWN: {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT client;
        GetClientRect(window, &client);
        if (PtInRect(&client, point))
            return 0;
        ClientToScreen(window, &point);
        state->dismissingPress = point;
        state->done = true;
        return 0;
    }
    case WM_KEYDOWN:
        Key(window, *state, wParam);
        return 0;
    case WM_MOUSEMOVE: {
        int position = PositionAt(state->menu, GET_Y_LPARAM(lParam));
        Highlight(window, *state, position >= 0 && Selectable(state->menu, position) ? position : -1);
        return 0;
    }
    case WM_TIMER:
        if (wParam == RefreshTimer && IsWindow(state->owner)) {
            SendMessageA(state->owner, WM_INITMENU, reinterpret_cast<WPARAM>(state->menu), 0);
            InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != window && !state->inSubmenu)
            state->done = true;
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

std::optional<POINT> TakeDismissingPress()
{
    return std::exchange(t_dismissingPress, std::nullopt);
}

UINT RunPopupMenuWindow(HMENU menu, int x, int y, HWND owner)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = PopupProcedure;
    windowClass.lpszClassName = PopupClassName;
    RegisterClassA(&windowClass);  // already registered on later calls
    PopupState state;
    state.menu = menu;
    state.owner = owner;
    HWND window = CreateWindowExA(WS_EX_TOPMOST, PopupClassName, "", WS_POPUP, x, y, WidthOf(menu), HeightOf(menu),
                                  owner, nullptr, nullptr, &state);
    if (!window)
        return 0;
    ShowWindow(window, SW_SHOW);
    SetCapture(window);
    SetTimer(window, RefreshTimer, RefreshMilliseconds, nullptr);
    bool quit = !RunNestedLoop(state.done, window);
    t_dismissingPress = state.dismissingPress;
    KillTimer(window, RefreshTimer);
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    if (GetCapture() == window)
        ReleaseCapture();
    DestroyWindow(window);
    return quit ? 0 : state.chosen;
}

}  // namespace Platform::Detail
