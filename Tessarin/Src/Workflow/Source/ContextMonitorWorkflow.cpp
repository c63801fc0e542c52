#include "Workflow/ContextMonitorWorkflow.h"

namespace Tessarin::Workflow {

ContextMonitorWorkflow::ContextMonitorWorkflow() = default;

ContextMonitorWorkflow::~ContextMonitorWorkflow() = default;

void ContextMonitorWorkflow::SetContext(Context* context)
{
    m_context = context;
}

IWorkflow* ContextMonitorWorkflow::MakeScreen()
{
    return nullptr;
}

}  // namespace Tessarin::Workflow
