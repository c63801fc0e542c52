/*
 * Holds the script's data context so that it can be set with or without a screen: SetScript
 * updates an existing screen at once, and MakeScreen gives the stored pointer to a new one.
 */
#include "Monitors/ScriptMonitorWorkflow.h"

#include "Monitors/ScriptMonitorInternal.h"

namespace Tessarin::Zephrin {

ScriptMonitorWorkflow::ScriptMonitorWorkflow() = default;

ScriptMonitorWorkflow::~ScriptMonitorWorkflow() = default;

void ScriptMonitorWorkflow::SetScript(Workflow::DataContext* context)
{
    m_context = context;
    if (auto* screen = dynamic_cast<ScriptMonitorInternal*>(GetScreen()))
        screen->SetScript(context);
}

Workflow::IWorkflow* ScriptMonitorWorkflow::MakeScreen()
{
    auto* screen = new ScriptMonitorInternal();
    screen->SetScript(m_context);
    return screen;
}

}  // namespace Tessarin::Zephrin
