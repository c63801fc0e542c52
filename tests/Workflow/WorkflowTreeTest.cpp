/*
 * Builds small trees of TestWorkflow objects and checks what they answer: embedding and its
 * errors, root and parent, data context and script, close votes, visibility, command states,
 * layout, menus and toolbars. The objects are mostly locals joined through Embed(), so the order
 * of declaration decides whether parent or child is destroyed first, and some tests rest on that.
 * Removal is checked both on one thread and against a command state walk that a second thread
 * holds inside a child.
 */
#include "Gate.h"
#include "TestWorkflow.h"
#include "WaitUntil.h"

#include "UI/BridgeToWin32/BaseImp.h"
#include "Workflow/DataContext.h"
#include "Workflow/StandardCommands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using LumivaneTest::TestWorkflow;
using Tessarin::Type::Result;
using Tessarin::Workflow::DataContext;
using Tessarin::Workflow::IJunction;
using Tessarin::Workflow::IWorkflow;

TEST(WorkflowTree, EmbeddingNothingIsAFatalErrorAndChangesNothing)
{
    TestWorkflow parent;
    // The cast picks one of two Embed() overloads, which a bare nullptr could not do; each
    // overload has an error text of its own under the same code -4.
    Result workflow = parent.Embed(static_cast<IWorkflow*>(nullptr));
    EXPECT_EQ(workflow.GetLastCode(), -4);
    EXPECT_NE(workflow.GetDetails().find("[Workflow::IWorkflow::Embed](-4) Embed() NULL workflow passed\r\n"),
              std::string::npos)
        << workflow.GetDetails();
    Result element = parent.Embed(static_cast<IJunction*>(nullptr));
    EXPECT_EQ(element.GetLastCode(), -4);
    EXPECT_NE(element.GetDetails().find("[Workflow::IWorkflow::Embed](-4) NULL UI element passed\r\n"),
              std::string::npos)
        << element.GetDetails();
    EXPECT_TRUE(parent.GetChildren().empty());
    TestWorkflow child;
    EXPECT_TRUE(parent.Embed(&child, 7).IsTrue());
    EXPECT_EQ(child.GetParentWorkflow(), &parent);
}

TEST(WorkflowTree, TheRootIsTheOutermostWorkflow)
{
    TestWorkflow root;
    TestWorkflow child;
    TestWorkflow grandchild;
    EXPECT_EQ(root.GetRootWorkflow(), &root);
    EXPECT_EQ(root.GetParentWorkflow(), nullptr);
    root.Embed(&child).IsTrue();
    child.Embed(&grandchild).IsTrue();
    EXPECT_EQ(grandchild.GetRootWorkflow(), &root);
    EXPECT_EQ(grandchild.GetParentWorkflow(), &child);
}

TEST(WorkflowTree, TheDataContextIsFoundDepthFirstOwnFirst)
{
    DataContext own;
    DataContext first;
    DataContext second;
    TestWorkflow root;
    TestWorkflow a;
    TestWorkflow a1;
    TestWorkflow b;
    root.Embed(&a).IsTrue();
    a.Embed(&a1).IsTrue();
    root.Embed(&b).IsTrue();
    EXPECT_EQ(root.FindDataContext(), nullptr);
    EXPECT_EQ(root.GetScript(), nullptr);
    b.data = &second;
    a1.data = &first;
    // b got its context earlier and sits higher than a1, yet a1 wins: the walk finishes the branch
    // of a before it turns to b.
    EXPECT_EQ(root.FindDataContext(), &first);
    root.data = &own;
    EXPECT_EQ(root.FindDataContext(), &own);
    // The script of a workflow anywhere in the tree is that of the root's first data context.
    EXPECT_NE(b.GetScript(), nullptr);
    // b has the context second, but the script still comes from own, the first one found from the
    // root.
    EXPECT_EQ(b.GetScript(), own.GetScript());
}

TEST(WorkflowTree, CloseAllStopsAtTheFirstRefusal)
{
    std::vector<std::string> log;
    TestWorkflow root("R", &log);
    TestWorkflow a("A", &log);
    TestWorkflow b("B", &log);
    root.Embed(&a).IsTrue();
    root.Embed(&b).IsTrue();
    EXPECT_TRUE(root.CanCloseAll());
    // Children vote in the order of embedding and the parent votes last. A refusal by A therefore
    // leaves a log with neither B nor R in it.
    EXPECT_EQ(log, (std::vector<std::string>{"A close", "B close", "R close"}));
    log.clear();
    a.canClose = false;
    EXPECT_FALSE(root.CanCloseAll());
    EXPECT_EQ(log, (std::vector<std::string>{"A close"}));
}

TEST(WorkflowTree, AChildIsNeverShownInsideAHiddenParent)
{
    TestWorkflow parent;
    TestWorkflow child;
    parent.Embed(&child).IsTrue();
    EXPECT_FALSE(parent.IsVisible());
    EXPECT_FALSE(child.OnShow(true));
    EXPECT_FALSE(child.IsVisible());
    // A parent without configurations shows its children with itself.
    parent.SetVisible(true);
    EXPECT_TRUE(parent.IsVisible());
    EXPECT_TRUE(child.IsVisible());
    parent.SetVisible(false);
    EXPECT_FALSE(child.IsVisible());
}

TEST(WorkflowTree, DestructionOnlyUnhooksTheTwoSides)
{
    // Declared outside the block, the child outlives its parent and must come out as its own root.
    TestWorkflow child;
    {
        TestWorkflow parent;
        parent.Embed(&child).IsTrue();
    }
    EXPECT_EQ(child.GetParentWorkflow(), nullptr);
    EXPECT_EQ(child.GetSelectionContainer(), nullptr);
    EXPECT_EQ(child.GetRootWorkflow(), &child);

    TestWorkflow parent;
    TestWorkflow kept;
    parent.Embed(&kept).IsTrue();
    {
        // Here the child goes first, and the parent's list must drop from two entries to the one
        // for kept.
        TestWorkflow gone;
        parent.Embed(&gone).IsTrue();
        EXPECT_EQ(parent.GetChildren().size(), 2u);
    }
    EXPECT_EQ(parent.GetChildren(), (std::vector<IWorkflow*>{&kept}));
}

TEST(WorkflowTree, ARemovedChildLeavesItsParentEntirely)
{
    auto parent = std::make_unique<TestWorkflow>();
    TestWorkflow child;
    parent->Embed(&child).IsTrue();
    parent->Remove(&child);
    EXPECT_TRUE(parent->GetChildren().empty());
    EXPECT_EQ(child.GetParentWorkflow(), nullptr);
    parent.reset();
    // Nothing forwards to the parent that is gone.
    EXPECT_EQ(child.GetCommandState(Command_Workflow::AppWorkflow::FileSave()), 0);
}

namespace {

// A child whose command state is asked while a test holds the asking thread inside it.
class HeldVoter : public TestWorkflow {
public:
    int GetCommandStateHook(const CommandID&) override
    {
        // Set before the wait, so a test that sees it knows the walk has entered the child and
        // cannot leave until the gate opens. The 1 returned later is the state the walker expects
        // from the parent.
        inside = true;
        release.Wait();
        return 1;
    }
    std::atomic<bool> inside{false};
    LumivaneTest::Gate release;
};

}  // namespace

// A control's update asks the tree for a command state on its own thread while the main thread takes a child out
// and lets it go: the removal waits until that walk has left the child, so nothing calls a child that is gone.
TEST(WorkflowTree, ARemovalWaitsForAWalkOfAnotherThreadInsideTheChild)
{
    TestWorkflow parent;
    auto child = std::make_unique<HeldVoter>();
    parent.Embed(child.get()).IsTrue();
    const auto id = Command_Workflow::AppWorkflow::FileSave();
    std::thread walker([&] { EXPECT_EQ(parent.GetCommandState(id), 1); });
    ASSERT_TRUE(LumivaneTest::WaitUntil([&] { return child->inside.load(); }));

    std::atomic<uint32_t> removerId{0};
    std::atomic<bool> removed{false};
    std::thread remover([&] {
        removerId = LumivaneTest::ThreadSystemId();
        parent.Remove(child.get());
        removed = true;
    });
    const auto asleepNow = [&] { return LumivaneTest::WaitUntilAsleep(removerId, std::chrono::milliseconds(0)); };
    // Either outcome ends the wait: a removal that went through sets removed, while one that waits
    // for the walk is seen asleep. The check after it tells the two apart.
    ASSERT_TRUE(LumivaneTest::WaitUntil([&] { return removed || asleepNow(); }));
    EXPECT_FALSE(removed) << "the child was taken out while a walk was inside it";
    // The gate must open before the joins: the walker needs it to return, and the remover needs
    // the walker to have left the child.
    child->release.Open();
    walker.join();
    remover.join();
    EXPECT_TRUE(parent.GetChildren().empty());
    child.reset();
    EXPECT_EQ(parent.GetCommandState(id), 0) << "a later walk does not see the child";
}

// A command that removes a child during the walk of its own thread does not wait for itself.
TEST(WorkflowTree, ACommandRemovesAChildDuringItsOwnWalk)
{
    TestWorkflow parent;
    TestWorkflow remover;
    TestWorkflow removed;
    parent.Embed(&remover).IsTrue();
    parent.Embed(&removed).IsTrue();
    // The handler takes out the sibling that comes after it, so the list changes while
    // SubmitCommand() is still going through it.
    remover.onCommand = [&](const TestWorkflow::CommandID&) { parent.Remove(&removed); };
    parent.SubmitCommand(Command_Workflow::AppWorkflow::FileSave());
    EXPECT_EQ(parent.GetChildren(), (std::vector<IWorkflow*>{&remover}));
}

TEST(WorkflowTree, LayoutBuildingRunsInsideOneBatchOfWindowMoves)
{
    struct Building : TestWorkflow {
        bool BuildLayout(Tessarin::UI::IWindow*) override
        {
            depth = Tessarin::UI::BaseImp::GetOptimizeResizeDepthForThread();
            return true;
        }
        // -1 tells a BuildLayout() that was never called from one that ran outside a batch, which
        // would leave 0.
        int depth = -1;
    } workflow;
    EXPECT_TRUE(workflow.UpdateLayout(nullptr));
    EXPECT_EQ(workflow.depth, 1);
    EXPECT_EQ(Tessarin::UI::BaseImp::GetOptimizeResizeDepthForThread(), 0);
}

TEST(WorkflowTree, MenusAndToolbarsComeFromTheFirstChildThatHasThem)
{
    TestWorkflow root;
    EXPECT_EQ(root.GetMenu(), nullptr);
    EXPECT_EQ(root.GetToolbar(), nullptr);
    struct WithMenu : TestWorkflow {
        // The object's own address stands in for a menu. It is compared but not used as a menu,
        // and it tells first from second.
        Tessarin::UI::Menu* GetMenu() override { return reinterpret_cast<Tessarin::UI::Menu*>(this); }
    } first, second;
    TestWorkflow plain;
    root.Embed(&plain).IsTrue();
    root.Embed(&first).IsTrue();
    root.Embed(&second).IsTrue();
    EXPECT_EQ(root.GetMenu(), reinterpret_cast<Tessarin::UI::Menu*>(&first));
    EXPECT_EQ(root.GetToolbar(), nullptr);
}

TEST(WorkflowTree, DisconnectKeepsListeningToItsOwnSelections)
{
    DataContext data;
    TestWorkflow workflow;
    // The base is named because the workflow has two listener bases, each with a context of its
    // own. Disconnect() clears that of the data context and leaves the selection one, which is the
    // workflow itself.
    workflow.Tessarin::Workflow::DataContextListener::SetContext(&data);
    EXPECT_TRUE(workflow.Disconnect());
    EXPECT_EQ(workflow.Tessarin::Workflow::DataContextListener::GetContext(), nullptr);
    EXPECT_EQ(workflow.Tessarin::Workflow::SelectionContextListener::GetContext(), &workflow);
}
