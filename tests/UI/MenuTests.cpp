/*
 * Checks the menu model and the native menu built from it. A Menu keeps its entries as a tree of
 * ids in which parent 0 is the top level, and its bridge, a MenuImp, turns that tree into an
 * HMENU. Build draws command numbers from a CommandNumbers object that can be shared between
 * builds, asks list sources for their items, and records in two tables which number stands for
 * which command or selection request. The model tests need no native menu; the build tests read
 * the finished one back through Win32.
 */
#include "Platform/Menus.h"
#include "UI/Menu.h"
#include "UI/BridgeToWin32/MenuImp.h"
#include "Workflow/SelectionContextState.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// These macros provide the Command_MenuTest and SelectionSet_MenuTest accessors used below; a
// command's label and help text end up in the menu item made from it.
TESSARIN_COMMAND(MenuTest, First, "&First", "The first command")
TESSARIN_COMMAND(MenuTest, Second, "&Second", "The second command")
TESSARIN_SELECTION_SET(MenuTest, Choice)

using Tessarin::UI::CommandNumbers;
using Tessarin::UI::Menu;
using Tessarin::UI::MenuImp;
using Tessarin::Workflow::SelectionRequest;

namespace {

// The items a generated list offers, as the source answers them.
class MenuListSource : public Tessarin::Workflow::IDataSelectionAccess<std::string> {
public:
    std::vector<std::pair<int, std::string>> values;
    // Counts the queries, so that a test can tell whether one build asks once.
    int asked = 0;
    bool GetSelectionItems(Tessarin::Workflow::SelectionContextState&, const Tessarin::Type::SelectionSet&,
                           std::vector<std::pair<int, std::string>>& items) override
    {
        ++asked;
        items = values;
        return true;
    }
};

// The ids of a menu, depth first, each with its parent.
std::vector<std::pair<int, int>> Structure(Menu& menu, int parent = 0)
{
    std::vector<std::pair<int, int>> found;
    // GetItems lists direct children only, hence the recursion. An entry comes before everything
    // below it, as in {1, 0}, {5, 1}, {200, 5}.
    for (int id : menu.GetItems(parent)) {
        found.emplace_back(id, parent);
        for (const auto& below : Structure(menu, id))
            found.push_back(below);
    }
    return found;
}

std::string Label(HMENU menu, int position)
{
    char text[128] = "";
    // Looked up by position, since separators share the id 0 and an item with a submenu has no id
    // to ask for. Text beyond 127 characters is cut off.
    GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

MenuImp& ImpOf(Menu& menu)
{
    // The result is used without a test for null, so the menu's bridge has to be a MenuImp.
    return *dynamic_cast<MenuImp*>(menu.GetBridge());
}

}  // namespace

TEST(MenuModel, IdsRunFromOneAndLeaveRoomAfterAGeneratedList)
{
    Menu menu;
    MenuListSource source;
    EXPECT_TRUE(menu.AddCommand(0, Command_MenuTest::First()));
    EXPECT_TRUE(menu.AddCustom(0, SelectionSet_MenuTest::Choice(), &source));
    EXPECT_TRUE(menu.AddSeparator(0));
    // The list has id 2 and keeps the next 100 ids, 3 to 102, for the items it will produce, so
    // the separator gets 103.
    EXPECT_EQ(menu.GetItems(0), (std::vector<int>{1, 2, 103}));

    Menu::Item item;
    ASSERT_TRUE(menu.GetItem(1, item));
    EXPECT_EQ(item.text, "&First");
    EXPECT_EQ(item.helpText, "The first command");
    EXPECT_EQ(item.command, Command_MenuTest::First());

    menu.Clear();
    EXPECT_TRUE(menu.GetItems(0).empty());
    // Clear also restarts the numbering, so the first new entry is 1 again.
    EXPECT_EQ(menu.AddSubmenu(0, "File"), 1);
}

TEST(MenuModel, AddingBelowAMissingParentAddsNothing)
{
    Menu menu;
    Menu other;
    other.AddCommand(0, Command_MenuTest::First());
    EXPECT_FALSE(menu.AddCommand(7, Command_MenuTest::First()));
    EXPECT_FALSE(menu.AddSeparator(7));
    EXPECT_FALSE(menu.AddSelectionItem(7, 1, SelectionSet_MenuTest::Choice(), "a", "b"));
    // This overload returns the new id, and 0 can mean refusal because it stands for the top level
    // and is never given to an entry.
    EXPECT_EQ(menu.AddSubmenu(7, "Lost"), 0);
    EXPECT_FALSE(menu.AddSubmenu(7, "Lost", other));
    EXPECT_EQ(menu.GetEntryCount(), 0u);
    // The next id was not used up by the refusals.
    EXPECT_EQ(menu.AddSubmenu(0, "Found"), 1);

    Menu::Item item;
    item.text = "untouched";
    EXPECT_FALSE(menu.GetItem(42, item));
    // A failed lookup leaves the caller's item as it was.
    EXPECT_EQ(item.text, "untouched");
    EXPECT_FALSE(menu.SetItem(42, item));
}

TEST(MenuModel, RemovingAnEntryTakesItsWholeSubtree)
{
    Menu menu;
    const int file = menu.AddSubmenu(0, "File");
    const int recent = menu.AddSubmenu(file, "Recent");
    menu.AddCommand(recent, Command_MenuTest::First());
    menu.AddCommand(file, Command_MenuTest::Second());
    const int edit = menu.AddSubmenu(0, "Edit");
    menu.AddSeparator(edit);

    // The entry itself stays. Of six entries, Recent, its command and the second command go, which
    // leaves File, Edit and the separator below Edit.
    menu.RemoveChildren(file);
    EXPECT_TRUE(menu.GetItems(file).empty());
    EXPECT_EQ(menu.GetEntryCount(), 3u);
    menu.RemoveItem(edit);
    EXPECT_EQ(menu.GetItems(0), std::vector<int>{file});
    // An id that does not exist is ignored.
    menu.RemoveItem(99);
    EXPECT_EQ(menu.GetEntryCount(), 1u);
}

TEST(MenuModel, ACopyIsRenumberedFromOneWithTheSameStructureAndCompareEqual)
{
    Menu source;
    const int file = source.AddSubmenu(0, "File");             // 1
    for (int i = 0; i < 3; ++i)
        source.AddSeparator(0);                                // 2, 3, 4
    const int sub = source.AddSubmenu(file, "Sub");            // 5
    for (int i = 0; i < 194; ++i)
        source.AddSeparator(0);                                // 6 .. 199
    source.AddCommand(sub, Command_MenuTest::First());         // 200
    // Removing entries leaves gaps, since ids are not given out again; the source keeps 1, 5 and
    // 200, so a copy that took over the ids would show.
    for (int id = 2; id <= 4; ++id)
        source.RemoveItem(id);
    for (int id = 6; id <= 199; ++id)
        source.RemoveItem(id);
    ASSERT_EQ(Structure(source), (std::vector<std::pair<int, int>>{{1, 0}, {5, 1}, {200, 5}}));

    Menu copy(source);
    EXPECT_EQ(Structure(copy), (std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {3, 2}}));
    // Equality looks at structure and content and not at ids, which differ here from the second
    // entry on.
    EXPECT_TRUE(copy == source);
    EXPECT_NE(copy.GetBridge(), source.GetBridge());

    Menu::Item item;
    copy.GetItem(3, item);
    // One more selection request on a single item is enough to make the menus unequal.
    item.selectionRequests.emplace_back(SelectionSet_MenuTest::Choice(), 4, SelectionRequest::kToggle);
    copy.SetItem(3, item);
    EXPECT_FALSE(copy == source);

    // Added below an entry of its own, a menu copies itself once.
    Menu twice;
    const int top = twice.AddSubmenu(0, "Top");
    // The source grows while it is being copied. Only the entry present at the start is copied, as
    // 2 below 1; following the new entries as well would never end.
    twice.AddMenu(top, twice);
    EXPECT_EQ(Structure(twice), (std::vector<std::pair<int, int>>{{1, 0}, {2, 1}}));
}

TEST(MenuBuild, SeparatorsCommandsListsAndSubmenusBecomeNativeItems)
{
    Menu menu;
    MenuListSource source;
    // The middle pair has no text and becomes a separator between the two items.
    source.values = {{7, "Seven"}, {-1, ""}, {9, "Nine"}};
    menu.AddSeparator(0);
    menu.AddCommand(0, Command_MenuTest::First());
    menu.AddSeparator(0);
    menu.AddSeparator(0);
    const int empty = menu.AddSubmenu(0, "Was a submenu");
    // A submenu without children is built as a plain text item, just like one that never had any.
    menu.RemoveChildren(empty);
    menu.AddSubmenu(0, "Plain text");
    menu.AddCustom(0, SelectionSet_MenuTest::Choice(), &source);
    menu.AddSelectionItem(0, 3, SelectionSet_MenuTest::Choice(), "Three", "");
    const int sub = menu.AddSubmenu(0, "Sub");
    menu.AddCommand(sub, Command_MenuTest::Second());
    menu.AddSeparator(sub);
    menu.AddSeparator(0);

    CommandNumbers numbers;
    MenuImp& imp = ImpOf(menu);
    HMENU built = imp.Build(false, nullptr, numbers);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(source.asked, 1);
    // The trailing separators of both levels are gone; the others stay.
    ASSERT_EQ(GetMenuItemCount(built), 11);
    // By position: separator, First, two separators, the two plain texts, Seven, separator, Nine,
    // Three. Separators report 0 and use up no number. Position 10 is left out because an item
    // with a submenu has no id of its own.
    const std::vector<UINT> ids{0, 1024, 0, 0, 1025, 1026, 1027, 0, 1028, 1029};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(GetMenuItemID(built, i), ids[static_cast<size_t>(i)]) << i;
    for (int i : {0, 2, 3, 7})
        EXPECT_TRUE(GetMenuState(built, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) << i;
    EXPECT_EQ(Label(built, 4), "Was a submenu");
    EXPECT_EQ(Label(built, 6), "Seven");
    EXPECT_EQ(Label(built, 8), "Nine");
    HMENU submenu = GetSubMenu(built, 10);
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(Label(built, 10), "Sub");
    EXPECT_EQ(GetMenuItemCount(submenu), 1);
    EXPECT_EQ(GetMenuItemID(submenu, 0), 1030u);

    // The plain texts got numbers but no record.
    EXPECT_EQ(imp.GetCommandTable().size(), 2u);
    EXPECT_EQ(imp.GetCommandTable().at(1024), Command_MenuTest::First());
    EXPECT_EQ(imp.GetCommandTable().at(1030), Command_MenuTest::Second());
    // Seven, Nine and the single selection item; the separator inside the list has no entry.
    ASSERT_EQ(imp.GetSelectionTable().size(), 3u);
    const std::vector<SelectionRequest>& nine = imp.GetSelectionTable().at(1028);
    ASSERT_EQ(nine.size(), 1u);
    EXPECT_EQ(nine[0].GetItem(), 9);
    EXPECT_EQ(nine[0].GetMode(), SelectionRequest::kToggle);
    EXPECT_EQ(imp.GetSelectionTable().at(1029)[0].GetItem(), 3);

    // A second build continues the numbering and replaces handle and tables.
    HMENU again = imp.Build(true, nullptr, numbers);
    EXPECT_FALSE(IsMenu(built));
    // The first build used 1024 to 1030, so First, again at position 1, now has 1031.
    EXPECT_EQ(GetMenuItemID(again, 1), 1031u);
    EXPECT_EQ(imp.GetCommandTable().count(1024), 0u);
    EXPECT_EQ(imp.GetCommandTable().count(1031), 1u);
}

TEST(MenuBuild, NumbersStayWithinSixteenBitsAndPassOverNumbersInUse)
{
    Menu menu;
    for (int i = 0; i < 4; ++i)
        menu.AddCommand(0, Command_MenuTest::First());
    CommandNumbers numbers;
    // The numbering starts two short of the 16-bit limit: 65534 and 65535 are used, it wraps to
    // 1024, finds that taken and goes on with 1025 and 1026.
    numbers.SetNext(65534);
    numbers.SetInUse([](int number) { return number == 1024; });
    HMENU built = ImpOf(menu).Build(false, nullptr, numbers);
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(built); ++i)
        ids.push_back(GetMenuItemID(built, i));
    EXPECT_EQ(ids, (std::vector<UINT>{65534, 65535, 1025, 1026}));
    EXPECT_EQ(numbers.GetNext(), 1027);
    numbers.SetNext(70000);
    // A start above 65535 falls back to 1024. GetNext does not ask whether a number is in use, as
    // 1024 still is here.
    EXPECT_EQ(numbers.GetNext(), 1024);
}

TEST(MenuBuild, TenThousandEntriesFiftyLevelsDeep)
{
    Menu menu;
    int parent = 0;
    for (int level = 0; level < 50; ++level) {
        // Each level holds one submenu entry and 199 commands, so 50 levels make 10000 entries.
        parent = menu.AddSubmenu(parent, "Level " + std::to_string(level));
        for (int i = 0; i < 199; ++i)
            menu.AddCommand(parent, Command_MenuTest::First());
    }
    CommandNumbers numbers;
    HMENU built = ImpOf(menu).Build(false, nullptr, numbers);
    EXPECT_EQ(ImpOf(menu).GetCommandTable().size(), 50u * 199u);
    HMENU deepest = built;
    // The next level's submenu is added after the 199 commands and so sits at position 199; only
    // the outermost one is at position 0. GetSubMenu returns null for any other position, which
    // the assertion below would catch.
    for (int level = 0; level < 50; ++level)
        deepest = GetSubMenu(deepest, level == 0 ? 0 : 199);
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(GetMenuItemCount(deepest), 199);
}
