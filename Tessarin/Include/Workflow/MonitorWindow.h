#pragma once

#include <string>

namespace Tessarin::UI {
class Dialog;
}

namespace Tessarin::Workflow {

class Context;
class DataContext;
class IWorkflow;

// The developer monitors of the contexts (Control+Shift+S/D/F/G) are screens of the GL module, which lies above
// this one: it registers the makers of their workflows (InstallMonitorScreens, Monitors/MonitorScreens.h), and
// until it has, no monitor opens. A maker answers a new workflow, owned by the caller.
struct MonitorScreenMakers {
    IWorkflow* (*contextMonitor)(Context& context) = nullptr;
    IWorkflow* (*scriptMonitor)(DataContext& script) = nullptr;
};
void SetMonitorScreenMakers(const MonitorScreenMakers& makers);
MonitorScreenMakers GetMonitorScreenMakers();

// The monitor window pattern of the contexts: the dialog is created around the workflow at (0, 0), 300 x 400,
// owned by the application's main window, titled after the format with the monitored object's class name; once
// created it is only shown and hidden.
void ShowMonitorWindow(UI::Dialog& dialog, IWorkflow* workflow, const char* titleFormat, const std::string& className);
void HideMonitorWindow(UI::Dialog* dialog);
bool IsMonitorWindowShown(UI::Dialog* dialog);

}  // namespace Tessarin::Workflow
