#include "OrbelleSource.h"

#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/Patch.h"
#include "Scan/Scan.h"

#include "Corlune/LandmarkIdentifiers.h"
#include "Tools/ReaderLock.h"
#include "Workflow/IWorkflow.h"

#include <set>

namespace {

template <typename Kind>
bool IsSelectedPrimitiveOfKind(OrbelleSource& source, Tessarin::Workflow::SelectionContextState& state,
                               const char* label)
{
    const int primitive = state.GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive());
    Tessarin::Tools::ReaderLock lock(source.GetScansLock(), label);
    Scan* scan = source.GetSelectedScan(state);
    OrbelleLandmarkManager* manager = scan != nullptr ? scan->GetOrbelleLandmarkManager() : nullptr;
    return manager != nullptr && primitive != -1 && dynamic_cast<Kind*>(manager->GetPrimitive(primitive)) != nullptr;
}

}  // namespace

bool OrbelleSource::CanUnpin(Tessarin::Workflow::SelectionContextState& state)
{
    if (IsBusy())
        return false;
    const int primitive = state.GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive());
    const int landmark = state.GetSelection(SelectionSet_LandmarkManager::Landmark());
    Tessarin::Tools::ReaderLock lock(&m_scans, "OrbelleSource::CanUnpin");
    Scan* scan = GetSelectedScan(state);
    OrbelleLandmarkManager* manager = scan != nullptr ? scan->GetOrbelleLandmarkManager() : nullptr;
    if (manager == nullptr || primitive == -1 || landmark == -1)
        return false;
    std::set<int32_t> users;
    manager->GetPrimitivesUsingLandmark(landmark, users);
    const auto* patch = dynamic_cast<const Patch*>(manager->GetPrimitive(primitive));
    return users.size() <= 1 && patch != nullptr && patch->IsFreeControlPoint(landmark);
}

bool OrbelleSource::IsMissing(Tessarin::Workflow::IWorkflow* workflow)
{
    if (workflow == nullptr)
        return false;
    const int landmark = workflow->GetSelection(SelectionSet_LandmarkManager::Landmark());
    Tessarin::Tools::ReaderLock lock(&m_scans, "OrbelleSource::IsMissing");
    Scan* scan = GetSelectedScan(*workflow);
    OrbelleLandmarkManager* manager = scan != nullptr ? scan->GetOrbelleLandmarkManager() : nullptr;
    const Tessarin::Corlune::Landmark* mark = manager != nullptr ? manager->GetLandmark(landmark) : nullptr;
    return mark != nullptr && mark->IsMissing();
}

bool OrbelleSource::IsCurveSelected(Tessarin::Workflow::SelectionContextState& state)
{
    return IsSelectedPrimitiveOfKind<Curve>(*this, state, "OrbelleSource::IsCurveSelected");
}

bool OrbelleSource::IsPatchSelected(Tessarin::Workflow::SelectionContextState& state)
{
    return IsSelectedPrimitiveOfKind<Patch>(*this, state, "OrbelleSource::IsPatchSelected");
}

bool OrbelleSource::CanFusionExport(Tessarin::Workflow::IWorkflow* workflow)
{
    return workflow != nullptr && workflow->GetSelection(SelectionSet_OrbelleSource::FusionAtlas()) != -1 &&
           !m_fusedScans.empty();
}
