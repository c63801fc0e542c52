// "LISTBOX": rows of text with item data; one or several selected; one or many columns; tab stops.

#include "ControlProcedures.h"
#include "ControlSupport.h"
#include "ItemList.h"

#include <algorithm>

namespace Platform::Detail {

namespace {

constexpr int DefaultColumnWidth = 100;

// The rows carry their own selected flags, and caret is an index beside them. In a
// single-selection list SelectOnly sets both together; in the other kinds the caret may stand on a
// row that is not selected.
struct ListBoxState : ControlState {
    ItemList items;
    int caret = -1;  // the current row (for a single-selection list, the selected row)
    int anchor = -1; // where a Shift-extended range of an extended-selection list starts
    // The first row shown; ItemRect places every other row relative to it.
    int top = 0;
    int columnWidth = DefaultColumnWidth;
    std::vector<int> tabStops;  // dialog units; empty: every 32
    bool verticalBar = false;   // made with WS_VSCROLL: the bar shows while the rows overflow
};

DWORD Style(HWND window)
{
    return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
}

bool IsMultiple(HWND window)
{
    return (Style(window) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

// Measures with the list's own font on a device context of its own, then adds 2 pixels. The result
// is at least 1 because RowsPerColumn divides by it.
int ItemHeight(HWND window)
{
    HDC dc = GetDC(window);
    ListBoxState* state = StateOf<ListBoxState>(window);
    if (state && state->font)
        SelectObject(dc, state->font);
    int height = LineHeight(window, dc) + 2;
    ReleaseDC(window, dc);
    return std::max(height, 1);
}

// Counts whole rows: a height of 100 with rows of 18 gives 5, and the part of a sixth is not
// counted. A window too low for one row still answers 1, which keeps the division in ItemRect
// valid.
int RowsPerColumn(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    return std::max(1, static_cast<int>(client.bottom) / ItemHeight(window));
}

// The row's place in client coordinates, which may lie outside the window. Painting, hit testing
// and LB_GETITEMRECT all use it, so they agree on where a row is.
RECT ItemRect(HWND window, const ListBoxState& state, int index)
{
    int height = ItemHeight(window);
    RECT client;
    GetClientRect(window, &client);
    int shown = index - state.top;
    if (Style(window) & LBS_MULTICOLUMN) {
        int rows = RowsPerColumn(window);
        // Rows run down a column and then on to the next. With 5 rows per column, the seventh row
        // after the top is in column 1, row 2. Rows before the top need rounding downwards: -1
        // gives column -1, row 4, where plain division would give column 0, row -1.
        int column = shown >= 0 ? shown / rows : -1 - (-shown - 1) / rows;
        int row = shown - column * rows;
        return {column * state.columnWidth, row * height, (column + 1) * state.columnWidth, (row + 1) * height};
    }
    return {0, shown * height, client.right, (shown + 1) * height};
}

// Walks from the first row shown and answers -1 when the point is on no row, as in the empty space
// below the last one.
int IndexAt(HWND window, const ListBoxState& state, POINT point)
{
    for (int index = state.top; index < state.items.Count(); ++index) {
        RECT rect = ItemRect(window, state, index);
        if (PtInRect(&rect, point))
            return index;
    }
    return -1;
}

// Tab stop positions in pixels: dialog units are a quarter of the average character width.
std::vector<int> TabPixels(HDC dc, const ListBoxState& state)
{
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    int unit = std::max<int>(metrics.tmAveCharWidth, 1);
    std::vector<int> stops;
    // Two or more stops are taken as they are. A single one is a distance to repeat, as is the
    // default of 32. With an average width of 6 pixels the default gives stops at 48, 96, 144 and
    // so on, 64 in all.
    if (state.tabStops.size() > 1) {
        for (int stop : state.tabStops)
            stops.push_back(stop * unit / 4);
        return stops;
    }
    int every = state.tabStops.empty() ? 32 : std::max(state.tabStops[0], 1);
    for (int i = 1; i <= 64; ++i)
        stops.push_back(i * every * unit / 4);
    return stops;
}

// Draws one row. Without tab stops DrawTextA expands the tabs itself; with them the text is split
// at each tab and the fields are placed one by one. Stops are relative to rect.left and must
// ascend.
void DrawItemText(HDC dc, const std::string& text, RECT rect, const std::vector<int>& stops, bool useTabs)
{
    if (!useTabs) {
        DrawTextA(dc, text.c_str(), -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EXPANDTABS);
        return;
    }
    // A field wider than its column pushes the next one to the first stop past its end, a character's width
    // clear of it, so that two fields never run together.
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    const int gap = std::max<int>(metrics.tmAveCharWidth, 1);
    size_t start = 0;
    int left = rect.left;
    for (size_t stop = 0;;) {
        size_t tab = text.find('\t', start);
        std::string part = text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        RECT cell{left, rect.top, rect.right, rect.bottom};
        DrawTextA(dc, part.c_str(), -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (tab == std::string::npos)
            return;
        start = tab + 1;
        SIZE extent{};
        GetTextExtentPoint32A(dc, part.c_str(), static_cast<int>(part.size()), &extent);
        // An empty field takes no gap, so two tabs in a row advance exactly two stops.
        const int end = left + (part.empty() ? 0 : extent.cx + gap);
        // With stops at 48 and 96, a field 60 wide and a gap of 6 end at 66, so 48 is passed over
        // and the next field starts at 96. A stop that has been used is not used again; once none
        // is left, fields follow one another directly.
        while (stop < stops.size() && rect.left + stops[stop] < end)
            ++stop;
        left = stop < stops.size() ? rect.left + stops[stop++] : std::max(left, end);
    }
}

void PaintListBox(HWND window, HDC dc)
{
    ListBoxState* state = StateOf<ListBoxState>(window);
    if (!state)
        return;
    RECT client;
    GetClientRect(window, &client);
    HBRUSH background = ControlColors(window, dc, WM_CTLCOLORLISTBOX);
    if (background)
        FillRect(dc, &client, background);
    // Read after ControlColors, so that a text colour set during that call is the one put back for
    // rows that are not selected.
    COLORREF text = GetTextColor(dc);
    SetBkMode(dc, TRANSPARENT);
    std::vector<int> stops = TabPixels(dc, *state);
    bool tabs = (Style(window) & LBS_USETABSTOPS) != 0;
    for (int index = state->top; index < state->items.Count(); ++index) {
        RECT rect = ItemRect(window, *state, index);
        // Rows only go further down or, with columns, further right, so the first one beyond the
        // edge ends the loop.
        if (rect.top >= client.bottom || rect.left >= client.right)
            break;
        const ItemList::Item& item = state->items.At(index);
        if (item.selected) {
            FillRect(dc, &rect, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, text);
        }
        RECT textRect = rect;
        textRect.left += 2;
        DrawItemText(dc, item.text, textRect, stops, tabs);
        // The focus frame marks the current row, selected or not, and shows only while the list
        // has the focus. It comes last so that the row's background does not cover it.
        if (index == state->caret && GetFocus() == window)
            DrawFocusRect(dc, &rect);
    }
}

// Tells the vertical bar the rows and the first one shown. The bar shows only while the rows do not fit;
// LBS_DISABLENOSCROLL keeps it, without a thumb, when they do.
void UpdateScroll(HWND window, ListBoxState& state)
{
    if (!state.verticalBar)
        return;
    int rows = RowsPerColumn(window), count = state.items.Count();
    bool keep = Style(window) & LBS_DISABLENOSCROLL;
    ShowScrollBar(window, SB_VERT, keep || count > rows);
    // The range ends at the last row and the page is the number of rows that fit, so the thumb
    // stops at count - rows: 20 rows with a page of 5 have the range 0 to 19 and a last position
    // of 15, the same bound that ScrollTo applies.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS | (keep ? SIF_DISABLENOSCROLL : 0u), 0,
                    std::max(0, count - 1), static_cast<UINT>(rows), state.top, 0};
    SetScrollInfo(window, SB_VERT, &info, TRUE);
}

// While redrawing is off (WM_SETREDRAW) the bar and the picture wait until it is switched on again.
void Changed(HWND window, ListBoxState& state)
{
    if (!state.redraw)
        return;
    UpdateScroll(window, state);
    Redraw(window);
}

void ScrollTo(HWND window, ListBoxState& state, int top)
{
    // Callers may ask for any row, even a negative one or the row count itself, as Scroll does for
    // SB_BOTTOM. The inner max keeps the upper bound at 0 when all rows fit, since clamp needs
    // bounds in order.
    state.top = std::clamp(top, 0, std::max(0, state.items.Count() - RowsPerColumn(window)));
    Changed(window, state);
}

// WM_VSCROLL from the list's own bar.
void Scroll(HWND window, ListBoxState& state, WPARAM wParam)
{
    int rows = RowsPerColumn(window);
    switch (LOWORD(wParam)) {
    case SB_LINEUP: ScrollTo(window, state, state.top - 1); break;
    case SB_LINEDOWN: ScrollTo(window, state, state.top + 1); break;
    case SB_PAGEUP: ScrollTo(window, state, state.top - rows); break;
    case SB_PAGEDOWN: ScrollTo(window, state, state.top + rows); break;
    case SB_TOP: ScrollTo(window, state, 0); break;
    case SB_BOTTOM: ScrollTo(window, state, state.items.Count()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollTo(window, state, HIWORD(wParam)); break;
    default: break;
    }
}

// An index of -1 matches no row, so it clears the selection and leaves no current row;
// LB_SETCURSEL uses this. The anchor is not touched.
void SelectOnly(ListBoxState& state, int index)
{
    for (int i = 0; i < state.items.Count(); ++i)
        state.items.At(i).selected = i == index;
    state.caret = index;
}

// The rows from the anchor to the index are selected, all others not (Shift), or added to what was (Control
// and Shift).
void SelectRange(ListBoxState& state, int index, bool keepOthers)
{
    // Without an anchor the range is the one row. The anchor stays in place, so later ranges turn
    // around it: from anchor 2, index 5 selects 2 to 5, and index 1 after that selects 1 to 2.
    const int anchor = state.anchor < 0 ? index : state.anchor;
    const int low = std::min(anchor, index), high = std::max(anchor, index);
    for (int i = 0; i < state.items.Count(); ++i) {
        const bool inside = i >= low && i <= high;
        state.items.At(i).selected = inside || (keepOthers && state.items.At(i).selected);
    }
    state.caret = index;
}

// An extended-selection list: Shift extends from the anchor, Control toggles one row, a plain click selects it
// alone; the last two move the anchor.
void ClickExtended(ListBoxState& state, int index, WPARAM keys)
{
    if (keys & MK_SHIFT) {
        SelectRange(state, index, (keys & MK_CONTROL) != 0);
        return;
    }
    if (keys & MK_CONTROL)
        state.items.At(index).selected = !state.items.At(index).selected;
    else
        SelectOnly(state, index);
    state.caret = index;
    state.anchor = index;
}

void ClickRow(HWND window, WPARAM keys, LPARAM lParam)
{
    ListBoxState* state = StateOf<ListBoxState>(window);
    // The list takes the focus on every click, also when it allows no selection or the click meets
    // no row.
    SetFocus(window);
    if (!state || (Style(window) & LBS_NOSEL))
        return;
    int index = IndexAt(window, *state, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    if (index < 0)
        return;
    // LBS_MULTIPLESEL is tested first, so a list with both styles toggles rows and ignores Shift
    // and Control.
    if (Style(window) & LBS_MULTIPLESEL) {
        state->items.At(index).selected = !state->items.At(index).selected;
        state->caret = index;
    } else if (Style(window) & LBS_EXTENDEDSEL) {
        ClickExtended(*state, index, keys);
    } else {
        SelectOnly(*state, index);
    }
    Redraw(window);
    if (Style(window) & LBS_NOTIFY)
        NotifyParent(window, LBN_SELCHANGE);
}

// Control+A in an extended-selection list selects every row.
bool SelectAllKey(HWND window, ListBoxState& state, WPARAM key)
{
    // GetKeyState is negative while a key is down. Answering false passes the key on to KeyMove.
    // The caret and the anchor keep their rows.
    if (key != 'A' || !(Style(window) & LBS_EXTENDEDSEL) || GetKeyState(VK_CONTROL) >= 0)
        return false;
    for (int i = 0; i < state.items.Count(); ++i)
        state.items.At(i).selected = true;
    Redraw(window);
    if (Style(window) & LBS_NOTIFY)
        NotifyParent(window, LBN_SELCHANGE);
    return true;
}

// Turns an arrow, Home or End into a step from the current row and cuts the result to the list.
// What happens at the new row depends on the kind of list: in an LBS_MULTIPLESEL list the caret
// moves alone, with no change of selection and no notification.
void KeyMove(HWND window, WPARAM key)
{
    ListBoxState* state = StateOf<ListBoxState>(window);
    if (!state || state->items.Count() == 0)
        return;
    int step = key == VK_UP ? -1 : key == VK_DOWN ? 1 : 0;
    if (key == VK_HOME || key == VK_END)
        step = key == VK_HOME ? -state->items.Count() : state->items.Count();
    if (!step)
        return;
    int index = std::clamp(state->caret + step, 0, state->items.Count() - 1);
    const bool extended = (Style(window) & LBS_EXTENDEDSEL) != 0;
    if (extended && GetKeyState(VK_SHIFT) < 0) {
        SelectRange(*state, index, false);
    } else if (extended) {
        SelectOnly(*state, index);
        state->anchor = index;
    } else if (IsMultiple(window)) {
        state->caret = index;
    } else {
        SelectOnly(*state, index);
    }
    Redraw(window);
    if ((!IsMultiple(window) || extended) && (Style(window) & LBS_NOTIFY))
        NotifyParent(window, LBN_SELCHANGE);
}

// Answers the LB_ messages; ListBoxProcedure calls it only when there is a state. Changes to rows
// or selection go through Changed, so they respect WM_SETREDRAW.
LRESULT ListMessage(HWND window, ListBoxState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The wParam is a row in most cases, but a number of entries for LB_GETSELITEMS and
    // LB_SETTABSTOPS and a width for LB_SETCOLUMNWIDTH. The signed cast keeps -1 intact.
    int index = static_cast<int>(static_cast<intptr_t>(wParam));
    ItemList& items = state.items;
    switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        bool sorted = message == LB_ADDSTRING && (Style(window) & LBS_SORT);
        // LB_INSERTSTRING puts the row where it is told even in an LBS_SORT list, with -1 for the
        // end. LB_ADDSTRING appends, or finds the sorted place.
        int row = items.Insert(message == LB_ADDSTRING ? -1 : index, reinterpret_cast<LPCSTR>(lParam), sorted);
        // A row put at or before the current one pushes it down, so the caret follows its row:
        // caret 3 with a row inserted at 3 becomes 4. Without a current row the caret is -1 and
        // stays so.
        if (row >= 0 && state.caret >= row)
            ++state.caret;
        Changed(window, state);
        return row < 0 ? LB_ERR : row;
    }
    case LB_DELETESTRING:
        if (!items.Erase(index))
            return LB_ERR;
        // Deleting the current row leaves none. Deleting an earlier one moves the caret up with
        // its row, from 3 to 2 when row 1 goes.
        if (state.caret == index)
            state.caret = -1;
        else if (state.caret > index)
            --state.caret;
        Changed(window, state);
        return items.Count();
    case LB_RESETCONTENT:
        items.Clear();
        state.caret = -1;
        state.top = 0;
        Changed(window, state);
        return 0;
    case LB_GETCOUNT:
        return items.Count();
    case LB_GETTEXT:
        return items.CopyText(index, lParam);
    case LB_GETTEXTLEN:
        return items.Valid(index) ? static_cast<LRESULT>(items.At(index).text.size()) : LB_ERR;
    case LB_GETITEMDATA:
        return items.Valid(index) ? items.At(index).data : LB_ERR;
    case LB_SETITEMDATA:
        if (!items.Valid(index))
            return LB_ERR;
        items.At(index).data = lParam;
        return LB_OKAY;
    case LB_FINDSTRINGEXACT:
        return items.FindExact(index, reinterpret_cast<LPCSTR>(lParam));
    case LB_SETSEL: {
        // Several rows only: (select, row), with row -1 for every row.
        if (!IsMultiple(window))
            return LB_ERR;
        int row = static_cast<int>(lParam);
        if (row != -1 && !items.Valid(row))
            return LB_ERR;
        for (int i = 0; i < items.Count(); ++i)
            if (row == -1 || i == row)
                items.At(i).selected = wParam != 0;
        if (row != -1)
            state.caret = row;
        Changed(window, state);
        return LB_OKAY;
    }
    case LB_GETSEL:
        return items.Valid(index) ? (items.At(index).selected ? 1 : 0) : LB_ERR;
    case LB_SETCURSEL:
        if (index != -1 && !items.Valid(index))
            return LB_ERR;
        if (IsMultiple(window))
            state.caret = index;  // the current row; the selection stays
        else
            SelectOnly(state, index);
        Changed(window, state);
        // Clearing the selection with -1 answers LB_ERR although it worked, so a caller cannot
        // tell it from a failure by the result.
        return index == -1 ? LB_ERR : index;
    case LB_GETCURSEL:
        return items.Valid(state.caret) ? state.caret : LB_ERR;
    case LB_GETSELCOUNT: {
        if (!IsMultiple(window))
            return LB_ERR;
        int count = 0;
        for (int i = 0; i < items.Count(); ++i)
            count += items.At(i).selected ? 1 : 0;
        return count;
    }
    case LB_GETSELITEMS: {
        if (!IsMultiple(window) || !lParam)
            return LB_ERR;
        auto* out = reinterpret_cast<int*>(lParam);
        int count = 0;
        // Here index is the room in the caller's array, and the loop stops when it is full: with 3
        // rows selected and room for 2, two are written and 2 is answered.
        for (int i = 0; i < items.Count() && count < index; ++i)
            if (items.At(i).selected)
                out[count++] = i;
        return count;
    }
    case LB_SETTABSTOPS: {
        auto* stops = reinterpret_cast<const int*>(lParam);
        // A null array or a count of zero or less gives an empty range, which brings back the
        // default stops. The values are copied, so the caller's array need not outlive the call.
        state.tabStops.assign(stops && index > 0 ? stops : nullptr, stops && index > 0 ? stops + index : nullptr);
        Changed(window, state);
        return TRUE;
    }
    case LB_SETCOLUMNWIDTH:
        state.columnWidth = std::max(index, 1);
        Changed(window, state);
        return 0;
    case LB_GETTOPINDEX:
        return state.top;
    case LB_SETTOPINDEX:
        // Row 0 is accepted in an empty list too, where no index is valid.
        if (!items.Valid(index) && index != 0)
            return LB_ERR;
        state.top = index;
        Changed(window, state);
        return 0;
    case LB_GETITEMHEIGHT:
        return ItemHeight(window);
    case LB_GETITEMRECT:
        if (!items.Valid(index) || !lParam)
            return LB_ERR;
        *reinterpret_cast<RECT*>(lParam) = ItemRect(window, state, index);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT ListBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleControlBasics<ListBoxState>(window, message, wParam, lParam, result, PaintListBox)) {
        // Changed skips the bar while redrawing is off, so the bar catches up here once it is on
        // again, after the shared handling has dealt with the message.
        if (message == WM_SETREDRAW && wParam != 0)
            if (ListBoxState* state = StateOf<ListBoxState>(window))
                UpdateScroll(window, *state);
        return result;
    }
    ListBoxState* state = StateOf<ListBoxState>(window);
    switch (message) {
    case WM_LBUTTONDOWN:
        ClickRow(window, wParam, lParam);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (Style(window) & LBS_NOTIFY)
            NotifyParent(window, LBN_DBLCLK);
        return 0;
    case WM_KEYDOWN:
        // Control+A is tried first; every other key goes to KeyMove, which ignores those that do
        // not move the caret.
        if (!state || !SelectAllKey(window, *state, wParam))
            KeyMove(window, wParam);
        return 0;
    case WM_MOUSEWHEEL:
        if (state) {
            // Turning the wheel away from the user gives a positive delta and shows earlier rows.
            // Each message moves three rows, whatever the size of the delta.
            int rows = GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? -3 : 3;
            state->top = std::clamp(state->top + rows, 0, std::max(0, state->items.Count() - 1));
            Changed(window, *state);
        }
        return 0;
    case WM_CREATE:
        if (state) {
            // Noted once at creation, because hiding the bar can take WS_VSCROLL out of the style
            // that is read later. A list with columns gets no vertical bar.
            state->verticalBar = (Style(window) & WS_VSCROLL) && !(Style(window) & LBS_MULTICOLUMN);
            UpdateScroll(window, *state);
        }
        return 0;
    case WM_SIZE:
        if (state)
            UpdateScroll(window, *state);
        return 0;
    case WM_VSCROLL:
        if (state)
            Scroll(window, *state, wParam);
        return 0;
    case WM_SETFOCUS:
        NotifyParent(window, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifyParent(window, LBN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        break;
    }
    // ListMessage sees only messages between these two constants. A new case there has no effect
    // if its message lies outside them.
    if (state && message >= LB_ADDSTRING && message <= LB_FINDSTRINGEXACT)
        return ListMessage(window, *state, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace Platform::Detail
