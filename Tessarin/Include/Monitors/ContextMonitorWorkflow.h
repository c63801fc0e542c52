#pragma once

#include "Monitors/MonitorHostWorkflow.h"

namespace Tessarin::Workflow {

class Context;

// The workflow behind the context monitor window: its screen watches one context's announcements, listeners and
// debug breaks.
class ContextMonitorWorkflow : public MonitorHostWorkflow {
public:
    ContextMonitorWorkflow();
    ~ContextMonitorWorkflow() override;

    // The context to watch; a screen that exists is given it too.
    void SetContext(Context* context);
    Context* GetContext() const { return m_context; }

protected:
    IWorkflow* MakeScreen() override;

private:
    Context* m_context = nullptr;
};

}  // namespace Tessarin::Workflow
