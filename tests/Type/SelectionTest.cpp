/*
 * Checks selections, which are kept as sorted index ranges in single or multiple mode, and their
 * stored form. Changing methods return whether they changed anything, and the tests compare that
 * answer together with the ranges left behind. Two negative values are markers and no indices: -1
 * stands for nothing and -2 for everything. Selection adds a hover and a focus part to
 * SelectionBase, but the stored form holds the base part alone. Damaged stored forms are built
 * byte by byte to see how much of them a failed read keeps.
 */
#include "Tools/File.h"
#include "Type/Selection.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>

#include <utility>
#include <vector>

using namespace Tessarin::Type;

namespace {

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// Turns the ranges into plain pairs in their stored order, so a test can compare them with a
// literal and also notices a wrong order or a missing join.
Pairs RangesOf(const SelectionBase& selection)
{
    Pairs pairs;
    for (const SelectionBase::Range& range : selection.GetRanges())
        pairs.emplace_back(range.minimum, range.maximum);
    return pairs;
}

// An empty selection in multiple mode. The default -1 means that nothing steps in when the last
// index is removed.
SelectionBase Multiple()
{
    SelectionBase selection;
    selection.Init(false, -1);
    return selection;
}

}  // namespace

TEST(Selection, NewValueIsSingleAndEmptyAndTheDefaultTakesOver)
{
    SelectionBase selection;
    EXPECT_TRUE(selection.IsSingleSelection());
    EXPECT_TRUE(selection.IsNoneSelected());
    EXPECT_EQ(selection.GetSelection(), -1);
    EXPECT_EQ(selection.GetNumberOfSelectedItems(), 0);
    // GetSelection answers -1 for an empty selection, yet -1 itself does not count as selected.
    EXPECT_FALSE(selection.IsSelected(-1));

    selection.Init(true, 3);
    EXPECT_EQ(selection.GetSelection(), 3);
    // Removing 3 empties the selection and the default 3 comes straight back. The call still
    // returns true although the outcome equals the start.
    EXPECT_TRUE(selection.UnSelect(3));
    EXPECT_TRUE(selection.IsSelected(3));
    EXPECT_EQ(RangesOf(selection), (Pairs{{3, 3}}));
    EXPECT_TRUE(selection.UnSelectAll());
    EXPECT_EQ(selection.GetSelection(), 3);
}

TEST(Selection, SingleModeKeepsTheSmallerEndOnly)
{
    SelectionBase selection;
    // The ends may come in either order: 7 and 4 mean 4..7, of which single mode keeps 4.
    EXPECT_TRUE(selection.SelectRange(7, 4));
    EXPECT_EQ(RangesOf(selection), (Pairs{{4, 4}}));
    EXPECT_FALSE(selection.Select(4));
    EXPECT_TRUE(selection.Select(std::vector<int32_t>{9, 2, 6}));
    EXPECT_EQ(RangesOf(selection), (Pairs{{2, 2}}));
    // Single mode refuses the marker for everything and leaves index 2 as it was.
    EXPECT_FALSE(selection.SelectAll());
    EXPECT_EQ(selection.GetSelection(), 2);
}

TEST(Selection, UnionJoinsOverlapsButKeepsTouchingRangesApart)
{
    SelectionBase selection = Multiple();
    // Neighbours within one list are joined, so 7, 5, 6 becomes 5..7. The 8 added by a separate
    // call touches that range without overlapping it and stays a range of its own.
    EXPECT_TRUE(selection.Select(std::vector<int32_t>{7, 5, 6}));
    EXPECT_EQ(RangesOf(selection), (Pairs{{5, 7}}));
    EXPECT_TRUE(selection.Select(8));
    EXPECT_EQ(RangesOf(selection), (Pairs{{5, 7}, {8, 8}}));
    EXPECT_FALSE(selection.SelectRange(6, 7));

    // A new range across several stored ones makes one hull, so no index is counted twice.
    selection.SelectRange(12, 13);
    // 6..12 overlaps 5..7, covers 8 and meets 12..13 at 12, so the hull runs from 5 to 13 and
    // holds 9 indices.
    EXPECT_TRUE(selection.SelectRange(6, 12));
    EXPECT_EQ(RangesOf(selection), (Pairs{{5, 13}}));
    EXPECT_EQ(selection.GetNumberOfSelectedItems(), 9);

    SelectionBase repeated = Multiple();
    EXPECT_TRUE(repeated.Select(std::vector<int32_t>{2, 2, 3}));
    EXPECT_EQ(RangesOf(repeated), (Pairs{{2, 3}}));
    EXPECT_EQ(repeated.GetFirstSelection(), 2);
    EXPECT_EQ(repeated.GetLastSelection(), 3);
}

TEST(Selection, DifferenceAppliesEveryRemoval)
{
    SelectionBase selection = Multiple();
    selection.SelectRange(1, 10);
    // The reversed ends mean 4..6; cut out of 1..10 they leave 1..3 and 7..10.
    EXPECT_TRUE(selection.UnSelectRange(6, 4));
    EXPECT_EQ(RangesOf(selection), (Pairs{{1, 3}, {7, 10}}));
    EXPECT_FALSE(selection.UnSelect(5));
    EXPECT_TRUE(selection.IsSelected(8));
    EXPECT_FALSE(selection.IsSelected(5));
    EXPECT_FALSE(selection.IsSelected(11));

    SelectionBase two = Multiple();
    two.SelectRange(1, 10);
    // Both removals must act on the same result: taking 3 from 1..10 gives 1..2 and 4..10, then
    // taking 7 splits the latter into 4..6 and 8..10.
    EXPECT_TRUE(two.UnSelect(std::vector<int32_t>{3, 7}));
    EXPECT_EQ(RangesOf(two), (Pairs{{1, 2}, {4, 6}, {8, 10}}));
    EXPECT_TRUE(two.UnSelectRange(0, 20));
    EXPECT_TRUE(two.IsNoneSelected());
    EXPECT_FALSE(two.UnSelect(4));
}

TEST(Selection, AllMarker)
{
    SelectionBase selection = Multiple();
    EXPECT_TRUE(selection.SelectAll());
    EXPECT_EQ(RangesOf(selection), (Pairs{{-2, -2}}));
    EXPECT_TRUE(selection.IsAllSelected());
    EXPECT_TRUE(selection.IsSelected(123456));
    EXPECT_FALSE(selection.IsSelected(-1));
    // The marker is stored as one range from -2 to -2 and counts as a single item, so this number
    // does not tell how many indices are selected.
    EXPECT_EQ(selection.GetNumberOfSelectedItems(), 1);
    EXPECT_FALSE(selection.SelectAll());
    // Index 4 is already covered by the marker, so nothing changes and the marker stays.
    EXPECT_FALSE(selection.Select(4));

    SelectionBase declared = selection;
    declared.SetRange(0, 9);
    // Removing one index from "all" first needs real indices: the declared range 0..9 replaces the
    // marker, then 0 is taken out.
    EXPECT_TRUE(declared.UnSelect(0));
    EXPECT_EQ(RangesOf(declared), (Pairs{{1, 9}}));
    // A removal outside the declared range keeps the selection inside it.
    declared.SelectAll();
    EXPECT_TRUE(declared.UnSelect(20));
    EXPECT_EQ(RangesOf(declared), (Pairs{{0, 9}}));

    // A declared range given in reverse holds no index, so nothing of "all" remains.
    SelectionBase reversed = Multiple();
    reversed.SetRange(9, 3);
    reversed.SelectAll();
    EXPECT_TRUE(reversed.UnSelect(1));
    EXPECT_TRUE(reversed.IsNoneSelected());

    SelectionBase undeclared = Multiple();
    undeclared.Init(false, 4);
    undeclared.SelectAll();
    // Without a declared range there are no indices to replace the marker with. The selection
    // becomes empty and the default 4 takes its place.
    EXPECT_TRUE(undeclared.UnSelect(0));
    EXPECT_EQ(RangesOf(undeclared), (Pairs{{4, 4}}));
}

TEST(Selection, MarkersInIndexLists)
{
    struct Case {
        bool select;
        std::vector<int32_t> list;
        bool changed;
        Pairs after;
    };
    // The cases start from 3..5. Selecting -1 clears and unselecting -1 selects everything; with
    // -2 it is the other way round. A list holding both markers contradicts itself, changes
    // nothing and returns false.
    for (const Case& c : {Case{true, {-1}, true, {}}, Case{false, {-1}, true, {{-2, -2}}},
                          Case{false, {-2}, true, {}}, Case{true, {-2}, true, {{-2, -2}}},
                          Case{true, {-1, -2}, false, {{3, 5}}}, Case{false, {-1, -2}, false, {{3, 5}}}}) {
        SelectionBase selection = Multiple();
        selection.SelectRange(3, 5);
        bool changed = c.select ? selection.Select(c.list) : selection.UnSelect(c.list);
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(RangesOf(selection), c.after);
    }
}

TEST(Selection, UnSelectAllExceptAndToggle)
{
    SelectionBase selection = Multiple();
    selection.SelectRange(2, 6);
    EXPECT_TRUE(selection.UnSelectAllExcept(4));
    EXPECT_EQ(RangesOf(selection), (Pairs{{4, 4}}));
    EXPECT_FALSE(selection.UnSelectAllExcept(4));

    EXPECT_TRUE(selection.ToggleSelection(4));
    EXPECT_TRUE(selection.IsNoneSelected());
    EXPECT_TRUE(selection.ToggleSelection(4));
    EXPECT_TRUE(selection.IsSelected(4));

    // The 99 shows that GetSelectedItems replaces the content of the list instead of appending to
    // it.
    std::vector<int32_t> items{99};
    selection.SelectRange(7, 8);
    selection.GetSelectedItems(items);
    EXPECT_EQ(items, (std::vector<int32_t>{4, 7, 8}));
}

TEST(Selection, CopiesAndComparisonsTakeTheCacheFromTheRanges)
{
    SelectionBase selection = Multiple();
    selection.SelectRange(3, 4);
    SelectionBase copy(selection);
    EXPECT_EQ(copy, selection);
    copy.UnSelect(4);
    EXPECT_NE(copy, selection);
    // Count and first index must follow the copy's own ranges: after removing 4 from 3..4 they are
    // 1 and 3, whatever the original holds.
    EXPECT_EQ(copy.GetNumberOfSelectedItems(), 1);
    EXPECT_EQ(copy.GetSelection(), 3);
    // The second name makes the next line a self-assignment, which must leave the ranges intact.
    const auto& itself = copy;
    copy = itself;
    EXPECT_EQ(copy.GetSelection(), 3);
    selection = copy;
    EXPECT_EQ(selection, copy);
}

TEST(Selection, HoverAndFocusParts)
{
    Selection selection;
    selection.Init(false, -1, false, true);
    selection.SetRange(0, 20);
    int32_t minimum = 0, maximum = 0;
    // The range was declared on the whole selection; reading it from the hover part shows that it
    // is passed on.
    selection.GetHoverSelection().GetRange(minimum, maximum);
    EXPECT_EQ(maximum, 20);

    selection.SelectRange(1, 2);
    selection.GetHoverSelection().SelectRange(5, 6);
    // With true the hovered 5..6 replaces the selected 1..2. With false, further down, nothing is
    // cleared, and as 5..6 is already selected the call reports no change.
    EXPECT_TRUE(selection.SelectHoverItems(true));
    EXPECT_EQ(RangesOf(selection), (Pairs{{5, 6}}));
    // The focus part is single, so it keeps the first hovered item.
    EXPECT_EQ(RangesOf(selection.GetFocusSelection()), (Pairs{{5, 5}}));
    EXPECT_FALSE(selection.SelectHoverItems(false));

    selection.GetHoverSelection().UnSelectAll();
    selection.GetHoverSelection().SelectRange(6, 7);
    // Hovered are 6..7 and selected 5..6. Index 6 is in both and drops out, 7 is new and comes in,
    // which leaves 5 and 7.
    EXPECT_TRUE(selection.ToggleHoverItems());
    EXPECT_EQ(RangesOf(selection), (Pairs{{5, 5}, {7, 7}}));

    Selection copy = selection;
    EXPECT_EQ(copy, selection);
    copy.GetFocusSelection().Select(9);
    // The base parts are still the same here; the focus part alone makes the two unequal.
    EXPECT_NE(copy, selection);
}

namespace {

// Gives the four bytes with the lowest first, whatever the machine's own order: 256 becomes 00 01
// 00 00. The cast to unsigned keeps the shift well defined for negative values, so -1 becomes four
// FF bytes.
std::string Int32Bytes(int32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
    return bytes;
}

// The stored form of a multiple selection with default -1, declared range 0..9 and the given ranges.
std::string StoredForm(int32_t version, const Pairs& ranges)
{
    // The fixed part takes 21 bytes: version, one byte for the single flag, default, declared
    // minimum and maximum, number of ranges. Each range adds 8.
    std::string bytes = Int32Bytes(version) + std::string(1, '\0') + Int32Bytes(-1) + Int32Bytes(0) + Int32Bytes(9) +
                        Int32Bytes(static_cast<int32_t>(ranges.size()));
    for (const auto& [minimum, maximum] : ranges)
        bytes += Int32Bytes(minimum) + Int32Bytes(maximum);
    return bytes;
}

bool ReadFrom(SelectionBase& selection, const std::string& path)
{
    Tessarin::Tools::File file;
    return file.OpenForRead(Tessarin::Tools::FilePath(path)) && selection.Read(file);
}

}  // namespace

TEST(Selection, StoredFormIsTheBasePartInTheStreamsOrder)
{
    LumivaneTest::TempFolder folder;
    Selection selection;
    selection.Init(false, -1, false, false);
    selection.SetRange(0, 9);
    selection.SelectRange(1, 2);
    selection.Select(5);
    selection.GetHoverSelection().Select(7);
    {
        // The file lives in its own scope so that it is closed before its bytes are read back.
        Tessarin::Tools::File file;
        ASSERT_TRUE(file.OpenForWrite(Tessarin::Tools::FilePath(folder.File("selection"))));
        ASSERT_TRUE(selection.Write(file));
    }
    // The hovered 7 appears nowhere in the expected bytes.
    EXPECT_EQ(folder.Read("selection"), StoredForm(256, {{1, 2}, {5, 5}}));

    Selection back;
    // A new selection is single and has no declared range, so the mode and the maximum checked
    // below must come from the file.
    ASSERT_TRUE(ReadFrom(back, folder.File("selection")));
    EXPECT_EQ(RangesOf(back), (Pairs{{1, 2}, {5, 5}}));
    EXPECT_FALSE(back.IsSingleSelection());
    EXPECT_EQ(back.GetRangeMaximum(), 9);
    EXPECT_TRUE(back.GetHoverSelection().IsNoneSelected());
    EXPECT_EQ(back.GetNumberOfSelectedItems(), 3);
}

TEST(Selection, DamagedStoredFormsKeepWhatCameBefore)
{
    LumivaneTest::TempFolder folder;
    SelectionBase before = Multiple();
    before.SelectRange(3, 4);

    // A version other than 256 is refused before anything is changed, so the selection still
    // equals the earlier one.
    folder.Write("later", StoredForm(257, {{1, 1}}));
    SelectionBase later = before;
    EXPECT_FALSE(ReadFrom(later, folder.File("later")));
    EXPECT_EQ(later, before);

    std::string whole = StoredForm(256, {{1, 2}, {6, 8}});
    // Two ranges make 37 bytes. Dropping 2 cuts into the last maximum, so 6..8 is lost while 1..2
    // has already replaced the earlier 3..4.
    folder.Write("short", whole.substr(0, whole.size() - 2));
    SelectionBase shortened = before;
    EXPECT_FALSE(ReadFrom(shortened, folder.File("short")));
    EXPECT_EQ(RangesOf(shortened), (Pairs{{1, 2}}));

    // The second range is faulty in three ways: its ends are reversed, it overlaps the first at 2,
    // or it is a marker beside a real range. The first range is kept each time.
    for (const Pairs& bad : {Pairs{{1, 2}, {4, 3}}, Pairs{{1, 2}, {2, 5}}, Pairs{{1, 2}, {-2, -2}}}) {
        folder.Write("bad", StoredForm(256, bad));
        SelectionBase damaged = before;
        EXPECT_FALSE(ReadFrom(damaged, folder.File("bad")));
        EXPECT_EQ(RangesOf(damaged), (Pairs{{1, 2}}));
    }
}
