/*
 * Checks the operations of a selection context one area at a time: sets and their parents,
 * selecting, approval, containment, ranges, undo records, listeners and persistence. A test
 * typically builds a context, runs an operation and compares the state with the result code and
 * message. The change flags form a bit mask, with 4 for the main selection, 2 for the focus and 1
 * for the hover, and changes that are merged combine their bits. An item of -1 means that nothing
 * is selected, while 0 is an ordinary item.
 */
#include "RecordingListener.h"
#include "TraceRecorder.h"
#include "Workflow/OperationInformation.h"
#include "Workflow/SelectionContext.h"
#include "Workflow/SelectionContextListener.h"
#include "Workflow/UpdateConsolidationManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Tessarin::Workflow;
using Tessarin::Type::Result;
using Tessarin::Type::Selection;
using Tessarin::Type::SelectionSet;
using LumivaneTest::RecordingListener;

// The names come out as "SelectionSet_Test::A" and so on, the form in which messages and recorded
// calls are compared below.
TESSARIN_SELECTION_SET(Test, A)
TESSARIN_SELECTION_SET(Test, B)
TESSARIN_SELECTION_SET(Test, M)
TESSARIN_SELECTION_SET(Test, S)

namespace {

// A selection context whose hooks can be steered and counted.
class HookedContext : public SelectionContext {
public:
    bool OnValidate(const SelectionSet& set, const Selection& current, const std::set<int>& items) override
    {
        // Counted before the function runs, so a refused request counts as well.
        ++validations;
        // Without a function the hook approves, so a test that does not care about approval needs
        // no set-up.
        return validate ? validate(set, current, items) : true;
    }
    void OnChange(const SelectionSet& set, unsigned flags) override { changes.emplace_back(set.GetName(), flags); }

    std::function<bool(const SelectionSet&, const Selection&, const std::set<int>&)> validate;
    int validations = 0;
    std::vector<std::pair<std::string, unsigned>> changes;
};

}  // namespace

TEST(SelectionContextSets, TheFirstCreationDecidesModesAndDefault)
{
    SelectionContext context;
    EXPECT_TRUE(context.CreateSelectionSet(SelectionSet_Test::A(), false, 3, true, true).IsTrue());
    // Creating an existing set again succeeds but changes neither its mode nor its default:
    // multiple selection and 3 from the first call win over single selection and 5.
    EXPECT_TRUE(context.CreateSelectionSet(SelectionSet_Test::A(), true, 5, true, true).IsTrue());
    EXPECT_FALSE(context.IsSingleSelection(SelectionSet_Test::A()));
    EXPECT_EQ(context.GetDefaultSelection(SelectionSet_Test::A()), 3);
    // The default is selected as soon as the set is created, without a Select call.
    EXPECT_TRUE(context.IsSelected(SelectionSet_Test::A(), 3).IsTrue());
    EXPECT_TRUE(context.HasSelectionSet(SelectionSet_Test::A()));

    context.CreateSelectionSet(SelectionSet_Test::B(), true, -1, true, true);
    // A default of -1 leaves the new set empty, which shows as item -1 and a count of 0.
    EXPECT_EQ(context.GetSelection(SelectionSet_Test::B()), -1);
    EXPECT_EQ(context.GetNumberOfSelectedItems(SelectionSet_Test::B()), 0);
}

TEST(SelectionContextSets, AMissingSetIsReportedByEveryQuery)
{
    LumivaneTest::TraceRecorder trace;
    SelectionContext context;
    Result result = context.IsSelected(SelectionSet_Test::M(), 0);
    ASSERT_FALSE(result.IsTrue());
    EXPECT_EQ(result.GetLastCode(), -4);
    EXPECT_EQ(result.GetMessageEntries()[0].second, "Selection set [SelectionSet_Test::M] has not been created.\r\n");
    EXPECT_NE(result.GetDetails().find("[Workflow::SelectionContextState::IsSelected](-4)"), std::string::npos);
    // The plain queries have no Result to carry a failure, so a missing set gives them the values
    // of an empty one.
    EXPECT_EQ(context.GetSelection(SelectionSet_Test::M()), -1);
    EXPECT_EQ(context.GetNumberOfSelectedItems(SelectionSet_Test::M()), 0);
    EXPECT_FALSE(context.IsParentSelectionStateValid(SelectionSet_Test::M()));
    // An invalid set, built without a name, counts as valid here, unlike a named set that was not
    // created.
    EXPECT_TRUE(context.IsParentSelectionStateValid(SelectionSet()));
    // A missing set answers as a single selection with default -1, exactly as an empty single set
    // would. HasSelectionSet is the query that tells the two apart.
    EXPECT_TRUE(context.IsSingleSelection(SelectionSet_Test::M()));
    EXPECT_EQ(context.GetDefaultSelection(SelectionSet_Test::M()), -1);
    Result select = context.Select(SelectionSet_Test::M(), 1, false);
    // Select words the failure differently from IsSelected: "is not yet created" here, "has not
    // been created" above. Code that matches on the text has to know which call it came from.
    EXPECT_EQ(select.GetMessageEntries()[0].second, "Selection set [SelectionSet_Test::M] is not yet created\r\n");
    EXPECT_EQ(context.Select(SelectionSet(), 1, false).GetMessageEntries()[0].second, "Selection set is invalid");
}

TEST(SelectionContextSets, ParentLinksSkipInvalidAndSelfAndReportMissingOnes)
{
    SelectionContext context;
    context.CreateSelectionSet(SelectionSet_Test::A(), true, -1, true, true);
    context.CreateSelectionSet(SelectionSet_Test::B(), true, -1, true, true);
    // Of the five candidates the invalid set and S itself are passed over silently, M is reported,
    // and A and B become parents. The failure does not undo the creation: S takes selections below
    // and follows both parents.
    Result result = context.CreateSelectionSet(
        SelectionSet_Test::S(), true,
        std::set<SelectionSet>{SelectionSet(), SelectionSet_Test::S(), SelectionSet_Test::A(), SelectionSet_Test::M(),
                               SelectionSet_Test::B()},
        -1, true, true);
    ASSERT_FALSE(result.IsTrue());
    EXPECT_EQ(result.GetMessageEntries().back().second,
              "When creating [SelectionSet_Test::S], dependant selection set [SelectionSet_Test::M] is not yet "
              "created\r\n");

    // Both A and B are parents: selecting in either resets S.
    for (const SelectionSet& parent : {SelectionSet_Test::A(), SelectionSet_Test::B()}) {
        // S needs a new selection in each round, because the change of the previous parent has
        // cleared it. Each parent goes from -1 to 1, so its Select is a real change.
        context.Select(SelectionSet_Test::S(), 4, false);
        ASSERT_EQ(context.GetSelection(SelectionSet_Test::S()), 4);
        context.Select(parent, 1, false);
        EXPECT_EQ(context.GetSelection(SelectionSet_Test::S()), -1) << parent.GetName();
    }
    // S is its own parent nowhere: changing S leaves it alone.
    context.Select(SelectionSet_Test::S(), 2, false);
    EXPECT_EQ(context.GetSelection(SelectionSet_Test::S()), 2);
}

TEST(SelectionContextSets, ParentChainsAreValidWhenSomethingIsSelectedAlongOneAndCyclesEnd)
{
    SelectionContext context;
    context.CreateSelectionSet(SelectionSet_Test::A(), true, -1, true, true);
    context.CreateSelectionSet(SelectionSet_Test::B(), true, -1, true, true);
    context.CreateSelectionSet(SelectionSet_Test::S(), true,
                               std::set<SelectionSet>{SelectionSet_Test::A(), SelectionSet_Test::B()}, -1, true, true);
    EXPECT_FALSE(context.IsParentSelectionStateValid(SelectionSet_Test::S()));
    // Item 0 counts as a selection, and one selected parent is enough although A is still empty.
    context.Select(SelectionSet_Test::B(), 0, false);
    EXPECT_TRUE(context.IsParentSelectionStateValid(SelectionSet_Test::S()));

    // A and B made parents of each other: the test ends instead of recursing for ever.
    context.CreateSelectionSet(SelectionSet_Test::A(), true, SelectionSet_Test::B(), -1, true, true);
    context.CreateSelectionSet(SelectionSet_Test::B(), true, SelectionSet_Test::A(), -1, true, true);
    context.Select(SelectionSet_Test::A(), 0, false);
    context.Select(SelectionSet_Test::B(), 0, false);
    // The chain leads from A to B and back to A, so a walk that did not notice the repetition
    // would not return.
    EXPECT_FALSE(context.IsParentSelectionStateValid(SelectionSet_Test::A()));
}

TEST(SelectionContextOperations, AChangeIsAnnouncedOnceAndNoChangeNotAtAll)
{
    RecordingListener listener;
    HookedContext context;
    context.CreateSelectionSet(SelectionSet_Test::A(), false, -1, false, false);
    listener.SetContext(&context);
    listener.ListenTo(SelectionSet_Test::A(), 0, false, false);

    EXPECT_TRUE(context.Select(SelectionSet_Test::A(), 2, false).IsTrue());
    ASSERT_EQ(listener.Count(), 1u);
    EXPECT_EQ(listener.Calls()[0].flags, 4);
    // Repeating a selection is reported as a failure with code -1, although nothing went wrong.
    // Neither the listener nor the hook is called for it, so both counts stay at 1.
    Result again = context.Select(SelectionSet_Test::A(), 2, false);
    EXPECT_FALSE(again.IsTrue());
    EXPECT_EQ(again.GetLastCode(), -1);
    EXPECT_EQ(listener.Count(), 1u);
    EXPECT_EQ(context.changes.size(), 1u);

    EXPECT_TRUE(context.UnSelect(SelectionSet_Test::A(), 2, true, false).IsTrue());
    // 5 is 4 | 1: the call is announced for the main selection and the hover together.
    EXPECT_EQ(listener.Calls().back().flags, 5);
    EXPECT_TRUE(context.SelectFocus(SelectionSet_Test::A(), 7).IsTrue());
    EXPECT_TRUE(context.IsInFocus(SelectionSet_Test::A(), 7).IsTrue());
    // Focusing item 7 is announced with 2 alone, so the focus is kept apart from the main
    // selection.
    EXPECT_EQ(listener.Calls().back().flags, 2);
}

TEST(SelectionContextOperations, ChangesInsideAScopeRunTheHookOncePerSetAtTheEnd)
{
    HookedContext context;
    context.CreateSelectionSet(SelectionSet_Test::A(), false, -1, false, false);
    {
        // Opened in its own block so that its end, which runs the held hook, comes before the
        // checks.
        UpdateConsolidationManager scope(&context);
        context.Select(SelectionSet_Test::A(), 1, false);
        context.SelectHover(SelectionSet_Test::A(), 2);
        context.Select(SelectionSet_Test::A(), 3, false);
        EXPECT_TRUE(context.changes.empty());
    }
    ASSERT_EQ(context.changes.size(), 1u);
    // The three calls contribute 4, 1 and 4. The flags are combined as bits, so the result is 5
    // and not the sum 9.
    EXPECT_EQ(context.changes[0].second, 5u);
}

TEST(SelectionContextOperations, ApprovalIsAskedAndAVetoChangesNothing)
{
    HookedContext context;
    // The default 1 is selected at once, which is what makes the condition on the current item in
    // the function below come true.
    context.CreateSelectionSet(SelectionSet_Test::A(), true, 1, true, true);
    // The function sees the state before the change and the items requested. For the first call
    // that is 1 and {5}, which it refuses.
    context.validate = [](const SelectionSet&, const Selection& current, const std::set<int>& items) {
        return !(current.GetSelection() == 1 && items.count(5) != 0);
    };
    Result vetoed = context.Select(SelectionSet_Test::A(), 5, true);
    EXPECT_EQ(vetoed.GetLastCode(), -2);
    EXPECT_EQ(vetoed.GetMessageEntries()[0].second, "OnValidateNotify() cancelled the selection state update.");
    EXPECT_EQ(context.GetSelection(SelectionSet_Test::A()), 1);
    // The same selection goes through when the last argument is false, because then the function
    // is not asked at all.
    EXPECT_TRUE(context.Select(SelectionSet_Test::A(), 5, false).IsTrue());

    // A toggle asks only when it would select.
    context.validations = 0;
    context.ToggleHover(SelectionSet_Test::A(), 5);
    EXPECT_EQ(context.validations, 0);
    // Item 6 is not selected yet, unlike 5, so this toggle has to be approved and the counter goes
    // to 1.
    context.ToggleHover(SelectionSet_Test::A(), 6);
    EXPECT_EQ(context.validations, 1);
}

TEST(SelectionContextOperations, ASetDeletedWhileApprovalIsAskedGivesTheMissingSetFailure)
{
    HookedContext context;
    context.CreateSelectionSet(SelectionSet_Test::A(), true, -1, true, true);
    context.validate = [&context](const SelectionSet& set, const Selection&, const std::set<int>&) {
        // Removes the set from inside its own approval. Returning true does not save the change:
        // Select has to find the set again after the hook has run, since anything it held from
        // before may be gone.
        context.DeleteSelectionSet(set);
        return true;
    };
    Result result = context.Select(SelectionSet_Test::A(), 2, true);
    // The same code that IsSelected gives for a missing set, so a caller sees no difference
    // between a set that was never there and one lost during approval.
    EXPECT_EQ(result.GetLastCode(), -4);
    EXPECT_EQ(result.GetMessageEntries()[0].second, "Selection set [SelectionSet_Test::A] is not yet created\r\n");
}

TEST(SelectionContextOperations, HoverItemsThatChangeNothingWarn)
{
    SelectionContext context;
    context.CreateSelectionSet(SelectionSet_Test::A(), false, -1, false, false);
    // Nothing is hovered, so there is nothing to take over into the selection. The code -2 is also
    // used for a veto; here the message tells which of the two it was.
    Result result = context.SelectHoverItems(SelectionSet_Test::A(), false);
    EXPECT_EQ(result.GetLastCode(), -2);
    EXPECT_EQ(result.GetMessageEntries()[0].second, "Selection state did not change.");

    context.SelectHover(SelectionSet_Test::A(), std::set<int>{2, 3});
    // Takes the hovered items 2 and 3 into the main selection, which gives the count of 2.
    EXPECT_TRUE(context.SelectHoverItems(SelectionSet_Test::A(), true).IsTrue());
    EXPECT_EQ(context.GetNumberOfSelectedItems(SelectionSet_Test::A()), 2);
    // Both hovered items are selected by now, so the toggle removes them and the count falls to 0.
    // It relies on the hover still holding 2 and 3 after the call above.
    EXPECT_TRUE(context.ToggleHoverItems(SelectionSet_Test::A()).IsTrue());
    EXPECT_EQ(context.GetNumberOfSelectedItems(SelectionSet_Test::A()), 0);
}

TEST(SelectionContextOperations, UnSelectAllFallsBackToTheDefault)
{
    SelectionContext context;
    context.CreateSelectionSet(SelectionSet_Test::A(), false, 2, false, false);
    context.Select(SelectionSet_Test::A(), std::set<int>{5, 6}, false);
    // The set does not end up empty: 5 and 6 go and the default 2 is selected in their place,
    // which makes the count 1.
    EXPECT_TRUE(context.UnSelectAll(SelectionSet_Test::A()).IsTrue());
    EXPECT_EQ(context.GetSelection(SelectionSet_Test::A()), 2);
    EXPECT_EQ(context.GetNumberOfSelectedItems(SelectionSet_Test::A()), 1);
    // Item 9 was not selected before the call, yet it becomes the selection and replaces the
    // default 2.
    EXPECT_TRUE(context.UnSelectAllExcept(SelectionSet_Test::A(), 9).IsTrue());
    EXPECT_EQ(context.GetSelection(SelectionSet_Test::A()), 9);
    // Taking 9 away would leave nothing selected, so the default 2 steps in again.
    EXPECT_TRUE(context.ToggleSelection(SelectionSet_Test::A(), 9).IsTrue());
    EXPECT_EQ(context.GetSelection(SelectionSet_Test::A()), 2);
}

TEST(SelectionContextContainment, AContainedContextChangesTheContainersSets)
{
    RecordingListener listener;
    SelectionContext container;
    HookedContext child;
    child.CreateSelectionSet(SelectionSet_Test::A(), true, -1, true, true);
    // The container has no set A until this call, which hands the contained context's sets over to
    // it.
    child.SetContainer(&container);
    EXPECT_TRUE(container.HasSelectionSet(SelectionSet_Test::A()));
    // The listener is tied to the contained context while the change happens in the container. It
    // is still told, and once, not once per context.
    listener.SetContext(&child);
    listener.ListenTo(SelectionSet_Test::A(), 0, false, false);

    EXPECT_TRUE(child.Select(SelectionSet_Test::A(), 3, false).IsTrue());
    EXPECT_EQ(container.GetSelection(SelectionSet_Test::A()), 3);
    EXPECT_EQ(child.GetSelection(SelectionSet_Test::A()), 3);
    EXPECT_EQ(listener.Count(), 1u);
    // Both contexts read the same state, so the second selection of 3 is no change.
    EXPECT_FALSE(child.Select(SelectionSet_Test::A(), 3, false).IsTrue());

    SelectionContextSnapshot snapshot(&child);
    // A snapshot taken of a contained context belongs to the container, where the sets are kept.
    EXPECT_EQ(snapshot.GetContext(), &container);
    EXPECT_EQ(snapshot.GetSelection(SelectionSet_Test::A()), 3);
    // A detached snapshot refers to no context at all, so its pointer is null.
    SelectionContextSnapshot detached(&child, SelectionContextSnapshot::Attachment::Detached);
    EXPECT_EQ(detached.GetContext(), nullptr);
}

// A workflow held by its embedding one outlives the embedding's detaching of it: what it saves then (a screen's
// remembered options) is what its sets held in the container, at every level of the chain.
TEST(SelectionContextContainment, AContextThatLeavesItsContainerKeepsTheSelectionsItHadThere)
{
    SelectionContext outer;
    SelectionContext middle;
    SelectionContext child;
    child.CreateSelectionSet(SelectionSet_Test::A(), false, -1, true, true);
    child.CreateSelectionSet(SelectionSet_Test::B(), true, 3, true, true);
    // The chain is closed from the outside in: the middle context already has its container when
    // the child joins, so the child's sets have to travel on to the outermost one.
    middle.SetContainer(&outer);
    child.SetContainer(&middle);
    child.Select(SelectionSet_Test::A(), std::set<int>{2, 7}, false).IsTrue();
    child.Select(SelectionSet_Test::B(), 1, false).IsTrue();
    // Hovering 5 beside the selected 1 lets the end of the test show that the hover is kept as
    // well.
    child.SelectHover(SelectionSet_Test::B(), 5).IsTrue();

    // As the embedding workflows go, outermost first.
    middle.SetContainer(nullptr);
    // Made after the middle context has left, so this change must not reach the child. Were the
    // child still reading the outermost context, B would come out as 2 below instead of 1.
    outer.Select(SelectionSet_Test::B(), 2, false).IsTrue();
    // The second step of the chain: the child takes its selections from the middle context, which
    // took them from the outermost one when it was detached.
    child.SetContainer(nullptr);
    EXPECT_EQ(child.GetNumberOfSelectedItems(SelectionSet_Test::A()), 2);
    EXPECT_TRUE(child.IsSelected(SelectionSet_Test::A(), 7).IsTrue());
    EXPECT_EQ(child.GetSelection(SelectionSet_Test::B()), 1);
    EXPECT_EQ(child.GetHoverSelection(SelectionSet_Test::B()), 5);
    EXPECT_EQ(child.GetDefaultSelection(SelectionSet_Test::B()), 3);
}

TEST(SelectionContextSets, ARangeChangeIsAnnouncedOnlyWhenTheRangeDiffers)
{
    RecordingListener listener;
    SelectionContext context;
    context.CreateSelectionSet(SelectionSet_Test::A(), true, -1, true, true);
    listener.SetContext(&context);
    listener.ListenTo(SelectionSet_Test::A(), 0, false, false);
    EXPECT_TRUE(context.SetSelectionSetRange(SelectionSet_Test::A(), 0, 9).IsTrue());
    EXPECT_EQ(listener.Count(), 1u);
    // Setting the same range again succeeds without an announcement. Selecting the same item
    // again, by contrast, is reported as a failure.
    EXPECT_TRUE(context.SetSelectionSetRange(SelectionSet_Test::A(), 0, 9).IsTrue());
    EXPECT_EQ(listener.Count(), 1u);
    // Neither bound is -5, so the checks below prove that both output arguments were written.
    int minimum = -5;
    int maximum = -5;
    context.GetSelectionSetRange(SelectionSet_Test::A(), minimum, maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 9);
    // A range cannot be given to a set that does not exist, and the call does not create one.
    EXPECT_FALSE(context.SetSelectionSetRange(SelectionSet_Test::M(), 0, 1).IsTrue());
}

TEST(SelectionContextUndo, RecordsOfTheSelectionContextRestoreTheirSide)
{
    RecordingListener listener;
    SelectionContext context;
    context.CreateSelectionSet(SelectionSet_Test::A(), true, -1, true, true);
    context.CreateSelectionSet(SelectionSet_Test::B(), true, -1, true, true);
    listener.SetContext(&context);
    listener.ListenTo(std::set<Tessarin::Type::BaseID>{SelectionSet_Test::A(), SelectionSet_Test::B()}, 0, false,
                      false);

    OperationInformation before;
    // The context accepts a record by its class ID. The foreign record at the end has the same
    // command but another ID and is refused.
    before.SetClassID(Tessarin::Type::BaseID("ClassID_SelectionContext", "", 0));
    before.SetCommandID(0);
    // Has to come before the Select: it stores A as -1, the state that the record brings back.
    context.Snapshot(before.GetFirstSnapshot());
    context.Select(SelectionSet_Test::A(), 4, false);
    // Drops the announcement of the selection of 4, so that what is left afterwards comes from the
    // restoring alone.
    listener.Clear();

    EXPECT_TRUE(context.OnOperation(0, before).IsTrue());
    EXPECT_EQ(context.GetSelection(SelectionSet_Test::A()), -1);
    // B is the same in the snapshot and in the context, so only A, which goes from 4 back to -1,
    // is announced.
    EXPECT_EQ(listener.Ids(), std::vector<std::string>{"SelectionSet_Test::A"});
    // Only the acceptance of the other argument is checked here, not the state it leaves.
    EXPECT_TRUE(context.OnOperation(1, before).IsTrue());

    OperationInformation foreign;
    foreign.SetClassID(Tessarin::Type::BaseID("ClassID_Other", "", 0));
    foreign.SetCommandID(0);
    EXPECT_FALSE(context.OnOperation(0, foreign).IsTrue());
}

TEST(SelectionContextListener, ChannelsArriveAsChangeAndUpdate)
{
    // Both overrides write into one list through the same helper, with entries such as "change
    // SelectionSet_Test::A 4", so the kind of call stays visible.
    struct Typed : SelectionContextListener {
        void OnSelectionChange(const SelectionSet& set, int flags) override { Note("change", set, flags); }
        void OnSelectionUpdate(const SelectionSet& set, int flags) override { Note("update", set, flags); }
        void Note(const std::string& kind, const SelectionSet& set, int flags)
        {
            seen.push_back(kind + " " + set.GetName() + " " + std::to_string(flags));
        }
        std::vector<std::string> seen;
    } listener;
    SelectionContext context;
    context.CreateSelectionSet(SelectionSet_Test::A(), true, -1, true, true);
    listener.SetContext(&context);
    listener.ListenTo(SelectionSet_Test::A());
    // Registers for the same set a second time, on the other channel. The plain registration
    // arrives in OnSelectionChange and this one in OnSelectionUpdate, so a single Select gives two
    // entries.
    listener.ListenToChannel1(SelectionSet_Test::A());
    context.Select(SelectionSet_Test::A(), 1, false);
    // The order between the two channels is not part of the expectation, and sorting puts "change"
    // before "update".
    std::sort(listener.seen.begin(), listener.seen.end());
    EXPECT_EQ(listener.seen,
              (std::vector<std::string>{"change SelectionSet_Test::A 4", "update SelectionSet_Test::A 4"}));
    EXPECT_EQ(listener.GetContext(), &context);
}

TEST(SelectionContextPersistence, CompanionsComeBackWithTheItemTheyBelongTo)
{
    SelectionContext context;
    context.CreateSelectionSet(SelectionSet_Test::S(), true, -1, true, true);
    context.CreateSelectionSet(SelectionSet_Test::A(), true, -1, true, true);
    // A becomes the companion of S: what A holds is remembered under the item that S holds, and
    // comes back with that item.
    context.PersistSelection(SelectionSet_Test::S(), SelectionSet_Test::A());

    context.Select(SelectionSet_Test::S(), 1, false);
    context.Select(SelectionSet_Test::A(), 5, false);
    context.Select(SelectionSet_Test::S(), 2, false);
    context.Select(SelectionSet_Test::A(), 8, false);
    // Leaving 2 stores A's 8 under that item, and the return to 1 brings back the 5 that was
    // stored when 1 was left.
    context.Select(SelectionSet_Test::S(), 1, false);
    EXPECT_EQ(context.GetSelection(SelectionSet_Test::A()), 5);
    context.Select(SelectionSet_Test::S(), 2, false);
    EXPECT_EQ(context.GetSelection(SelectionSet_Test::A()), 8);

    // Ending the registration alone would not be enough, since what is already stored can still be
    // restored. Clearing item 1 is what lets A keep its 3 when S returns to 1 below.
    context.ClearPersistedSelection(SelectionSet_Test::S(), 1);
    context.UnPersistSelection(SelectionSet_Test::S(), SelectionSet_Test::A());
    context.Select(SelectionSet_Test::A(), 3, false);
    context.Select(SelectionSet_Test::S(), 1, false);
    EXPECT_EQ(context.GetSelection(SelectionSet_Test::A()), 3);
}

TEST(SelectionContextPersistence, CopyStateTakesOneSetOver)
{
    SelectionContext source;
    source.CreateSelectionSet(SelectionSet_Test::A(), false, 2, false, true);
    source.Select(SelectionSet_Test::A(), 6, false);
    SelectionContext target;
    // The target does not know the set yet; the copy creates it with the source's mode, default
    // and selection.
    EXPECT_TRUE(target.CopyState(source, SelectionSet_Test::A()).IsTrue());
    EXPECT_FALSE(target.IsSingleSelection(SelectionSet_Test::A()));
    EXPECT_EQ(target.GetDefaultSelection(SelectionSet_Test::A()), 2);
    EXPECT_TRUE(target.IsSelected(SelectionSet_Test::A(), 6).IsTrue());
    // The set allows several items, so selecting 6 did not remove the default 2, and both are
    // copied.
    EXPECT_EQ(target.GetNumberOfSelectedItems(SelectionSet_Test::A()), 2);

    // The source has no M either, so there is nothing to copy and the call fails with -2.
    Result missing = target.CopyState(source, SelectionSet_Test::M());
    EXPECT_EQ(missing.GetLastCode(), -2);
    EXPECT_EQ(missing.GetMessageEntries()[0].second, "Could not copy one of the selection sets");
}
