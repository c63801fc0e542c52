#include "Workflow/UpdateConsolidationManager.h"

#include "Workflow/Context.h"
#include "Workflow/ContextSingleton.h"

namespace Tessarin::Workflow {

UpdateConsolidationManager::UpdateConsolidationManager(Context* context) : m_context(context)
{
    if (m_context != nullptr)
        m_context->BeginUpdateConsolidation();
}

UpdateConsolidationManager::~UpdateConsolidationManager()
{
    // The work inside the scope may have destroyed the context.
    if (m_context != nullptr && Tessarin_Internal_ContextSingleton::Get().IsLive(m_context))
        m_context->EndUpdateConsolidation().IsTrue();
}

void UpdateConsolidationManager::AddException(const Type::BaseID& id)
{
    if (m_context != nullptr)
        m_context->AddException(id);
}

}  // namespace Tessarin::Workflow
