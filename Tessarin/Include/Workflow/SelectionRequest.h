#pragma once

#include "Type/BaseID.h"

namespace Tessarin::Workflow {

// One selection to make: a set, an item and a mode (bit 0 select, bit 1 unselect, both toggle). Other bits are
// carried along and not read here.
class SelectionRequest {
public:
    static constexpr int kSelect = 1;
    static constexpr int kUnselect = 2;
    static constexpr int kToggle = kSelect | kUnselect;

    SelectionRequest(const Type::SelectionSet& set, int item, int mode) : m_set(set), m_item(item), m_mode(mode) {}

    const Type::SelectionSet& GetSet() const { return m_set; }
    int GetItem() const { return m_item; }
    int GetMode() const { return m_mode; }
    bool IsSelect() const { return (m_mode & kToggle) == kSelect; }
    bool IsUnselect() const { return (m_mode & kToggle) == kUnselect; }
    bool IsToggle() const { return (m_mode & kToggle) == kToggle; }

private:
    Type::SelectionSet m_set;
    int m_item;
    int m_mode;
};

}  // namespace Tessarin::Workflow
