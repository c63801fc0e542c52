#include "FocusScreen.h"
#include "TestWorkflow.h"

#include "Workflow/StandardCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using LumivaneTest::FocusScreen;
using LumivaneTest::TestWorkflow;
using Tessarin::Pivra::IWidget2D;
using Tessarin::Type::CommandID;

namespace {

using Log = std::vector<std::string>;

// Root R with children A (which has the child A1) and B, all shown.
struct KeyTree {
    KeyTree() : root("R", &log), a("A", &log), a1("A1", &log), b("B", &log)
    {
        root.Embed(&a).IsTrue();
        a.Embed(&a1).IsTrue();
        root.Embed(&b).IsTrue();
        root.SetRootWidgetFlag(true);
    }

    // The entries of the log that start with the word.
    Log Only(const std::string& word) const
    {
        Log kept;
        std::copy_if(log.begin(), log.end(), std::back_inserter(kept),
                     [&](const std::string& line) { return line.find(" " + word) != std::string::npos; });
        return kept;
    }

    Log log;
    TestWorkflow root;
    TestWorkflow a;
    TestWorkflow a1;
    TestWorkflow b;
};

constexpr float kStep = 1.0f / 18.0f;

// The layout's own font scale, which the workflow's SetFontScale only hands to its controls.
void SetLayoutScale(TestWorkflow& workflow, float scale)
{
    workflow.Tessarin::UI::PivraLayout::SetFontScale(scale);
}

}  // namespace

TEST(KeyboardShortcut, ControlLettersSubmitTheirEnabledStandardCommandAtTheRoot)
{
    namespace App = Command_Workflow::AppWorkflow;
    const struct {
        int key;
        CommandID command;
    } cases[] = {{'S', App::FileSave()}, {'X', App::EditCut()},  {'C', App::EditCopy()},
                 {'V', App::EditPaste()}, {'Y', App::EditRedo()}, {'Z', App::EditUndo()}};
    for (const auto& c : cases) {
        TestWorkflow root("R");
        std::vector<std::string> submitted;
        root.onCommand = [&](const CommandID& id) { submitted.push_back(id.GetName()); };

        EXPECT_EQ(root.OfferKeyboardShortcut(1, c.key), 0) << c.key;
        root.commandVote = 2;
        EXPECT_EQ(root.OfferKeyboardShortcut(1, c.key), 0) << c.key;
        EXPECT_TRUE(submitted.empty()) << c.key;

        root.commandVote = 1;
        EXPECT_EQ(root.OfferKeyboardShortcut(1, c.key), 1) << c.key;
        // Shift with Control is no standard shortcut (with S it toggles a monitor); bits above the keyboard's are
        // not looked at.
        if (c.key != 'S') {
            EXPECT_EQ(root.OfferKeyboardShortcut(3, c.key), 0) << c.key;
        }
        EXPECT_EQ(root.OfferKeyboardShortcut(0, c.key), 0) << c.key;
        EXPECT_EQ(submitted, std::vector<std::string>{c.command.GetName()}) << c.key;
        EXPECT_EQ(root.OfferKeyboardShortcut(0x11, c.key), 1) << c.key;
    }
    TestWorkflow root("R");
    root.commandVote = 1;
    for (int key : {int('A'), int('D'), int('F'), int('G'), int('s')})
        EXPECT_EQ(root.OfferKeyboardShortcut(1, key), 0) << key;
}

TEST(KeyboardShortcut, TheDeepestWorkflowsAreAskedFirstAndTheFirstAnswerEndsTheWalk)
{
    KeyTree tree;
    tree.a1.DispatchKeyboardShortcut(1, 'S');
    EXPECT_EQ(tree.Only("shortcut"),
              (Log{"A1 shortcut 1 83", "A shortcut 1 83", "B shortcut 1 83", "R shortcut 1 83"}));

    // A's answer keeps its containers from submitting the enabled save.
    tree.log.clear();
    tree.root.commandVote = 1;
    tree.a1.shortcutAnswer = 0;
    tree.a.shortcutAnswer = 1;
    tree.b.DispatchKeyboardShortcut(1, 'S');
    EXPECT_EQ(tree.log, (Log{"A1 shortcut 1 83", "A shortcut 1 83"}));

    // The first workflow of the walk answers the standard shortcut: the save runs once, at the root.
    tree.log.clear();
    tree.a1.shortcutAnswer = -1;
    tree.a.shortcutAnswer = -1;
    tree.b.DispatchKeyboardShortcut(1, 'S');
    EXPECT_EQ(tree.Only("shortcut"), Log{"A1 shortcut 1 83"});
    EXPECT_EQ(tree.Only("on"), (Log{"A1 on Command_Workflow::AppWorkflow::FileSave",
                                    "A on Command_Workflow::AppWorkflow::FileSave",
                                    "B on Command_Workflow::AppWorkflow::FileSave",
                                    "R on Command_Workflow::AppWorkflow::FileSave"}));
}

TEST(KeyCommand, AtAShownRootTabAndTheArrowsMoveTheFocusAndAreNeverOffered)
{
    Log log;
    IWidget2D* focus = nullptr;
    FocusScreen root("R", &focus, {0, 1, 2}, &log);
    root.workflow.SetRootWidgetFlag(true);
    focus = &root[0];
    const struct {
        int kind;
        size_t from;
        size_t to;
    } cases[] = {{2, 0, 1}, {4, 1, 2}, {3, 2, 1}, {5, 1, 0}, {2, 2, 0}, {5, 0, 2}};
    for (const auto& c : cases) {
        focus = &root[c.from];
        // Past the end the layout starts again at its other end.
        EXPECT_EQ(root.workflow.HandleKeyCommand(c.kind), 1) << c.kind;
        EXPECT_EQ(focus, &root[c.to]) << c.kind;
    }
    EXPECT_TRUE(log.empty());

    // Nothing that can take the focus: the move is not handled, and still not offered.
    TestWorkflow empty("E", &log);
    empty.SetRootWidgetFlag(true);
    for (int kind : {2, 3, 4, 5})
        EXPECT_EQ(empty.HandleKeyCommand(kind), 0) << kind;
    EXPECT_TRUE(log.empty());
}

TEST(KeyCommand, WithTheRootHiddenEveryKindIsOfferedToTheShownWorkflows)
{
    Log log;
    IWidget2D* focus = nullptr;
    FocusScreen root("R", &focus, {0}, &log);
    TestWorkflow a("A", &log);
    root.workflow.Embed(&a).IsTrue();
    root.workflow.SetRootWidgetFlag(true);
    a.SetRootWidgetFlag(true);
    // A layout with configurations leaves its children's visibility alone when it hides.
    root.workflow.SetRootWidgetFlag(false);
    ASSERT_TRUE(a.IsVisible());
    for (int kind : {2, 3, 4, 5})
        EXPECT_EQ(a.HandleKeyCommand(kind), 0) << kind;
    EXPECT_EQ(log, (Log{"A key 2", "A key 3", "A key 4", "A key 5"}));
    EXPECT_EQ(focus, nullptr);
}

TEST(KeyCommand, EnterIsOfferedFromTheRootDeepestFirstUntilOneHandlesIt)
{
    KeyTree tree;
    EXPECT_EQ(tree.a1.HandleKeyCommand(0), 0);
    EXPECT_EQ(tree.log, (Log{"A1 key 0", "A key 0", "B key 0", "R key 0"}));

    tree.log.clear();
    tree.b.keyAnswer = 1;
    EXPECT_EQ(tree.a1.HandleKeyCommand(1), 1);
    EXPECT_EQ(tree.log, (Log{"A1 key 1", "A key 1", "B key 1"}));

    // A hidden workflow is passed over; its children are still asked.
    tree.log.clear();
    tree.b.keyAnswer = -1;
    // With a configuration of its own, A leaves its child's visibility alone when it hides.
    tree.a.AddConfiguration(Tessarin::Pivra::Attributes());
    tree.a.Hide();
    ASSERT_TRUE(tree.a1.IsVisible());
    EXPECT_EQ(tree.b.HandleKeyCommand(0), 0);
    EXPECT_EQ(tree.log, (Log{"A1 key 0", "B key 0", "R key 0"}));
}

TEST(FontSize, LargerStepsHaveNoUpperLimit)
{
    TestWorkflow root("R");
    root.SetRootWidgetFlag(true);
    SetLayoutScale(root, 0.0f);
    for (int i = 1; i <= 20; ++i) {
        EXPECT_EQ(root.HandleKeyCommand(7), 1);
        EXPECT_FLOAT_EQ(root.GetFontScale(), i * kStep) << i;
    }
    EXPECT_FLOAT_EQ(root.GetFontScale(), 20.0f / 18.0f);
}

TEST(FontSize, SmallerStepsStopThreePointsBelowNormal)
{
    TestWorkflow root("R");
    SetLayoutScale(root, 0.0f);
    for (float expected : {-1.0f, -2.0f, -3.0f, -3.0f, -3.0f}) {
        // At the limit the scale is set again all the same, so that the screen is laid out again.
        EXPECT_EQ(root.OnFontSizeCommand(8), 1);
        EXPECT_FLOAT_EQ(root.GetFontScale(), expected * kStep);
    }
    SetLayoutScale(root, -0.5f);
    EXPECT_EQ(root.OnFontSizeCommand(8), 1);
    EXPECT_FLOAT_EQ(root.GetFontScale(), -3 * kStep);
}

TEST(FontSize, DefaultSizeIsExactlyNormalAndReachesTheEmbeddedControls)
{
    IWidget2D* focus = nullptr;
    TestWorkflow root("R");
    FocusScreen child("C", &focus, {0});
    root.Embed(&child.workflow).IsTrue();
    SetLayoutScale(root, 0.37f);
    EXPECT_EQ(root.OnFontSizeCommand(6), 1);
    EXPECT_EQ(root.GetFontScale(), 0.0f);
    EXPECT_EQ(child[0].told, 0.0f);
    EXPECT_EQ(root.OnFontSizeCommand(7), 1);
    EXPECT_FLOAT_EQ(child[0].told, kStep);
}

TEST(FontSize, OtherKindsAndEmbeddedWorkflowsChangeNothing)
{
    TestWorkflow root("R");
    TestWorkflow child("C");
    root.Embed(&child).IsTrue();
    SetLayoutScale(root, 0.25f);
    for (int kind = 0; kind <= 5; ++kind)
        EXPECT_EQ(root.OnFontSizeCommand(kind), 0) << kind;
    for (int kind = 0; kind <= 8; ++kind)
        EXPECT_EQ(child.OnFontSizeCommand(kind), 0) << kind;
    EXPECT_EQ(root.GetFontScale(), 0.25f);
    EXPECT_EQ(child.GetFontScale(), 0.25f);
}
