#pragma once

#include "Tools/Image2DRgba.h"
#include "Type/BaseID.h"
#include "Type/IBridge.h"
#include "Workflow/IDataSelectionAccess.h"
#include "Workflow/SelectionRequest.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarin::UI {

// The content of one menu entry (and of one toolbar entry): a separator, a command, a selection item, a list
// generated from a selection set, or a plain text (a submenu when it has children).
struct MenuItem {
    bool separator = false;
    std::string text;
    std::string helpText;
    // Empty when the entry is not a command.
    Type::CommandID command;
    // Empty when the entry is not a selection item.
    std::vector<Workflow::SelectionRequest> selectionRequests;
    // Set, with an item source, on a generated list only.
    Type::SelectionSet selectionSet;
    Workflow::IDataSelectionAccess<std::string>* itemSource = nullptr;
    Tools::Image2DRgba icon;

    // All eight fields: requests by set, item and mode, icons by size and pixels.
    bool operator==(const MenuItem& other) const;
};

// The bridge interface of menus: the portable menu model and its platform implementation, which builds the
// native menu when a window shows it. Entries are numbered from 1; the root is 0 and holds no content.
class IMenu : public Type::IBridge {
public:
    using Item = MenuItem;

    IMenu() = default;
    explicit IMenu(IMenu* owner) : Type::IBridge(owner) {}
    IMenu(const IMenu&) = delete;
    IMenu& operator=(const IMenu&) = delete;
    ~IMenu() override = default;

    virtual int32_t GetRootID();
    // The ids of the parent's children, in insertion order.
    virtual std::vector<int> GetItems(int32_t parent);
    // False, and out untouched, for an id no entry has.
    virtual bool GetItem(int32_t id, Item& out);
    // Replaces the content and keeps the entry's place; false for an id no entry has.
    virtual bool SetItem(int32_t id, const Item& in);
};

}  // namespace Tessarin::UI
