/*
 * Registers the makers of the context and script monitors. Each maker stores the address of its
 * argument in a new workflow, so that object has to outlive the workflow's use of it.
 */
#include "Monitors/MonitorScreens.h"

#include "Monitors/ContextMonitorWorkflow.h"
#include "Workflow/MonitorWindow.h"
#include "Monitors/ScriptMonitorWorkflow.h"

namespace Tessarin::Workflow {

namespace {

IWorkflow* MakeContextMonitor(Context& context)
{
    auto* monitor = new ContextMonitorWorkflow();
    monitor->SetContext(&context);
    return monitor;
}

IWorkflow* MakeScriptMonitor(DataContext& script)
{
    auto* monitor = new Zephrin::ScriptMonitorWorkflow();
    monitor->SetScript(&script);
    return monitor;
}

}  // namespace

void InstallMonitorScreens()
{
    SetMonitorScreenMakers({&MakeContextMonitor, &MakeScriptMonitor});
}

}  // namespace Tessarin::Workflow
