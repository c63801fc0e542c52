#pragma once

#include "Platform/Menus.h"
#include "UI/CommandTables.h"
#include "UI/IMenu.h"

namespace Tessarin::Workflow {
class IWorkflow;
}

namespace Tessarin::UI {

// The platform implementation of a menu: builds the native menu from the portable model (its owner) each time a
// window shows it, and records which command or which selections each native item number stands for. Check
// marks, disabled states and texts of the workflows are the window's to set when the menu opens.
class MenuImp : public IMenu {
public:
    explicit MenuImp(IMenu* owner);
    ~MenuImp() override;

    // The owner's model.
    int32_t GetRootID() override;
    std::vector<int> GetItems(int32_t parent) override;
    bool GetItem(int32_t id, Item& out) override;
    bool SetItem(int32_t id, const Item& in) override;

    // A new native menu (a popup or a menu bar) in place of the last one, its items numbered from the counter;
    // the workflow (may be null) lists the generated entries. A trailing separator of any level is dropped.
    HMENU Build(bool popup, Workflow::IWorkflow* workflow, CommandNumbers& numbers);
    HMENU GetHandle() const { return m_menu; }
    const CommandTable& GetCommandTable() const { return m_commands; }
    const SelectionTable& GetSelectionTable() const { return m_selections; }

private:
    IMenu* GetModel() const;
    void Fill(HMENU menu, int32_t parent, Workflow::IWorkflow* workflow, CommandNumbers& numbers);
    int TakeNumber(CommandNumbers& numbers) const;
    void DestroyHandle();

    HMENU m_menu = nullptr;
    CommandTable m_commands;
    SelectionTable m_selections;
};

}  // namespace Tessarin::UI
