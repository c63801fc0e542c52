/*
 * Keeps the data context pointer it is handed and offers no screen of its own: MakeScreen yields
 * null.
 */
#include "Zephrin/ScriptMonitorWorkflow.h"

namespace Tessarin::Zephrin {

ScriptMonitorWorkflow::ScriptMonitorWorkflow() = default;

ScriptMonitorWorkflow::~ScriptMonitorWorkflow() = default;

void ScriptMonitorWorkflow::SetScript(Workflow::DataContext* context)
{
    m_context = context;
}

Workflow::IWorkflow* ScriptMonitorWorkflow::MakeScreen()
{
    return nullptr;
}

}  // namespace Tessarin::Zephrin
