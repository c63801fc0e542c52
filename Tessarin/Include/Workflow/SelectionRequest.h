#pragma once

#include "Type/BaseID.h"

#include <vector>

namespace Tessarin::Workflow {

class SelectionContext;

// One selection to make: a set, an item and a mode (bit 1 select, bit 2 unselect, both toggle, bit 8 clear on
// miss for the clickable areas of views). Tabs, menu entries and picks carry lists of them, which a workflow
// applies to itself; the workflow is passed as the selection context it is.
class SelectionRequest {
public:
    static constexpr int kSelect = 1;
    static constexpr int kUnselect = 2;
    static constexpr int kToggle = kSelect | kUnselect;
    static constexpr int kClearOnMiss = 8;

    SelectionRequest(const Type::SelectionSet& set, int item, int mode) : m_set(set), m_item(item), m_mode(mode) {}

    const Type::SelectionSet& GetSelectionSet() const { return m_set; }
    const Type::SelectionSet& GetSet() const { return GetSelectionSet(); }
    int GetItem() const { return m_item; }
    int GetMode() const { return m_mode; }
    bool IsSelect() const { return (m_mode & kToggle) == kSelect; }
    bool IsUnselect() const { return (m_mode & kToggle) == kUnselect; }
    bool IsToggle() const { return (m_mode & kToggle) == kToggle; }
    bool IsClearOnMiss() const { return (m_mode & kClearOnMiss) != 0; }

    // Toggles, unselects (from the selection, hover and focus alike) or selects through the validation hook; a
    // mode with neither bit selects. Whatever the workflow answers is dropped.
    void Apply(SelectionContext* workflow) const;
    // Select the item in the hover or focus part; an unselect request does nothing there, a toggle selects.
    void ApplyHover(SelectionContext* workflow) const;
    void ApplyFocus(SelectionContext* workflow) const;

    // Every request in list order; one that fails does not stop the rest. Each walks a copy of the list, so a
    // hook that changes the list being applied cannot break the walk.
    static void ApplyAll(std::vector<SelectionRequest> requests, SelectionContext* workflow);
    static void ApplyHoverAll(std::vector<SelectionRequest> requests, SelectionContext* workflow);
    static void ApplyFocusAll(std::vector<SelectionRequest> requests, SelectionContext* workflow);

private:
    Type::SelectionSet m_set;
    int m_item;
    int m_mode;
};

}  // namespace Tessarin::Workflow
