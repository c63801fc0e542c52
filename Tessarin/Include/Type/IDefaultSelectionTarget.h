#pragma once

#include "Type/BaseID.h"

namespace Tessarin::Type {

// What restoring saved default selections needs of a selection context; selection contexts implement it.
class IDefaultSelectionTarget {
public:
    virtual ~IDefaultSelectionTarget() = default;

    virtual bool HasDefaultSelectionSet(const SelectionSet& set) = 0;
    // Selects one item of the set, validated as a user's selection would be; refusals are not looked at.
    virtual void SelectDefaultItem(const SelectionSet& set, int32_t item) = 0;
    // Unselects first..last in the set's selection and in its hover and focus parts.
    virtual void UnSelectDefaultItems(const SelectionSet& set, int32_t first, int32_t last) = 0;
};

}  // namespace Tessarin::Type
