#pragma once

#include "Platform/Menus.h"
#include "UI/CommandTables.h"
#include "UI/IToolbar.h"

namespace Tessarin::UI {

// The platform implementation of the portable toolbar: a command table, a second table by number and a native
// menu of its own.
class ToolbarImp : public IToolbar {
public:
    explicit ToolbarImp(IToolbar* owner);
    ~ToolbarImp() override;

    // Empties both tables and replaces the menu by a new popup menu or menu bar.
    void Reset(bool popup);
    HMENU GetMenuHandle() const { return m_menu; }
    const CommandTable& GetCommandTable() const { return m_commands; }
    const SelectionTable& GetSelectionTable() const { return m_selections; }

private:
    CommandTable m_commands;
    SelectionTable m_selections;
    HMENU m_menu = nullptr;
};

}  // namespace Tessarin::UI
