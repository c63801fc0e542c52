/*
 * Checks how a list of numbered child items under a named group is made, reopened and cleaned up.
 * Prepare finds or makes the group and brings its children to the wanted count; Open takes up what
 * is already there. TakeHandle hands a child to the caller, and what a prepared list has not
 * handed out is deleted when the list is destroyed, assigned to or resized. The tests therefore
 * take handles through TakeAll wherever the children must outlive their list.
 */
#include "KestrowFixture.h"

#include "Tools/KestrowChildList.h"

#include <gtest/gtest.h>

#include <vector>

using namespace KestrowTest;
using Tessarin::Tools::KestrowChildList;

namespace {

const std::string kGroup = "SECTIONS_DicomScan";

// Marks each child as taken on the way, so a prepared list passed through here deletes none of
// them later. It changes the list and is more than a way to look at the handles.
std::vector<Handle> TakeAll(KestrowChildList& list)
{
    std::vector<Handle> handles;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        handles.push_back(list.TakeHandle(i));
    return handles;
}

// A deleted item may still be found under its handle as a free block, so being in the map is not
// enough.
bool Exists(Kestrow& store, Handle handle)
{
    const auto found = store.GetItems().find(handle);
    return found != store.GetItems().end() && !found->second->IsFree();
}

// A store whose item creation fails once it has made a given number of items.
class FailingStore : public Kestrow {
public:
    FailingStore() : Kestrow(kIdentification) {}

    ErrorCode CreateEmptyFile(Handle parent, const std::string& label, Handle& handle) override
    {
        // With allowed at 2, the first two calls see 2 and 1 and go through; the third sees 0 and
        // fails, and later ones see negative values and fail too.
        if (allowed-- <= 0)
            return WriteFailed;
        return Kestrow::CreateEmptyFile(parent, label, handle);
    }

    int allowed = 0;
};

}  // namespace

TEST(KestrowChildList, PrepareMakesTheGroupAndNumberedChildrenThatOpenFindsAgain)
{
    StoreFile store;
    const Handle item = store.Add("scan", "");
    std::vector<Handle> handles;
    Handle group = 0;
    {
        KestrowChildList list;
        ASSERT_TRUE(list.Prepare(store.store, item, kGroup, 3));
        handles = TakeAll(list);
        group = list.GetGroup();
    }
    EXPECT_EQ(store.store.Find(kGroup, item, false, true), Kestrow::HandleSet{group});
    EXPECT_EQ(ChildLabels(store.store, group),
              (std::vector<std::string>{"0_" + kGroup, "1_" + kGroup, "2_" + kGroup}));
    // The list is already destroyed here. Its children are still there to be found because TakeAll
    // took all three.
    ASSERT_TRUE(store.Reconnect());
    KestrowChildList reopened;
    ASSERT_TRUE(reopened.Open(store.store, item, kGroup));
    EXPECT_FALSE(reopened.IsPrepared());
    EXPECT_EQ(TakeAll(reopened), handles);
}

TEST(KestrowChildList, ASmallerCountDeletesTheSurplusAtOnceAndKeepsTheRest)
{
    StoreFile store;
    KestrowChildList first;
    ASSERT_TRUE(first.Prepare(store.store, 0, kGroup, 3));
    const std::vector<Handle> handles = TakeAll(first);

    KestrowChildList second;
    ASSERT_TRUE(second.Prepare(store.store, 0, kGroup, 2));
    // Checked while the second list still exists: the surplus child goes during Prepare and does
    // not wait for the destructor.
    EXPECT_FALSE(Exists(store.store, handles[2]));
    EXPECT_EQ(TakeAll(second), (std::vector<Handle>{handles[0], handles[1]}));
    EXPECT_EQ(ChildLabels(store.store, second.GetGroup()), (std::vector<std::string>{"0_" + kGroup, "1_" + kGroup}));
}

TEST(KestrowChildList, UntakenChildrenGoWithAPreparedListOnly)
{
    StoreFile store;
    std::vector<Handle> handles;
    {
        KestrowChildList list;
        ASSERT_TRUE(list.Prepare(store.store, 0, kGroup, 3));
        // Reading the middle handle through GetEntries does not count as taking it, so that child
        // alone is deleted at the end of the scope.
        handles = {list.TakeHandle(0), list.GetEntries()[1].handle, list.TakeHandle(2)};
    }
    EXPECT_TRUE(Exists(store.store, handles[0]));
    EXPECT_FALSE(Exists(store.store, handles[1]));
    EXPECT_TRUE(Exists(store.store, handles[2]));

    // Open alone is for reading: nothing it does not hand out is deleted.
    {
        KestrowChildList list;
        ASSERT_TRUE(list.Open(store.store, 0, kGroup));
        EXPECT_EQ(list.GetCount(), 2);
    }
    EXPECT_TRUE(Exists(store.store, handles[0]));
    EXPECT_TRUE(Exists(store.store, handles[2]));
}

TEST(KestrowChildList, AssignmentAndResizeDeleteTheUntakenChildrenOnce)
{
    StoreFile store;
    KestrowChildList target;
    ASSERT_TRUE(target.Prepare(store.store, 0, kGroup, 2));
    const Handle kept = target.TakeHandle(0);
    const Handle dropped = target.GetEntries()[1].handle;
    KestrowChildList empty;
    // Assignment replaces the entries of a prepared list, so its untaken child has to be deleted
    // now; afterwards the list no longer knows the handle.
    target = empty;
    EXPECT_FALSE(Exists(store.store, dropped));
    EXPECT_TRUE(Exists(store.store, kept));

    KestrowChildList resized;
    ASSERT_TRUE(resized.Prepare(store.store, 0, kGroup, 2));
    const Handle untaken = resized.GetEntries()[1].handle;
    resized.TakeHandle(0);
    // Resizing deletes the untaken child, keeps the taken one at index 0 and fills the added
    // places with handle 0, which TakeHandle returns as it is.
    resized.Resize(4);
    EXPECT_FALSE(Exists(store.store, untaken));
    ASSERT_EQ(resized.GetCount(), 4);
    EXPECT_EQ(resized.GetEntries()[0].handle, kept);
    EXPECT_EQ(resized.GetEntries()[3].handle, 0u);
    EXPECT_EQ(resized.TakeHandle(3), 0u);

    // The copy of a prepared list deletes nothing, so a child taken through the original stays.
    KestrowChildList original;
    ASSERT_TRUE(original.Prepare(store.store, 0, kGroup, 2));
    {
        KestrowChildList copy(original);
        EXPECT_FALSE(copy.IsPrepared());
    }
    EXPECT_EQ(TakeAll(original), (std::vector<Handle>{kept, original.GetEntries()[1].handle}));
    EXPECT_TRUE(Exists(store.store, original.GetEntries()[1].handle));
}

TEST(KestrowChildList, OnlyExactNumberedNamesOfTheGroupBelongToIt)
{
    struct Case {
        const char* label;
        int32_t number;
    };
    // A number is accepted only in its plain decimal form: no leading zero, sign or letter. The
    // rest must match the group name exactly, including case and the underscore, without a
    // trailing blank. 99999999999 exceeds the int32_t maximum of 2147483647 and gives -1 as well.
    const Case cases[] = {
        {"0_SECTIONS_DicomScan", 0},  {"12_SECTIONS_DicomScan", 12}, {"01_SECTIONS_DicomScan", -1},
        {"a_SECTIONS_DicomScan", -1}, {"-1_SECTIONS_DicomScan", -1}, {"1_sections_dicomscan", -1},
        {"1_SECTIONS_DicomScan ", -1}, {"+1_SECTIONS_DicomScan", -1}, {"1SECTIONS_DicomScan", -1},
        {"99999999999_SECTIONS_DicomScan", -1}, {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(KestrowChildList::ParseChildNumber(c.label, kGroup), c.number);
    }

    StoreFile store;
    Handle group = 0;
    ASSERT_EQ(store.store.CreateGroup(0, kGroup, group, NoProgress()), Kestrow::Success);
    std::vector<Handle> belonging;
    for (const Case& c : cases) {
        if (*c.label == 0)
            continue;
        const Handle child = store.Add(c.label, "x", group);
        // The accepted labels come as 0 and then 12, so creation order is also number order. The
        // list is expected to hold just these two, side by side despite the gap.
        if (c.number >= 0)
            belonging.push_back(child);
    }
    KestrowChildList list;
    ASSERT_TRUE(list.Open(store.store, 0, kGroup));
    EXPECT_EQ(TakeAll(list), belonging);
}

TEST(KestrowChildList, ChildrenAreInTheOrderOfTheirNumbersWhateverTheirHandles)
{
    StoreFile store;
    Handle group = 0;
    ASSERT_EQ(store.store.CreateGroup(0, kGroup, group, NoProgress()), Kestrow::Success);
    const Handle second = store.Add("1_" + kGroup, "b", group);
    const Handle third = store.Add("2_" + kGroup, "c", group);
    const Handle first = store.Add("0_" + kGroup, "a", group);
    // Two children of one number keep the order of their handles.
    const Handle secondAgain = store.Add("1_" + kGroup, "b", group);
    // Guards the premise of the test: child 0 was made after child 1 and has the higher handle, so
    // sorting by handle would give another order.
    ASSERT_LT(second, first);
    KestrowChildList list;
    ASSERT_TRUE(list.Open(store.store, 0, kGroup));
    EXPECT_EQ(TakeAll(list), (std::vector<Handle>{first, second, secondAgain, third}));
}

TEST(KestrowChildList, NewChildrenAreNumberedPastTheHighestKept)
{
    StoreFile store;
    Handle group = 0;
    ASSERT_EQ(store.store.CreateGroup(0, kGroup, group, NoProgress()), Kestrow::Success);
    store.Add("0_" + kGroup, "a", group);
    // Number 1 is left out. Prepare needs one more child to reach three and numbers it 3, one past
    // the highest, instead of filling the gap.
    store.Add("2_" + kGroup, "c", group);
    KestrowChildList list;
    ASSERT_TRUE(list.Prepare(store.store, 0, kGroup, 3));
    TakeAll(list);
    EXPECT_EQ(ChildLabels(store.store, group),
              (std::vector<std::string>{"0_" + kGroup, "2_" + kGroup, "3_" + kGroup}));
}

TEST(KestrowChildList, WithoutTheGroupOpenFailsAndEmptiesTheList)
{
    StoreFile store;
    KestrowChildList list;
    ASSERT_TRUE(list.Prepare(store.store, 0, kGroup, 2));
    TakeAll(list);
    const Handle other = store.Add("other", "");
    // The list still holds two entries from Prepare at this point. The failed Open must clear them
    // and the group, or the caller would go on with children of another parent.
    EXPECT_FALSE(list.Open(store.store, other, kGroup));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetGroup(), 0u);
}

TEST(KestrowChildList, ACreationErrorStopsTheFilling)
{
    StoreFile fixture;
    // The fixture's own store lets go of the file first, since the failing store connects to the
    // same one.
    fixture.store.Disconnect();
    FailingStore store;
    ASSERT_TRUE(store.Connect(&fixture.file, NoProgress()));
    store.allowed = 2;
    KestrowChildList list;
    // Prepare still reports success when a creation fails and leaves the list shorter, here 2
    // instead of 3. A caller has to look at GetCount; an index past it gives handle 0.
    ASSERT_TRUE(list.Prepare(store, 0, kGroup, 3));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_NE(list.TakeHandle(0), 0u);
    EXPECT_NE(list.TakeHandle(1), 0u);
    EXPECT_EQ(list.TakeHandle(2), 0u);
}
