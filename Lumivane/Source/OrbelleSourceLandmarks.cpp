// The data source's landmark editing beside the views: what follows a change of the landmark selection, the new
// lengths, angles and planes made from the colour slots, curve entry with Shift held, the missing-data flag in
// both directions and unpinning of patch control points.
#include "OrbelleSource.h"

#include "Landmark/Curve.h"
#include "Landmark/LandmarkDisplayItems.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/Patch.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/SinglePoint.h"
#include "MainWorkflow/MainWorkflowIdentifiers.h"
#include "Scan/Scan.h"

#include "Corlune/AnglePrimitive.h"
#include "Corlune/LandmarkIdentifiers.h"
#include "Corlune/LengthPrimitive.h"
#include "Corlune/PlanePrimitive.h"
#include "Tools/ReaderLock.h"
#include "Workflow/IWorkflow.h"

#include <array>
#include <set>

using Tessarin::Corlune::LandmarkPrimitive;
using Tessarin::Tools::ReaderLock;
using Tessarin::Type::ClassID;
using Tessarin::Workflow::SelectionContextState;

namespace {

// ShowMissing unticks the box by selecting the value -1, not by unselecting the set.
constexpr int kMissingTicked = 1;
constexpr int kMissingClear = -1;

int SelectedLandmark(SelectionContextState& state)
{
    return state.GetSelection(SelectionSet_LandmarkManager::Landmark());
}

int SelectedPrimitive(SelectionContextState& state)
{
    return state.GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive());
}

// The manager's primitive of that id as the kind, null for -1, an unknown id or another kind.
template <typename Kind>
Kind* PrimitiveAs(OrbelleLandmarkManager* manager, int identifier)
{
    // A null manager is accepted so that callers can pass the result of GetLandmarkManager without
    // testing it.
    if (manager == nullptr || identifier == -1)
        return nullptr;
    return dynamic_cast<Kind*>(manager->GetPrimitive(identifier));
}

ScanLandmark* ScanLandmarkOf(OrbelleLandmarkManager& manager, int identifier)
{
    // Null also stands for a landmark of another type, so callers need just one test.
    return identifier == -1 ? nullptr : dynamic_cast<ScanLandmark*>(manager.GetLandmark(identifier));
}

// The box shows the state without a caller, so the change is not taken for an edit of the panel.
void ShowMissing(Tessarin::Workflow::IWorkflow& workflow, bool missing)
{
    workflow.Select(SelectionSet_OrbelleLandmarkManager::MissingData(), missing ? kMissingTicked : kMissingClear, true)
        .IsTrue();
}

}  // namespace

bool OrbelleSource::IsCurveSelected(SelectionContextState& state)
{
    // The selection belongs to the state and is read before the lock; the manager and its
    // primitive are looked up under it, and only the yes or no leaves the method.
    const int primitive = SelectedPrimitive(state);
    ReaderLock lock(&m_scans, "OrbelleSource::IsCurveSelected");
    return PrimitiveAs<Curve>(GetLandmarkManager(state), primitive) != nullptr;
}

bool OrbelleSource::IsPatchSelected(SelectionContextState& state)
{
    const int primitive = SelectedPrimitive(state);
    ReaderLock lock(&m_scans, "OrbelleSource::IsPatchSelected");
    return PrimitiveAs<Patch>(GetLandmarkManager(state), primitive) != nullptr;
}

// Empties the landmark and the four colour slots but leaves the primitive selected. Callers that
// want that cleared too, such as the space key and the deletions, unselect it themselves.
void OrbelleSource::ClearLandmarkSelection(Tessarin::Workflow::IWorkflow* workflow)
{
    if (workflow == nullptr)
        return;
    for (const Tessarin::Type::SelectionSet& set :
         {SelectionSet_LandmarkManager::Landmark(), SelectionSet_OrbelleLandmarkManager::LandmarkRed(),
          SelectionSet_OrbelleLandmarkManager::LandmarkWhite(), SelectionSet_OrbelleLandmarkManager::LandmarkBlue(),
          SelectionSet_OrbelleLandmarkManager::LandmarkGreen()})
        workflow->UnSelectAll(set, true, true).IsTrue();
}

ClassID OrbelleSource::GetSelectedPrimitiveClass(SelectionContextState& state)
{
    // Classes 1 to 3 are the ones CanMoveSortedPrimitive accepts, so the numbers here and its
    // bounds must change together. Without a known class the answer is an empty ClassID, which
    // IsMissing treats as none of its three kinds.
    switch (state.GetSelection(SelectionSet_OrbelleLandmarkManager::PrimitiveClass())) {
    case 1:
        return ClassID_SinglePoint();
    case 2:
        return ClassID_Curve();
    case 3:
        return ClassID_Patch();
    case 4:
        return Tessarin::Corlune::ClassID_LengthPrimitive();
    case 5:
        return Tessarin::Corlune::ClassID_AnglePrimitive();
    case 6:
        return Tessarin::Corlune::ClassID_PlanePrimitive();
    default:
        return ClassID();
    }
}

bool OrbelleSource::IsMissing(SelectionContextState& state)
{
    ReaderLock lock(&m_scans, "OrbelleSource::IsMissing");
    OrbelleLandmarkManager* manager = GetLandmarkManager(state);
    if (manager == nullptr)
        return false;
    // On the landmarks tab the chosen class decides whose flag is shown. For single points, curves
    // and patches the answer is final: with class 2 and no curve selected it is false even if the
    // selected landmark is missing. Lengths, angles, planes and no class fall through to the
    // selected landmark, as do the other tabs.
    if (state.IsSelected(SelectionSet_MainWorkflow::Tab(), LandmarkDisplayItems::kLandmarksTab).IsTrue()) {
        const ClassID kind = GetSelectedPrimitiveClass(state);
        const int primitive = SelectedPrimitive(state);
        // A single point is asked through its one landmark, while a curve or patch counts as
        // missing as soon as any of its landmarks is.
        if (kind == ClassID_SinglePoint()) {
            const SinglePoint* point = PrimitiveAs<SinglePoint>(manager, primitive);
            const ScanLandmark* landmark =
                point == nullptr ? nullptr : ScanLandmarkOf(*manager, point->GetLandmarkIdentifier());
            return landmark != nullptr && landmark->IsMissing();
        }
        if (kind == ClassID_Curve()) {
            const Curve* curve = PrimitiveAs<Curve>(manager, primitive);
            return curve != nullptr && curve->IsAnyLandmarkMissing(*manager);
        }
        if (kind == ClassID_Patch()) {
            const Patch* patch = PrimitiveAs<Patch>(manager, primitive);
            return patch != nullptr && patch->IsAnyLandmarkMissing(*manager);
        }
    }
    // With no landmark selected the id is -1, the lookup gives null and the answer is false.
    const ScanLandmark* landmark = ScanLandmarkOf(*manager, SelectedLandmark(state));
    return landmark != nullptr && landmark->IsMissing();
}

void OrbelleSource::UpdateLandmarkMissingToUI(Tessarin::Workflow::IWorkflow* workflow)
{
    if (workflow == nullptr)
        return;
    const int primitive = SelectedPrimitive(*workflow);
    ReaderLock lock(&m_scans, "OrbelleSource::UpdateLandmarkMissingToUI");
    OrbelleLandmarkManager* manager = GetLandmarkManager(*workflow);
    if (manager == nullptr)
        return;
    // Asked through the common base, so lengths, angles and planes count here too, unlike in
    // IsMissing, which handles three kinds. Neither the tab nor the chosen class plays a part.
    const LandmarkPrimitive* found = primitive == -1 ? nullptr : manager->GetPrimitive(primitive);
    // No primitive, or an id that finds none, clears the box; without a manager the return above
    // leaves it as it was.
    ShowMissing(*workflow, found != nullptr && found->IsAnyLandmarkMissing(*manager));
}

bool OrbelleSource::CanUnpin(SelectionContextState& state)
{
    // Tested before the lock is taken, so a busy source is answered without waiting for the scans.
    if (IsBusy())
        return false;
    const int primitive = SelectedPrimitive(state);
    const int landmark = SelectedLandmark(state);
    ReaderLock lock(&m_scans, "OrbelleSource::CanUnpin");
    OrbelleLandmarkManager* manager = GetLandmarkManager(state);
    // Unpinning needs both selections: the patch as the primitive and one of its points as the
    // landmark.
    if (manager == nullptr || primitive == -1 || landmark == -1)
        return false;
    // A point shared by primitives stays as the user placed it.
    std::set<int32_t> users;
    // The selected patch is itself among the users of its point, so one user is the normal case
    // and a second one refuses.
    manager->GetPrimitivesUsingLandmark(landmark, users);
    if (users.size() > 1)
        return false;
    const Patch* patch = PrimitiveAs<Patch>(manager, primitive);
    // The patch has the last word: a selected primitive of another kind gives null and so false,
    // and so does a landmark it does not count as a free control point.
    return patch != nullptr && patch->IsFreeControlPoint(landmark);
}
