/*
 * Builds the list of toolbar entries by filling one ToolbarItem per call and appending it, so the
 * order of the Add calls is the order of the entries. The fields that a call leaves at their
 * defaults tell commands, selection items, custom sources and separators apart. Each Add method
 * returns true.
 */
#include "UI/ToolbarItems.h"

namespace Tessarin::UI {

void ToolbarItems::SetPlacement(int position, int largeIcons, Workflow::DataContext* dataContext)
{
    m_position = position;
    m_largeIcons = largeIcons;
    m_dataContext = dataContext;
}

bool ToolbarItems::AddCommand(const Type::CommandID& command, const Tools::Image2DRgba& icon)
{
    ToolbarItem item;
    item.text = command.GetLabel();
    item.helpText = command.GetHelp();
    item.command = command;
    item.icon = icon;
    push_back(std::move(item));
    return true;
}

bool ToolbarItems::AddSelectionItem(int item, const Type::SelectionSet& set, const std::string& text,
                                    const std::string& helpText, const Tools::Image2DRgba& icon)
{
    // A single item becomes a list with one toggle request, so both overloads store their entry
    // through the same path.
    return AddSelectionItem({Workflow::SelectionRequest(set, item, Workflow::SelectionRequest::kToggle)}, text,
                            helpText, icon);
}

bool ToolbarItems::AddSelectionItem(const std::vector<Workflow::SelectionRequest>& requests, const std::string& text,
                                    const std::string& helpText, const Tools::Image2DRgba& icon)
{
    ToolbarItem entry;
    entry.text = text;
    entry.helpText = helpText;
    entry.selectionRequests = requests;
    entry.icon = icon;
    push_back(std::move(entry));
    return true;
}

bool ToolbarItems::AddCustom(const Type::SelectionSet& set, Workflow::IDataSelectionAccess<std::string>* source,
                             const Tools::Image2DRgba& icon)
{
    ToolbarItem entry;
    entry.selectionSet = set;
    // Only the pointer is kept, so the source must outlive its use through this entry.
    entry.itemSource = source;
    entry.icon = icon;
    push_back(std::move(entry));
    return true;
}

bool ToolbarItems::AddSeparator()
{
    ToolbarItem entry;
    entry.separator = true;
    push_back(std::move(entry));
    return true;
}

}  // namespace Tessarin::UI
