/*
 * Drives a selection context together with attached behaviours, an undo script and a container,
 * and checks what the hooks and listeners recorded. Changes made while an
 * UpdateConsolidationManager is alive are held until it goes out of scope, so the scopes sit in
 * inner blocks and the decisive checks follow the closing brace. Behaviours and contexts are
 * handed over by address and stay owned by the test. The flags recorded with a change are 4 for
 * the main selection.
 */
#include "RecordingListener.h"
#include "Workflow/Behavior.h"
#include "Workflow/DataContext.h"
#include "Workflow/SelectionContext.h"
#include "Workflow/UpdateConsolidationManager.h"
#include "Zephrin/Script.h"

#include <gtest/gtest.h>

using namespace Tessarin::Workflow;
using Tessarin::Type::BaseID;
using Tessarin::Type::Result;
using Tessarin::Type::Selection;
using Tessarin::Type::SelectionSet;
using LumivaneTest::RecordingListener;

TESSARIN_SELECTION_SET(Behaving, A)
TESSARIN_SELECTION_SET(Behaving, B)

namespace {

// Two instances built from the same string report equal class IDs, so a test can tell the refusal
// of a duplicate object from that of a duplicate class.
class CountingBehavior : public Behavior {
public:
    explicit CountingBehavior(std::string className) : m_class(std::move(className)) {}
    BaseID& GetClassID(BaseID& out) override
    {
        out = BaseID(m_class, "", 0);
        return out;
    }
    void SetOwner(SelectionContext* owner) override
    {
        ++owned;
        // Forwarding keeps GetOwner working; without it the override would count the call and the
        // owner would be lost.
        Behavior::SetOwner(owner);
    }
    bool Initialize() override
    {
        ++attached;
        return true;
    }
    bool OnValidate(const SelectionSet&, const Selection&, const std::set<int>& items) override
    {
        // Refuses the whole request as soon as the vetoed item is among the requested ones: with
        // vetoed at 7, {7} gives false and {1} gives true.
        return items.count(vetoed) == 0;
    }
    void OnChange(const SelectionSet& set, int flags) override { changes.emplace_back(set.GetName(), flags); }

    int attached = 0;
    int owned = 0;
    // The tests here do not request item -100, so the behaviour approves until a test sets another
    // value.
    int vetoed = -100;
    std::vector<std::pair<std::string, int>> changes;

private:
    std::string m_class;
};

// A selection context with the undo history of a data context, as a workflow has.
class ScriptedContext : public SelectionContext {
public:
    // The undo records go into the history of the data member, which is also the data context
    // passed to Undo and Do.
    Tessarin::Zephrin::Script* GetScript() override { return data.GetScript(); }
    DataContext data;
};

}  // namespace

TEST(SelectionContextBehaviors, EachObjectAndEachClassIsRegisteredOnce)
{
    SelectionContext context;
    CountingBehavior first("ClassID_Counting");
    CountingBehavior second("ClassID_Counting");
    EXPECT_TRUE(context.AttachBehavior(&first).IsTrue());
    EXPECT_EQ(first.GetOwner(), &context);
    EXPECT_EQ(first.attached, 1);

    // A refused attachment runs neither SetOwner nor Initialize.
    Result again = context.AttachBehavior(&first);
    EXPECT_EQ(again.GetMessageEntries()[0].second, "Object reference already exists.");
    EXPECT_NE(again.GetDetails().find("[SelectionContext::AddBehavior](-2)"), std::string::npos);
    EXPECT_EQ(first.attached, 1);
    EXPECT_EQ(first.owned, 1);
    Result sameClass = context.AttachBehavior(&second);
    // Both refusals carry the code -2, so the message is what tells them apart.
    EXPECT_EQ(sameClass.GetMessageEntries()[0].second, "Behavior class already exists.");
    EXPECT_EQ(sameClass.GetLastCode(), -2);
    EXPECT_EQ(second.GetOwner(), nullptr);
    EXPECT_EQ(second.owned, 0);
    EXPECT_EQ(second.attached, 0);
    // The ID is built afresh here, so the lookup goes by value and finds the first object; the
    // refused one has not replaced it.
    EXPECT_EQ(context.GetBehavior(BaseID("ClassID_Counting", "", 0)), &first);
}

TEST(SelectionContextBehaviors, BehavioursVetoAndReactOncePerSetAtTheEndOfTheScope)
{
    SelectionContext container;
    SelectionContext context;
    context.CreateSelectionSet(SelectionSet_Behaving::A(), false, -1, false, false);
    CountingBehavior behavior("ClassID_Counting");
    context.AttachBehavior(&behavior);
    // The container has neither the set nor the behaviour of its own. Both reach it through this
    // call, which is why they are registered before it.
    context.SetContainer(&container);
    EXPECT_EQ(container.GetBehavior(BaseID("ClassID_Counting", "", 0)), &behavior);

    // The container asks the behaviour; its veto reaches the contained context as a plain "no change".
    behavior.vetoed = 7;
    EXPECT_EQ(container.Select(SelectionSet_Behaving::A(), 7, true).GetLastCode(), -2);
    EXPECT_EQ(context.Select(SelectionSet_Behaving::A(), 7, true).GetLastCode(), -1);
    EXPECT_FALSE(container.IsSelected(SelectionSet_Behaving::A(), 7).IsTrue());
    {
        // The scope is opened on the contained context, yet it also holds back the behaviour that
        // is found through the container.
        UpdateConsolidationManager scope(&context);
        context.Select(SelectionSet_Behaving::A(), 1, true);
        context.Select(SelectionSet_Behaving::A(), 2, true);
        EXPECT_TRUE(behavior.changes.empty());
    }
    // Two selections with flag 4 each combine to 4 and give one call for the set, not two.
    EXPECT_EQ(behavior.changes, (std::vector<std::pair<std::string, int>>{{"SelectionSet_Behaving::A", 4}}));

    // Item 7 is still vetoed, so the next selection passes because a disabled behaviour is not
    // asked; nor is it told, and the count of changes stays at 1.
    behavior.Disable();
    context.Select(SelectionSet_Behaving::A(), 7, true);
    EXPECT_TRUE(container.IsSelected(SelectionSet_Behaving::A(), 7).IsTrue());
    EXPECT_EQ(behavior.changes.size(), 1u);
}

TEST(SelectionContextUndo, ATrackedSelectionIsRecordedAndUndone)
{
    RecordingListener listener;
    ScriptedContext context;
    context.CreateSelectionSet(SelectionSet_Behaving::A(), true, -1, true, true);
    context.CreateSelectionSet(SelectionSet_Behaving::B(), true, -1, true, true);
    context.TrackSelectionSetWithScript(SelectionSet_Behaving::A());
    Tessarin::Zephrin::Script& script = *context.GetScript();

    context.Select(SelectionSet_Behaving::B(), 1, false);
    EXPECT_FALSE(script.CanUndo());
    context.Select(SelectionSet_Behaving::A(), 3, false);
    ASSERT_TRUE(script.CanUndo());
    // Selecting the item that is already selected leaves no second entry in the action list.
    context.Select(SelectionSet_Behaving::A(), 3, false);
    std::vector<std::string> actions;
    script.GetActionList(actions);
    EXPECT_EQ(actions, std::vector<std::string>{"Select"});

    // Attached after the edits, so the listener holds nothing but what the undo announces. B is 1
    // before and after the undo and is therefore not reported.
    listener.SetContext(&context);
    listener.ListenTo(std::set<BaseID>{SelectionSet_Behaving::A(), SelectionSet_Behaving::B()}, 0, false, false);
    ASSERT_TRUE(script.Undo(&context, &context.data).IsTrue());
    EXPECT_EQ(context.GetSelection(SelectionSet_Behaving::A()), -1);
    EXPECT_EQ(context.GetSelection(SelectionSet_Behaving::B()), 1);
    EXPECT_EQ(listener.Ids(), std::vector<std::string>{"SelectionSet_Behaving::A"});
    ASSERT_TRUE(script.Do(&context, &context.data).IsTrue());
    EXPECT_EQ(context.GetSelection(SelectionSet_Behaving::A()), 3);
}

TEST(SelectionContextContainment, AContainedContextDestroyedInsideAScopeIsNotCalledAtItsEnd)
{
    struct Counting : SelectionContext {
        void OnChange(const SelectionSet&, unsigned) override { ++(*changes); }
        // Points to a counter outside the object, because the object is gone when the count is
        // checked.
        int* changes = nullptr;
    };
    int changes = 0;
    SelectionContext container;
    auto child = std::make_unique<Counting>();
    child->changes = &changes;
    child->CreateSelectionSet(SelectionSet_Behaving::A(), true, -1, true, true);
    child->SetContainer(&container);
    {
        UpdateConsolidationManager scope(&container);
        child->OnChangeInternal(SelectionSet_Behaving::A(), true, 4);
        // The change announced above is still held when its target is destroyed. A call at the end
        // of the scope would go through a dangling pointer, so the count has to stay 0.
        child.reset();
    }
    EXPECT_EQ(changes, 0);
}
