/*
 * Allows a fusion export only with an atlas selected and scans already fused.
 */
#include "OrbelleSource.h"

#include "Workflow/IWorkflow.h"

bool OrbelleSource::CanFusionExport(Tessarin::Workflow::IWorkflow* workflow)
{
    return workflow != nullptr && workflow->GetSelection(SelectionSet_OrbelleSource::FusionAtlas()) != -1 &&
           !m_fusedScans.empty();
}
