#pragma once

#include "Type/BaseID.h"

namespace Tessarin::Workflow {

class Context;

// Holds the calling thread's announcements on a context from construction to destruction; a null context does
// nothing. The result of the closing end is dropped.
class UpdateConsolidationManager {
public:
    explicit UpdateConsolidationManager(Context* context);
    virtual ~UpdateConsolidationManager();
    UpdateConsolidationManager(const UpdateConsolidationManager&) = delete;
    UpdateConsolidationManager& operator=(const UpdateConsolidationManager&) = delete;

    virtual void AddException(const Type::BaseID& id);

private:
    Context* m_context;
};

}  // namespace Tessarin::Workflow
