#include "Workflow/IDatumUpdate.h"

#include "Workflow/Context.h"

namespace Tessarin::Workflow {

void IDatumUpdate::PublishUpdate()
{
    if (m_context != nullptr)
        m_context->UpdateListeners(m_datumId, 0);
}

}  // namespace Tessarin::Workflow
