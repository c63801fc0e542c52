#pragma once

#include "UI/Menu.h"
#include "UI/ToolbarItems.h"
#include "Workflow/IWorkflow.h"

namespace Tessarin::Workflow {

// The ready-made main workflow of a document application's frame: it owns the frame's main menu and toolbar,
// filled with the standard commands. It carries out Exit itself and, in a multiple-documents application,
// arranges the document windows and lists and activates the open documents. The document commands (New,
// Open, Save, Undo, Cut and the rest) stay disabled until some workflow of the tree enables them.
class AppWorkflow : public IWorkflow {
public:
    // Registers the document set on the frame and builds the frame's own menu and toolbar (the overrides of a
    // deriving class are not in force yet).
    AppWorkflow();
    ~AppWorkflow() override;

    // Never null; unlike the base, the embedded workflows are not asked.
    UI::Menu* GetMenu() override;
    UI::ToolbarItems* GetToolbar() override;
    // The frame lays nothing out.
    bool BuildLayout(UI::IWindow* host) override;
    // Exit, Cascade and Tile are enabled; no opinion on anything else.
    int GetCommandStateHook(const Type::CommandID& id) override;
    void OnCommand(const Type::CommandID& id) override;
    // Every document item is enabled, never checked.
    int GetSelectionStateHook(const Type::SelectionSet& set, int item, bool* flag) override;
    // A document item activates its document window, then selects the item; an item that names no open
    // document does nothing.
    void ApplySelection(const Type::SelectionSet& set, int item) override;

    // Rebuilds the main menu from empty: File, Edit, View, Window (in a multiple-documents application only)
    // and Help, each from its builder; a builder that fails leaves its submenu out. Always true.
    virtual bool BuildMainMenu();
    // Each clears the menu and fills its root with one submenu's entries; true when every entry was added.
    virtual bool BuildFileMenu(UI::Menu& menu);
    virtual bool BuildEditMenu(UI::Menu& menu);
    virtual bool BuildViewMenu(UI::Menu& menu);
    virtual bool BuildWindowMenu(UI::Menu& menu);
    virtual bool BuildHelpMenu(UI::Menu& menu);
    // Rebuilds the toolbar from empty; true when every item was added.
    virtual bool BuildToolbar();

protected:
    UI::Menu m_menu;
    UI::ToolbarItems m_toolbar;
};

}  // namespace Tessarin::Workflow
