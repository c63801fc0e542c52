#pragma once

namespace Tessarin::Workflow {

// Registers the context and script monitor screens with the contexts (Workflow/MonitorWindow.h). A program calls
// it once at start, before any monitor is asked for.
void InstallMonitorScreens();

}  // namespace Tessarin::Workflow
