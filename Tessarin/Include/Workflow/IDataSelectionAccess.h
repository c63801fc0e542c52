#pragma once

#include "Type/BaseID.h"

#include <utility>
#include <vector>

namespace Tessarin::Workflow {

class SelectionContextState;

// Lists the items of a selection set with a label of type T each; false when the implementer does not serve
// the set.
template <typename T>
class IDataSelectionAccess {
public:
    virtual ~IDataSelectionAccess() = default;
    virtual bool GetSelectionItems(SelectionContextState& state, const Type::SelectionSet& set,
                                   std::vector<std::pair<int, T>>& items) = 0;
};

}  // namespace Tessarin::Workflow
