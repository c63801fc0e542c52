#pragma once

#include "UI/IMenu.h"

#include <string>
#include <vector>

namespace Tessarin::Workflow {
class DataContext;
}

namespace Tessarin::UI {

// One toolbar entry: the record of a menu entry, of which a toolbar uses the separator flag, the command, the
// selection requests and the icon.
using ToolbarItem = MenuItem;

// A workflow's toolbar, described portably: the entries in display order, which of the window's four toolbars it
// is (positions 1 and 3 dock at the bottom, 0 and 2 at the top), whether its icons are 24 pixels square rather
// than 16, and the data context whose announcements refresh its buttons (not owned; may be null).
class ToolbarItems : public std::vector<ToolbarItem> {
public:
    void SetPlacement(int position, int largeIcons, Workflow::DataContext* dataContext);
    int GetPosition() const { return m_position; }
    int GetLargeIcons() const { return m_largeIcons; }
    Workflow::DataContext* GetDataContext() const { return m_dataContext; }

    // Each add appends one entry and answers true. A command entry takes the command's menu label and help text.
    bool AddCommand(const Type::CommandID& command, const Tools::Image2DRgba& icon = {});
    // One request that toggles the item.
    bool AddSelectionItem(int item, const Type::SelectionSet& set, const std::string& text,
                          const std::string& helpText, const Tools::Image2DRgba& icon = {});
    bool AddSelectionItem(const std::vector<Workflow::SelectionRequest>& requests, const std::string& text,
                          const std::string& helpText, const Tools::Image2DRgba& icon = {});
    // A generated-list entry, which a toolbar shows as a button without command.
    bool AddCustom(const Type::SelectionSet& set, Workflow::IDataSelectionAccess<std::string>* source,
                   const Tools::Image2DRgba& icon = {});
    bool AddSeparator();

private:
    int m_position = 0;
    int m_largeIcons = 0;
    Workflow::DataContext* m_dataContext = nullptr;
};

}  // namespace Tessarin::UI
