/*
 * Exercises the tree view control through its messages: inserting and deleting items, hit testing,
 * selection, scrolling and changing items. The fixture creates one tree and wraps the common
 * messages in small helpers, so tests can compare whole levels as text such as "c a b". Clicks are
 * injected in screen coordinates and take effect once the message loop has run, after which the
 * parent's log shows the notifications. The positions used in the tests rest on rows 18 pixels
 * high.
 */
#include "CommonControlFixture.h"

#include <cstring>

using namespace PlatformTest;
using Platform::Testing::InjectClick;
using Platform::Testing::MouseButton;
using Platform::Testing::RunUntilIdle;

namespace {

class TreeViews : public CommonControlTest {
protected:
    void SetUp() override
    {
        CommonControlTest::SetUp();
        m_tree = Control("SysTreeView32", TVS_HASBUTTONS | TVS_LINESATROOT, 7, m_rect);
        ASSERT_NE(m_tree, nullptr);
    }

    // The children value is what the caller claims, not a count of real items: 1 makes an item
    // expandable before anything is below it. The result is null when the tree refuses the item.
    HTREEITEM Insert(HTREEITEM parent, HTREEITEM after, const char* text, int children = 0)
    {
        TVINSERTSTRUCTA insert{};
        insert.hParent = parent;
        insert.hInsertAfter = after;
        insert.item.mask = TVIF_TEXT | TVIF_CHILDREN;
        insert.item.pszText = const_cast<char*>(text);
        insert.item.cChildren = children;
        return reinterpret_cast<HTREEITEM>(SendMessageA(m_tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    // The item may stay null for questions about the tree as a whole, such as the first root item
    // or the caret.
    HTREEITEM Next(WPARAM which, HTREEITEM item = nullptr)
    {
        LRESULT next = SendMessageA(m_tree, TVM_GETNEXTITEM, which, reinterpret_cast<LPARAM>(item));
        return reinterpret_cast<HTREEITEM>(next);
    }
    // Gives "(none)" when the tree does not know the handle, which lets a test see that an item
    // was deleted.
    std::string Text(HTREEITEM item)
    {
        char text[64] = "";
        TVITEMA read{};
        read.mask = TVIF_HANDLE | TVIF_TEXT;
        read.hItem = item;
        read.pszText = text;
        read.cchTextMax = sizeof text;
        return SendMessageA(m_tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&read)) ? text : "(none)";
    }
    // The texts of the items below the parent (null: the top level), in order.
    std::string Children(HTREEITEM parent)
    {
        std::string texts;
        // The top level has no parent item to ask, so its first item comes from TVGN_ROOT. From
        // there siblings are followed until null, and a level without items gives an empty text.
        for (HTREEITEM item = parent ? Next(TVGN_CHILD, parent) : Next(TVGN_ROOT); item; item = Next(TVGN_NEXT, item))
            texts += (texts.empty() ? "" : " ") + Text(item);
        return texts;
    }
    // The tree reports the item twice, as the result and in the structure, and both must agree.
    // The flags tell which part of the row was hit.
    HTREEITEM Hit(int x, int y, UINT& flags)
    {
        TVHITTESTINFO info{};
        info.pt = {x, y};
        auto item = reinterpret_cast<HTREEITEM>(SendMessageA(m_tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
        EXPECT_EQ(item, info.hItem);
        flags = info.flags;
        return item;
    }

    // In the parent's coordinates; the click tests pass it to Screen as well, so the window and
    // the click points move together.
    RECT m_rect{10, 10, 210, 210};
    HWND m_tree = nullptr;
};

TEST_F(TreeViews, InsertionKeepsOrderForFirstLastAndAfterASibling)
{
    HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, "a", 1);
    HTREEITEM b = Insert(TVI_ROOT, TVI_LAST, "b");
    Insert(TVI_ROOT, TVI_FIRST, "c");
    Insert(TVI_ROOT, a, "after-a");
    EXPECT_EQ(Children(nullptr), "c a after-a b");

    HTREEITEM child = Insert(a, TVI_LAST, "a1");
    Insert(a, TVI_FIRST, "a0");
    Insert(a, b, "a2");  // b is no child of a: last
    EXPECT_EQ(Children(a), "a0 a1 a2");
    EXPECT_EQ(Next(TVGN_PARENT, child), a);
    EXPECT_EQ(Next(TVGN_PARENT, a), nullptr);
    // The item "after-a" sits between the two, so it is reached from either side.
    EXPECT_EQ(Next(TVGN_PREVIOUS, b), Next(TVGN_NEXT, a));
    // Four items at the top level and three below a, counted even though a was never expanded.
    EXPECT_EQ(SendMessageA(m_tree, TVM_GETCOUNT, 0, 0), 7);

    // The tree never gave out this handle, so there is no parent to insert below.
    EXPECT_EQ(Insert(reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(999)), TVI_LAST, "orphan"), nullptr);
    EXPECT_TRUE(SendMessageA(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
    EXPECT_EQ(Children(nullptr), "c after-a b");
    EXPECT_EQ(Text(child), "(none)") << "children go with their parent";
    // Deleting through a handle that is no longer valid must fail and leave the others alone.
    EXPECT_FALSE(SendMessageA(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
    // TVI_ROOT stands for the whole tree here, so the remaining three items go at once.
    EXPECT_TRUE(SendMessageA(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
    EXPECT_EQ(SendMessageA(m_tree, TVM_GETCOUNT, 0, 0), 0);
}

TEST_F(TreeViews, HitTestFindsTheRowsShownAndTheirParts)
{
    HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, "a", 1);
    HTREEITEM b = Insert(TVI_ROOT, TVI_LAST, "b");
    HTREEITEM a1 = Insert(a, TVI_LAST, "a1");
    UINT flags = 0;
    // Rows are 18 high: y 5 lies in the first, 23 in the second (18 to 35) and 41 in the third (36
    // to 53). With two rows shown, 60 is below both.
    EXPECT_EQ(Hit(30, 5, flags), a);
    EXPECT_EQ(flags, TVHT_ONITEMLABEL);
    EXPECT_EQ(Hit(30, 23, flags), b) << "a is collapsed: a1 has no row";
    EXPECT_EQ(Hit(30, 60, flags), nullptr);
    EXPECT_EQ(flags, TVHT_NOWHERE);

    SendMessageA(m_tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a));
    EXPECT_EQ(Hit(40, 23, flags), a1);
    // One level down the label starts further right, so x 20 is still indentation. The row's item
    // is returned all the same, and just the flags show the difference.
    EXPECT_EQ(Hit(20, 23, flags), a1);
    EXPECT_EQ(flags, TVHT_ONITEMINDENT);
    EXPECT_EQ(Hit(8, 5, flags), a);
    EXPECT_EQ(flags, TVHT_ONITEMBUTTON);
    // Expanding a has pushed b from the second row to the third.
    EXPECT_EQ(Hit(30, 41, flags), b);

    RECT row{};
    // TVM_GETITEMRECT expects the item handle in the first bytes of the rectangle that it then
    // overwrites. Copying the bytes avoids writing through a pointer of another type. FALSE asks
    // for the whole row, not just the text.
    std::memcpy(&row, &a1, sizeof a1);
    ASSERT_TRUE(SendMessageA(m_tree, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&row)));
    EXPECT_EQ(row.top, 18);
}

TEST_F(TreeViews, ClicksSelectAndTellTheParent)
{
    HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, "a", 1);
    HTREEITEM b = Insert(TVI_ROOT, TVI_LAST, "b");
    InjectClick(Screen(m_rect, 30, 23));
    RunUntilIdle();
    EXPECT_EQ(Next(TVGN_CARET), b);
    std::vector<Heard> changes;
    // A click may bring other notifications too, so just the selection changes are picked out.
    for (const Heard& entry : Of(WM_NOTIFY))
        if (entry.code == TVN_SELCHANGED)
            changes.push_back(entry);
    ASSERT_EQ(changes.size(), 1u);
    // The log keeps an int, so the handle is narrowed the same way before comparing.
    EXPECT_EQ(changes[0].value, static_cast<int>(reinterpret_cast<uintptr_t>(b)));

    Log().clear();
    InjectClick(Screen(m_rect, 30, 5), MouseButton::Right);
    RunUntilIdle();
    EXPECT_EQ(Codes(WM_NOTIFY), std::vector<UINT>{NM_RCLICK});
    EXPECT_EQ(Next(TVGN_CARET), b) << "a right click selects nothing";

    Log().clear();
    EXPECT_TRUE(SendMessageA(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a)));
    // Selecting by message also tells the parent, first that the selection is about to change and
    // then that it has. No message loop is needed in between.
    EXPECT_EQ(Codes(WM_NOTIFY), (std::vector<UINT>{TVN_SELCHANGINGA, TVN_SELCHANGED}));
    TVITEMA state{};
    state.mask = TVIF_HANDLE | TVIF_STATE | TVIF_CHILDREN;
    state.hItem = b;
    // The mask limits the answer to the highlight bit, so other state bits cannot disturb the
    // comparison with 0.
    state.stateMask = TVIS_SELECTED;
    SendMessageA(m_tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&state));
    EXPECT_EQ(state.state, 0u) << "the old caret item loses its highlight";
    EXPECT_EQ(state.cChildren, 0);
}

TEST_F(TreeViews, AScrollBarFollowsTheRowsAndTheCaretStaysInView)
{
    // A second tree, since the fixture's has no scroll bar style. It is 100 - 10 = 90 pixels high,
    // which is 90 / 18 = 5 rows.
    HWND tree = Control("SysTreeView32", WS_VSCROLL, 8, {220, 10, 380, 100});  // five rows
    std::vector<HTREEITEM> items;
    for (int i = 0; i < 20; ++i) {
        TVINSERTSTRUCTA insert{};
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        std::string text = "item " + std::to_string(i);
        insert.item.pszText = text.data();
        LRESULT item = SendMessageA(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert));
        items.push_back(reinterpret_cast<HTREEITEM>(item));
    }
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(tree, SB_VERT, &info));
    // The range is in rows and ends at the last index, 20 - 1. With a page of 5, the furthest
    // first row is 19 - 5 + 1 = 15.
    EXPECT_EQ(info.nMax, 19);
    EXPECT_EQ(info.nPage, 5u);

    SendMessageA(tree, WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    auto first = [&] { return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)); };
    EXPECT_EQ(first(), items[5]);
    SendMessageA(tree, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    EXPECT_EQ(first(), items[15]) << "the last page ends with the last row";
    // Rows 15 to 19 are in view, so item 2 lies above them and the tree must scroll back until it
    // is the first row.
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[2]));
    EXPECT_EQ(first(), items[2]) << "the caret is scrolled into view";
    ASSERT_TRUE(GetScrollInfo(tree, SB_VERT, &info));
    // The scroll bar has to follow a scroll that it did not cause itself.
    EXPECT_EQ(info.nPos, 2);
}

TEST_F(TreeViews, SetItemChangesTextChildrenAndHighlight)
{
    HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, "a");
    char text[] = "renamed";
    TVITEMA change{};
    change.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_CHILDREN | TVIF_STATE;
    change.hItem = a;
    change.pszText = text;
    change.cChildren = 1;
    change.state = TVIS_SELECTED;
    change.stateMask = TVIS_SELECTED;
    ASSERT_TRUE(SendMessageA(m_tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&change)));
    EXPECT_EQ(Text(a), "renamed");
    TVITEMA read{};
    read.mask = TVIF_HANDLE | TVIF_CHILDREN | TVIF_STATE;
    read.hItem = a;
    read.stateMask = TVIS_SELECTED;
    SendMessageA(m_tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&read));
    EXPECT_EQ(read.cChildren, 1);
    EXPECT_EQ(read.state, TVIS_SELECTED);
    // Setting the state bit paints the item as selected but does not move the caret, which
    // TVM_SELECTITEM does.
    EXPECT_EQ(Next(TVGN_CARET), nullptr) << "a highlight is no caret";
    Platform::Testing::Image image = Platform::Testing::CaptureWindow(m_tree);
    // Halfway down the first row, at a place the highlight must cover.
    EXPECT_EQ(image.At(17, 9), GetSysColor(COLOR_HIGHLIGHT));

    // The same change sent to a handle the tree never gave out must be refused.
    change.hItem = reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(4242));
    EXPECT_FALSE(SendMessageA(m_tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&change)));
}

}  // namespace
