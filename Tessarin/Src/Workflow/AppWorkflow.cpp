/*
 * Supplies an application's standard menus and toolbar and handles exit, window arrangement and
 * document choice. The constructor creates the document selection set, then fills m_menu and
 * m_toolbar, which the getters hand out by address. Document commands and selections go to the
 * running application when it implements IMultipleDocuments and are dropped otherwise.
 */
#include "Workflow/AppWorkflow.h"

#include "App/IMultipleDocuments.h"
#include "UI/IDocumentWindow.h"
#include "Workflow/StandardCommands.h"

#include <vector>

namespace Tessarin::Workflow {

using Type::CommandID;
using Type::SelectionSet;

namespace {

namespace Standard = Command_Workflow::AppWorkflow;
namespace Documents = Command_App::IMultipleDocuments;

// An empty identifier stands for a separator.
using AppWorkflowEntries = std::vector<CommandID>;

const CommandID kAppWorkflowSeparator;

const AppWorkflowEntries& FileMenuEntries()
{
    static const AppWorkflowEntries entries = {
        Standard::FileNew(),       Standard::FileOpen(),   Standard::FileClose(),   kAppWorkflowSeparator,
        Standard::FileSave(),      Standard::FileSaveAs(), Standard::FileSaveAll(), kAppWorkflowSeparator,
        Standard::FilePageSetup(), Standard::FilePrint(),  kAppWorkflowSeparator,   Standard::FileImport(),
        Standard::FileExport(),    kAppWorkflowSeparator,  Standard::FileExit(),
    };
    return entries;
}

const AppWorkflowEntries& EditMenuEntries()
{
    static const AppWorkflowEntries entries = {
        Standard::EditUndo(), Standard::EditRedo(), kAppWorkflowSeparator,
        Standard::EditCut(),  Standard::EditCopy(), Standard::EditPaste(),
    };
    return entries;
}

// The File entries and the Edit ones without their separator after Exit.
const AppWorkflowEntries& ToolbarEntries()
{
    // Built once, on the first call. The 15 File entries come first, so Exit is at position 14 and
    // Undo follows directly at 15.
    static const AppWorkflowEntries entries = [] {
        AppWorkflowEntries all = FileMenuEntries();
        all.insert(all.end(), EditMenuEntries().begin(), EditMenuEntries().end());
        return all;
    }();
    return entries;
}

// Adds the entries under the menu's root, each only while every earlier one was added.
bool AddAppWorkflowEntries(UI::Menu& menu, const AppWorkflowEntries& entries)
{
    // Clearing first lets a caller pass a menu that was filled before. On a failure the entries
    // added so far stay in the menu, and the caller learns of it only by the result.
    menu.Clear();
    const int32_t root = menu.GetRootID();
    for (const CommandID& entry : entries) {
        const bool added =
            entry.IsEmpty() ? menu.AddSeparator(root) : menu.AddCommand(root, entry, Tools::Image2DRgba());
        if (!added)
            return false;
    }
    return true;
}

App::IMultipleDocuments* RunningMultipleDocuments()
{
    // The cast gives null when there is no application yet or when it does not handle multiple
    // documents, so callers have to test the result.
    return dynamic_cast<App::IMultipleDocuments*>(App::IApp::GetApplication());
}

}  // namespace

AppWorkflow::AppWorkflow()
{
    App::IMultipleDocuments::CreateDocumentSelectionSet(this, Type::CallerID());
    // The qualified names state what holds in a constructor anyway: an override in a derived class
    // is not reached from here, so such a class has to build its own menus after this constructor
    // has run.
    AppWorkflow::BuildMainMenu();
    AppWorkflow::BuildToolbar();
}

AppWorkflow::~AppWorkflow() = default;

UI::Menu* AppWorkflow::GetMenu()
{
    return &m_menu;
}

UI::ToolbarItems* AppWorkflow::GetToolbar()
{
    return &m_toolbar;
}

bool AppWorkflow::BuildLayout(UI::IWindow*)
{
    return true;
}

int AppWorkflow::GetCommandStateHook(const CommandID& id)
{
    // These three commands report 1 without asking whether an application with multiple documents
    // is running.
    if (id == Standard::FileExit() || id == Documents::WindowCascade() || id == Documents::WindowTile())
        return 1;
    return IWorkflow::GetCommandStateHook(id);
}

void AppWorkflow::OnCommand(const CommandID& id)
{
    // Exit is handled before the documents are looked up, so that it also works in an application
    // without multiple documents.
    if (id == Standard::FileExit()) {
        App::Quit(0);
        return;
    }
    App::IMultipleDocuments* documents = RunningMultipleDocuments();
    if (documents == nullptr)
        return;
    if (id == Documents::WindowCascade())
        documents->WindowCascade();
    else if (id == Documents::WindowTile())
        documents->WindowTile();
}

int AppWorkflow::GetSelectionStateHook(const SelectionSet& set, int item, bool* flag)
{
    if (set == SelectionSet_App::IMultipleDocuments::Document())
        return 1;
    return IWorkflow::GetSelectionStateHook(set, item, flag);
}

void AppWorkflow::ApplySelection(const SelectionSet& set, int item)
{
    if (!(set == SelectionSet_App::IMultipleDocuments::Document())) {
        IWorkflow::ApplySelection(set, item);
        return;
    }
    // A missing application interface and an item without a document both end here with nothing
    // changed.
    App::IMultipleDocuments* documents = RunningMultipleDocuments();
    UI::IDocumentWindow* document = documents != nullptr ? documents->GetDocumentOfItem(item) : nullptr;
    if (document == nullptr)
        return;
    document->Activate();
    // A refused selection goes to the trace when its result is dropped; the document is active by then.
    Select(set, item, true);
}

bool AppWorkflow::BuildMainMenu()
{
    m_menu.Clear();
    // One submenu object serves all the builders in turn, which works because each of them clears
    // it before filling it. A builder that returns false leaves only its own menu out.
    UI::Menu submenu;
    auto add = [this, &submenu](bool built, const char* text) {
        if (built)
            m_menu.AddSubmenu(m_menu.GetRootID(), text, submenu);
    };
    add(BuildFileMenu(submenu), "&File");
    add(BuildEditMenu(submenu), "&Edit");
    add(BuildViewMenu(submenu), "&View");
    // The test is made when the menu is built. An application that is not yet available at that
    // moment gets no Window menu until BuildMainMenu runs again.
    if (RunningMultipleDocuments() != nullptr)
        add(BuildWindowMenu(submenu), "&Window");
    add(BuildHelpMenu(submenu), "&Help");
    return true;
}

bool AppWorkflow::BuildFileMenu(UI::Menu& menu)
{
    return AddAppWorkflowEntries(menu, FileMenuEntries());
}

bool AppWorkflow::BuildEditMenu(UI::Menu& menu)
{
    return AddAppWorkflowEntries(menu, EditMenuEntries());
}

bool AppWorkflow::BuildViewMenu(UI::Menu& menu)
{
    // The View menu has no standard entries, but the true result still puts it in the main menu.
    menu.Clear();
    return true;
}

bool AppWorkflow::BuildWindowMenu(UI::Menu& menu)
{
    // The trailing separator divides the two commands from the document list. If one of these
    // entries fails, the false result keeps the whole Window menu out of the main menu.
    const bool added = AddAppWorkflowEntries(
        menu, AppWorkflowEntries{Documents::WindowCascade(), Documents::WindowTile(), kAppWorkflowSeparator});
    // The document list is added whatever came before, and does not count.
    menu.AddCustom(menu.GetRootID(), SelectionSet_App::IMultipleDocuments::Document(),
                   dynamic_cast<IDataSelectionAccess<std::string>*>(App::IApp::GetApplication()), Tools::Image2DRgba());
    return added;
}

bool AppWorkflow::BuildHelpMenu(UI::Menu& menu)
{
    return AddAppWorkflowEntries(menu, AppWorkflowEntries{Standard::HelpAbout()});
}

bool AppWorkflow::BuildToolbar()
{
    m_toolbar.clear();
    // An entry that fails ends the loop, so the toolbar keeps the entries before it and lacks all
    // later ones.
    for (const CommandID& entry : ToolbarEntries()) {
        const bool added =
            entry.IsEmpty() ? m_toolbar.AddSeparator() : m_toolbar.AddCommand(entry, Tools::Image2DRgba());
        if (!added)
            return false;
    }
    return true;
}

}  // namespace Tessarin::Workflow
