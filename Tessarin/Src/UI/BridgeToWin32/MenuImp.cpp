/*
 * Turns the portable menu model into a native menu and keeps two tables that lead from an item
 * number back to its command or its selections. Build discards the previous menu and tables, then
 * Fill walks the model recursively and draws numbers from the caller's counter. The item queries
 * forward to the owner's model and give empty answers without one, so such a build yields an empty
 * menu.
 */
#include "UI/BridgeToWin32/MenuImp.h"

#include "UI/PlatformFactory.h"
#include "Workflow/IWorkflow.h"
#include "Workflow/SelectionContext.h"

#include <memory>
#include <string>
#include <utility>

namespace Tessarin::UI {

IMenu* CreateMenuImp(IMenu* owner)
{
    return new MenuImp(owner);
}

MenuImp::MenuImp(IMenu* owner) : IMenu(owner) {}

MenuImp::~MenuImp()
{
    DestroyHandle();
}

IMenu* MenuImp::GetModel() const
{
    return dynamic_cast<IMenu*>(GetBridge());
}

int32_t MenuImp::GetRootID()
{
    IMenu* model = GetModel();
    return model != nullptr ? model->GetRootID() : 0;
}

std::vector<int> MenuImp::GetItems(int32_t parent)
{
    IMenu* model = GetModel();
    return model != nullptr ? model->GetItems(parent) : std::vector<int>();
}

bool MenuImp::GetItem(int32_t id, Item& out)
{
    IMenu* model = GetModel();
    return model != nullptr && model->GetItem(id, out);
}

bool MenuImp::SetItem(int32_t id, const Item& in)
{
    IMenu* model = GetModel();
    return model != nullptr && model->SetItem(id, in);
}

void MenuImp::DestroyHandle()
{
    // DestroyMenu also destroys the submenus attached to the menu, which is why Fill keeps no
    // handles of them.
    if (m_menu != nullptr)
        DestroyMenu(m_menu);
    m_menu = nullptr;
}

HMENU MenuImp::Build(bool popup, Workflow::IWorkflow* workflow, CommandNumbers& numbers)
{
    // The tables go together with the old menu; entries left behind would make TakeNumber treat
    // their numbers as still in use.
    m_commands.clear();
    m_selections.clear();
    DestroyHandle();
    m_menu = popup ? CreatePopupMenu() : CreateMenu();
    if (m_menu != nullptr)
        Fill(m_menu, GetRootID(), workflow, numbers);
    return m_menu;
}

int MenuImp::TakeNumber(CommandNumbers& numbers) const
{
    // After a wrap of the counter a number of this build is still in use too.
    return numbers.Take([this](int number) { return m_commands.count(number) != 0 || m_selections.count(number) != 0; });
}

void MenuImp::Fill(HMENU menu, int32_t parent, Workflow::IWorkflow* workflow, CommandNumbers& numbers)
{
    bool lastWasSeparator = false;
    for (int child : GetItems(parent)) {
        Item item;
        if (!GetItem(child, item))
            continue;
        const std::vector<int> grandchildren = GetItems(child);
        const char* label = item.text.c_str();
        if (item.separator) {
            AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
            lastWasSeparator = true;
        } else if (!grandchildren.empty()) {
            HMENU submenu = CreatePopupMenu();
            AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), label);
            Fill(submenu, child, workflow, numbers);
            lastWasSeparator = false;
        } else if (item.itemSource != nullptr && !item.selectionSet.IsEmpty()) {
            // Generated entries depend on a selection state. Without a workflow the source is
            // asked against an empty context that lives just for this item.
            std::vector<std::pair<int, std::string>> values;
            std::unique_ptr<Workflow::SelectionContext> empty;
            Workflow::SelectionContextState* state = workflow;
            if (state == nullptr) {
                empty = std::make_unique<Workflow::SelectionContext>();
                state = empty.get();
            }
            item.itemSource->GetSelectionItems(*state, item.selectionSet, values);
            for (const auto& [value, text] : values) {
                // The value -1 marks a separator and takes no number: values 3, -1, 5 give two
                // numbered items with a line between them.
                if (value == -1) {
                    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
                    lastWasSeparator = true;
                    continue;
                }
                const int number = TakeNumber(numbers);
                AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(number), text.c_str());
                m_selections[number] = {
                    Workflow::SelectionRequest(item.selectionSet, value, Workflow::SelectionRequest::kToggle)};
                lastWasSeparator = false;
            }
        } else {
            const int number = TakeNumber(numbers);
            AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(number), label);
            // Selections take precedence over a command. An item with neither still uses up a
            // number but enters no table.
            if (!item.selectionRequests.empty())
                m_selections[number] = item.selectionRequests;
            else if (!item.command.IsEmpty())
                m_commands[number] = item.command;
            lastWasSeparator = false;
        }
    }
    // Deleted by position, because separators have no number of their own: with A, B and a
    // separator the count is 3 and position 2 goes.
    if (lastWasSeparator)
        DeleteMenu(menu, static_cast<UINT>(GetMenuItemCount(menu) - 1), MF_BYPOSITION);
}

}  // namespace Tessarin::UI
