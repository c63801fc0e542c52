#include "Zephrin/ScopedAction.h"

#include "Zephrin/Script.h"

namespace Tessarin::Zephrin {

ScopedAction::ScopedAction(Workflow::DataContext* context, const std::string& name)
    : m_script(context != nullptr ? context->GetScript() : nullptr)
{
    if (m_script != nullptr)
        m_script->BeginAction(name);
}

ScopedAction::~ScopedAction()
{
    if (m_script != nullptr)
        m_script->EndAction();
}

bool ScopedAction::AddOperation(const Workflow::OperationInformation& operation)
{
    return m_script != nullptr && m_script->AddOperation(operation);
}

}  // namespace Tessarin::Zephrin
