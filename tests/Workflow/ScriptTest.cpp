/*
 * Covers an undo history that belongs to a data context. BeginAction opens a step, AddOperation
 * records into it and EndAction closes it; steps opened inside another become part of the
 * outermost action. Undo and Do hand the records back through the data context's OnOperation,
 * which here logs direction and command id instead of changing anything. Every BeginAction needs
 * its EndAction, even after a discard or an abort, because a step keeps other threads out until
 * the outermost end.
 */
#include "RecordingListener.h"
#include "Tools/WriterLock.h"
#include "Workflow/DataContext.h"
#include "Workflow/OperationInformation.h"
#include "Zephrin/Script.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Tessarin::Workflow;
using Tessarin::Type::BaseID;
using Tessarin::Type::Result;
using Tessarin::Zephrin::Script;
using LumivaneTest::RecordingListener;

namespace {

// The class name, flags and command id all reappear in the operation lists, as in
// "ClassID_Recorder [0x100] CommandID: 1".
OperationInformation Record(int commandID)
{
    OperationInformation record;
    record.SetClassID(BaseID("ClassID_Recorder", "", 0));
    record.SetFlags(OperationInformation::kRecorderFlags);
    record.SetCommandID(commandID);
    return record;
}

// A data context that writes down every operation handed back to it.
class RecordingData : public DataContext {
public:
    // Direction is 0 for undo and 1 for redo. Answering True lets the replay count as done.
    Result OnOperation(SelectionContext*, int direction, const OperationInformation& operation) override
    {
        replayed.emplace_back(direction, operation.GetCommandID());
        return Tessarin::Type::True();
    }
    std::vector<std::pair<int, int>> replayed;
};

// Records one action of one record; the command id tells the actions apart.
void RecordAction(Script& script, const std::string& name, int commandID, const std::string& group = "")
{
    script.BeginAction(name);
    // The group is set while the step is open; the default empty string leaves the action
    // ungrouped.
    script.SetGroup(group);
    script.AddOperation(Record(commandID));
    script.EndAction();
}

}  // namespace

TEST(ScriptSteps, NestedStepsRecordIntoTheOutermostAction)
{
    RecordingData data;
    Script& script = *data.GetScript();
    script.BeginAction("A");
    script.BeginAction("B");
    EXPECT_TRUE(script.AddOperation(Record(1)));
    script.BeginAction("C");
    EXPECT_TRUE(script.AddOperation(Record(2)));
    script.EndAction();
    script.EndAction();
    script.EndAction();

    std::vector<std::string> actions;
    script.GetActionList(actions);
    EXPECT_EQ(actions, std::vector<std::string>{"A"});
    std::vector<std::string> lines;
    ASSERT_TRUE(script.GetOperationList(0, lines));
    // Each line names the step that recorded it. The indent is not the plain nesting depth: A
    // recorded nothing itself and has no line, so B starts without a tab and C gets one.
    EXPECT_EQ(lines, (std::vector<std::string>{"B: ClassID_Recorder [0x100] CommandID: 1",
                                               "\tC: ClassID_Recorder [0x100] CommandID: 2"}));
    // An index past either end answers false.
    EXPECT_FALSE(script.GetOperationList(1, lines));
    EXPECT_FALSE(script.GetOperationList(-1, lines));
}

TEST(ScriptSteps, DiscardDropsTheNestAndAbortDropsOnlyItsOwnRecords)
{
    RecordingData data;
    Script& script = *data.GetScript();
    script.BeginAction("Outer");
    script.AddOperation(Record(1));
    script.BeginAction("Inner");
    // Discarding in the inner step also throws away record 1 of the outer one, so no action is
    // left to undo.
    script.DiscardAction();
    script.EndAction();
    script.EndAction();
    EXPECT_FALSE(script.CanUndo());

    script.BeginAction("Outer");
    script.AddOperation(Record(1));
    script.BeginAction("Inner");
    script.AddOperation(Record(2));
    script.BeginAction("Innermost");
    script.AddOperation(Record(3));
    script.EndAction();
    // Drops record 2, which belongs to the open step Inner, but keeps 1 from the outer step and 3
    // from the step already closed. Inner takes no further records after this, so 4 is refused.
    script.AbortStep();
    EXPECT_FALSE(script.AddOperation(Record(4)));
    script.EndAction();
    script.EndAction();

    std::vector<std::string> lines;
    ASSERT_TRUE(script.GetOperationList(0, lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"Outer: ClassID_Recorder [0x100] CommandID: 1",
                                               "\tInnermost: ClassID_Recorder [0x100] CommandID: 3"}));
}

TEST(ScriptSteps, RecordingNeedsAnOpenStepAndStopsWhileSuspended)
{
    RecordingData data;
    Script& script = *data.GetScript();
    EXPECT_FALSE(script.AddOperation(Record(1)));
    script.PushActive();
    // While suspended, AddOperation answers true although nothing is kept; without an open step
    // and not suspended it answered false.
    EXPECT_TRUE(script.AddOperation(Record(1)));
    script.BeginAction("Ignored");
    script.EndAction();
    script.PopActive();
    script.PopActive();
    EXPECT_FALSE(script.IsSuspended());
    // An unmatched pop leaves no debt behind: one push suspends again, one pop ends it.
    script.PushActive();
    EXPECT_TRUE(script.IsSuspended());
    script.PopActive();
    EXPECT_FALSE(script.IsSuspended());

    RecordingListener listener;
    listener.SetContext(&data);
    listener.ListenTo(Datum_Script::Changed(), 0, false, false);
    // A step without records vanishes when it ends: there is nothing to undo and no change is
    // announced.
    script.BeginAction("Empty");
    script.EndAction();
    EXPECT_FALSE(script.CanUndo());
    EXPECT_EQ(listener.Count(), 0u);
}

TEST(ScriptReplay, AGroupIsUndoneNewestFirstAndRedoneOldestFirst)
{
    RecordingData data;
    Script& script = *data.GetScript();
    // The ungrouped action marks where undoing the group has to stop.
    RecordAction(script, "Alone", 0);
    RecordAction(script, "A", 1, "drag");
    RecordAction(script, "B", 2, "drag");
    RecordAction(script, "C", 3, "drag");
    RecordingListener listener;
    listener.SetContext(&data);
    listener.ListenTo(std::set<BaseID>{Datum_Script::Changed(), Datum_Script::PerformedOperation()}, 0, false, false);

    ASSERT_TRUE(script.Undo(nullptr, &data).IsTrue());
    EXPECT_EQ(data.replayed, (std::vector<std::pair<int, int>>{{0, 3}, {0, 2}, {0, 1}}));
    // The group counts as one operation: three actions are replayed, but each datum is announced
    // once.
    EXPECT_EQ(listener.Ids(), (std::vector<std::string>{"Datum_Script::Changed", "Datum_Script::PerformedOperation"}));
    EXPECT_TRUE(script.CanUndo());

    data.replayed.clear();
    ASSERT_TRUE(script.Do(nullptr, &data).IsTrue());
    EXPECT_EQ(data.replayed, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 3}}));
    EXPECT_FALSE(script.CanDo());

    data.replayed.clear();
    script.Undo(nullptr, &data);
    // The first Undo takes back the group again, the second takes back Alone, whose record 0 is
    // therefore replayed last.
    script.Undo(nullptr, &data);
    EXPECT_EQ(data.replayed.back(), (std::pair<int, int>{0, 0}));
    EXPECT_FALSE(script.Undo(nullptr, &data).IsTrue());
    EXPECT_FALSE(script.Undo(nullptr, nullptr).IsTrue());
}

// Work taken back by its own code: the group's trailing actions go without a replay, the others stay.
TEST(ScriptReplay, ForgettingAGroupDropsItsLastActionsUnreplayed)
{
    RecordingData data;
    Script& script = *data.GetScript();
    // This action has the same group, but B lies between it and the newest ones, so Forget does
    // not reach it.
    RecordAction(script, "A", 1, "g");
    RecordAction(script, "B", 2);
    RecordAction(script, "C", 3, "g");
    RecordAction(script, "D", 4, "g");
    EXPECT_FALSE(script.Forget("other"));
    // The empty name is not a group, so it forgets nothing.
    EXPECT_FALSE(script.Forget(""));
    RecordingListener listener;
    listener.SetContext(&data);
    listener.ListenTo(std::set<BaseID>{Datum_Script::Changed()}, 0, false, false);
    EXPECT_TRUE(script.Forget("g"));
    EXPECT_EQ(listener.Ids(), std::vector<std::string>{"Datum_Script::Changed"});
    EXPECT_TRUE(data.replayed.empty());
    std::vector<std::string> actions;
    script.GetActionList(actions);
    EXPECT_EQ(actions, (std::vector<std::string>{"A (g)", "B"}));
    // Forgotten actions are gone for good and do not become redoable.
    EXPECT_FALSE(script.CanDo());
}

TEST(ScriptReplay, TheActionListShowsTheRedoableFutureStarred)
{
    RecordingData data;
    Script& script = *data.GetScript();
    RecordAction(script, "A", 1);
    RecordAction(script, "B", 2, "g");
    RecordAction(script, "C", 3);
    RecordAction(script, "D", 4);
    script.Undo(nullptr, &data);
    script.Undo(nullptr, &data);

    std::vector<std::string> actions;
    script.GetActionList(actions);
    EXPECT_EQ(actions, (std::vector<std::string>{"A", "B (g)", "*C", "*D"}));
    std::vector<std::string> lines;
    // Indexes run through the whole list, undone actions included, so 2 finds C. The star belongs
    // to the action list only.
    ASSERT_TRUE(script.GetOperationList(2, lines));
    EXPECT_EQ(lines, std::vector<std::string>{"C: ClassID_Recorder [0x100] CommandID: 3"});

    // A newly recorded action drops the redoable C and D.
    RecordAction(script, "E", 5);
    EXPECT_FALSE(script.CanDo());
}

TEST(ScriptReplay, UndoInsideAStepLeavesThatStepEmptyAndKeepsTheRedo)
{
    RecordingData data;
    Script& script = *data.GetScript();
    RecordAction(script, "Edit", 1);
    script.BeginAction("SubmitCommand");
    // Undo works while a step is open on the same thread and adds no record to it. The step then
    // ends empty and is dropped, so the redo survives, unlike after an action with records.
    EXPECT_TRUE(script.Undo(nullptr, &data).IsTrue());
    script.EndAction();
    EXPECT_TRUE(script.CanDo());
    EXPECT_FALSE(script.CanUndo());
}

TEST(ScriptLocking, AnotherThreadsStepWaitsForTheOutermostEnd)
{
    RecordingData data;
    Script& script = *data.GetScript();
    std::atomic<bool> ended{false};
    std::atomic<bool> sawEnd{false};
    script.BeginAction("Outer");
    script.BeginAction("Inner");
    std::thread other([&] {
        script.BeginAction("Other");
        // Read once BeginAction has let this thread in, which must not happen before the outermost
        // EndAction.
        sawEnd = ended.load();
        script.EndAction();
    });
    // Gives the other thread time to reach its BeginAction. The second pause gives it a chance to
    // slip in wrongly after the inner end.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    script.EndAction();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Set before the last EndAction: afterwards, the other thread could get in first and read
    // false although it had waited properly.
    ended = true;
    script.EndAction();
    other.join();
    EXPECT_TRUE(sawEnd);
}

TEST(ScriptLocking, UndoAndARecordingStepTakeTheLocksInOneOrder)
{
    RecordingData data;
    Script& script = *data.GetScript();
    RecordAction(script, "Edit", 1);
    std::atomic<bool> stepOpen{false};
    std::thread editor([&] {
        script.BeginAction("Change");
        // Signalled only once the step is open, so the Undo on the main thread is sure to meet a
        // history that is in use.
        stepOpen = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // The data lock is taken second, while the step already holds the history. It lasts to the
        // end of the lambda, past EndAction.
        Tessarin::Tools::WriterLock lock(&data, "ScriptLocking editor");
        script.AddOperation(Record(2));
        script.EndAction();
    });
    while (!stepOpen)
        std::this_thread::yield();
    // Taking the data lock before the history's lock here would deadlock with the editor.
    script.Undo(nullptr, &data);
    editor.join();
    std::vector<std::string> actions;
    script.GetActionList(actions);
    // Two entries show that Undo waited: it took back Change, which stays listed as redoable
    // beside Edit. Had it run first, it would have undone Edit, and recording Change would have
    // dropped that, leaving one.
    EXPECT_EQ(actions.size(), 2u);
}
