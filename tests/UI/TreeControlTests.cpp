/*
 * Checks a native tree control that is filled from a workflow's item list. The fixture hands a
 * list to the workflow object, makes the control over it and then calls the control's data-change
 * hook. A window procedure in front of the tree's own counts the insert and delete messages of
 * that refresh, so a test can tell a kept item from a reinserted one. Shape() reads the native
 * tree back as text and records each label's handle, so it has to run before a handle is looked
 * up. The last test needs no window.
 */
#include "ControlFixture.h"
#include "TraceRecorder.h"

#include "App/Resource.h"
#include "Platform/Menus.h"
#include "Workflow/IDataSelectionAccess.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

TESSARIN_SELECTION_SET(TreeScreen, Items)
TESSARIN_SELECTION_SET(TreeScreen, Refresh)
TESSARIN_SELECTION_SET(TreeScreen, First)
TESSARIN_SELECTION_SET(TreeScreen, Second)
TESSARIN_COMMAND(TreeScreen, Inspect, "Inspect", "Inspect")

using namespace UITest;

namespace {

using Tessarin::Workflow::SelectionRequest;
using TreeItem = IControl::TreeItem;
using TreeList = std::vector<std::pair<int, TreeItem>>;
using UITest::ControlTest;
using UITest::PlainControl;

// Request mode for an item that matches only while its selection is present; with mode 1 alone it
// matches regardless, as the last highlight case shows.
constexpr int kRequired = 1 | 4;

// A workflow that lists the tree items the test gives it, with two sets the items select in.
class TreeScreen : public Tessarin::Workflow::IWorkflow,
                   public Tessarin::Workflow::IDataSelectionAccess<IControl::TreeItem> {
public:
    using IWorkflow::GetSelectionItems;

    // The sets exist before a control is attached, because the fixture's flow names Items and
    // Refresh and the tests select in First and Second.
    TreeScreen()
    {
        for (const SelectionSet& set : {SelectionSet_TreeScreen::First(), SelectionSet_TreeScreen::Second(),
                                        SelectionSet_TreeScreen::Items(), SelectionSet_TreeScreen::Refresh()})
            CreateSelectionSet(set, false, -1, false, false).IsTrue();
    }
    bool BuildLayout(Tessarin::UI::IWindow*) override { return true; }
    // The answer depends on neither the set nor the item, so tests can select ids such as 5 that
    // no list contains.
    int GetSelectionStateHook(const SelectionSet&, int, bool*) override { return 1; }
    // The set is ignored: whichever one is asked for, the answer is the list last given to
    // SetItems().
    bool GetSelectionItems(SelectionContextState&, const SelectionSet&, TreeList& out) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Returns before the copy, so the caller's list stays as it was. This differs from an
        // empty list, which is copied and reported as a success.
        if (fails)
            return false;
        out = m_items;
        return true;
    }
    void SetItems(const TreeList& items)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items = items;
    }
    std::vector<int> Selected(const SelectionSet& set) { return UITest::SelectedItems(*this, set); }

    bool fails = false;

private:
    std::mutex m_mutex;
    TreeList m_items;
};

// Builds the second half of a list entry. The item's own id is the first half of the pair, and
// parent is the id of another entry, or 0 for the top level.
TreeItem Item(int32_t parent, const std::string& text, std::vector<SelectionRequest> requests = {})
{
    TreeItem item;
    item.parent = parent;
    item.text = text;
    item.requests = std::move(requests);
    return item;
}

// Counts the insertions and deletions a tree window is sent, in front of its procedures.
std::map<HWND, WNDPROC> g_treeProcedures;
// Both counts cover the latest Refresh() only, since it zeroes them before it tells the control of
// the change.
int g_treeInserts = 0;
int g_treeDeletes = 0;

// Counts messages, not items: deleting an item takes its whole subtree along but adds one. The
// count goes up before the message is forwarded, whatever the tree then answers.
LRESULT CountTreeChanges(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == TVM_INSERTITEM)
        ++g_treeInserts;
    if (message == TVM_DELETEITEM)
        ++g_treeDeletes;
    return CallWindowProcA(g_treeProcedures[window], window, message, wParam, lParam);
}

class TreeControl : public ControlTest {
protected:
    void TearDown() override
    {
        tree.Destroy();
        g_treeProcedures.clear();
        ControlTest::TearDown();
    }

    void MakeTree(const TreeList& items)
    {
        // The list is in place before the control is made, so the first fill already finds it.
        trees.SetItems(items);
        IControl::TreeControlFlow flow(&trees, nullptr);
        flow.SetSelection(&trees, SelectionSet_TreeScreen::Items(), SelectionSet_TreeScreen::Refresh(),
                          Tessarin::Type::BaseID());
        tree.SetSecondaryControlFlow(flow);
        ASSERT_TRUE(tree.CreateControl(&trees, IControl::kTree, Record(5, 5, 300, 250)));
        tree.Show(true);
        Platform::Testing::RunUntilIdle();
        HWND window = tree.GetHandle();
        // The call returns the procedure it replaces, which CountTreeChanges needs to forward to.
        // What the tree was sent while it was created is not counted.
        g_treeProcedures[window] = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountTreeChanges)));
        // A second pass over the same list, so the counters start a test with the result of an
        // ordinary refresh and not of the first fill.
        Refresh(items);
    }
    // Gives the screen a new list and refreshes the tree from it, counting what it sends.
    void Refresh(const TreeList& items)
    {
        trees.SetItems(items);
        g_treeInserts = 0;
        g_treeDeletes = 0;
        // The control updates the native tree within this call; the tests read counters and shape
        // right after it without pumping messages.
        tree.OnDataChange(Tessarin::Type::BaseID());
    }
    LRESULT Tree(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendMessageA(tree.GetHandle(), message, wParam, lParam);
    }
    // Returns null when there is no such neighbour, which ends the walk in Shape(). The root query
    // needs no item, hence the default.
    HTREEITEM Next(WPARAM which, HTREEITEM item = nullptr)
    {
        return reinterpret_cast<HTREEITEM>(Tree(TVM_GETNEXTITEM, which, reinterpret_cast<LPARAM>(item)));
    }
    std::string TextOf(HTREEITEM item)
    {
        // Zeroed, so a query that fails gives an empty text. Labels longer than 63 characters
        // would come back cut.
        char text[64] = {};
        TVITEMA query{};
        query.mask = TVIF_TEXT;
        query.hItem = item;
        query.pszText = text;
        query.cchTextMax = sizeof(text);
        Tree(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&query));
        return text;
    }
    // Reads the native item's own state, so it tells what the tree shows and not what the workflow
    // has selected.
    bool IsHighlighted(HTREEITEM item)
    {
        TVITEMA query{};
        query.mask = TVIF_STATE;
        query.hItem = item;
        query.stateMask = TVIS_SELECTED;
        Tree(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&query));
        return (query.state & TVIS_SELECTED) != 0;
    }
    // The tree as text, "A[B C] D", and each label's handle.
    std::string Shape(HTREEITEM first = nullptr)
    {
        // Siblings are joined by spaces and each child list is a recursive call in brackets.
        // Entries in handles are overwritten but not removed: after B is renamed to B2, "B" still
        // maps to the old handle. Of two items with the same label, the one visited last is kept.
        std::string out;
        for (HTREEITEM item = first != nullptr ? first : Next(TVGN_ROOT); item != nullptr; item = Next(TVGN_NEXT, item)) {
            if (!out.empty())
                out += " ";
            out += TextOf(item);
            handles[TextOf(item)] = item;
            if (HTREEITEM child = Next(TVGN_CHILD, item))
                out += "[" + Shape(child) + "]";
        }
        return out;
    }
    // Works from the handles map, so Shape() must have run. Items below a collapsed parent have no
    // rectangle, which ScreenPointOf() and the pixel check need.
    void ExpandAll()
    {
        for (const auto& entry : handles)
            Tree(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(entry.second));
    }
    POINT ScreenPointOf(HTREEITEM item)
    {
        // The message takes the item's handle from the start of this rectangle and writes the
        // result over it, so the handle has to be stored just before each call.
        RECT rect{};
        *reinterpret_cast<HTREEITEM*>(&rect) = item;
        // TRUE asks for the label's rectangle, not the full line. It comes in client coordinates,
        // while clicks are injected in screen coordinates.
        Tree(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
        // The row's middle lies on the label of any item a few levels deep.
        POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        ClientToScreen(tree.GetHandle(), &point);
        return point;
    }

    // Declared before the control, which holds on to it through its flow, so it is destroyed after
    // the control.
    TreeScreen trees;
    PlainControl tree;
    std::map<std::string, HTREEITEM> handles;
};

}  // namespace

TEST_F(TreeControl, ARefreshKeepsWhatDidNotChangeAndReinsertsAChangedItemWithItsSubtree)
{
    const TreeList items{{1, Item(0, "A")}, {2, Item(1, "B")}, {3, Item(2, "C")}, {4, Item(1, "E")}, {5, Item(0, "D")}};
    MakeTree(items);
    EXPECT_EQ(Shape(), "A[B[C] E] D");
    EXPECT_TRUE(tree.IsEnabled());
    // A copy, because the next Shape() writes the current handles into the same map.
    const auto before = handles;

    Refresh(items);
    EXPECT_EQ(g_treeInserts, 0);
    EXPECT_EQ(g_treeDeletes, 0);
    EXPECT_EQ(Shape(), "A[B[C] E] D");
    EXPECT_EQ(handles, before);

    TreeList renamed = items;
    // Index 1 is the entry with id 2, "B". Its child C did not change, but it goes with the
    // deleted parent and needs a new insertion, hence two inserts and a new handle for C.
    renamed[1].second.text = "B2";
    Refresh(renamed);
    EXPECT_EQ(Shape(), "A[B2[C] E] D");
    EXPECT_EQ(g_treeInserts, 2) << "the item and its child";
    EXPECT_EQ(handles["A"], before.at("A"));
    EXPECT_EQ(handles["E"], before.at("E")) << "its sibling keeps its handle";
    EXPECT_EQ(handles["D"], before.at("D"));
    EXPECT_NE(handles["C"], before.at("C"));

    // A change only a comparison sees (an attribute) counts as a change too.
    TreeList attribute = renamed;
    // Index 3 is "E", a leaf, so one insert is enough. The label stays the same and the shape
    // cannot show the difference.
    attribute[3].second.first = 9;
    Refresh(attribute);
    EXPECT_EQ(g_treeInserts, 1);
    EXPECT_EQ(Shape(), "A[B2[C] E] D");

    // No list at all: the tree is emptied and disabled.
    trees.fails = true;
    Refresh({});
    EXPECT_EQ(Tree(TVM_GETCOUNT), 0);
    EXPECT_FALSE(tree.IsEnabled());
}

TEST_F(TreeControl, ANewItemGoesAfterTheSiblingBeforeItAndANewFirstChildFirst)
{
    MakeTree({{1, Item(0, "A")}, {2, Item(1, "B")}, {4, Item(1, "D")}, {7, Item(0, "Z")}});
    EXPECT_EQ(Shape(), "A[B D] Z");
    const auto before = handles;
    // The position in the list decides, not the id: X has id 9 and still goes before B with id 2.
    // M follows A at the top level although A's children stand between them in the list. X, C and
    // M are the three inserts.
    Refresh({{1, Item(0, "A")}, {9, Item(1, "X")}, {2, Item(1, "B")}, {3, Item(1, "C")}, {4, Item(1, "D")},
             {5, Item(0, "M")}, {7, Item(0, "Z")}});
    EXPECT_EQ(Shape(), "A[X B C D] M Z");
    EXPECT_EQ(g_treeInserts, 3);
    EXPECT_EQ(g_treeDeletes, 0);
    for (const char* kept : {"A", "B", "D", "Z"})
        EXPECT_EQ(handles[kept], before.at(kept)) << kept;
}

// An item without requests is not highlighted itself and does not stop its children, whereas an
// unmatched required request stops the whole branch. In the third case B's 1 is selected, but A's
// 5 is not, so neither is highlighted.
TEST_F(TreeControl, OnlyTheDeepestMatchedItemOfABranchIsHighlightedAndTheHighlightFollowsTheSelections)
{
    const SelectionSet first = SelectionSet_TreeScreen::First();
    const SelectionSet second = SelectionSet_TreeScreen::Second();
    const struct {
        const char* name;
        std::vector<SelectionRequest> a;
        std::vector<SelectionRequest> b;
        std::vector<int> selectedFirst;
        std::vector<int> selectedSecond;
        bool aHighlighted;
        bool bHighlighted;
    } cases[] = {
        {"A without requests, B selected", {}, {{second, 1, kRequired}}, {}, {1}, false, true},
        {"A without requests, B not selected", {}, {{second, 1, kRequired}}, {}, {}, false, false},
        {"A's required request unselected", {{first, 5, kRequired}}, {{second, 1, kRequired}}, {}, {1}, false, false},
        {"both matched: the deeper one", {{first, 5, kRequired}}, {{second, 1, kRequired}}, {5}, {1}, false, true},
        {"B not matched: A", {{first, 5, kRequired}}, {{second, 1, kRequired}}, {5}, {}, true, false},
        {"a request that is not required always matches", {}, {{second, 3, 1}}, {}, {}, false, true},
    };
    // The control is made for the first case only. Later cases refresh the same one, so each also
    // checks that the previous highlight is gone.
    bool made = false;
    for (const auto& c : cases) {
        trees.UnSelectAll(first).IsTrue();
        trees.UnSelectAll(second).IsTrue();
        for (int item : c.selectedFirst)
            trees.Select(first, item, true).IsTrue();
        for (int item : c.selectedSecond)
            trees.Select(second, item, true).IsTrue();
        const TreeList items{{1, Item(0, "A", c.a)}, {2, Item(1, "B", c.b)}};
        if (!made) {
            MakeTree(items);
            made = true;
        } else {
            Refresh(items);
        }
        // Called for the handles it records: changed requests can mean reinserted items, and the
        // old handles would then be dead.
        Shape();
        EXPECT_EQ(IsHighlighted(handles["A"]), c.aHighlighted) << c.name;
        EXPECT_EQ(IsHighlighted(handles["B"]), c.bHighlighted) << c.name;
    }

    // Without a refresh: the workflow's selection alone moves the highlight.
    Refresh({{1, Item(0, "A")}, {2, Item(1, "B", {{second, 1, kRequired}})}});
    Shape();
    trees.UnSelectAll(second).IsTrue();
    EXPECT_FALSE(IsHighlighted(handles["B"]));
    trees.Select(second, 1, true).IsTrue();
    EXPECT_TRUE(IsHighlighted(handles["B"]));

    // The highlighted row shows in the window's pixels.
    ExpandAll();
    Platform::Testing::RunUntilIdle();
    Platform::Testing::Image image = Platform::Testing::CaptureWindow(tree.GetHandle());
    RECT row{};
    *reinterpret_cast<HTREEITEM*>(&row) = handles["B"];
    Tree(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&row));
    RECT client{};
    GetClientRect(tree.GetHandle(), &client);
    POINT origin{0, 0};
    ClientToScreen(tree.GetHandle(), &origin);
    RECT outer{};
    GetWindowRect(tree.GetHandle(), &outer);
    // The captured image starts at the window's outer corner, but item rectangles count from the
    // client area, so the border's width and height are added.
    const int dx = origin.x - outer.left;
    const int dy = origin.y - outer.top;
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // Only the band's top and bottom are used; the scan runs across the full client width and
    // counts pixels that have exactly the highlight colour.
    auto count = [&](const RECT& band) {
        int found = 0;
        for (int y = band.top; y < band.bottom; ++y)
            for (int x = 0; x < client.right; ++x)
                found += image.At(x + dx, y + dy) == highlight ? 1 : 0;
        return found;
    };
    RECT first_row{};
    *reinterpret_cast<HTREEITEM*>(&first_row) = handles["A"];
    Tree(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&first_row));
    EXPECT_GT(count(row), 20) << "B's row is highlighted";
    EXPECT_EQ(count(first_row), 0) << "A's is not";
}

TEST_F(TreeControl, AClickSelectsTheAncestorsFirstAndControlTogglesTheItemsOwnRequests)
{
    const SelectionSet first = SelectionSet_TreeScreen::First();
    const SelectionSet second = SelectionSet_TreeScreen::Second();
    MakeTree({{1, Item(0, "A", {{first, 1, 1}, {second, 7, 1}})}, {2, Item(1, "B", {{second, 2, 1}})}});
    Shape();
    ExpandAll();
    Platform::Testing::RunUntilIdle();

    // Selected beforehand to show that the click empties the set. Second ends as 2 alone: neither
    // this 5 nor A's 7 remains, because B names that set itself.
    trees.Select(second, 5, true).IsTrue();
    Platform::Testing::InjectClick(ScreenPointOf(handles["B"]));
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(trees.Selected(first), (std::vector<int>{1})) << "A's request on a set B does not name";
    EXPECT_EQ(trees.Selected(second), (std::vector<int>{2})) << "B's set emptied, then B's item";

    // With Control held: A's requests again, then B's toggled.
    trees.UnSelectAll(first).IsTrue();
    // Second now holds 2 from the first click and 5. The click with Control takes out B's 2 and
    // leaves 5, while First, just emptied, gets A's 1 back.
    trees.Select(second, 5, true).IsTrue();
    // A tree view reports a selection change only when the caret moves. B has it from the first
    // click, so it is cleared to make the next click a change.
    Tree(TVM_SELECTITEM, TVGN_CARET, 0);
    Platform::Testing::InjectKey(VK_CONTROL, true);
    Platform::Testing::RunUntilIdle();
    Platform::Testing::InjectClick(ScreenPointOf(handles["B"]));
    Platform::Testing::RunUntilIdle();
    // Released again so that later input does not count as made with Control held.
    Platform::Testing::InjectKey(VK_CONTROL, false);
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(trees.Selected(first), (std::vector<int>{1}));
    EXPECT_EQ(trees.Selected(second), (std::vector<int>{5})) << "2 toggled off, 5 kept";
}

TEST_F(TreeControl, ARightClickPopsUpTheItemsMenuAndNothingOnEmptySpace)
{
    TreeItem withMenu = Item(0, "A");
    withMenu.menu.AddCommand(0, Command_TreeScreen::Inspect());
    MakeTree({{1, withMenu}, {2, Item(0, "B")}});
    Shape();
    Platform::Testing::ClearAnswers();
    // The one queued answer works as a probe: a menu that pops up uses it, so the count stays at 1
    // after the click on empty space and falls to 0 after the click on A.
    Platform::Testing::QueueCancelAnswer();
    RECT client{};
    GetClientRect(tree.GetHandle(), &client);
    // Five pixels above the bottom edge, well below the two rows.
    POINT empty{client.right / 2, client.bottom - 5};
    ClientToScreen(tree.GetHandle(), &empty);
    Platform::Testing::InjectClick(empty, Platform::Testing::MouseButton::Right);
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 1u) << "no menu asked for an answer";
    Platform::Testing::InjectClick(ScreenPointOf(handles["A"]), Platform::Testing::MouseButton::Right);
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 0u) << "A's menu popped up";
    Platform::Testing::ClearAnswers();
}

TEST_F(TreeControl, BrokenStructuresRefreshAtTheTopLevelWithATraceLine)
{
    // 1 and 2 hang under each other; 3 hangs under the loop; 4 under an item that does not exist; 6's parent
    // comes after it; 5 is listed twice; 0 is the top level, no item.
    const TreeList broken{{1, Item(2, "A")}, {2, Item(1, "B")}, {3, Item(1, "C")}, {4, Item(77, "D")},
                          {6, Item(7, "F")}, {7, Item(0, "G")}, {5, Item(0, "E")}, {5, Item(0, "E again")},
                          {0, Item(0, "root")}};
    // Starts empty, since MakeTree() fills the tree twice and would double the trace lines. The
    // recorder then sees a single refresh.
    MakeTree({});
    LumivaneTest::TraceRecorder trace;
    Refresh(broken);
    const std::string shape = Shape();
    // Nine entries, less the second 5 and the entry with id 0. F's parent G comes later in the
    // list but exists, so F adds no trace line.
    EXPECT_EQ(Tree(TVM_GETCOUNT), 7) << shape;
    EXPECT_NE(shape.find("A[C]"), std::string::npos) << shape;
    EXPECT_EQ(shape.find("E again"), std::string::npos) << shape;
    EXPECT_EQ(shape.find("root"), std::string::npos) << shape;
    const std::string line = "UI::ControlImp: Error in tree structure. Parent does not exist.\r\n";
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{line, line, line})) << "D, and A and B of the loop";
    // The loop refreshes again without change.
    Refresh({{1, Item(2, "A")}, {2, Item(1, "B")}, {3, Item(1, "C")}, {4, Item(77, "D")}, {6, Item(7, "F")},
             {7, Item(0, "G")}, {5, Item(0, "E")}});
    // The repeated 5 and the 0 entry had not become items, so leaving them out of this list
    // removes nothing.
    EXPECT_EQ(g_treeDeletes, 0);
    EXPECT_EQ(Tree(TVM_GETCOUNT), 7);
}

TEST(ResourceTree, TheBundlesEntriesAreResourcesWithStringsAndMenuBelowIt)
{
    TreeList items{{1, Item(0, "before")}};
    int next = 10;
    // New entries are appended behind those already in the list. Ids are taken from next, which
    // moves from 10 to 13, the first one still free. The parent id 4 is used as given, though no
    // entry has it.
    Tessarin::App::Resource::AddTreeItems(4, next, items);
    EXPECT_EQ(next, 13);
    // Fatal on failure, because the loop below indexes entries 1 to 3.
    ASSERT_EQ(items.size(), 4u);
    const struct {
        int id;
        int parent;
        const char* text;
        int selects;
    } expected[] = {{10, 4, "Resources", 0}, {11, 10, "Strings", 1}, {12, 10, "Menu", 2}};
    for (size_t i = 0; i < 3; ++i) {
        const auto& [id, item] = items[i + 1];
        EXPECT_EQ(id, expected[i].id);
        EXPECT_EQ(item.parent, expected[i].parent);
        EXPECT_EQ(item.text, expected[i].text);
        EXPECT_EQ(item.first, 0);
        EXPECT_EQ(item.second, 1);
        EXPECT_EQ(item.menu.GetEntryCount(), 0u);
        // A 0 in the table stands for an entry that must carry no request at all.
        if (expected[i].selects == 0) {
            EXPECT_TRUE(item.requests.empty());
            continue;
        }
        ASSERT_EQ(item.requests.size(), 1u);
        EXPECT_EQ(item.requests[0].GetSet().GetName(), "SelectionSet_Resource::Type");
        EXPECT_EQ(item.requests[0].GetItem(), expected[i].selects);
        EXPECT_EQ(item.requests[0].GetMode(), 1);
    }
}
