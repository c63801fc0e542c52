/*
 * Pins down the texts and the equality rule of the ready-made command identifiers. Two
 * table-driven tests make an identifier per row through its factory function and compare its name,
 * label and help text with literals, so rewording a command means changing its row here too. A
 * third test makes the same command from two places and shows that equality does not look at where
 * an identifier was made. The tests share no state and can run in any order.
 */
#include "Workflow/StandardCommands.h"

#include <gtest/gtest.h>

#include <functional>

using Tessarin::Type::CallerID;
using Tessarin::Type::CommandID;

TEST(StandardCommands, NamesLabelsAndHelpTexts)
{
    // A row holds a function instead of an identifier, so the identifier is made inside the loop,
    // by the row being checked.
    struct Case {
        std::function<CommandID()> make;
        // Without the scope, which the Window commands have apart.
        const char* name;
        // Compared character for character, including the '&' that Windows menus put before an
        // access key and the tab before a shortcut.
        const char* label;
        const char* help;
    };
    namespace File = Command_Workflow::AppWorkflow;
    const Case cases[] = {
        {[] { return File::FileNew(); }, "FileNew", "&New", "Open a new document"},
        {[] { return File::FileOpen(); }, "FileOpen", "&Open", "Open an existing document"},
        {[] { return File::FileClose(); }, "FileClose", "&Close", "Close the document"},
        {[] { return File::FileSave(); }, "FileSave", "&Save", "Save the document\tCtrl+S"},
        {[] { return File::FileSaveAs(); }, "FileSaveAs", "Save &As",
         "Save the document to a different file name"},
        {[] { return File::FileSaveAll(); }, "FileSaveAll", "Save A&ll",
         "Save all the open documents"},
        {[] { return File::FilePageSetup(); }, "FilePageSetup", "Page Setup",
         "Change the document page settings"},
        {[] { return File::FilePrint(); }, "FilePrint", "Print", "Print the document"},
        {[] { return File::FileImport(); }, "FileImport", "Import",
         "Import data into the document"},
        {[] { return File::FileExport(); }, "FileExport", "Export",
         "Export data from the document"},
        {[] { return File::FileExit(); }, "FileExit", "Exit", "Exit the application"},
        {[] { return File::EditUndo(); }, "EditUndo", "Undo\tCtrl+Z",
         "Undo the last command"},
        {[] { return File::EditRedo(); }, "EditRedo", "Redo\tCtrl+Y", "Redo the command"},
        {[] { return File::EditCut(); }, "EditCut", "Cut\tCtrl+X", "Cut the data"},
        {[] { return File::EditCopy(); }, "EditCopy", "Copy\tCtrl+C", "Copy the data"},
        {[] { return File::EditPaste(); }, "EditPaste", "Paste\tCtrl+V", "Paste the data"},
        {[] { return File::HelpAbout(); }, "HelpAbout", "About", "About this application"},
        {[] { return Command_App::IMultipleDocuments::WindowCascade(); },
         "WindowCascade", "&Cascade", "Arrange windows so they overlap"},
        {[] { return Command_App::IMultipleDocuments::WindowTile(); }, "WindowTile",
         "&Tile", "Arrange windows as non-overlapping tiles"},
    };
    for (const Case& c : cases) {
        const CommandID id = c.make();
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test. "WindowTile" gets the IMultipleDocuments scope, and "FileNew" gets the
        // AppWorkflow one. A new row whose name starts with "Window" is therefore expected in
        // IMultipleDocuments.
        const std::string scope = std::string(c.name).rfind("Window", 0) == 0 ? "Command_App::IMultipleDocuments::"
                                                                              : "Command_Workflow::AppWorkflow::";
        // For the row "FileSave" the expected name is "Command_Workflow::AppWorkflow::FileSave".
        EXPECT_EQ(id.GetName(), scope + c.name);
        EXPECT_EQ(id.GetLabel(), c.label) << c.name;
        EXPECT_EQ(id.GetHelp(), c.help) << c.name;
    }
    // Selection sets follow the same naming pattern as commands, with SelectionSet_ in front of
    // the scope.
    EXPECT_EQ(SelectionSet_App::IMultipleDocuments::Document().GetName(),
              "SelectionSet_App::IMultipleDocuments::Document");
}

TEST(StandardCommands, IdentifiersCompareByNameAlone)
{
    const CommandID here = Command_Workflow::AppWorkflow::FileSave();
    // An explicit caller gives this identifier a different origin from the one above, while the
    // command stays the same.
    const CommandID there = Command_Workflow::AppWorkflow::FileSave(CallerID("CallerID_Other::Place", "other.cpp", 9));
    // Shows first that the two really differ in something; without it the equality below would
    // prove nothing about the origin being ignored.
    EXPECT_NE(here.GetLine(), there.GetLine());
    EXPECT_TRUE(here == there);
    // Both other names begin with "FileSave", so these two checks would also catch a comparison
    // that stopped at a common prefix.
    EXPECT_FALSE(here == Command_Workflow::AppWorkflow::FileSaveAs());
    EXPECT_FALSE(here == Command_Workflow::AppWorkflow::FileSaveAll());
    // The caller plays no part in equality, yet the identifier still carries it.
    EXPECT_EQ(there.GetCaller().GetName(), "CallerID_Other::Place");
}

TEST(StandardCommands, TheFontSizeCommands)
{
    const struct {
        CommandID id;
        const char* name;
        const char* label;
        // In the three size rows the help text is the command's bare name without spaces, while
        // the label is spaced; in the last row both are the same.
        const char* help;
    } cases[] = {
        {Command_PivraFontSize::DefaultSize(), "Command_PivraFontSize::DefaultSize", "Default Size", "DefaultSize"},
        {Command_PivraFontSize::IncreaseFontSize(), "Command_PivraFontSize::IncreaseFontSize", "Increase Font Size",
         "IncreaseFontSize"},
        {Command_PivraFontSize::DecreaseFontSize(), "Command_PivraFontSize::DecreaseFontSize", "Decrease Font Size",
         "DecreaseFontSize"},
        {Command_PivraFontSize::AboutPivra(), "Command_PivraFontSize::AboutPivra", "About Quorvalen Pivra",
         "About Quorvalen Pivra"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.id.GetName(), c.name);
        // The row's name is added to the message because a label alone would not tell which row
        // failed.
        EXPECT_EQ(c.id.GetLabel(), c.label) << c.name;
        EXPECT_EQ(c.id.GetHelp(), c.help) << c.name;
    }
}
