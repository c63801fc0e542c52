// "SysTreeView32": items under items, each row indented by its depth; rows of collapsed items stay hidden.

#include "ControlProcedures.h"
#include "ControlSupport.h"

#include "Platform/CommCtrl.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace Platform::Detail {

namespace {

// Keeps a tree of items in a map keyed by integer handles, with sibling order held in child lists.
// VisibleRows flattens the expanded part into a list of rows, and painting, hit testing, scrolling
// and vertical keyboard moves work on that list, which is built afresh for each use. The first row
// shown is an index into it, so insertion, deletion and expansion end in Changed, which brings the
// index back into range, updates the scroll bar and redraws. Selection and expansion notify the
// parent through WM_NOTIFY, and the parent can refuse a selection beforehand.
constexpr int RowHeight = 18;
constexpr int Indent = 16;

// A link between two items is stored twice, as parent here and as an entry in the parent's
// children, so both must change together.
struct TreeNode {
    UINT_PTR parent = 0;  // 0: a top-level item
    std::vector<UINT_PTR> children;
    std::string text;
    UINT state = 0;
    // The caller's word that the item has children, even if none are inserted yet; it is enough to
    // show a button.
    int childrenFlag = 0;
    // The caller's own value, stored and handed back without being interpreted.
    LPARAM data = 0;
};

struct TreeState : ControlState {
    std::map<UINT_PTR, TreeNode> nodes;
    std::vector<UINT_PTR> top;
    // Starts at 1 because 0 stands for no item. Clearing the tree does not reset it, so an old
    // handle does not come to name a newer item.
    UINT_PTR nextHandle = 1;
    // Handle of the selected item, or 0 for none. Select changes it together with the
    // TVIS_SELECTED bits.
    UINT_PTR caret = 0;
    // Index into VisibleRows of the row drawn at the top, not a handle.
    int firstRow = 0;
};

struct Row {
    UINT_PTR item;
    int depth;
};

// The HTREEITEM holds the map key as its pointer value; it is not an address and must not be
// dereferenced.
UINT_PTR Key(HTREEITEM item)
{
    return reinterpret_cast<UINT_PTR>(item);
}

HTREEITEM Handle(UINT_PTR key)
{
    return reinterpret_cast<HTREEITEM>(key);
}

// Gives null for 0 and for handles no longer in the map, so callers use it to validate a handle
// from a message.
TreeNode* Find(TreeState& state, UINT_PTR item)
{
    auto found = state.nodes.find(item);
    return found == state.nodes.end() ? nullptr : &found->second;
}

// The parent must be 0 or an existing item, because operator[] would otherwise add an empty node
// for it.
std::vector<UINT_PTR>& SiblingsOf(TreeState& state, UINT_PTR parent)
{
    return parent ? state.nodes[parent].children : state.top;
}

bool ShowsButton(HWND window, const TreeNode& node)
{
    return (GetWindowLongA(window, GWL_STYLE) & TVS_HASBUTTONS) && (node.childrenFlag || !node.children.empty());
}

// Lists an item directly before its children. If A is expanded and holds B and C, and D follows A,
// the rows are A at depth 0, B and C at depth 1, then D at depth 0. A collapsed item's descendants
// are skipped but keep their own expanded bits, so reopening it restores the earlier view.
void AddRows(TreeState& state, const std::vector<UINT_PTR>& items, int depth, std::vector<Row>& rows)
{
    for (UINT_PTR item : items) {
        rows.push_back({item, depth});
        const TreeNode& node = state.nodes[item];
        if (node.state & TVIS_EXPANDED)
            AddRows(state, node.children, depth + 1, rows);
    }
}

std::vector<Row> VisibleRows(TreeState& state)
{
    std::vector<Row> rows;
    AddRows(state, state.top, 0, rows);
    return rows;
}

int VisibleRowCount(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    // Counts whole rows: a client height of 100 gives 5. The minimum of 1 keeps page scrolling
    // moving in a very low window.
    return std::max(1, static_cast<int>(client.bottom) / RowHeight);
}

// Keeps the first row shown within the rows there are and tells a WS_VSCROLL bar where it is.
void UpdateScroll(HWND window, TreeState& state)
{
    int total = static_cast<int>(VisibleRows(state).size());
    int shown = VisibleRowCount(window);
    // With 20 rows and 5 shown, the first row can be at most 15. This comes before the style test
    // so that a tree without a scroll bar is kept in range too.
    state.firstRow = std::clamp(state.firstRow, 0, std::max(0, total - shown));
    if (!(GetWindowLongA(window, GWL_STYLE) & WS_VSCROLL))
        return;
    // A range ending at total - 1 with a page of the shown rows lets the thumb reach total -
    // shown, the same limit as the clamp above.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, total - 1),
                    static_cast<UINT>(shown), state.firstRow, 0};
    SetScrollInfo(window, SB_VERT, &info, TRUE);
}

// After a change of rows: the bar follows and the tree is drawn again.
void Changed(HWND window, TreeState& state)
{
    UpdateScroll(window, state);
    Redraw(window);
}

// Accepts a row outside the list, since Changed clamps it; callers rely on this and pass unchecked
// sums.
void ScrollTo(HWND window, TreeState& state, int firstRow)
{
    state.firstRow = firstRow;
    Changed(window, state);
}

// Scrolls just enough for the item's row to show.
void Reveal(HWND window, TreeState& state, UINT_PTR item)
{
    std::vector<Row> rows = VisibleRows(state);
    auto at = std::find_if(rows.begin(), rows.end(), [item](const Row& row) { return row.item == item; });
    // An item under a collapsed parent has no row, so there is nothing to scroll to.
    if (at == rows.end())
        return;
    int index = static_cast<int>(at - rows.begin());
    int shown = VisibleRowCount(window);
    // A row already in view causes no scrolling. With 5 rows shown from row 0, row 7 gives 7 - 5 +
    // 1 = 3, which puts it at the bottom.
    if (index < state.firstRow)
        ScrollTo(window, state, index);
    else if (index >= state.firstRow + shown)
        ScrollTo(window, state, index - shown + 1);
}

// Room left of the top-level items for their buttons.
int RootIndent(HWND window)
{
    return (GetWindowLongA(window, GWL_STYLE) & TVS_LINESATROOT) ? Indent : 0;
}

void PaintTree(HWND window, HDC dc)
{
    TreeState* state = StateOf<TreeState>(window);
    if (!state)
        return;
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    std::vector<Row> rows = VisibleRows(*state);
    for (size_t i = static_cast<size_t>(std::max(0, state->firstRow)); i < rows.size(); ++i) {
        int y = (static_cast<int>(i) - state->firstRow) * RowHeight;
        if (y >= client.bottom)
            break;
        const TreeNode& node = state->nodes[rows[i].item];
        // HitTest computes the same x; the two must agree or clicks would miss the drawn buttons
        // and labels.
        int x = RootIndent(window) + rows[i].depth * Indent;
        if (ShowsButton(window, node)) {
            // An 8 by 8 box in the indent column left of the label. Without TVS_LINESATROOT a
            // top-level item has x = 0, so its box runs from -12 to -4 and is clipped away.
            RECT box{x - Indent + 4, y + 5, x - 4, y + RowHeight - 5};
            FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
            RECT across{box.left + 2, y + RowHeight / 2 - 1, box.right - 2, y + RowHeight / 2};
            FillRect(dc, &across, GetSysColorBrush(COLOR_WINDOWTEXT));
            // The horizontal bar alone reads as a minus for an expanded item; the vertical one
            // turns it into a plus.
            if (!(node.state & TVIS_EXPANDED)) {
                int middle = (box.left + box.right) / 2;
                RECT down{middle - 1, box.top + 2, middle, box.bottom - 2};
                FillRect(dc, &down, GetSysColorBrush(COLOR_WINDOWTEXT));
            }
        }
        SIZE extent{};
        GetTextExtentPoint32A(dc, node.text.c_str(), static_cast<int>(node.text.size()), &extent);
        // The 4 extra pixels become 2 on either side, because the text is centred.
        RECT label{x, y, x + extent.cx + 4, y + RowHeight};
        bool selected = node.state & TVIS_SELECTED;
        if (selected)
            FillRect(dc, &label, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        DrawTextA(dc, node.text.c_str(), -1, &label, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    }
}

// For 0 or an unknown handle, state and lParam stay zero. Text is left out of the mask, so a
// parent that wants it has to ask with TVM_GETITEMA.
TVITEMA Describe(TreeState& state, UINT_PTR item)
{
    TVITEMA described{};
    described.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    described.hItem = Handle(item);
    if (TreeNode* node = Find(state, item)) {
        described.state = node->state;
        described.lParam = node->data;
    }
    return described;
}

// Sends the address of the header, so it must be the first member of the larger notification
// structure for the parent to reach the rest. Without a parent the result is 0, which Select takes
// as consent.
LRESULT Notify(HWND window, NMHDR& header, UINT code)
{
    header.hwndFrom = window;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window));
    header.code = code;
    HWND parent = GetParent(window);
    return parent ? SendMessageA(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
}

// Moves the caret; the parent may refuse through TVN_SELCHANGINGA, and hears TVN_SELCHANGEDA after.
bool Select(HWND window, TreeState& state, UINT_PTR item, UINT action)
{
    // Handle 0 passes this test and clears the selection.
    if (item && !Find(state, item))
        return false;
    // Selecting the current caret again succeeds without notifications or scrolling.
    if (item == state.caret)
        return true;
    NMTREEVIEWA notice{};
    notice.action = action;
    notice.itemOld = Describe(state, state.caret);
    notice.itemNew = Describe(state, item);
    // Asked before anything is changed, so a refusal needs no undoing.
    if (Notify(window, notice.hdr, TVN_SELCHANGINGA))
        return false;
    // With no earlier caret Find gives null and there is no bit to clear.
    if (TreeNode* old = Find(state, state.caret))
        old->state &= ~TVIS_SELECTED;
    state.caret = item;
    if (TreeNode* taken = Find(state, item))
        taken->state |= TVIS_SELECTED;
    // Described again so that the second notification shows TVIS_SELECTED on the new item; itemOld
    // keeps the state from before the move.
    notice.itemNew = Describe(state, item);
    Notify(window, notice.hdr, TVN_SELCHANGEDA);
    Reveal(window, state, item);
    Redraw(window);
    return true;
}

// Returns true only if the expanded bit really changed. KeyDown depends on that to decide between
// expanding or collapsing and moving the caret.
bool Expand(HWND window, TreeState& state, UINT_PTR item, WPARAM how)
{
    TreeNode* node = Find(state, item);
    if (!node)
        return false;
    UINT before = node->state;
    // TVE_TOGGLE is made of the collapse and expand bits together, so it has to be tested before
    // either of them.
    if ((how & 3) == TVE_TOGGLE)
        node->state ^= TVIS_EXPANDED;
    else if (how & TVE_EXPAND)
        node->state |= TVIS_EXPANDED;
    else if (how & TVE_COLLAPSE)
        node->state &= ~TVIS_EXPANDED;
    if (node->state == before)
        return false;
    NMTREEVIEWA notice{};
    // Passed on as received: after a toggle, the parent learns from itemNew.state whether the item
    // is now open or closed.
    notice.action = static_cast<UINT>(how);
    notice.itemNew = Describe(state, item);
    Notify(window, notice.hdr, TVN_ITEMEXPANDEDA);
    Changed(window, state);
    return true;
}

LRESULT Insert(HWND window, TreeState& state, const TVINSERTSTRUCTA* insert)
{
    if (!insert)
        return 0;
    // TVI_ROOT and a null parent both mean the top level, stored as 0.
    UINT_PTR parent = (insert->hParent == TVI_ROOT || !insert->hParent) ? 0 : Key(insert->hParent);
    if (parent && !Find(state, parent))
        return 0;
    UINT_PTR handle = state.nextHandle++;
    TreeNode node;
    node.parent = parent;
    const TVITEMA& item = insert->item;
    if ((item.mask & TVIF_TEXT) && item.pszText)
        node.text = item.pszText;
    if (item.mask & TVIF_STATE)
        node.state = item.state & item.stateMask & ~TVIS_SELECTED;
    if (item.mask & TVIF_CHILDREN)
        node.childrenFlag = item.cChildren;
    if (item.mask & TVIF_PARAM)
        node.data = item.lParam;
    // Copied before the node is moved into the map, as the sorted insertion below still compares
    // against it.
    std::string text = node.text;
    state.nodes[handle] = std::move(node);
    std::vector<UINT_PTR>& siblings = SiblingsOf(state, parent);
    auto at = siblings.end();
    if (insert->hInsertAfter == TVI_FIRST) {
        at = siblings.begin();
    } else if (insert->hInsertAfter == TVI_SORT) {
        // Goes before the first sibling with a greater text, so B lands between A and C, and an
        // equal text goes after those already there. The comparison is by character value, so case
        // matters, and the order is right only if the siblings are already sorted.
        at = std::find_if(siblings.begin(), siblings.end(),
                          [&](UINT_PTR other) { return state.nodes[other].text > text; });
    } else if (insert->hInsertAfter != TVI_LAST) {
        auto after = std::find(siblings.begin(), siblings.end(), Key(insert->hInsertAfter));
        if (after != siblings.end())
            at = after + 1;  // a handle that is no sibling puts the item last
    }
    siblings.insert(at, handle);
    Changed(window, state);
    return static_cast<LRESULT>(handle);
}

// Removes an item and all its descendants from the map but leaves the parent's child list alone;
// Delete takes the handle out of that list first.
void Erase(TreeState& state, UINT_PTR item)
{
    TreeNode* node = Find(state, item);
    if (!node)
        return;
    // Walks a copy, so the loop does not depend on the node while the recursion erases map
    // entries.
    for (UINT_PTR child : std::vector<UINT_PTR>(node->children))
        Erase(state, child);
    // The caret may lie anywhere in the removed subtree; it is dropped without a selection
    // notification.
    if (state.caret == item)
        state.caret = 0;
    state.nodes.erase(item);
}

LRESULT Delete(HWND window, TreeState& state, HTREEITEM item)
{
    // A null handle or TVI_ROOT empties the whole tree.
    if (!item || item == TVI_ROOT) {
        state.nodes.clear();
        state.top.clear();
        state.caret = 0;
        state.firstRow = 0;
        Changed(window, state);
        return TRUE;
    }
    TreeNode* node = Find(state, Key(item));
    if (!node)
        return FALSE;
    std::vector<UINT_PTR>& siblings = SiblingsOf(state, node->parent);
    // Must come before Erase, which destroys the node that names the parent. A handle left in the
    // list would make AddRows recreate it as an empty node through operator[]. The search succeeds
    // because an item in the map is also in its parent's list.
    siblings.erase(std::find(siblings.begin(), siblings.end(), Key(item)));
    Erase(state, Key(item));
    Changed(window, state);
    return TRUE;
}

LRESULT GetItem(TreeState& state, TVITEMA* item)
{
    TreeNode* node = item ? Find(state, Key(item->hItem)) : nullptr;
    if (!node)
        return FALSE;
    if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        // The buffer size includes the terminator: "Hello" into a buffer of 4 gives "Hel" and a
        // zero.
        size_t count = std::min(node->text.size(), static_cast<size_t>(item->cchTextMax - 1));
        std::memcpy(item->pszText, node->text.data(), count);
        item->pszText[count] = '\0';
    }
    // A zero stateMask is taken as a request for all bits.
    if (item->mask & TVIF_STATE)
        item->state = node->state & (item->stateMask ? item->stateMask : ~0u);
    // Reports at least 1 if the item has children or its flag is set, so a flag of -1 also comes
    // back as 1.
    if (item->mask & TVIF_CHILDREN)
        item->cChildren = node->childrenFlag || !node->children.empty() ? std::max(1, node->childrenFlag) : 0;
    if (item->mask & TVIF_PARAM)
        item->lParam = node->data;
    return TRUE;
}

LRESULT SetItem(HWND window, TreeState& state, const TVITEMA* item)
{
    TreeNode* node = item ? Find(state, Key(item->hItem)) : nullptr;
    if (!node)
        return FALSE;
    if ((item->mask & TVIF_TEXT) && item->pszText)
        node->text = item->pszText;
    // Bits outside stateMask keep their value, so a mask of TVIS_EXPANDED alone leaves the
    // selected bit as it was.
    if (item->mask & TVIF_STATE)
        node->state = (node->state & ~item->stateMask) | (item->state & item->stateMask);
    if (item->mask & TVIF_CHILDREN)
        node->childrenFlag = item->cChildren;
    if (item->mask & TVIF_PARAM)
        node->data = item->lParam;
    Redraw(window);
    return TRUE;
}

UINT_PTR Sibling(TreeState& state, UINT_PTR item, int step)
{
    TreeNode* node = Find(state, item);
    if (!node)
        return 0;
    std::vector<UINT_PTR>& siblings = SiblingsOf(state, node->parent);
    // Stepping by -1 from the first sibling gives index -1, and the range test below turns that
    // into 0, no item.
    auto at = std::find(siblings.begin(), siblings.end(), item) - siblings.begin() + step;
    return at >= 0 && at < static_cast<std::ptrdiff_t>(siblings.size()) ? siblings[static_cast<size_t>(at)] : 0;
}

// Moves in display order across levels: after the last row of an expanded item's subtree comes the
// next row further out. Rows scrolled out of view count as visible here; an item under a collapsed
// parent has no neighbour.
UINT_PTR VisibleNeighbour(TreeState& state, UINT_PTR item, int step)
{
    std::vector<Row> rows = VisibleRows(state);
    auto at = std::find_if(rows.begin(), rows.end(), [item](const Row& row) { return row.item == item; });
    if (at == rows.end())
        return 0;
    std::ptrdiff_t index = at - rows.begin() + step;
    return index >= 0 && index < static_cast<std::ptrdiff_t>(rows.size()) ? rows[static_cast<size_t>(index)].item : 0;
}

UINT_PTR NextItem(TreeState& state, WPARAM which, UINT_PTR item)
{
    switch (which) {
    case TVGN_ROOT:
        return state.top.empty() ? 0 : state.top.front();
    case TVGN_NEXT:
        return Sibling(state, item, 1);
    case TVGN_PREVIOUS:
        return Sibling(state, item, -1);
    case TVGN_PARENT:
        // Find goes first because operator[] on an unknown handle would add a node.
        return Find(state, item) ? state.nodes[item].parent : 0;
    case TVGN_CHILD: {
        if (!item || Handle(item) == TVI_ROOT)
            return state.top.empty() ? 0 : state.top.front();
        TreeNode* node = Find(state, item);
        return node && !node->children.empty() ? node->children.front() : 0;
    }
    case TVGN_CARET:
        return state.caret;
    case TVGN_FIRSTVISIBLE: {
        std::vector<Row> rows = VisibleRows(state);
        // The comparison covers an empty tree, where firstRow is 0 but there is no row.
        return state.firstRow < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(state.firstRow)].item : 0;
    }
    case TVGN_NEXTVISIBLE:
        return VisibleNeighbour(state, item, 1);
    case TVGN_PREVIOUSVISIBLE:
        return VisibleNeighbour(state, item, -1);
    default:
        return 0;
    }
}

// The item under a client point and which part of its row.
UINT_PTR HitTest(HWND window, TreeState& state, POINT point, UINT& flags)
{
    RECT client;
    GetClientRect(window, &client);
    flags = TVHT_NOWHERE;
    if (point.y < 0 || point.x < 0 || point.x >= client.right)
        return 0;
    std::vector<Row> rows = VisibleRows(state);
    // With first row 3, y = 40 falls in the third row shown, 3 + 40 / 18 = 5.
    int index = state.firstRow + point.y / RowHeight;
    if (point.y >= client.bottom || index >= static_cast<int>(rows.size())) {
        flags = point.y >= client.bottom ? TVHT_BELOW : TVHT_NOWHERE;
        return 0;
    }
    const Row& row = rows[static_cast<size_t>(index)];
    int x = RootIndent(window) + row.depth * Indent;
    // Everything right of the label's start counts as label, even beyond the end of the text.
    if (point.x >= x)
        flags = TVHT_ONITEMLABEL;
    else if (point.x >= x - Indent && ShowsButton(window, state.nodes[row.item]))
        flags = TVHT_ONITEMBUTTON;
    else
        flags = TVHT_ONITEMINDENT;
    return row.item;
}

LRESULT ItemRect(HWND window, TreeState& state, LPARAM lParam)
{
    auto* rect = reinterpret_cast<RECT*>(lParam);
    if (!rect)
        return FALSE;
    UINT_PTR item = 0;
    // The message passes the item's handle in the first bytes of the rectangle that will take the
    // answer, so it has to be read before the result is written.
    std::memcpy(&item, rect, sizeof item);
    std::vector<Row> rows = VisibleRows(state);
    auto at = std::find_if(rows.begin(), rows.end(), [item](const Row& row) { return row.item == item; });
    if (at == rows.end())
        return FALSE;
    RECT client;
    GetClientRect(window, &client);
    // A row scrolled out above gets a negative top: row 2 with first row 5 gives -54.
    int top = (static_cast<int>(at - rows.begin()) - state.firstRow) * RowHeight;
    *rect = RECT{0, top, client.right, top + RowHeight};
    return TRUE;
}

// The first row after a scroll-bar action.
int ScrolledRow(HWND window, const TreeState& state, WORD code, int thumb)
{
    int shown = VisibleRowCount(window);
    switch (code) {
    case SB_LINEUP:
        return state.firstRow - 1;
    case SB_LINEDOWN:
        return state.firstRow + 1;
    case SB_PAGEUP:
        return state.firstRow - shown;
    case SB_PAGEDOWN:
        return state.firstRow + shown;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        return thumb;
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        // Far beyond the last row; ScrollTo's clamp turns it into the last full page.
        return INT32_MAX / 2;
    default:
        return state.firstRow;
    }
}

void Click(HWND window, TreeState& state, LPARAM lParam, bool twice)
{
    SetFocus(window);
    UINT flags = 0;
    UINT_PTR item = HitTest(window, state, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, flags);
    // A click on the button toggles the item and ends there, without moving the caret or sending a
    // click notification.
    if (item && flags == TVHT_ONITEMBUTTON) {
        Expand(window, state, item, TVE_TOGGLE);
        return;
    }
    // The caret moves before NM_CLICK goes out, so the parent already sees the new selection if it
    // was accepted.
    if (item && flags == TVHT_ONITEMLABEL)
        Select(window, state, item, TVC_BYMOUSE);
    NMHDR header{};
    Notify(window, header, twice ? NM_DBLCLK : NM_CLICK);
    // Reached for a double click on a label or indent; the button case has already returned.
    if (twice && item)
        Expand(window, state, item, TVE_TOGGLE);
}

void KeyDown(HWND window, TreeState& state, int key)
{
    UINT_PTR caret = state.caret;
    UINT_PTR target = 0;
    if (key == VK_UP)
        target = caret ? VisibleNeighbour(state, caret, -1) : NextItem(state, TVGN_ROOT, 0);
    else if (key == VK_DOWN)
        target = caret ? VisibleNeighbour(state, caret, 1) : NextItem(state, TVGN_ROOT, 0);
    else if (key == VK_LEFT && caret && !Expand(window, state, caret, TVE_COLLAPSE))
        target = state.nodes[caret].parent;
    else if (key == VK_RIGHT && caret && !Expand(window, state, caret, TVE_EXPAND))
        target = NextItem(state, TVGN_CHILD, caret);
    if (target)
        Select(window, state, target, TVC_BYKEYBOARD);
}

}  // namespace

LRESULT TreeViewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleControlBasics<TreeState>(window, message, wParam, lParam, result, PaintTree))
        return result;
    TreeState* state = StateOf<TreeState>(window);
    if (!state)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case TVM_INSERTITEMA:
        return Insert(window, *state, reinterpret_cast<const TVINSERTSTRUCTA*>(lParam));
    case TVM_DELETEITEM:
        return Delete(window, *state, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_EXPAND:
        return Expand(window, *state, static_cast<UINT_PTR>(lParam), wParam);
    case TVM_GETITEMRECT:
        return ItemRect(window, *state, lParam);
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(state->nodes.size());
    case TVM_GETNEXTITEM:
        return static_cast<LRESULT>(NextItem(*state, wParam, static_cast<UINT_PTR>(lParam)));
    case TVM_SELECTITEM:
        // Other selection kinds, such as scrolling an item to the top, are answered with FALSE.
        if (wParam == TVGN_CARET)
            return Select(window, *state, static_cast<UINT_PTR>(lParam), TVC_UNKNOWN);
        return FALSE;
    case TVM_GETITEMA:
        return GetItem(*state, reinterpret_cast<TVITEMA*>(lParam));
    case TVM_SETITEMA:
        return SetItem(window, *state, reinterpret_cast<const TVITEMA*>(lParam));
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!info)
            return 0;
        info->hItem = Handle(HitTest(window, *state, info->pt, info->flags));
        return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_ENSUREVISIBLE: {
        TreeNode* node = Find(*state, static_cast<UINT_PTR>(lParam));
        // An item has a row only if all its ancestors are expanded, so they are opened before
        // Reveal looks for it. This sends no expansion notifications.
        for (UINT_PTR parent = node ? node->parent : 0; parent; parent = state->nodes[parent].parent)
            state->nodes[parent].state |= TVIS_EXPANDED;
        if (node)
            Reveal(window, *state, static_cast<UINT_PTR>(lParam));
        // Reveal does nothing for a row already in view, but opened ancestors still change the row
        // count and the scroll bar.
        Changed(window, *state);
        return node != nullptr;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        Click(window, *state, lParam, message == WM_LBUTTONDBLCLK);
        return 0;
    case WM_RBUTTONDOWN: {
        NMHDR header{};
        Notify(window, header, NM_RCLICK);
        return 0;
    }
    case WM_MOUSEWHEEL:
        // One wheel notch of 120 moves 120 / 40 = 3 rows; turning forward is positive and goes up,
        // hence the subtraction.
        ScrollTo(window, *state, state->firstRow - GET_WHEEL_DELTA_WPARAM(wParam) / 40);
        return 0;
    case WM_VSCROLL:
        ScrollTo(window, *state, ScrolledRow(window, *state, LOWORD(wParam), static_cast<short>(HIWORD(wParam))));
        return 0;
    case WM_SIZE:
        // A taller window may fit more rows, so the first row can have to move back and the scroll
        // bar's page changes.
        Changed(window, *state);
        return 0;
    case WM_KEYDOWN:
        KeyDown(window, *state, static_cast<int>(wParam));
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace Platform::Detail
