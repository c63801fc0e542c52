#pragma once

#include "Monitors/MonitorHostWorkflow.h"

namespace Tessarin::Workflow {
class DataContext;
}

namespace Tessarin::Zephrin {

// The workflow behind the script monitor window: its screen follows the undo history of one data context.
class ScriptMonitorWorkflow : public Workflow::MonitorHostWorkflow {
public:
    ScriptMonitorWorkflow();
    ~ScriptMonitorWorkflow() override;

    // The data context whose history is shown; a screen that exists is given it too.
    void SetScript(Workflow::DataContext* context);
    Workflow::DataContext* GetScriptContext() const { return m_context; }

protected:
    Workflow::IWorkflow* MakeScreen() override;

private:
    Workflow::DataContext* m_context = nullptr;
};

}  // namespace Tessarin::Zephrin
