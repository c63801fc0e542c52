/*
 * Checks the defaults of the Behavior base class and how a SelectionContext treats a behaviour
 * that has been disabled. One subclass supplies just the class ID, so the base's own answers show
 * through; the other counts the calls it gets. The second test attaches the counting one to a
 * context and selects before and after disabling it.
 */
#include "Workflow/Behavior.h"
#include "Workflow/SelectionContext.h"

#include <gtest/gtest.h>

using namespace Tessarin::Workflow;
using Tessarin::Type::BaseID;
using Tessarin::Type::Selection;
using Tessarin::Type::SelectionSet;

TESSARIN_SELECTION_SET(BehaviorBase, A)

namespace {

// Counts what the context asks of it; its SetEnabled is its own.
class OverridingBehavior : public Behavior {
public:
    BaseID& GetClassID(BaseID& out) override
    {
        out = BaseID("ClassID_Overriding", "", 0);
        return out;
    }
    bool OnValidate(const SelectionSet&, const Selection&, const std::set<int>&) override
    {
        // Returning true lets the selection go ahead, so OnChange is reached and can be counted
        // too.
        ++validations;
        return true;
    }
    void OnChange(const SelectionSet&, int) override { ++changes; }
    void SetEnabled(bool enabled) override
    {
        enabledCalls.push_back(enabled);
        // The base must still be called, as it keeps the state that IsEnabled reports.
        Behavior::SetEnabled(enabled);
    }

    int validations = 0;
    int changes = 0;
    std::vector<bool> enabledCalls;
};

// The base's defaults only.
class PlainBehavior : public Behavior {
public:
    BaseID& GetClassID(BaseID& out) override
    {
        out = BaseID("ClassID_Plain", "", 0);
        return out;
    }
};

}  // namespace

TEST(BehaviorBase, StartsEnabledWithoutOwnerAndNeutral)
{
    PlainBehavior behavior;
    EXPECT_TRUE(behavior.IsEnabled());
    EXPECT_EQ(behavior.GetOwner(), nullptr);
    EXPECT_TRUE(behavior.Initialize());
    EXPECT_TRUE(behavior.OnValidate(SelectionSet_BehaviorBase::A(), Selection(), {1}));
    // Starts as true so that a default which cleared the flag would be noticed.
    bool flag = true;
    EXPECT_FALSE(behavior.CanDoSelectionBehavior(SelectionSet_BehaviorBase::A(), 1, &flag));
    EXPECT_TRUE(flag);
    BaseID id;
    // The returned reference must be the caller's own object, filled in, and not another one.
    EXPECT_EQ(&behavior.GetClassID(id), &id);
    EXPECT_EQ(id.GetName(), "ClassID_Plain");
}

TEST(BehaviorBase, ADisabledBehaviourIsAskedNothingAndDisableRunsTheOverride)
{
    SelectionContext context;
    context.CreateSelectionSet(SelectionSet_BehaviorBase::A(), true, -1, true, true);
    OverridingBehavior behavior;
    ASSERT_TRUE(context.AttachBehavior(&behavior).IsTrue());
    context.Select(SelectionSet_BehaviorBase::A(), 1, true);
    EXPECT_EQ(behavior.validations, 1);
    EXPECT_EQ(behavior.changes, 1);

    behavior.Disable();
    // Disable goes through the virtual SetEnabled exactly once, and attaching the behaviour made
    // no such call.
    EXPECT_EQ(behavior.enabledCalls, std::vector<bool>{false});
    EXPECT_FALSE(behavior.IsEnabled());
    context.Select(SelectionSet_BehaviorBase::A(), 2, true);
    // The selection itself still changes to 2; just the calls to the behaviour stop, so both
    // counts stay at 1.
    EXPECT_EQ(context.GetSelection(SelectionSet_BehaviorBase::A()), 2);
    EXPECT_EQ(behavior.validations, 1);
    EXPECT_EQ(behavior.changes, 1);
}
