/*
 * Checks how a command travels through a tree of workflows and how its state is worked out. A
 * command submitted at any node here is run over the whole tree and recorded as one action in the
 * root's script, with data updates held back until that action is in place. The state comes from
 * the nodes' votes, which disable and allow-only sets shared by the tree can override. Each set is
 * known by a handle drawn from a counter common to the process, so the tests compare handles with
 * each other, or start a new process for exact values.
 */
#include "RecordingListener.h"
#include "TestWorkflow.h"

#include "Workflow/DataContext.h"
#include "Workflow/OperationInformation.h"
#include "Workflow/StandardCommands.h"
#include "Zephrin/Script.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>

using LumivaneTest::RecordingListener;
using LumivaneTest::TestWorkflow;
using Tessarin::Type::CommandID;
using Tessarin::Workflow::DataContext;
using Tessarin::Workflow::IWorkflow;
using Tessarin::Workflow::OperationInformation;
using Tessarin::Zephrin::Script;

TESSARIN_DATUM(CommandSubmissionTest, Changed)

namespace {

const CommandID kSave = Command_Workflow::AppWorkflow::FileSave();
const CommandID kCopy = Command_Workflow::AppWorkflow::EditCopy();
const CommandID kPaste = Command_Workflow::AppWorkflow::EditPaste();

// Root R with children A (which has the child A1) and B.
struct Tree {
    Tree() : root("R", &log), a("A", &log), a1("A1", &log), b("B", &log)
    {
        // The order of embedding sets the order of visits: A with its child comes before B.
        root.Embed(&a).IsTrue();
        a.Embed(&a1).IsTrue();
        root.Embed(&b).IsTrue();
    }

    // The qualified call picks the script of the workflow's DataContext base, which holds the
    // layout history.
    Script* LayoutScript(IWorkflow& workflow) { return workflow.DataContext::GetScript(); }

    // Must stay the first member: the workflows are given its address, so it has to be built
    // before them and destroyed after them.
    std::vector<std::string> log;
    TestWorkflow root;
    TestWorkflow a;
    TestWorkflow a1;
    TestWorkflow b;
};

std::vector<std::string> Actions(Script* script)
{
    std::vector<std::string> lines;
    script->GetActionList(lines);
    return lines;
}

}  // namespace

TEST(CommandSubmission, EachPassVisitsTheWholeTreeChildrenFirst)
{
    Tree tree;
    tree.a1.SubmitCommand(kSave);
    std::vector<std::string> expected;
    // Three passes over four nodes make 12 lines, and a pass reaches R before the next one starts
    // at A1.
    for (const char* pass : {"before", "on", "after"}) {
        for (const char* name : {"A1", "A", "B", "R"})
            expected.push_back(std::string(name) + " " + pass + " " + kSave.GetName());
    }
    EXPECT_EQ(tree.log, expected);
}

TEST(CommandSubmission, OneActionAtTheRootIsRecordedBeforeTheChangesAreDelivered)
{
    Tree tree;
    DataContext data;
    data.CreateConnectionPoint(Datum_CommandSubmissionTest::Changed()).IsTrue();
    // The root and the observer share one data context, so updates raised inside the command can
    // be held back by the root's submission.
    tree.root.Tessarin::Workflow::DataContextListener::SetContext(&data);
    RecordingListener observer;
    observer.SetContext(&data);
    observer.ListenTo(Datum_CommandSubmissionTest::Changed(), 0, false, false).IsTrue();
    std::vector<std::vector<std::string>> actionsAtDelivery;
    // Copies the root's actions at the moment of delivery, which shows whether the action was
    // recorded by then.
    observer.onUpdate = [&](int, int, const Tessarin::Type::BaseID&) {
        actionsAtDelivery.push_back(Actions(tree.LayoutScript(tree.root)));
    };
    tree.a1.onCommand = [&](const CommandID&) {
        data.UpdateListeners(Datum_CommandSubmissionTest::Changed()).IsTrue();
        data.UpdateListeners(Datum_CommandSubmissionTest::Changed()).IsTrue();
        // Both updates are still waiting here. They later arrive as a single delivery, which is
        // why actionsAtDelivery ends up with one entry.
        EXPECT_EQ(observer.Count(), 0u);
        // Only the root's layout history has a step open.
        EXPECT_TRUE(tree.LayoutScript(tree.root)->AddOperation(OperationInformation()));
        EXPECT_FALSE(tree.LayoutScript(tree.a1)->AddOperation(OperationInformation()));
    };
    tree.a1.SubmitCommand(kSave);
    EXPECT_EQ(Actions(tree.LayoutScript(tree.root)), (std::vector<std::string>{"SubmitCommand"}));
    EXPECT_TRUE(Actions(tree.LayoutScript(tree.a1)).empty());
    EXPECT_EQ(actionsAtDelivery, (std::vector<std::vector<std::string>>{{"SubmitCommand"}}));
}

TEST(CommandSubmission, AThrowingHookLeavesNoOpenActionAndNoScope)
{
    Tree tree;
    Script* script = tree.LayoutScript(tree.root);
    tree.b.onCommand = [&](const CommandID&) {
        // The step already holds an operation when the exception leaves the hook, so the
        // submission has to be closed partway through its work.
        script->AddOperation(OperationInformation());
        throw std::runtime_error("hook failed");
    };
    EXPECT_THROW(tree.a.SubmitCommand(kSave), std::runtime_error);
    EXPECT_FALSE(tree.root.IsConsolidating());
    // The interrupted submission keeps its one action, but closed. The next submission therefore
    // adds a second action instead of joining the first.
    EXPECT_EQ(Actions(script).size(), 1u);
    tree.b.onCommand = [&](const CommandID&) { script->AddOperation(OperationInformation()); };
    tree.a.SubmitCommand(kSave);
    EXPECT_EQ(Actions(script), (std::vector<std::string>{"SubmitCommand", "SubmitCommand"}));
}

TEST(CommandState, TheTreeTalliesTheVotes)
{
    struct Case {
        int child;
        int root;
        int expected;
    };
    // 2 outranks 1 and 1 outranks 0, whichever node votes. Other values, such as 5 and -1, count
    // as no vote: 5 with 1 gives 1.
    const Case cases[] = {
        {0, 0, 0}, {2, 1, 2}, {1, 2, 2}, {1, 0, 1}, {0, 1, 1}, {5, 0, 0}, {5, 1, 1}, {-1, 0, 0},
    };
    for (const Case& c : cases) {
        Tree tree;
        tree.a1.commandVote = c.child;
        tree.root.commandVote = c.root;
        EXPECT_EQ(tree.root.GetCommandState(kSave), c.expected) << c.child << " " << c.root;
        // Asked anywhere in the tree, the answer is the root's.
        EXPECT_EQ(tree.a1.GetCommandState(kSave), c.expected);
        EXPECT_EQ(tree.b.GetCommandState(kSave), c.expected);
    }
    Tree tree;
    tree.root.commandVote = 2;
    // An empty command ID gives 1 even though the root votes 2.
    EXPECT_EQ(tree.b.GetCommandState(CommandID()), 1);
}

TEST(CommandState, ADisableSetWinsOverTheVotesUntilRestored)
{
    Tree tree;
    tree.b.commandVote = 1;
    const int handle = tree.a1.DisableCommands(kSave);
    // The set made at A1 beats B's vote of 1 when the root is asked, and it covers kSave alone.
    EXPECT_EQ(tree.root.GetCommandState(kSave), 2);
    EXPECT_EQ(tree.root.GetCommandState(kCopy), 1);
    EXPECT_TRUE(tree.root.UnconditionalDisable(kSave));
    // Neither call removes the set: the first handle is unknown, and RestoreAllCommands does not
    // look at the disable sets.
    tree.root.RestoreCommands(handle + 1000);
    tree.root.RestoreAllCommands(handle);
    EXPECT_EQ(tree.root.GetCommandState(kSave), 2);
    // Any node can restore the set, so B may remove what A1 added.
    tree.b.RestoreCommands(handle);
    EXPECT_EQ(tree.root.GetCommandState(kSave), 1);
    EXPECT_FALSE(tree.root.UnconditionalDisable(kSave));
}

TEST(CommandState, AnAllowOnlySetEnablesItsCommandsAndDisablesAllElse)
{
    Tree tree;
    tree.a.commandVote = 2;
    const int allow = tree.b.DisableAllCommandsExcept(IWorkflow::CommandSet{kSave, kCopy});
    // The allow-only set overrides A's vote of 2 for the commands it lists.
    EXPECT_EQ(tree.root.GetCommandState(kSave), 1);
    EXPECT_EQ(tree.root.GetCommandState(kPaste), 2);
    EXPECT_EQ(tree.root.GetCommandState(Command_Workflow::AppWorkflow::FileExit()), 2);
    const int disabled = tree.root.DisableCommands(kCopy);
    // A command in both kinds of set is disabled, so the disable set is the stronger one.
    EXPECT_EQ(tree.root.GetCommandState(kCopy), 2);
    // RestoreCommands only looks at the disable sets, whatever the handle.
    for (int handle = allow - 2; handle <= allow + 2; ++handle) {
        // The disable set must survive the loop. Its handle is allow + 2, because DisableCommands
        // moves the counter on before taking it.
        if (handle != disabled)
            tree.root.RestoreCommands(handle);
    }
    EXPECT_EQ(tree.root.GetCommandState(kPaste), 2);
    tree.root.RestoreAllCommands(allow);
    tree.root.RestoreCommands(disabled);
    // With both sets gone the votes decide again: A's 2 still disables kPaste, and a vote of 1
    // enables it.
    EXPECT_EQ(tree.root.GetCommandState(kPaste), 2);
    tree.a.commandVote = 1;
    EXPECT_EQ(tree.root.GetCommandState(kPaste), 1);
}

TEST(CommandState, HandlesFollowTheCounterWithinEachList)
{
    TestWorkflow root;
    const int first = root.DisableCommands(kSave);
    const int second = root.DisableCommands(kSave);
    EXPECT_GT(second, first);
    // The other kinds take the counter before it moves on, DisableCommands after.
    const int allow = root.DisableAllCommandsExcept(kSave);
    // With the counter at 1, the calls give 2, 3, 3, 4 and 6. Handles of different kinds can be
    // equal, so a handle has meaning only together with the restore call of its own kind.
    EXPECT_EQ(allow, second);
    EXPECT_EQ(root.DisableSelections(SelectionSet_App::IMultipleDocuments::Document()), allow + 1);
    EXPECT_EQ(root.DisableCommands(kSave), allow + 3);
}

TEST(CommandStateDeathTest, AFreshCounterGivesTwoToDisableCommandsAndOneToTheOthers)
{
    // The threadsafe style starts the program anew for each check instead of carrying on from the
    // state of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* kind;
        std::function<int(IWorkflow&)> push;
        int expected;
    };
    const Case cases[] = {
        {"DisableCommands", [](IWorkflow& w) { return w.DisableCommands(kSave); }, 2},
        {"DisableAllCommandsExcept", [](IWorkflow& w) { return w.DisableAllCommandsExcept(kSave); }, 1},
        {"DisableSelections",
         [](IWorkflow& w) { return w.DisableSelections(SelectionSet_App::IMultipleDocuments::Document()); }, 1},
        {"DisableAllSelectionsExcept",
         [](IWorkflow& w) { return w.DisableAllSelectionsExcept(SelectionSet_App::IMultipleDocuments::Document()); },
         1},
    };
    // Each check runs in a freshly started copy of this program, whose counter no other test has moved.
    for (const Case& c : cases) {
        // The child reports through its exit code, since a failed expectation inside it would not
        // reach the parent process.
        EXPECT_EXIT(
            {
                TestWorkflow workflow;
                std::exit(c.push(workflow) == c.expected ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.kind;
    }
}
