/*
 * Keeps a Win32 tree view in step with the items its owner's binding supplies and with the
 * selections of a workflow. OnUpdateUI_Tree compares the new list with the recorded one, deletes
 * and inserts only what changed, then records the result in m_treeItems and refreshes the
 * highlights. Selection updates walk copies of those maps through ShowTreeItemState, while
 * OnNotify_Tree carries clicks the other way, into the workflow. A reader or writer lock guards
 * m_treeItems for each access and is released before window messages go out, since their
 * notifications can need the same lock.
 */
#include "UI/BridgeToWin32/ControlBaseImp.h"

#include "Tools/ReaderLock.h"
#include "Tools/Trace.h"
#include "Tools/WriterLock.h"
#include "UI/IMenu.h"
#include "Workflow/UpdateConsolidationManager.h"

#include <utility>

namespace Tessarin::UI {

namespace {

using TreeItem = IControl::TreeItem;
using TreeList = std::vector<std::pair<int, TreeItem>>;
using TreeNode = ControlBaseImp::TreeNode;
using TreeNodes = std::map<int32_t, TreeNode>;
using TreeHandles = std::map<int32_t, std::pair<int32_t, HTREEITEM>>;
using TreeItems = std::map<int32_t, TreeItem>;

constexpr const char* kTreeStructureError = "UI::ControlImp: Error in tree structure. Parent does not exist.\r\n";
// The parent identifier of an item cut out of a loop of parents: it hangs nowhere, as a missing parent does.
constexpr int32_t kNoParent = -1;
// Bit in a request's mode: when it is set, the request must be selected in the workflow for its
// item to match.
constexpr int kRequiredMode = 4;

// The list as the tree can show it: identifiers name items one to one, so a repeated identifier keeps its first
// item; identifier 0 is the top level itself, not an item.
TreeList TreeListOfDistinctItems(TreeList list)
{
    std::set<int32_t> seen;
    TreeList kept;
    kept.reserve(list.size());
    // The order of the list survives, since siblings under a parent are later shown in that order.
    // Identifiers 3, 0, 3, 5 leave the first 3 and the 5.
    for (auto& entry : list)
        if (entry.first != 0 && seen.insert(entry.first).second)
            kept.push_back(std::move(entry));
    return kept;
}

// Takes an item out of its parent's children; it counts as an item without parent from then on.
void CutTreeNode(TreeNodes& nodes, int32_t id)
{
    // The identifier must already have a node, as the subscript would otherwise create one.
    TreeNode& node = nodes[id];
    auto parent = nodes.find(node.parent);
    if (parent != nodes.end()) {
        auto& children = parent->second.children;
        children.erase(std::remove(children.begin(), children.end(), id), children.end());
    }
    // Cleared last: the old parent is still needed above to find the list of children that names
    // this item.
    node.parent = kNoParent;
}

// Turns the flat list into linked nodes in four passes: create, link, cut loops, compute depths.
// Afterwards every chain of parents ends, which the recursion of ShowTreeItemState relies on.
TreeNodes BuildTreeNodes(const TreeList& list)
{
    // All nodes exist before the first link is made, so an item may be linked to a parent that
    // comes later in the list.
    TreeNodes nodes;
    for (const auto& [id, item] : list)
        nodes[id] = TreeNode{id, item.parent, 1, {}};
    for (const auto& [id, item] : list) {
        if (item.parent == 0)
            continue;
        // An item whose parent is unknown keeps its node and its parent number but enters no list
        // of children, so a walk from the top level does not reach it. A negative parent is
        // accepted without a trace.
        auto parent = nodes.find(item.parent);
        if (parent != nodes.end())
            parent->second.children.push_back(id);
        else if (item.parent > 0)
            Tools::Trace("%s", kTreeStructureError);
    }
    // A loop of parents (A under B, B under A) has no top: its items hang nowhere, and the walks up the parent
    // chains below end.
    std::map<int32_t, int> walked;  // 1 on the current walk, 2 done
    // Each walk climbs from one item until it meets the top, an unknown parent or an item walked
    // before. Cutting changes nodes but neither adds nor removes any, so the iteration stays
    // valid.
    for (const auto& [start, unused] : nodes) {
        std::vector<int32_t> path;
        int32_t at = start;
        while (at > 0 && nodes.count(at) != 0 && walked[at] == 0) {
            walked[at] = 1;
            path.push_back(at);
            at = nodes[at].parent;
        }
        // Ending on an item of the current walk means a loop, which starts at that item's place in
        // the path. With 1 under 2, 2 under 3 and 3 under 2, the path is 1, 2, 3 and the walk
        // returns to 2: items 2 and 3 are cut, while 1 stays under 2.
        if (at > 0 && nodes.count(at) != 0 && walked[at] == 1)
            for (auto loop = std::find(path.begin(), path.end(), at); loop != path.end(); ++loop) {
                Tools::Trace("%s", kTreeStructureError);
                CutTreeNode(nodes, *loop);
            }
        for (int32_t id : path)
            walked[id] = 2;
    }
    // Depths, from the top down along each chain.
    for (auto& [id, node] : nodes) {
        // Collects the ancestors whose depth is still to be computed; a depth above 1 is already
        // final and ends the climb, as does an item without a known parent.
        std::vector<int32_t> chain;
        for (int32_t at = id; nodes.count(at) != 0 && nodes[at].depth == 1 && nodes[at].parent > 0 &&
                              nodes.count(nodes[at].parent) != 0 && chain.size() <= nodes.size();
             at = nodes[at].parent)
            chain.push_back(at);
        // Runs from the highest collected item down, because each depth builds on its parent's.
        // With 1 under 2, 2 under 3 and 3 at the top, the chain is 1, 2: item 2 gets depth 2, then
        // item 1 gets 3.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            nodes[*it].depth = nodes[nodes[*it].parent].depth + 1;
    }
    return nodes;
}

// Where a new item goes among its siblings: after the sibling before it, first when there is none.
HTREEITEM TreeInsertAfter(int32_t id, const TreeNodes& nodes, const std::map<int32_t, HTREEITEM>& placed)
{
    // An item that hangs nowhere has no siblings to be ordered among and goes to the end.
    auto node = nodes.find(id);
    if (node == nodes.end() || node->second.parent == kNoParent)
        return TVI_LAST;
    std::vector<int32_t> siblings;
    // Top-level items are ordered by identifier, the order of the map, whereas children follow the
    // order of the list.
    if (node->second.parent == 0) {
        for (const auto& [other, otherNode] : nodes)
            if (otherNode.parent == 0 && other != 0)
                siblings.push_back(other);
    } else {
        auto parent = nodes.find(node->second.parent);
        if (parent == nodes.end())
            return TVI_LAST;
        siblings = parent->second.children;
    }
    if (siblings.empty())
        return TVI_FIRST;
    auto at = std::find(siblings.begin(), siblings.end(), id);
    int32_t previous = 0;
    if (at == siblings.end())
        previous = siblings.back();
    else if (at == siblings.begin())
        return TVI_FIRST;
    else
        previous = *(at - 1);
    // The sibling before may not be placed yet. If the list holds top-level items 5 and then 3,
    // item 5 goes last because 3 has no handle, and 3 then goes first, which still gives 3, 5.
    auto handle = placed.find(previous);
    return handle != placed.end() ? handle->second : TVI_LAST;
}

// What one pass of the selection display reads: copies of the maps, the workflow and the window.
struct TreeDisplay {
    HWND window;
    Workflow::IWorkflow* workflow;
    TreeHandles handles;
    TreeItems items;
    TreeNodes nodes;
    // Bit 4 updates the selected state of items, bit 2 moves the caret to a focused item.
    int flags;
    // Handles that may receive messages; an empty set means no restriction.
    std::set<HTREEITEM> filter;
};

// Changes only the highlight: the state mask leaves other states, such as expanded, alone, and the
// caret does not move. Several items can therefore appear selected at once.
void SetTreeItemSelected(HWND window, HTREEITEM handle, bool selected)
{
    TVITEMA item{};
    item.mask = TVIF_STATE;
    item.hItem = handle;
    item.state = selected ? TVIS_SELECTED : 0;
    item.stateMask = TVIS_SELECTED;
    SendMessageA(window, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
}

// Visits an item after its children; answers whether it or one of its descendants is highlighted.
bool ShowTreeItemState(const TreeDisplay& display, int32_t id, bool ancestorsSatisfied)
{
    // Identifier 0 stands for the top level and starts the walk; it has no handle or requests of
    // its own.
    if (id == 0) {
        bool highlighted = false;
        // The recursive call stands before the || so that it runs for every child; the other way
        // round, the first highlighted one would stop its later siblings from being refreshed.
        for (const auto& [child, node] : display.nodes)
            if (node.parent == 0 && child != 0)
                highlighted = ShowTreeItemState(display, child, ancestorsSatisfied) || highlighted;
        return highlighted;
    }
    // Lets the reference below bind to an empty list without copying the requests of a recorded
    // item.
    static const std::vector<Workflow::SelectionRequest> kNone;
    auto recorded = display.items.find(id);
    const std::vector<Workflow::SelectionRequest>& requests =
        recorded != display.items.end() ? recorded->second.requests : kNone;
    bool focused = false;
    bool reachedEnd = ancestorsSatisfied;
    // Below an unsatisfied ancestor the workflow is not asked at all: the item can neither match
    // nor take the caret, but is still visited so that an old highlight is cleared.
    if (ancestorsSatisfied)
        for (const Workflow::SelectionRequest& request : requests) {
            if (!focused && display.workflow->IsInFocus(request.GetSet(), request.GetItem()).IsTrue())
                focused = true;
            // Only requests with the required bit can fail the item. The focus check comes first,
            // so a request that fails here can still have marked the item as focused.
            if ((request.GetMode() & kRequiredMode) != 0 &&
                !display.workflow->IsSelected(request.GetSet(), request.GetItem()).IsTrue()) {
                reachedEnd = false;
                break;
            }
        }
    // An item without requests never matches by itself; it passes the answer of its ancestors on
    // to its children.
    const bool matched = !requests.empty() && reachedEnd;
    const bool childrenSatisfied = requests.empty() ? ancestorsSatisfied : reachedEnd;
    bool childHighlighted = false;
    if (auto node = display.nodes.find(id); node != display.nodes.end())
        for (int32_t child : node->second.children)
            childHighlighted = ShowTreeItemState(display, child, childrenSatisfied) || childHighlighted;
    auto handle = display.handles.find(id);
    const HTREEITEM item = handle != display.handles.end() ? handle->second.second : nullptr;
    // The filter limits messages, not the walk: items outside it are still evaluated because their
    // ancestors' highlights depend on them.
    const bool inScope = item != nullptr && (display.filter.empty() || display.filter.count(item) != 0);
    // Only the deepest matching item of a branch is highlighted. If item 1 and its child 2 both
    // match, 2 is highlighted and 1 is cleared, and the true returned for both keeps the ancestors
    // of 1 cleared too.
    const bool highlighted = matched && !childHighlighted;
    if (inScope && (display.flags & 4) != 0)
        SetTreeItemSelected(display.window, item, highlighted);
    if (inScope && focused && (display.flags & 2) != 0)
        SendMessageA(display.window, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    return highlighted || childHighlighted;
}

// The (set, item) pairs of the requests of the item shown at a handle; none for a handle the map does not know.
std::vector<std::pair<Type::SelectionSet, int>> TreeSelections(
    Tools::ProtectWithReaderWriter<ControlBaseImp::TreeItemMap>& map, HTREEITEM handle, const char* caller)
{
    // The pairs are copied under the lock so that callers can call the workflow after it is
    // released.
    std::vector<std::pair<Type::SelectionSet, int>> pairs;
    Tools::ReaderLock lock(&map, caller);
    auto id = map.identifiers.find(handle);
    if (id == map.identifiers.end())
        return pairs;
    if (auto found = map.items.find(id->second); found != map.items.end())
        for (const Workflow::SelectionRequest& request : found->second.requests)
            pairs.emplace_back(request.GetSet(), request.GetItem());
    return pairs;
}

}  // namespace

// Null when the control has no owner, so callers check the result before using it.
const IControl::TreeControlFlow* ControlBaseImp::GetTreeBinding()
{
    IControl* owner = GetOwnerControl();
    return owner != nullptr ? &owner->GetSecondaryControlFlow() : nullptr;
}

void ControlBaseImp::OnUpdateUI_Tree()
{
    const IControl::TreeControlFlow* binding = GetTreeBinding();
    HWND window = GetWindowHandle();
    if (binding == nullptr || window == nullptr)
        return;
    TreeList list;
    // Without items to offer, the binding leaves the tree empty and disabled.
    if (!binding->GetSelectionItems(list)) {
        {
            // The maps are emptied before the control is, so a selection notification sent during
            // the deletion finds no identifier and selects nothing.
            Tools::WriterLock lock(&m_treeItems, "ControlBaseImp::OnUpdateUI_Tree");
            m_treeItems = TreeItemMap();
        }
        Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
        Enable(false);
        return;
    }
    list = TreeListOfDistinctItems(std::move(list));
    // An empty list does not return early: it runs through the steps below, which remove all
    // recorded items.
    Enable(!list.empty());
    // Read after Enable, so that writing the style back at the end keeps what Enable set, and
    // before WM_SETREDRAW, which changes the visible bit of the style.
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    Send(WM_SETREDRAW, FALSE);

    // The sets the items name: their updates come to this implementation on channel 1.
    std::set<Type::SelectionSet> sets;
    for (const auto& entry : list)
        for (const Workflow::SelectionRequest& request : entry.second.requests)
            sets.insert(request.GetSet());
    if (Workflow::IWorkflow* workflow = binding->GetWorkflow(); workflow != nullptr && !sets.empty())
        if (IWindow* self = AsWindow()) {
            auto& listener = static_cast<Workflow::SelectionContextListener&>(*self);
            // A context that is already there is not replaced; a missing one is set before the
            // sets are registered.
            if (listener.GetContext() == nullptr)
                self->SetWorkflow(workflow);
            listener.ListenToChannel1(sets, false, false).IsTrue();
        }

    TreeNodes nodes = BuildTreeNodes(list);

    // What stays: unchanged items whose recorded ancestors are unchanged too.
    std::vector<HTREEITEM> plan;
    std::vector<std::pair<int32_t, HTREEITEM>> removals;
    {
        Tools::ReaderLock lock(&m_treeItems, "ControlBaseImp::OnUpdateUI_Tree");
        // Points into the list, which must not be changed or moved while these pointers are in
        // use.
        std::map<int32_t, const TreeItem*> fresh;
        for (const auto& [id, item] : list)
            fresh[id] = &item;
        auto unchanged = [&](int32_t id) {
            auto recorded = m_treeItems.items.find(id);
            auto now = fresh.find(id);
            return recorded != m_treeItems.items.end() && now != fresh.end() && recorded->second == *now->second;
        };
        std::set<int32_t> retained;
        for (const auto& [id, recorded] : m_treeItems.items) {
            if (!unchanged(id))
                continue;
            // Deleting a tree item also deletes everything below it, so an unchanged item under a
            // changed ancestor has to be inserted again. If 1 has a new text and 2 below it is the
            // same, neither is retained.
            bool keep = true;
            // Ends the climb when the recorded parents form a loop, since these are the numbers
            // from the list, not the cut nodes.
            std::set<int32_t> seen{id};
            for (int32_t at = recorded.parent; keep && at != 0 && seen.insert(at).second;) {
                auto ancestor = m_treeItems.items.find(at);
                if (ancestor == m_treeItems.items.end())
                    break;
                keep = unchanged(at);
                at = ancestor->second.parent;
            }
            if (keep)
                retained.insert(id);
        }
        // The plan runs parallel to the list: a handle means the item stays, null means it has to
        // be inserted.
        for (const auto& entry : list) {
            auto handle = m_treeItems.handles.find(entry.first);
            plan.push_back(retained.count(entry.first) != 0 && handle != m_treeItems.handles.end()
                               ? handle->second.second
                               : nullptr);
        }
        // Covers items that left the list as well as those that changed; the latter are recorded
        // again further down.
        for (const auto& [id, recorded] : m_treeItems.items)
            if (retained.count(id) == 0) {
                auto handle = m_treeItems.handles.find(id);
                removals.emplace_back(id, handle != m_treeItems.handles.end() ? handle->second.second : nullptr);
            }
    }

    for (const auto& removal : removals)
        if (removal.second != nullptr)
            Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(removal.second));

    std::map<int32_t, HTREEITEM> placed;
    std::map<HTREEITEM, int32_t> identifiers;
    std::map<Type::SelectionSet, std::set<HTREEITEM>> handlesBySet;
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& [id, item] = list[i];
        const TreeNode& node = nodes[id];
        const bool hasChildren = !node.children.empty();
        HTREEITEM handle = plan[i];
        if (handle == nullptr) {
            // Only items handled earlier in this loop are found here, so a parent has to precede
            // its children in the list for them to be inserted below it. Otherwise the item goes
            // to the root.
            auto parent = placed.find(node.parent);
            TVINSERTSTRUCTA insert{};
            insert.hParent = parent != placed.end() ? parent->second : TVI_ROOT;
            insert.hInsertAfter = TreeInsertAfter(id, nodes, placed);
            insert.item.mask = TVIF_TEXT | TVIF_CHILDREN;
            // The structure wants a non-const pointer, but on insertion the control only reads the
            // text and keeps its own copy.
            insert.item.pszText = const_cast<char*>(item.text.c_str());
            insert.item.cChildren = hasChildren ? 1 : 0;
            handle = reinterpret_cast<HTREEITEM>(Send(TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
            plan[i] = handle;
        } else {
            // An item can stay the same while its children come or go. If its last child left, the
            // control still reports children and the flag is set to 0, which removes the expand
            // button.
            TVITEMA shown{};
            shown.mask = TVIF_HANDLE | TVIF_CHILDREN;
            shown.hItem = handle;
            Send(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&shown));
            if (hasChildren != (shown.cChildren != 0)) {
                shown.cChildren = hasChildren ? 1 : 0;
                Send(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&shown));
            }
        }
        placed[id] = handle;
        for (const Workflow::SelectionRequest& request : item.requests)
            handlesBySet[request.GetSet()].insert(handle);
        identifiers[handle] = id;
    }

    {
        Tools::WriterLock lock(&m_treeItems, "ControlBaseImp::OnUpdateUI_Tree");
        // Erasing comes first: a changed item is among the removals, so it then counts as absent
        // and is recorded with its new content and handle. Retained items keep their entries.
        for (const auto& removal : removals) {
            m_treeItems.items.erase(removal.first);
            m_treeItems.handles.erase(removal.first);
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& [id, item] = list[i];
            if (m_treeItems.items.count(id) == 0) {
                m_treeItems.items[id] = item;
                m_treeItems.handles[id] = std::make_pair(id, plan[i]);
            }
        }
        // These three maps were built anew for the whole list, so they replace the old ones
        // instead of being merged.
        m_treeItems.identifiers = std::move(identifiers);
        m_treeItems.handlesBySet = std::move(handlesBySet);
        m_treeItems.nodes = std::move(nodes);
    }

    bool highlighted = false;
    // Refreshes highlights on all items without moving the caret. The maps must be stored by now,
    // as the display reads them, and the writer lock released, as the call takes a reader lock.
    UpdateTreeSelectionState(true, highlighted, 4, {});
    Send(WM_SETREDRAW, TRUE);
    // Turning redraw on makes the window visible in its style; restoring the saved style
    // afterwards keeps a hidden control hidden.
    SetWindowLongA(window, GWL_STYLE, style);
}

void ControlBaseImp::UpdateTreeSelectionState(bool ancestorsSatisfied, bool& highlighted, int flags,
                                              const std::set<HTREEITEM>& filter)
{
    const IControl::TreeControlFlow* binding = GetTreeBinding();
    Workflow::IWorkflow* workflow = binding != nullptr ? binding->GetWorkflow() : nullptr;
    // Set before the early return, so the caller gets a defined answer even without a workflow or
    // window.
    highlighted = false;
    if (workflow == nullptr || GetWindowHandle() == nullptr)
        return;
    TreeDisplay display{GetWindowHandle(), workflow, {}, {}, {}, flags, filter};
    {
        Tools::ReaderLock lock(&m_treeItems, "ControlBaseImp::UpdateTreeSelectionState");
        display.handles = m_treeItems.handles;
        display.items = m_treeItems.items;
        display.nodes = m_treeItems.nodes;
    }
    highlighted = ShowTreeItemState(display, 0, ancestorsSatisfied);
}

void ControlBaseImp::OnUpdateSelection_Tree(const Type::SelectionSet& set, int flags)
{
    const IControl::TreeControlFlow* binding = GetTreeBinding();
    Workflow::IWorkflow* workflow = binding != nullptr ? binding->GetWorkflow() : nullptr;
    if (workflow == nullptr || set.IsEmpty())
        return;
    Workflow::UpdateConsolidationManager scope(static_cast<Workflow::SelectionContext*>(workflow));
    Send(WM_SETREDRAW, FALSE);
    TreeDisplay display{GetWindowHandle(), workflow, {}, {}, {}, flags, {}};
    {
        Tools::ReaderLock lock(&m_treeItems, "ControlBaseImp::OnUpdateSelection1");
        // Narrows the messages to the items that name the changed set.
        if (auto found = m_treeItems.handlesBySet.find(set); found != m_treeItems.handlesBySet.end())
            display.filter = found->second;
        display.handles = m_treeItems.handles;
        display.items = m_treeItems.items;
        display.nodes = m_treeItems.nodes;
    }
    ShowTreeItemState(display, 0, true);
    Send(WM_SETREDRAW, TRUE);
}

void ControlBaseImp::SelectParent(HTREEITEM item, const std::set<Type::SelectionSet>& covered)
{
    const IControl::TreeControlFlow* binding = GetTreeBinding();
    Workflow::IWorkflow* workflow = binding != nullptr ? binding->GetWorkflow() : nullptr;
    auto parent = reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)));
    if (workflow == nullptr || parent == nullptr)
        return;
    Workflow::UpdateConsolidationManager scope(static_cast<Workflow::SelectionContext*>(workflow));
    const std::vector<std::pair<Type::SelectionSet, int>> pairs =
        TreeSelections(m_treeItems, parent, "ControlBaseImp::SelectParent");
    // Sets named by a nearer item win over those of its ancestors. If the chosen item names A, its
    // parent A and B, and its grandparent B and C, the grandparent selects only C and the parent
    // only B.
    std::set<Type::SelectionSet> coveredHere = covered;
    for (const auto& pair : pairs)
        coveredHere.insert(pair.first);
    // Recursion before selection makes the topmost ancestor select first; it ends at an item
    // without parent.
    SelectParent(parent, coveredHere);
    for (const auto& [set, selected] : pairs)
        if (covered.count(set) == 0)
            workflow->Select(set, selected, true).IsTrue();
}

// Drops the handles but keeps the items recorded. ShowTreeItemState sends no message for an item
// with a null handle.
void ControlBaseImp::ResetTreeHandles()
{
    Tools::WriterLock lock(&m_treeItems, "ControlBaseImp::ResetTreeHandles");
    for (auto& entry : m_treeItems.handles)
        entry.second.second = nullptr;
}

bool ControlBaseImp::OnNotify_Tree(NMHDR* header)
{
    const IControl::TreeControlFlow* binding = GetTreeBinding();
    Workflow::IWorkflow* workflow = binding != nullptr ? binding->GetWorkflow() : nullptr;
    if (workflow == nullptr)
        return false;
    if (header->code == TVN_SELCHANGED) {
        Workflow::UpdateConsolidationManager scope(static_cast<Workflow::SelectionContext*>(workflow));
        Send(WM_SETREDRAW, FALSE);
        const HTREEITEM chosen = reinterpret_cast<const NMTREEVIEWA*>(header)->itemNew.hItem;
        const std::vector<std::pair<Type::SelectionSet, int>> pairs =
            TreeSelections(m_treeItems, chosen, "ControlBaseImp::OnNotify");
        std::set<Type::SelectionSet> covered;
        for (const auto& pair : pairs)
            covered.insert(pair.first);
        // The ancestors are selected before the chosen item, with its own sets left out, whether
        // the selection is toggled or replaced below.
        SelectParent(chosen, covered);
        if (IsKeyMaskSet(1) || IsKeyMaskSet(2)) {
            for (const auto& [set, item] : pairs)
                workflow->ToggleSelection(set, item).IsTrue();
        } else {
            // Clearing and selecting are separate loops because two pairs can share a set: with
            // items 3 and 5 of one set, a single loop would clear 3 again when it came to 5.
            for (const auto& pair : pairs)
                workflow->UnSelectAll(pair.first, true, true).IsTrue();
            for (const auto& [set, item] : pairs)
                workflow->Select(set, item, true).IsTrue();
        }
        Send(WM_SETREDRAW, TRUE);
        return true;
    }
    if (header->code == NM_RCLICK) {
        const DWORD position = GetMessagePos();
        // The signed casts keep positions left of or above the primary monitor negative: 0xFFF6
        // becomes -10, not 65526. The hit test below expects client coordinates.
        POINT point{static_cast<int16_t>(LOWORD(position)), static_cast<int16_t>(HIWORD(position))};
        ::ScreenToClient(GetWindowHandle(), &point);
        TVHITTESTINFO hit{point, 0, nullptr};
        const auto item = reinterpret_cast<HTREEITEM>(Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        Menu menu;
        bool found = false;
        {
            Tools::ReaderLock lock(&m_treeItems, "ControlBaseImp::OnNotify");
            // A click beside the items gives a null handle and opens no menu.
            auto id = item != nullptr ? m_treeItems.identifiers.find(item) : m_treeItems.identifiers.end();
            if (id != m_treeItems.identifiers.end())
                if (auto entry = m_treeItems.items.find(id->second); entry != m_treeItems.items.end()) {
                    // The menu is copied out so that it can be opened after the lock is released.
                    menu = entry->second.menu;
                    found = true;
                }
        }
        if (found)
            PopupMenu(dynamic_cast<IMenu*>(menu.GetBridge()), Tools::Vector2D<int>(point.x, point.y));
        return false;
    }
    return false;
}

}  // namespace Tessarin::UI
