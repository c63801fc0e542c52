#include "Workflow/SelectionRequest.h"

#include "Workflow/SelectionContext.h"

namespace Tessarin::Workflow {

void SelectionRequest::Apply(SelectionContext* workflow) const
{
    if (IsToggle())
        workflow->ToggleSelection(m_set, m_item);
    else if (IsUnselect())
        workflow->UnSelect(m_set, m_item, true, true);
    else
        workflow->Select(m_set, m_item, true);
}

void SelectionRequest::ApplyHover(SelectionContext* workflow) const
{
    if (!IsUnselect())
        workflow->SelectHover(m_set, m_item);
}

void SelectionRequest::ApplyFocus(SelectionContext* workflow) const
{
    if (!IsUnselect())
        workflow->SelectFocus(m_set, m_item);
}

void SelectionRequest::ApplyAll(std::vector<SelectionRequest> requests, SelectionContext* workflow)
{
    for (const SelectionRequest& request : requests)
        request.Apply(workflow);
}

void SelectionRequest::ApplyHoverAll(std::vector<SelectionRequest> requests, SelectionContext* workflow)
{
    for (const SelectionRequest& request : requests)
        request.ApplyHover(workflow);
}

void SelectionRequest::ApplyFocusAll(std::vector<SelectionRequest> requests, SelectionContext* workflow)
{
    for (const SelectionRequest& request : requests)
        request.ApplyFocus(workflow);
}

}  // namespace Tessarin::Workflow
