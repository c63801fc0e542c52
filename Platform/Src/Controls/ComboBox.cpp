// "COMBOBOX" as a drop-down list: a closed field showing the current row; a click opens the rows below it
// (the window grows over its neighbours) and a click on a row chooses it.

#include "ControlProcedures.h"
#include "ControlSupport.h"
#include "ItemList.h"

#include <algorithm>

namespace Platform::Detail {

namespace {

constexpr int ButtonWidth = 17;

struct ComboState : ControlState {
    ItemList items;
    int current = -1;
    bool dropped = false;
    int listHeight = 200;  // the height asked for when the window was placed: room for the open list
    int fieldHeight = 0;
};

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
    if (state.dropped == dropped)
        return;
    state.dropped = dropped;
    RECT rect;
    GetWindowRect(window, &rect);
    int height = dropped ? state.listHeight : FieldHeight(window, state);
    NotifyParent(window, dropped ? CBN_DROPDOWN : CBN_CLOSEUP);
    SetWindowPos(window, dropped ? HWND_TOP : nullptr, 0, 0, rect.right - rect.left, height,
                 SWP_NOMOVE | SWP_NOACTIVATE | (dropped ? 0 : SWP_NOZORDER));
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
    COLORREF text = GetTextColor(dc);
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
    if (!state->dropped)
        return;
    int height = ItemHeight(window, *state);
    RECT list{0, field, client.right, client.bottom};
    FillRect(dc, &list, background ? background : GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &list, GetSysColorBrush(COLOR_WINDOWFRAME));
    for (int index = 0; index < state->items.Count(); ++index) {
        RECT row{1, field + index * height, client.right - 1, field + (index + 1) * height};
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

void Click(HWND window, ComboState& state, LPARAM lParam)
{
    SetFocus(window);
    int y = GET_Y_LPARAM(lParam);
    int field = FieldHeight(window, state);
    if (!state.dropped || y < field) {
        SetDropped(window, state, !state.dropped);
        return;
    }
    int index = (y - field) / ItemHeight(window, state);
    SetDropped(window, state, false);
    if (state.items.Valid(index))
        Choose(window, state, index);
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
        return state.dropped;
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
            pos->cy = state->dropped ? state->listHeight : field;
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        Click(window, *state, lParam);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_DOWN || wParam == VK_UP) {
            int next = std::clamp(state->current + (wParam == VK_DOWN ? 1 : -1), 0, state->items.Count() - 1);
            if (state->items.Valid(next))
                Choose(window, *state, next);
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

}  // namespace Platform::Detail
