#include "TestWorkflow.h"

#include "Workflow/Behavior.h"
#include "Workflow/SelectionRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

using LumivaneTest::TestWorkflow;
using Tessarin::Type::BaseID;
using Tessarin::Type::SelectionSet;
using Tessarin::Workflow::Behavior;
using Tessarin::Workflow::IWorkflow;
using Tessarin::Workflow::SelectionRequest;

TESSARIN_SELECTION_SET(SelectionSubmissionTest, Items)
TESSARIN_SELECTION_SET(SelectionSubmissionTest, Others)
TESSARIN_CLASS_ID(PickingBehavior)
TESSARIN_CLASS_ID(OtherBehavior)

namespace {

const SelectionSet kItems = SelectionSet_SelectionSubmissionTest::Items();
const SelectionSet kOthers = SelectionSet_SelectionSubmissionTest::Others();

class PickingBehavior : public Behavior {
public:
    BaseID& GetClassID(BaseID& out) override { return out = ClassID_PickingBehavior(); }
    bool CanDoSelectionBehavior(const SelectionSet& set, int item, bool* flag) override
    {
        if (flag != nullptr)
            *flag = true;
        return set == kItems && item == pickable;
    }
    int pickable = 4;
};

class OtherBehavior : public Behavior {
public:
    BaseID& GetClassID(BaseID& out) override { return out = ClassID_OtherBehavior(); }
};

// Root R with children A (which has the child A1) and B; R holds two multiple-selection sets.
struct SelectionTree {
    SelectionTree() : root("R", &log), a("A", &log), a1("A1", &log), b("B", &log)
    {
        root.CreateSelectionSet(kItems, false, -1, true, true).IsTrue();
        root.CreateSelectionSet(kOthers, false, -1, true, true).IsTrue();
        root.Embed(&a).IsTrue();
        a.Embed(&a1).IsTrue();
        root.Embed(&b).IsTrue();
    }

    bool Selected(int item) { return root.IsSelected(kItems, item).IsTrue(); }

    std::vector<std::string> log;
    TestWorkflow root;
    TestWorkflow a;
    TestWorkflow a1;
    TestWorkflow b;
};

}  // namespace

TEST(SelectionSubmission, WithoutBehavioursOrHooksNothingHappens)
{
    SelectionTree tree;
    bool flag = false;
    EXPECT_EQ(tree.a1.GetSelectionState(kItems, 3, &flag), 0);
    tree.a1.SubmitSelection(kItems, 3);
    EXPECT_FALSE(tree.Selected(3));
    EXPECT_TRUE(tree.log.empty());
}

TEST(SelectionSubmission, AnAllowedPickIsAppliedAtTheRootThenToldParentBeforeChildren)
{
    SelectionTree tree;
    tree.a1.selectionVote = 1;
    tree.b.SubmitSelection(kItems, 3);
    EXPECT_TRUE(tree.Selected(3));
    EXPECT_TRUE(tree.a1.IsSelected(kItems, 3).IsTrue());
    std::vector<std::string> applied;
    std::copy_if(tree.log.begin(), tree.log.end(), std::back_inserter(applied),
                 [](const std::string& line) { return line.find("apply") != std::string::npos; });
    EXPECT_EQ(applied, (std::vector<std::string>{"R apply 3", "A apply 3", "A1 apply 3", "B apply 3"}));
    // The root toggles: a second pick takes the item away again.
    tree.b.SubmitSelection(kItems, 3);
    EXPECT_FALSE(tree.Selected(3));
    tree.root.selectionVote = 2;
    tree.b.SubmitSelection(kItems, 3);
    EXPECT_FALSE(tree.Selected(3));
}

TEST(SelectionSubmission, ABehaviourThatCanDoThePickAllowsIt)
{
    SelectionTree tree;
    PickingBehavior picking;
    tree.root.AddBehavior(static_cast<Tessarin::Workflow::SelectionContext*>(&tree.root), &picking).IsTrue();
    bool flag = false;
    EXPECT_EQ(tree.b.GetSelectionState(kItems, 4, &flag), 1);
    EXPECT_TRUE(flag);
    EXPECT_EQ(tree.b.GetSelectionState(kItems, 5, &flag), 0);
    tree.a.SubmitSelection(kItems, 4);
    EXPECT_TRUE(tree.Selected(4));
    tree.b.selectionVote = 2;
    EXPECT_EQ(tree.b.GetSelectionState(kItems, 4, &flag), 2);
}

TEST(SelectionSubmission, RequestModesToggleUnselectOrSelect)
{
    SelectionTree tree;
    tree.root.Select(kItems, std::set<int>{2, 3}, false).IsTrue();
    tree.a1.ApplySelectionRequests({SelectionRequest(kItems, 1, 3), SelectionRequest(kItems, 2, 3),
                                    SelectionRequest(kItems, 3, 2), SelectionRequest(kItems, 5, 1),
                                    SelectionRequest(kItems, 6, 9)});
    for (const auto& [item, selected] : std::vector<std::pair<int, bool>>{
             {1, true}, {2, false}, {3, false}, {5, true}, {6, true}}) {
        EXPECT_EQ(tree.Selected(item), selected) << item;
    }
}

TEST(SelectionSubmission, AListIsRefusedOnlyForARefusedPickThatIsNoUnselect)
{
    SelectionTree tree;
    bool flag = false;
    EXPECT_EQ(tree.a.GetSelectionListState({}, &flag), 1);
    tree.root.DisableSelections(kItems);
    EXPECT_EQ(tree.a.GetSelectionListState({SelectionRequest(kItems, 1, 2), SelectionRequest(kItems, 2, 2)}, &flag),
              1);
    EXPECT_EQ(tree.a.GetSelectionListState({SelectionRequest(kOthers, 1, 1), SelectionRequest(kItems, 2, 3)}, &flag),
              2);
    EXPECT_EQ(tree.a.GetSelectionListState({SelectionRequest(kOthers, 1, 1)}, &flag), 1);
}

TEST(SelectionSubmission, DisableSetsActOnTheStateNotOnTheSubmission)
{
    SelectionTree tree;
    tree.b.selectionVote = 1;
    bool flag = false;
    const int handle = tree.a1.DisableSelections(kItems);
    for (int item : {-1, 0, 5, 100})
        EXPECT_EQ(tree.root.GetSelectionState(kItems, item, &flag), 2) << item;
    EXPECT_EQ(tree.root.GetSelectionState(kOthers, 0, &flag), 1);
    tree.root.SubmitSelection(kItems, 5);
    EXPECT_TRUE(tree.Selected(5));
    tree.root.RestoreSelections(handle);
    EXPECT_EQ(tree.root.GetSelectionState(kItems, 5, &flag), 1);

    tree.b.selectionVote = 2;
    const int allow = tree.a.DisableAllSelectionsExcept(kItems);
    EXPECT_EQ(tree.root.GetSelectionState(kItems, 5, &flag), 1);
    EXPECT_EQ(tree.root.GetSelectionState(kOthers, 5, &flag), 2);
    EXPECT_TRUE(tree.b.UnconditionalEnable(kItems));
    EXPECT_FALSE(tree.b.UnconditionalDisable(kItems));
    tree.root.RestoreSelections(allow);
    EXPECT_EQ(tree.root.GetSelectionState(kOthers, 5, &flag), 2);
    tree.root.RestoreAllSelections(allow);
    tree.b.selectionVote = 0;
    EXPECT_EQ(tree.root.GetSelectionState(kOthers, 5, &flag), 0);
}

TEST(SelectionSubmission, ValidationAsksEveryChildAfterARefusal)
{
    SelectionTree tree;
    tree.a.approve = false;
    EXPECT_FALSE(tree.root.OnValidateNotify(kItems, Tessarin::Type::Selection(), {1}));
    EXPECT_EQ(tree.log, (std::vector<std::string>{"R validate", "A validate", "A1 validate", "B validate"}));
}

TEST(SelectionSubmission, ParentSetsAreValidOnlyWhenEveryChildAgrees)
{
    SelectionTree tree;
    EXPECT_TRUE(tree.root.IsAnyParentSelectionStateValid({}));
    EXPECT_FALSE(tree.root.IsAnyParentSelectionStateValid({kItems}));
    tree.root.Select(kItems, 1, false).IsTrue();
    EXPECT_TRUE(tree.root.IsAnyParentSelectionStateValid({kItems, kOthers}));
}

TEST(SelectionSubmission, BehavioursAreLookedUpByKind)
{
    SelectionTree tree;
    OtherBehavior other;
    tree.root.AddBehavior(static_cast<Tessarin::Workflow::SelectionContext*>(&tree.root), &other).IsTrue();
    PickingBehavior* picking = reinterpret_cast<PickingBehavior*>(&tree);
    EXPECT_FALSE(tree.a1.GetBehaviorAs<PickingBehavior>(ClassID_OtherBehavior(), picking));
    EXPECT_EQ(picking, nullptr);
    EXPECT_FALSE(tree.a1.GetBehaviorAs<PickingBehavior>(ClassID_PickingBehavior(), picking));
    OtherBehavior* found = nullptr;
    EXPECT_TRUE(tree.a1.GetBehaviorAs<OtherBehavior>(ClassID_OtherBehavior(), found));
    EXPECT_EQ(found, &other);
}
