/*
 * Checks how list boxes and combo boxes turn the screen's items into native rows, and how
 * selections pass between the two. The screen speaks in item keys and the native control in row
 * numbers, so the expected values differ: key 20 may stand in row 1. The implementation keeps a
 * map from key to row for this. Changes made through the screen reach the control by way of
 * messages and are waited for, while direct calls to a handler are checked at once.
 */
#include "ControlFixture.h"

#include "UI/BridgeToWin32/ControlBaseImp.h"

using namespace UITest;
using Tessarin::UI::ControlBaseImp;
using Tessarin::UI::ListBoxImp;

namespace {

// A list box implementation that writes down the redraw switches of its window with the rows it had then, and
// its resets.
class MessageNotingListBoxImp : public ListBoxImp {
public:
    explicit MessageNotingListBoxImp(Tessarin::UI::IListBox* owner) : ListBoxImp(owner) {}
    // Notes the message before passing it on, so the count is that of the rows before the message
    // takes effect. A reset is noted without its count.
    LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SETREDRAW || message == LB_RESETCONTENT) {
            const LRESULT rows = CallClassProcedure(window, LB_GETCOUNT, 0, 0);
            messages.push_back(message == LB_RESETCONTENT ? "reset"
                               : wParam != 0               ? "on " + std::to_string(rows)
                                                           : "off " + std::to_string(rows));
        }
        return ListBoxImp::DefWindowProc(window, message, wParam, lParam);
    }
    std::vector<std::string> messages;
};

class MessageNotingList : public Tessarin::UI::IListBox {
public:
    // Installs the noting implementation in place of the usual one and keeps a typed pointer to
    // it, so that the cases can read its notes and its row map.
    MessageNotingList() { SetBridge(imp = new MessageNotingListBoxImp(this), true); }
    MessageNotingListBoxImp* imp;
};

using ControlLists = ControlTest;

}  // namespace

// Stops are running totals, and the last field gets none. The expected numbers fit 5 units times
// the average of the largest and the mean length, each division rounded down. In the first case
// lengths 1 and 4 give (4 + 2) / 2 = 3, so 15; lengths 2 and 1 give (2 + 1) / 2 = 1, so 5 more,
// which makes 20.
TEST(ControlTabStops, ColumnWidthsComeFromTheLargestAndMeanFieldLengths)
{
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        std::vector<int> stops;
    };
    const Case cases[] = {
        {"two columns", {"a\tbb\tccc", "dddd\te\tf"}, {15, 20}},
        {"one tab at most", {"a\tb", "cc", "ddd\teeee"}, {}},
        {"no items", {}, {}},
        {"an empty field counts as one character", {"\t\tx", "\t\ty"}, {5, 10}},
        {"a column only some items reach", {"aaaaaa\tb\tc", "dd\te"}, {25, 30}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(ControlBaseImp::ComputeTabStops(entry.texts), entry.stops);
    }
    // The 400 tabs end 400 empty fields. Each counts as one character and is 5 wide, so the last
    // stop is at 400 * 5 = 2000.
    const std::vector<int> many = ControlBaseImp::ComputeTabStops({std::string(400, '\t') + "end"});
    ASSERT_EQ(many.size(), 400u);
    EXPECT_EQ(many.back(), 2000);
}

TEST_F(ControlLists, ARefillRunsBetweenRedrawOffAndOnAndKeepsEachItemsKey)
{
    MessageNotingList list;
    screen.SetItems({{10, "ten"}, {20, "twenty"}, {-1, "none"}});
    ASSERT_TRUE(Make(list, 3, Record(10, 10, 200, 120), Bind()));
    ASSERT_TRUE(WaitFor([&] { return Ask(list, LB_GETCOUNT) == 3; }));
    EXPECT_EQ(Ask(list, LB_GETITEMDATA, 1), 20);
    EXPECT_EQ(list.imp->GetRows(), (std::map<int, int>{{-1, 2}, {10, 0}, {20, 1}}));

    // Drops the notes from the first fill, so the first three notes below belong to the refill:
    // redraw off with the 3 old rows, the reset, redraw on with the 5 new ones.
    list.imp->messages.clear();
    screen.SetItems({{1, "a"}, {2, "b"}, {2, "b again"}, {4, "d"}, {5, "e"}});
    list.OnDataChange(Datum_ControlScreen::Text());
    // The refill, then the selection between a second pair of switches.
    ASSERT_GE(list.imp->messages.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(list.imp->messages.begin(), list.imp->messages.begin() + 3),
              (std::vector<std::string>{"off 3", "reset", "on 5"}));
    // Key 2 stands in rows 1 and 2 and the map holds one row for a key, so five rows give four
    // entries.
    EXPECT_EQ(list.imp->GetRows(), (std::map<int, int>{{1, 0}, {2, 2}, {4, 3}, {5, 4}}))
        << "a repeated key keeps its last row";
}

// An empty selection counts as key -1, which has row 0 here. Selecting key 2 then moves to row 2,
// since the "(none)" row shifts the others down by one.
TEST_F(ControlLists, NothingSelectedShowsTheRowOfKeyMinusOne)
{
    RowList list;
    screen.SetItems({{-1, "(none)"}, {1, "one"}, {2, "two"}});
    ASSERT_TRUE(Make(list, 3, Record(10, 10, 200, 120), Bind(SelectionSet_ControlScreen::One())));
    EXPECT_TRUE(WaitFor([&] { return SelectedRows(list) == std::vector<int>{0}; }));
    screen.Select(SelectionSet_ControlScreen::One(), 2, false).IsTrue();
    EXPECT_TRUE(WaitFor([&] { return SelectedRows(list) == std::vector<int>{2}; }));
}

// Keys 2, 3 and 4 are selected but there is no item 3. It is skipped, and keys 2 and 4 select rows
// 1 and 2.
TEST_F(ControlLists, ASelectedRangeSelectsTheRowsOfItsMappedItemsOnly)
{
    RowList list;
    screen.SetItems({{1, "one"}, {2, "two"}, {4, "four"}, {5, "five"}});
    screen.Select(SelectionSet_ControlScreen::Many(), std::set<int>{2, 3, 4}, false).IsTrue();
    ASSERT_TRUE(Make(list, 3, Record(10, 10, 200, 120), Bind()));
    EXPECT_TRUE(WaitFor([&] { return SelectedRows(list) == std::vector<int>{1, 2}; }));
}

// A combo box has one current row, so of the selected keys 5 and 7 the last one wins, and that is
// row 2.
TEST_F(ControlLists, AComboBoxShowsTheLastSelectedItem)
{
    PlainControl combo;
    screen.SetItems({{5, "five"}, {6, "six"}, {7, "seven"}});
    screen.Select(SelectionSet_ControlScreen::Many(), std::set<int>{5, 7}, false).IsTrue();
    ASSERT_TRUE(Make(combo, 4, Record(10, 10, 200, 24), Bind()));
    EXPECT_TRUE(WaitFor([&] { return Ask(combo, CB_GETCURSEL) == 2; }));
    EXPECT_EQ(Ask(combo, CB_GETCOUNT), 3);
}

TEST_F(ControlLists, AFailingSourceEmptiesAndDisablesTheList)
{
    for (uint32_t type : {3u, 4u}) {
        SCOPED_TRACE(type);
        PlainControl list;
        screen.SetItems({{1, "one"}});
        ASSERT_TRUE(Make(list, type, Record(10, 10, 200, 100), Bind()));
        const UINT count = type == 3 ? LB_GETCOUNT : CB_GETCOUNT;
        ASSERT_TRUE(WaitFor([&] { return Ask(list, count) == 1; }));
        EXPECT_TRUE(list.IsEnabled());
        // The source still holds one item but now fails, so the count of 0 comes from the failure
        // and not from an empty list of items.
        screen.SetItems({{1, "one"}}, true);
        screen.data.UpdateListeners(Datum_ControlScreen::Text()).IsTrue();
        EXPECT_TRUE(WaitFor([&] { return Ask(list, count) == 0 && !list.IsEnabled(); }));
    }
}

TEST_F(ControlLists, AListBoxClickSelectsOnlyItsItemAndControlClickToggles)
{
    RowList list;
    screen.SetItems({{10, "ten"}, {20, "twenty"}, {30, "thirty"}});
    screen.Select(SelectionSet_ControlScreen::Many(), std::set<int>{10, 30}, false).IsTrue();
    ASSERT_TRUE(Make(list, 3, Record(10, 10, 200, 150), Bind()));
    ASSERT_TRUE(WaitFor([&] { return SelectedRows(list) == std::vector<int>{0, 2}; }));
    RECT row{};
    Ask(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
    POINT point{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
    // The row's rectangle is in client coordinates of the list, while the injected click needs a
    // point on the screen.
    ClientToScreen(list.GetHandle(), &point);

    Platform::Testing::InjectClick(point);
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(screen.Selected(SelectionSet_ControlScreen::Many()), std::vector<int>{20});
    EXPECT_TRUE(WaitFor([&] { return SelectedRows(list) == std::vector<int>{1}; }));

    point.y += row.bottom - row.top;
    // The key press is processed before the click and released after it. A key left down would
    // turn later clicks into control clicks.
    Platform::Testing::InjectKey(VK_CONTROL, true);
    Platform::Testing::RunUntilIdle();
    Platform::Testing::InjectClick(point);
    Platform::Testing::RunUntilIdle();
    Platform::Testing::InjectKey(VK_CONTROL, false);
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(screen.Selected(SelectionSet_ControlScreen::Many()), (std::vector<int>{20, 30}));
    EXPECT_TRUE(WaitFor([&] { return SelectedRows(list) == std::vector<int>{1, 2}; }));

    // The handler answers false even when it changed the selection, and a list without a state set ignores
    // its notifications.
    auto* imp = dynamic_cast<ListBoxImp*>(list.GetBridge());
    ASSERT_NE(imp, nullptr);
    // Setting the row by message sends no notification to the parent, so the handler is called by
    // hand to read the new row.
    Ask(list, LB_SETCURSEL, 0);
    EXPECT_FALSE(imp->OnCommand(LBN_SELCHANGE, 0, 0));
    EXPECT_EQ(screen.Selected(SelectionSet_ControlScreen::Many()), std::vector<int>{10});
    IControl::ControlFlow unbound = Bind();
    // Clears the state set and keeps the rest of the binding. Row 1 has key 20, but the screen
    // must stay at {10}.
    unbound.SetStateDatum(SelectionSet());
    list.SetControlFlow(unbound);
    Ask(list, LB_SETCURSEL, 1);
    EXPECT_FALSE(imp->OnCommand(LBN_SELCHANGE, 0, 0));
    EXPECT_EQ(screen.Selected(SelectionSet_ControlScreen::Many()), std::vector<int>{10});
}

// The row count does not fit in 16 bits, and every seventh row has 300 tabs, which makes for a
// long list of tab stops. Keys equal row numbers, so selecting 99999 must mark the last row and no
// other.
TEST_F(ControlLists, ListsOfAHundredThousandRowsAndHugeRangesAreShown)
{
    RowList list;
    ControlScreen::Items items;
    for (int i = 0; i < 100000; ++i)
        items.emplace_back(i, "row " + std::to_string(i) + std::string(i % 7 == 0 ? 300 : 2, '\t') + "x");
    screen.SetItems(items);
    screen.Select(SelectionSet_ControlScreen::Many(), 99999, false).IsTrue();
    ASSERT_TRUE(Make(list, 3, Record(10, 10, 200, 150), Bind()));
    EXPECT_TRUE(WaitFor([&] { return Ask(list, LB_GETCOUNT) == 100000 && Ask(list, LB_GETSEL, 99999) > 0; }));
    EXPECT_EQ(Ask(list, LB_GETSELCOUNT), 1);
}
