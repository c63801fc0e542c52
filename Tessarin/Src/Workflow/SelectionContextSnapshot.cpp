#include "Workflow/SelectionContextSnapshot.h"

#include "Workflow/SelectionContext.h"

namespace Tessarin::Workflow {

SelectionContextSnapshot::SelectionContextSnapshot(SelectionContext* context, Attachment attachment)
{
    if (context != nullptr)
        context->Snapshot(*this);
    if (attachment == Attachment::Detached)
        m_context = nullptr;
}

void SelectionContextSnapshot::Fill(const SelectionMap& sets, SelectionContext* context)
{
    GetMap() = sets;
    m_context = context;
}

}  // namespace Tessarin::Workflow
