// Stand-in until the missing-data editing of the data source lands.
#include "OrbelleSource.h"

#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Scan/Scan.h"

#include "Corlune/LandmarkIdentifiers.h"
#include "Tools/ReaderLock.h"
#include "Workflow/IWorkflow.h"

// Makes the MissingData selection mirror the selected primitive: item 1 when at least one of its
// landmarks is missing, otherwise no item. Without a workflow, a selected scan or its manager, the
// selection stays as it was.
void OrbelleSource::UpdateLandmarkMissingToUI(Tessarin::Workflow::IWorkflow* workflow)
{
    if (workflow == nullptr)
        return;
    const int32_t selected = workflow->GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive());
    Tessarin::Tools::ReaderLock lock(&m_scans, "OrbelleSource::UpdateLandmarkMissingToUI");
    Scan* scan = GetSelectedScan(*workflow);
    OrbelleLandmarkManager* manager = scan == nullptr ? nullptr : scan->GetOrbelleLandmarkManager();
    if (manager == nullptr)
        return;
    // An id without a primitive gives null, which ends in the deselecting branch, so no mark from
    // an earlier primitive remains.
    const Tessarin::Corlune::LandmarkPrimitive* primitive = manager->GetPrimitive(selected);
    if (primitive != nullptr && primitive->IsAnyLandmarkMissing(*manager))
        workflow->Select(SelectionSet_OrbelleLandmarkManager::MissingData(), 1, true).IsTrue();
    else
        workflow->UnSelectAll(SelectionSet_OrbelleLandmarkManager::MissingData(), true, true).IsTrue();
}
