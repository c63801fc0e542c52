/*
 * Drives a modal workflow that embeds one content workflow and treats nine Command_Dialog commands
 * as requests to close. A command goes in at the content or at the modal workflow itself. The
 * content sees it first, then the modal workflow records it as the closing command and calls Close
 * on the dialog, if there is one. BuildLayout has to run before the content is used together with
 * the modal workflow, because it makes the latter the content's parent. The dialog and the content
 * may each be null.
 */
#include "TestWorkflow.h"

#include "UI/ModalWorkflow.h"
#include "Workflow/StandardCommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using LumivaneTest::TestWorkflow;
using Tessarin::Tools::Box2D;
using Tessarin::Tools::Vector2D;
using Tessarin::Type::CallerID;
using Tessarin::Type::CommandID;
using Tessarin::UI::ModalWorkflow;

namespace {

// A dialog that only counts the requests to close it.
class RecordingDialog : public Tessarin::UI::IModalDialog {
public:
    void Close() override { ++closes; }

    int closes = 0;
};

// Compares field by field, down to source line and caller name, so that a recorded command which
// kept only its name would be told from the one submitted.
bool SameWhole(const CommandID& x, const CommandID& y)
{
    return x.GetName() == y.GetName() && x.GetLabel() == y.GetLabel() && x.GetHelp() == y.GetHelp() &&
           x.GetSourceFile() == y.GetSourceFile() && x.GetLine() == y.GetLine() &&
           x.GetCaller().GetName() == y.GetCaller().GetName();
}

// The order matters: TheNineDialogCommands pairs entry i with the i-th expected name. The list is
// built on the first call and then shared by reference.
const std::vector<std::function<CommandID(const CallerID&)>>& DialogAccessors()
{
    static const std::vector<std::function<CommandID(const CallerID&)>> accessors = {
        [](const CallerID& c) { return Command_Dialog::Ok(c); },
        [](const CallerID& c) { return Command_Dialog::Yes(c); },
        [](const CallerID& c) { return Command_Dialog::No(c); },
        [](const CallerID& c) { return Command_Dialog::Abort(c); },
        [](const CallerID& c) { return Command_Dialog::Retry(c); },
        [](const CallerID& c) { return Command_Dialog::Ignore(c); },
        [](const CallerID& c) { return Command_Dialog::Cancel(c); },
        [](const CallerID& c) { return Command_Dialog::YesToAll(c); },
        [](const CallerID& c) { return Command_Dialog::NoToAll(c); },
    };
    return accessors;
}

}  // namespace

TEST(ModalWorkflow, TheNineDialogCommands)
{
    // Must match DialogAccessors() in order and length, since the loop below runs to that list's
    // size and uses the same index here.
    const char* const names[] = {"Ok", "Yes", "No", "Abort", "Retry", "Ignore", "Cancel", "YesToAll", "NoToAll"};
    for (size_t i = 0; i < DialogAccessors().size(); ++i) {
        const CommandID id = DialogAccessors()[i](CallerID());
        EXPECT_EQ(id.GetName(), std::string("Command_Dialog::") + names[i]);
        EXPECT_EQ(id.GetLabel(), names[i]);
        EXPECT_EQ(id.GetHelp(), names[i]);
        EXPECT_TRUE(ModalWorkflow::IsDialogCommand(id));
    }
    // Neither an empty command nor an ordinary workflow command counts as a dialog command.
    EXPECT_FALSE(ModalWorkflow::IsDialogCommand(CommandID()));
    EXPECT_FALSE(ModalWorkflow::IsDialogCommand(Command_Workflow::AppWorkflow::FileSave()));
}

TEST(ModalWorkflow, WithoutContentItBuildsAndAnswersTheDefaultReferenceSize)
{
    ModalWorkflow modal(nullptr, nullptr);
    EXPECT_TRUE(modal.BuildLayout(nullptr));
    EXPECT_TRUE(modal.GetChildren().empty());
    // Without content the index makes no difference: even -1 and 99 are answered with 150 x 400.
    for (int index : {-1, 0, 1, 2, 3, 99}) {
        Vector2D<float> size(0, 0);
        EXPECT_TRUE(modal.GetReferenceSize(size, index)) << index;
        EXPECT_EQ(size.x, 150.0f) << index;
        EXPECT_EQ(size.y, 400.0f) << index;
    }
    modal.SetRectangle(Box2D<int>(1, 2, 300, 200));
    EXPECT_EQ(modal.GetArea(), Box2D<float>(1, 2, 300, 200));
    EXPECT_TRUE(modal.GetClosingCommand().IsEmpty());
    EXPECT_EQ(modal.GetClosingCommand().GetLine(), -1);
}

TEST(ModalWorkflow, TheContentIsEmbeddedFillsTheDialogAndGivesItsReferenceSize)
{
    TestWorkflow content("C");
    content.FindConfiguration(content.AddConfiguration(Tessarin::Pivra::Attributes()))
        ->SetReferenceSizes(Vector2D<float>(320, 240), Vector2D<float>(640, 480));
    content.SetActiveConfiguration(0);
    ModalWorkflow modal(nullptr, &content);
    EXPECT_TRUE(modal.BuildLayout(nullptr));
    EXPECT_EQ(content.GetParentWorkflow(), &modal);

    Vector2D<float> size(0, 0);
    EXPECT_TRUE(modal.GetReferenceSize(size, 0));
    EXPECT_EQ(size, Vector2D<float>(320, 240));
    // Index 0 gave the first of the two sizes; -1 gives a size halfway between them: (320 + 640) /
    // 2 = 480 and (240 + 480) / 2 = 360.
    EXPECT_TRUE(modal.GetReferenceSize(size, -1));
    EXPECT_EQ(size, Vector2D<float>(480, 360));
    // With content the index counts, and one that the content has no size for is refused.
    EXPECT_FALSE(modal.GetReferenceSize(size, 5));

    modal.SetRectangle(Box2D<int>(0, 0, 500, 300));
    EXPECT_EQ(content.GetArea(), Box2D<float>(0, 0, 500, 300));

    TestWorkflow failing("F");
    // A content that fails to build makes the modal workflow's own BuildLayout fail too.
    failing.built = false;
    ModalWorkflow refused(nullptr, &failing);
    EXPECT_FALSE(refused.BuildLayout(nullptr));
}

TEST(ModalWorkflow, EveryDialogCommandClosesTheDialogAfterTheContentSawIt)
{
    const CallerID caller("CallerID_Elsewhere::Button", "elsewhere.cpp", 12);
    for (const auto& make : DialogAccessors()) {
        // Fresh objects for each command let the close count start at 0. The dialog and the
        // content are declared before the modal workflow, so they outlive it.
        RecordingDialog dialog;
        TestWorkflow content("C");
        ModalWorkflow modal(&dialog, &content);
        ASSERT_TRUE(modal.BuildLayout(nullptr));
        const CommandID id = make(caller);
        // Made elsewhere and by someone else, it is still a dialog command.
        EXPECT_EQ(modal.GetCommandState(id), 1) << id.GetName();
        std::vector<int> closesSeenByContent;
        // Notes the close count at the moment the content sees the command. A result of {0}
        // therefore proves two things: the content saw it exactly once, and before Close was
        // called.
        content.onCommand = [&](const CommandID&) { closesSeenByContent.push_back(dialog.closes); };
        // Submitted at the content, so the command has to travel up to the modal workflow to close
        // anything.
        content.SubmitCommand(id);
        EXPECT_EQ(closesSeenByContent, std::vector<int>{0}) << id.GetName();
        EXPECT_EQ(dialog.closes, 1) << id.GetName();
        EXPECT_TRUE(SameWhole(modal.GetClosingCommand(), id)) << id.GetName();
    }
}

TEST(ModalWorkflow, OtherCommandsLeaveTheDialogOpenAndTheClosingCommandAlone)
{
    RecordingDialog dialog;
    TestWorkflow content("C");
    ModalWorkflow modal(&dialog, &content);
    ASSERT_TRUE(modal.BuildLayout(nullptr));
    // The hook answers 0, no vote, for a command that is not a dialog command.
    EXPECT_EQ(modal.GetCommandStateHook(Command_PivraFontSize::DefaultSize()), 0);
    modal.SubmitCommand(Command_PivraFontSize::DefaultSize());
    EXPECT_EQ(dialog.closes, 0);
    EXPECT_TRUE(modal.GetClosingCommand().IsEmpty());

    const CommandID no = Command_Dialog::No();
    modal.SubmitCommand(no);
    // After No has closed the dialog, an ordinary command neither closes it again nor overwrites
    // No.
    modal.SubmitCommand(Command_PivraFontSize::IncreaseFontSize());
    EXPECT_EQ(dialog.closes, 1);
    EXPECT_TRUE(SameWhole(modal.GetClosingCommand(), no));
    // A second dialog command before the dialog has gone takes the first one's place.
    modal.SubmitCommand(Command_Dialog::Retry());
    EXPECT_EQ(modal.GetClosingCommand().GetName(), "Command_Dialog::Retry");
}

TEST(ModalWorkflow, WithoutADialogTheCommandIsStillRecorded)
{
    ModalWorkflow modal(nullptr, nullptr);
    modal.SubmitCommand(Command_Dialog::Cancel());
    EXPECT_EQ(modal.GetClosingCommand().GetName(), "Command_Dialog::Cancel");
}

TEST(ModalWorkflow, TheContentsVoteAndTheDisableSetsCanRefuseADialogCommand)
{
    TestWorkflow content("C");
    ModalWorkflow modal(nullptr, &content);
    ASSERT_TRUE(modal.BuildLayout(nullptr));
    EXPECT_EQ(modal.GetCommandState(Command_Dialog::Ok()), 1);
    content.commandVote = 2;
    EXPECT_EQ(content.GetCommandState(Command_Dialog::Ok()), 2);
    // The vote goes back to 0 so that the 2 expected next can come only from the disable set.
    content.commandVote = 0;
    const int handle = content.DisableCommands(Command_Dialog::Yes());
    EXPECT_EQ(modal.GetCommandState(Command_Dialog::Yes()), 2);
    EXPECT_EQ(modal.GetCommandState(Command_Dialog::No()), 1);
    // The handle came from the content, yet the modal workflow can restore it. Only Yes was
    // disabled, so No stayed at 1 throughout.
    modal.RestoreCommands(handle);
    EXPECT_EQ(modal.GetCommandState(Command_Dialog::Yes()), 1);
}
