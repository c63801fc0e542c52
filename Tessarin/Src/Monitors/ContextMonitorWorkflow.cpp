/*
 * Keeps the context pointer for its screen, so SetContext may come before the screen exists:
 * MakeScreen hands over the stored pointer, and a later SetContext passes the new one to the open
 * screen.
 */
#include "Monitors/ContextMonitorWorkflow.h"

#include "Monitors/ContextMonitorInternal.h"

namespace Tessarin::Workflow {

ContextMonitorWorkflow::ContextMonitorWorkflow() = default;

ContextMonitorWorkflow::~ContextMonitorWorkflow() = default;

void ContextMonitorWorkflow::SetContext(Context* context)
{
    m_context = context;
    if (auto* screen = dynamic_cast<ContextMonitorInternal*>(GetScreen()))
        screen->SetContext(context);
}

IWorkflow* ContextMonitorWorkflow::MakeScreen()
{
    auto* screen = new ContextMonitorInternal();
    screen->SetContext(m_context);
    return screen;
}

}  // namespace Tessarin::Workflow
