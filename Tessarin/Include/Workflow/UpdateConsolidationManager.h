#pragma once

#include "Type/BaseID.h"

namespace Tessarin::Workflow {

class Context;

// Holds the calling thread's announcements on a context from construction to destruction; a null context does
// nothing. The result of the closing end is dropped. The announcements are held by the context's outermost
// container, and the scope ends there even when a container lets the context go meanwhile (a container being
// destroyed lets its children go first, then waits for the other threads' scopes to end).
class UpdateConsolidationManager {
public:
    explicit UpdateConsolidationManager(Context* context);
    virtual ~UpdateConsolidationManager();
    UpdateConsolidationManager(const UpdateConsolidationManager&) = delete;
    UpdateConsolidationManager& operator=(const UpdateConsolidationManager&) = delete;

    virtual void AddException(const Type::BaseID& id);

private:
    Context* m_context;
    // The outermost container of the context when the scope began, which holds the scope.
    Context* m_holder = nullptr;
};

}  // namespace Tessarin::Workflow
