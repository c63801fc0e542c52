/*
 * Provides the defaults of a selection behavior and records the contexts it is registered with, so
 * that its destructor can make each of them forget it. The registrations are guarded by their own
 * mutex.
 */
#include "Workflow/Behavior.h"

#include "Workflow/SelectionContext.h"

#include <vector>

namespace Tessarin::Workflow {

Behavior::~Behavior()
{
    // The contexts are copied out and called without the lock, because std::mutex is not recursive
    // and a context that calls RemoveRegistration in return would otherwise block on it.
    std::vector<SelectionContext*> contexts;
    {
        std::lock_guard<std::mutex> lock(m_registrationsLock);
        contexts.assign(m_registrations.begin(), m_registrations.end());
        m_registrations.clear();
    }
    for (SelectionContext* context : contexts)
        context->ForgetBehavior(this);
}

bool Behavior::OnValidate(const Type::SelectionSet&, const Type::Selection&, const std::set<int>&)
{
    return true;
}

void Behavior::OnChange(const Type::SelectionSet&, int) {}

bool Behavior::CanDoSelectionBehavior(const Type::SelectionSet&, int, bool*)
{
    return false;
}

std::string Behavior::GetClassName()
{
    Type::BaseID id;
    return GetClassID(id).GetName();
}

void Behavior::AddRegistration(SelectionContext* context)
{
    std::lock_guard<std::mutex> lock(m_registrationsLock);
    m_registrations.insert(context);
}

void Behavior::RemoveRegistration(SelectionContext* context)
{
    std::lock_guard<std::mutex> lock(m_registrationsLock);
    m_registrations.erase(context);
}

}  // namespace Tessarin::Workflow
