// "COMBOBOX" as a drop-down list: a field showing the current row; a click opens the rows in a pop-up window below
// it, which holds the mouse until a click chooses a row or falls elsewhere.

#include "ControlProcedures.h"
#include "ControlSupport.h"
#include "ItemList.h"

#include <algorithm>
#include <utility>

namespace Platform::Detail {

namespace {

constexpr int ButtonWidth = 17;

struct ComboState : ControlState {
    ItemList items;
    int current = -1;
    HWND list = nullptr;   // the open list, a pop-up window; null while closed
    int listHeight = 200;  // the height asked for when the window was placed: field and open list together
};

// The combo box a drop-down list belongs to.
HWND ComboOf(HWND list)
{
    return reinterpret_cast<HWND>(GetWindowLongPtrA(list, GWLP_USERDATA));
}

int ItemHeight(HWND window, ComboState& state)
{
    HDC dc = GetDC(window);
    if (state.font)
        SelectObject(dc, state.font);
    int height = LineHeight(window, dc) + 2;
    ReleaseDC(window, dc);
    return height;
}

int FieldHeight(HWND window, ComboState& state)
{
    return ItemHeight(window, state) + 6;
}

void SetDropped(HWND window, ComboState& state, bool dropped)
{
    if ((state.list != nullptr) == dropped)
        return;
    if (!dropped) {
        HWND list = std::exchange(state.list, nullptr);
        DestroyWindow(list);
        NotifyParent(window, CBN_CLOSEUP);
        Redraw(window);
        return;
    }
    NotifyParent(window, CBN_DROPDOWN);
    RECT rect;
    GetWindowRect(window, &rect);
    int field = FieldHeight(window, state);
    int rows = std::max(state.items.Count(), 1);
    int height = std::min(std::max(state.listHeight - field, ItemHeight(window, state)), rows * ItemHeight(window, state) + 2);
    state.list = CreateWindowExA(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, DropListClass, "", WS_POPUP,
                                 rect.left, rect.top + field, rect.right - rect.left, height,
                                 GetAncestor(window, GA_ROOT), nullptr, nullptr, nullptr);
    if (!state.list)
        return;
    SetWindowLongPtrA(state.list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    ShowWindow(state.list, SW_SHOWNA);
    SetCapture(state.list);
    Redraw(window);
}

void Choose(HWND window, ComboState& state, int index)
{
    bool changed = index != state.current;
    state.current = index;
    Redraw(window);
    if (changed)
        NotifyParent(window, CBN_SELCHANGE);
}

void PaintCombo(HWND window, HDC dc)
{
    ComboState* state = StateOf<ComboState>(window);
    if (!state)
        return;
    RECT client;
    GetClientRect(window, &client);
    int field = FieldHeight(window, *state);
    RECT fieldRect{0, 0, client.right, field};
    HBRUSH background = ControlColors(window, dc, WM_CTLCOLORLISTBOX);
    FillRect(dc, &fieldRect, background ? background : GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &fieldRect, GetSysColorBrush(COLOR_BTNSHADOW));
    RECT button{client.right - ButtonWidth, 1, client.right - 1, field - 1};
    FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
    int middle = (button.left + button.right) / 2, arrowTop = field / 2 - 2;
    for (int i = 0; i < 4; ++i) {
        RECT line{middle - 3 + i, arrowTop + i, middle + 4 - i, arrowTop + i + 1};
        FillRect(dc, &line, GetSysColorBrush(COLOR_BTNTEXT));
    }
    SetBkMode(dc, TRANSPARENT);
    if (state->items.Valid(state->current)) {
        RECT textRect{3, 0, button.left - 2, field};
        DrawTextA(dc, state->items.At(state->current).text.c_str(), -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
}

// The rows of the open list, the current one highlighted.
void PaintDropList(HWND list, HDC dc)
{
    HWND combo = ComboOf(list);
    ComboState* state = StateOf<ComboState>(combo);
    if (!state)
        return;
    if (state->font)
        SelectObject(dc, state->font);
    RECT client;
    GetClientRect(list, &client);
    HBRUSH background = ControlColors(combo, dc, WM_CTLCOLORLISTBOX);
    COLORREF text = GetTextColor(dc);
    FillRect(dc, &client, background ? background : GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
    SetBkMode(dc, TRANSPARENT);
    int height = ItemHeight(combo, *state);
    for (int index = 0; index < state->items.Count(); ++index) {
        RECT row{1, 1 + index * height, client.right - 1, 1 + (index + 1) * height};
        if (row.top >= client.bottom)
            break;
        bool current = index == state->current;
        if (current)
            FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, current ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
        row.left += 2;
        DrawTextA(dc, state->items.At(index).text.c_str(), -1, &row, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
}

void Click(HWND window, ComboState& state)
{
    SetFocus(window);
    SetDropped(window, state, state.list == nullptr);
}

// A press while the list is open: on a row it chooses it; anywhere it closes the list.
void PressOnList(HWND list, LPARAM lParam)
{
    HWND combo = ComboOf(list);
    ComboState* state = StateOf<ComboState>(combo);
    if (!state)
        return;
    RECT client;
    GetClientRect(list, &client);
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    int index = PtInRect(&client, point) ? (point.y - 1) / ItemHeight(combo, *state) : -1;
    SetDropped(combo, *state, false);
    if (state->items.Valid(index))
        Choose(combo, *state, index);
}

LRESULT ComboMessage(HWND window, ComboState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    int index = static_cast<int>(static_cast<intptr_t>(wParam));
    ItemList& items = state.items;
    bool sorted = (GetWindowLongA(window, GWL_STYLE) & CBS_SORT) != 0;
    switch (message) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        int row = items.Insert(message == CB_ADDSTRING ? -1 : index, reinterpret_cast<LPCSTR>(lParam),
                               message == CB_ADDSTRING && sorted);
        if (row >= 0 && state.current >= row)
            ++state.current;
        Redraw(window);
        return row < 0 ? CB_ERR : row;
    }
    case CB_DELETESTRING:
        if (!items.Erase(index))
            return CB_ERR;
        state.current = state.current == index ? -1 : state.current - (state.current > index ? 1 : 0);
        Redraw(window);
        return items.Count();
    case CB_RESETCONTENT:
        items.Clear();
        state.current = -1;
        Redraw(window);
        return CB_OKAY;
    case CB_GETCOUNT:
        return items.Count();
    case CB_GETCURSEL:
        return items.Valid(state.current) ? state.current : CB_ERR;
    case CB_SETCURSEL:
        state.current = items.Valid(index) ? index : -1;
        Redraw(window);
        return items.Valid(index) ? index : CB_ERR;
    case CB_GETLBTEXT:
        return items.CopyText(index, lParam);
    case CB_GETLBTEXTLEN:
        return items.Valid(index) ? static_cast<LRESULT>(items.At(index).text.size()) : CB_ERR;
    case CB_GETITEMDATA:
        return items.Valid(index) ? items.At(index).data : CB_ERR;
    case CB_SETITEMDATA:
        if (!items.Valid(index))
            return CB_ERR;
        items.At(index).data = lParam;
        return CB_OKAY;
    case CB_FINDSTRINGEXACT:
        return items.FindExact(index, reinterpret_cast<LPCSTR>(lParam));
    case CB_SHOWDROPDOWN:
        SetDropped(window, state, wParam != 0);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return state.list != nullptr;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT ComboBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleControlBasics<ComboState>(window, message, wParam, lParam, result, PaintCombo))
        return result;
    ComboState* state = StateOf<ComboState>(window);
    if (!state)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        state->listHeight = std::max(reinterpret_cast<CREATESTRUCTA*>(lParam)->cy, 0);
        SetWindowPos(window, nullptr, 0, 0, reinterpret_cast<CREATESTRUCTA*>(lParam)->cx, FieldHeight(window, *state),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    case WM_WINDOWPOSCHANGING: {
        // The height asked for is the room of the open list; the closed window keeps the field's height.
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!(pos->flags & SWP_NOSIZE)) {
            int field = FieldHeight(window, *state);
            if (pos->cy != field)
                state->listHeight = std::max(pos->cy, field);
            pos->cy = field;
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        Click(window, *state);
        return 0;
    case WM_DESTROY:
        SetDropped(window, *state, false);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_DOWN || wParam == VK_UP) {
            int next = std::clamp(state->current + (wParam == VK_DOWN ? 1 : -1), 0, state->items.Count() - 1);
            if (state->items.Valid(next))
                Choose(window, *state, next);
            if (state->list)
                InvalidateRect(state->list, nullptr, TRUE);
        } else if (wParam == VK_ESCAPE || wParam == VK_RETURN) {
            SetDropped(window, *state, false);
        }
        return 0;
    case WM_KILLFOCUS:
        SetDropped(window, *state, false);
        NotifyParent(window, CBN_KILLFOCUS);
        return 0;
    case WM_SETFOCUS:
        NotifyParent(window, CBN_SETFOCUS);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        break;
    }
    if (message >= CB_ADDSTRING && message <= CB_FINDSTRINGEXACT)
        return ComboMessage(window, *state, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT DropListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (HDC dc = BeginPaint(list, &ps))
            PaintDropList(list, dc);
        EndPaint(list, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
        PressOnList(list, message == WM_LBUTTONDOWN ? lParam : 0);
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the mouse to anyone else closes the list, once the current message is done.
        if (reinterpret_cast<HWND>(lParam) != list && IsWindowVisible(list))
            PostMessageA(ComboOf(list), CB_SHOWDROPDOWN, FALSE, 0);
        return 0;
    default:
        return DefWindowProcA(list, message, wParam, lParam);
    }
}

}  // namespace Platform::Detail
