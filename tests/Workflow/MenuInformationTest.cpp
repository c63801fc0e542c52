#include "TestWorkflow.h"
#include "TraceRecorder.h"

#include "Workflow/MenuInformation.h"
#include "Workflow/StandardCommands.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using LumivaneTest::TestWorkflow;
using LumivaneTest::TraceRecorder;
using Tessarin::Type::CommandID;
using Tessarin::Type::SelectionSet;
using Tessarin::Workflow::MenuInformation;

TESSARIN_SELECTION_SET(MenuInformationTest, Items)

namespace {

using Log = std::vector<std::string>;

// A workflow with texts of its own for some commands and selection items; it notes every question.
class TextsWorkflow : public TestWorkflow {
public:
    TextsWorkflow(const std::string& name, Log* log) : TestWorkflow(name, nullptr), m_name(name), m_log(log) {}

    bool GetCommandMenuInformation(const CommandID& id, MenuInformation& information) override
    {
        m_log->push_back(m_name);
        auto found = commands.find(id.GetName());
        if (found == commands.end())
            return TestWorkflow::GetCommandMenuInformation(id, information);
        information = found->second;
        return true;
    }
    bool GetSelectionMenuInformation(const SelectionSet& set, int item, MenuInformation& information) override
    {
        m_log->push_back(m_name);
        auto found = items.find({set.GetName(), item});
        if (found == items.end())
            return false;
        information = found->second;
        return true;
    }

    std::map<std::string, MenuInformation> commands;
    std::map<std::pair<std::string, int>, MenuInformation> items;

private:
    std::string m_name;
    Log* m_log;
};

// Root R with children A (which has the child A1) and B.
struct MenuTree {
    MenuTree() : root("R", &log), a("A", &log), a1("A1", &log), b("B", &log)
    {
        root.Embed(&a).IsTrue();
        a.Embed(&a1).IsTrue();
        root.Embed(&b).IsTrue();
    }

    Log log;
    TextsWorkflow root;
    TextsWorkflow a;
    TextsWorkflow a1;
    TextsWorkflow b;
};

const MenuInformation kUntouched{"old label", "old help", "old third", 7, 8};

bool operator==(const MenuInformation& x, const MenuInformation& y)
{
    return x.label == y.label && x.helpText == y.helpText && x.thirdText == y.thirdText &&
           x.firstNumber == y.firstNumber && x.secondNumber == y.secondNumber;
}

}  // namespace

TEST(MenuInformation, EveryWorkflowKnowsTheSeventeenStandardCommands)
{
    namespace App = Command_Workflow::AppWorkflow;
    const CommandID standard[] = {App::FileNew(),    App::FileOpen(),      App::FileClose(),  App::FileSave(),
                                  App::FileSaveAs(), App::FileSaveAll(),   App::FilePageSetup(), App::FilePrint(),
                                  App::FileImport(), App::FileExport(),    App::FileExit(),   App::EditUndo(),
                                  App::EditRedo(),   App::EditCut(),       App::EditCopy(),   App::EditPaste(),
                                  App::HelpAbout()};
    MenuTree tree;
    TraceRecorder trace;
    for (const CommandID& command : standard) {
        // Another place and caller make the same command.
        const CommandID asked(command.GetName(), "", "", "elsewhere.cpp", 5, Tessarin::Type::CallerID("x", "y", 1));
        MenuInformation information = kUntouched;
        tree.log.clear();
        EXPECT_TRUE(tree.b.GetMenuInformation(asked, information)) << command.GetName();
        EXPECT_TRUE(information == (MenuInformation{command.GetLabel(), command.GetHelp(), "", 0, 0}))
            << command.GetName();
        // The deepest first workflow is asked first and answers.
        EXPECT_EQ(tree.log, Log{"A1"});
    }
    EXPECT_EQ(trace.Count(), 0u);
}

TEST(MenuInformation, AnUnknownCommandIsTracedAndLeavesTheRecordAlone)
{
    MenuTree tree;
    TraceRecorder trace;
    MenuInformation information = kUntouched;
    EXPECT_FALSE(tree.a1.GetMenuInformation(Command_App::IMultipleDocuments::WindowTile(), information));
    EXPECT_TRUE(information == kUntouched);
    EXPECT_EQ(tree.log, (Log{"A1", "A", "B", "R"}));
    EXPECT_EQ(trace.Lines(), std::vector<std::string>{"IWorkflow::GetMenuInformation(): No information provided for "
                                                      "command [Command_App::IMultipleDocuments::WindowTile].\r\n"});
}

TEST(MenuInformation, TheFirstWorkflowAskedAnswersAlsoWithTheInheritedTexts)
{
    MenuTree tree;
    const CommandID save = Command_Workflow::AppWorkflow::FileSave();
    const MenuInformation own{"Save &Specimen", "Save the specimen", "third", 1, 2};
    tree.a1.commands[save.GetName()] = own;
    MenuInformation information;
    EXPECT_TRUE(tree.root.GetMenuInformation(save, information));
    EXPECT_TRUE(information == own);

    // A1, asked before its container, answers with the standard texts it inherits.
    tree.a1.commands.clear();
    tree.a.commands[save.GetName()] = own;
    EXPECT_TRUE(tree.root.GetMenuInformation(save, information));
    EXPECT_TRUE(information == (MenuInformation{"&Save", "Save the document\tCtrl+S", "", 0, 0}));
}

TEST(MenuInformation, TheFontSizeTextsApplyOnlyWhenNoWorkflowAnswers)
{
    const struct {
        CommandID command;
        const char* label;
        const char* help;
    } cases[] = {
        {Command_PivraFontSize::DefaultSize(), "Default Font Size", "Restore to the default font size"},
        {Command_PivraFontSize::IncreaseFontSize(), "Increase Font Size", "Increase the font size"},
        {Command_PivraFontSize::DecreaseFontSize(), "Decrease Font Size", "Decrease the font size"},
        {Command_PivraFontSize::AboutPivra(), "About Quorvalen Pivra", "About Quorvalen Pivra (TM)"},
    };
    MenuTree tree;
    TraceRecorder trace;
    for (const auto& c : cases) {
        MenuInformation information = kUntouched;
        EXPECT_TRUE(tree.a1.GetMenuInformation(c.command, information));
        EXPECT_TRUE(information == (MenuInformation{c.label, c.help, "old third", 7, 8})) << c.label;
    }
    EXPECT_EQ(trace.Count(), 0u);

    const MenuInformation own{"Normal Text", "Back to normal text", "", 0, 0};
    tree.b.commands[Command_PivraFontSize::DefaultSize().GetName()] = own;
    MenuInformation information = kUntouched;
    EXPECT_TRUE(tree.root.GetMenuInformation(Command_PivraFontSize::DefaultSize(), information));
    EXPECT_TRUE(information == own);
}

TEST(MenuInformation, SelectionItemsAreAnsweredOnlyByTheWorkflowsThatKnowThem)
{
    MenuTree tree;
    TraceRecorder trace;
    const SelectionSet set = SelectionSet_MenuInformationTest::Items();
    MenuInformation information = kUntouched;
    EXPECT_FALSE(tree.a.GetMenuInformation(set, 3, information));
    EXPECT_TRUE(information == kUntouched);
    EXPECT_EQ(tree.log, (Log{"A1", "A", "B", "R"}));
    EXPECT_EQ(trace.Lines(), std::vector<std::string>{"IWorkflow::GetMenuInformation(): No information provided for "
                                                      "selection set [SelectionSet_MenuInformationTest::Items : "
                                                      "3].\r\n"});

    const MenuInformation own{"Third item", "The third item", "", 0, 0};
    tree.b.items[{set.GetName(), 3}] = own;
    tree.root.items[{set.GetName(), 3}] = kUntouched;
    tree.log.clear();
    EXPECT_TRUE(tree.a1.GetMenuInformation(set, 3, information));
    EXPECT_TRUE(information == own);
    EXPECT_EQ(tree.log, (Log{"A1", "A", "B"}));
}
