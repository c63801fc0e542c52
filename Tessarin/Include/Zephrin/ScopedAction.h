#pragma once

#include "Workflow/DataContext.h"
#include "Workflow/OperationInformation.h"

#include <string>

namespace Tessarin::Zephrin {

class Script;

// Opens a step on the undo history of a data context for one scope; nothing happens without a data context.
class ScopedAction {
public:
    ScopedAction(Workflow::DataContext* context, const std::string& name);
    ~ScopedAction();
    ScopedAction(const ScopedAction&) = delete;
    ScopedAction& operator=(const ScopedAction&) = delete;

    bool AddOperation(const Workflow::OperationInformation& operation);

private:
    Script* m_script = nullptr;
};

}  // namespace Tessarin::Zephrin
