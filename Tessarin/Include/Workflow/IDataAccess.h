#pragma once

#include "Type/BaseID.h"

namespace Tessarin::Workflow {

class SelectionContextState;

// Reads and writes the value of a data item as a T, for the selection state under which it is meant. An
// implementer that does not serve the item answers false and leaves the value alone, so the caller can ask the
// next source. The state is read through its queries, which a selection context runs under its lock.
template <typename T>
class IDataAccess {
public:
    virtual ~IDataAccess() = default;
    virtual bool Get(SelectionContextState& state, const Type::BaseID& id, T& value) = 0;
    virtual bool Set(SelectionContextState& state, const Type::BaseID& id, const T& value) = 0;
};

}  // namespace Tessarin::Workflow
