#include "Workflow/UpdateConsolidationManager.h"

#include "Workflow/Context.h"
#include "Workflow/ContextSingleton.h"

namespace Tessarin::Workflow {

namespace {

// A context's scope is kept by its outermost container, to which its begin and end are handed on.
Context* OutermostContainer(Context* context)
{
    while (Context* container = context->GetContainer())
        context = container;
    return context;
}

}  // namespace

UpdateConsolidationManager::UpdateConsolidationManager(Context* context) : m_context(context)
{
    if (m_context == nullptr)
        return;
    m_holder = OutermostContainer(m_context);
    m_context->BeginUpdateConsolidation();
}

UpdateConsolidationManager::~UpdateConsolidationManager()
{
    if (m_context == nullptr)
        return;
    // The work inside the scope may have destroyed the context, or its container may have let it go: the end goes
    // to the container that holds the scope, which otherwise keeps it open for good. A container lets its children
    // go as it is destroyed, so that end takes only the context's own part: the parts its subclasses add are
    // destroyed, or being destroyed, by then.
    Tessarin_Internal_ContextSingleton& singleton = Tessarin_Internal_ContextSingleton::Get();
    const bool contextLive = singleton.IsLive(m_context);
    if (contextLive && OutermostContainer(m_context) == m_holder)
        m_context->EndUpdateConsolidation().IsTrue();
    else if (m_holder != m_context && singleton.IsLive(m_holder))
        m_holder->Context::EndUpdateConsolidation().IsTrue();
}

void UpdateConsolidationManager::AddException(const Type::BaseID& id)
{
    if (m_context != nullptr)
        m_context->AddException(id);
}

}  // namespace Tessarin::Workflow
