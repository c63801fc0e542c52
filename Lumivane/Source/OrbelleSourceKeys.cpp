// The data source's deleting and renaming of landmarks and primitives, and the keys the views hand on: space and
// Delete in every view, the fusion moves in the slice views.
#include "OrbelleSource.h"

#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/ScanLandmark.h"
#include "MainWorkflow/MainWorkflowIdentifiers.h"
#include "Scan/Scan.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Medical/MedicalBehaviors.h"
#include "Tools/ReaderLock.h"
#include "Workflow/IWorkflow.h"

#include <algorithm>
#include <numbers>
#include <set>

using Tessarin::Corlune::LandmarkManager;
using Tessarin::Math::Matrix4x4;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::ReaderLock;
using Tessarin::Workflow::SelectionContext;
using Tessarin::Workflow::SelectionContextState;

namespace {

constexpr const char* kNullScan = "<NULL Scan>";
constexpr const char* kNullManager = "<NULL Manager>";
constexpr const char* kNotFound = "<Not Found>";
constexpr int kFusionTab = 6;
// 22.5 degrees, so sixteen presses make a full turn.
constexpr float kCoarseTurn = float(std::numbers::pi / 8.0);
// About 0.088 degrees; some 256 presses make one coarse turn.
constexpr float kFineTurn = float(std::numbers::pi * 0.000488281);
constexpr float kShiftStep = 0.5f;
constexpr float kBlendStep = 0.1f;
constexpr float kBlendMinimum = 0.1f;
constexpr float kBlendMaximum = 1.0f;

// After a deletion nothing deleted stays selected.
void ClearSelectionsAfterDeletion(Tessarin::Workflow::IWorkflow* workflow)
{
    // This covers the landmark and the four colour slots but not the primitive, which is why the
    // primitive is unselected separately below.
    OrbelleSource::ClearLandmarkSelection(workflow);
    if (workflow != nullptr)
        workflow->UnSelectAll(SelectionSet_LandmarkManager::LandmarkPrimitive(), true, true).IsTrue();
}

// The selected scan's manager for a name query; false, with the failure text in the text, without one.
bool FindManagerForName(OrbelleSource& source, SelectionContextState& state, std::string& text,
                        OrbelleLandmarkManager*& manager)
{
    // The scan is asked for first so that the two failures get different texts. On success the
    // text is left as the caller gave it. Both callers hold the reader lock on the scans across
    // this call and for as long as they use the manager.
    if (source.GetSelectedScan(state) == nullptr) {
        text = kNullScan;
        return false;
    }
    manager = source.GetLandmarkManager(state);
    if (manager == nullptr)
        text = kNullManager;
    return manager != nullptr;
}

// The axis normal to a view's plane: Z for XY, Y for XZ, X for ZY.
Point3D<float> PlaneNormal(int32_t plane)
{
    // Any plane other than 0 and 1 is answered with X, whereas ArrowShift answers zero for a plane
    // outside 0 to 2.
    switch (plane) {
    case 0:
        return Point3D<float>(0, 0, 1);
    case 1:
        return Point3D<float>(0, 1, 0);
    default:
        return Point3D<float>(1, 0, 0);
    }
}

// The shift of an arrow key in a view's plane; zero for any other key.
Point3D<float> ArrowShift(int32_t plane, int32_t key)
{
    const float s = kShiftStep;
    // Left, Up, Right, Down per plane.
    static const Point3D<float> table[3][4] = {
        {{-s, 0, 0}, {0, -s, 0}, {s, 0, 0}, {0, s, 0}},
        {{-s, 0, 0}, {0, 0, s}, {s, 0, 0}, {0, 0, -s}},
        {{0, s, 0}, {0, 0, s}, {0, -s, 0}, {0, 0, -s}},
    };
    // The table is indexed by the key's distance from kKeyLeft, so the codes must run Left, Up,
    // Right, Down without a gap, and this test must come before the lookup. Up in plane 1 reads
    // table[1][1], a shift of 0.5 along Z; Up in plane 0 goes down the Y axis instead.
    if (plane < 0 || plane > 2 || key < OrbelleSource::kKeyLeft || key > OrbelleSource::kKeyDown)
        return Point3D<float>(0, 0, 0);
    return table[plane][key - OrbelleSource::kKeyLeft];
}

}  // namespace

// ---- Deleting ----

void OrbelleSource::DeleteLandmark(int32_t landmark, Tessarin::Workflow::IWorkflow* workflow)
{
    if (workflow == nullptr)
        return;
    const LandmarkEdit edit(*this, *workflow, "OrbelleSource::DeleteLandmark");
    OrbelleLandmarkManager* manager = edit.Manager();
    if (manager == nullptr || IsBusy())
        return;
    {
        // The block ends this edit before the selections are cleared and the listeners told, so
        // they meet the finished state.
        LandmarkManager::EditScope edit(*manager, "Delete Landmark", workflow);
        // The users are gathered into a set of their own first, so removing primitives does not
        // disturb the loop. They go before the landmark, so that no primitive is left referring to
        // a landmark that is gone.
        std::set<int32_t> users;
        manager->GetPrimitivesUsingLandmark(landmark, users);
        for (int32_t primitive : users)
            manager->RemovePrimitive(primitive, true);
        manager->DeleteLandmark(landmark);
    }
    ClearSelectionsAfterDeletion(workflow);
    UpdateListeners(Datum_LandmarkManager::Landmark()).IsTrue();
    UpdateListeners(Datum_LandmarkManager::LandmarkPrimitive()).IsTrue();
}

void OrbelleSource::DeletePrimitive(int32_t primitive, Tessarin::Workflow::IWorkflow* workflow)
{
    if (workflow == nullptr)
        return;
    const LandmarkEdit edit(*this, *workflow, "OrbelleSource::DeletePrimitive");
    OrbelleLandmarkManager* manager = edit.Manager();
    if (manager == nullptr || IsBusy())
        return;
    {
        // Only the primitive is removed here; unlike DeleteLandmark, no other primitives are
        // looked up.
        LandmarkManager::EditScope edit(*manager, "Delete Primitive", workflow);
        manager->RemovePrimitive(primitive, true);
    }
    ClearSelectionsAfterDeletion(workflow);
    UpdateListeners(Datum_LandmarkManager::Landmark()).IsTrue();
    UpdateListeners(Datum_LandmarkManager::LandmarkPrimitive()).IsTrue();
}

// ---- Names ----

void OrbelleSource::SetNameLandmark(int32_t landmark, const std::string& name, SelectionContextState& state)
{
    {
        // The block ends before the listeners are told, so they run after the edit is closed.
        // Without a manager the method returns from inside it and nothing is announced.
        const LandmarkEdit lock(*this, state, "OrbelleSource::SetNameLandmark");
        OrbelleLandmarkManager* manager = lock.Manager();
        if (manager == nullptr)
            return;
        auto* mark = dynamic_cast<ScanLandmark*>(manager->GetLandmark(landmark));
        // Setting the same name again opens no edit and does not mark the lists as modified,
        // though the name is still announced below.
        if (mark != nullptr && mark->GetName() != name) {
            // The cast gives null when the state is not a full selection context; the edit is then
            // opened without one.
            LandmarkManager::EditScope edit(*manager, "Rename Landmark", dynamic_cast<SelectionContext*>(&state));
            mark->SetName(name);
            // A new name is unsaved work: closing must ask before it is lost.
            manager->SetListsModified();
        }
    }
    UpdateListeners(Datum_OrbelleSource::LandmarkName()).IsTrue();
}

void OrbelleSource::GetNameLandmark(std::string& text, int32_t landmark, SelectionContextState& state)
{
    // Held until the name has been copied into the text, since the manager and its landmark are
    // reached through the scans.
    ReaderLock lock(&m_scans, "OrbelleSource::GetNameLandmark");
    OrbelleLandmarkManager* manager = nullptr;
    if (!FindManagerForName(*this, state, text, manager))
        return;
    const auto* mark = dynamic_cast<const ScanLandmark*>(manager->GetLandmark(landmark));
    // An unknown id and a landmark that is not a ScanLandmark give the same text.
    text = mark == nullptr ? kNotFound : mark->GetName();
}

void OrbelleSource::SetNamePrimitive(SelectionContextState& state, const std::string& name)
{
    // There is no primitive id here, unlike in SetNameLandmark: the state, the datum and the name
    // are all that Set is given.
    Set(state, Datum_OrbelleSource::LandmarkName(), name);
    UpdateListeners(Datum_OrbelleSource::LandmarkName()).IsTrue();
}

void OrbelleSource::GetNamePrimitive(std::string& text, int32_t primitive, SelectionContextState& state)
{
    ReaderLock lock(&m_scans, "OrbelleSource::GetNamePrimitive");
    OrbelleLandmarkManager* manager = nullptr;
    if (!FindManagerForName(*this, state, text, manager))
        return;
    // The short form adds the primitive's own name to what the text holds.
    text.clear();
    // On failure the assignment also replaces anything the call may have added to the text.
    if (!GetPrimitiveName(text, primitive, true, state))
        text = kNotFound;
}

// ---- Keys ----

void OrbelleSource::OnKeyDown(Tessarin::Workflow::IWorkflow* workflow, int32_t key, int32_t)
{
    HandleKey(workflow, key);
}

void OrbelleSource::OnKeyDownSlice(Tessarin::Workflow::IWorkflow* workflow, int32_t key, int32_t modifiers,
                                   int32_t plane)
{
    // The common keys come first and work on any tab. On the fusion tab the same key then goes on
    // to the fusion as well, so space there both clears the selections and announces the fusion
    // state.
    HandleKey(workflow, key);
    if (workflow != nullptr && workflow->IsSelected(SelectionSet_MainWorkflow::Tab(), kFusionTab).IsTrue())
        HandleFusionKey(workflow, key, modifiers, plane);
}

void OrbelleSource::HandleKey(Tessarin::Workflow::IWorkflow* workflow, int32_t key)
{
    if (workflow == nullptr)
        return;
    if (key == kKeySpace) {
        // These three sets do not include the colour slots, which ClearLandmarkSelection empties
        // after the loop; the landmark is in both, and unselecting it twice does no harm.
        for (const Tessarin::Type::SelectionSet& set :
             {SelectionSet_LandmarkManager::Landmark(), SelectionSet_LandmarkManager::LandmarkPrimitive(),
              SelectionSet_ISlicingAvatarBehavior::SelectedPlane()})
            workflow->UnSelectAll(set, true, true).IsTrue();
        ClearLandmarkSelection(workflow);
        UpdateAllListeners().IsTrue();
    } else if (key == kKeyDelete) {
        // Both ids are read before anything is deleted, because DeleteLandmark ends by clearing
        // the landmark and primitive selections; read afterwards, the primitive's id would be
        // lost. If that primitive used the landmark, it has already been removed when
        // DeletePrimitive gets its id.
        const int landmark = workflow->GetSelection(SelectionSet_LandmarkManager::Landmark());
        const int primitive = workflow->GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive());
        DeleteLandmark(landmark, workflow);
        DeletePrimitive(primitive, workflow);
        UpdateAllListeners().IsTrue();
    }
}

void OrbelleSource::HandleFusionKey(Tessarin::Workflow::IWorkflow* workflow, int32_t key, int32_t modifiers,
                                    int32_t plane)
{
    if (workflow == nullptr || GetFusionAtlasScan(*workflow) == nullptr || GetFusionFusedScan(*workflow) == nullptr)
        return;
    const int atlas = workflow->GetSelection(SelectionSet_OrbelleSource::FusionAtlas());
    const int fused = workflow->GetSelection(SelectionSet_OrbelleSource::FusionFused());
    const bool turnsForward = key == kKeyLeft || key == kKeyUp;
    const bool turnsBack = key == kKeyRight || key == kKeyDown;
    // Starts as the identity, so a key that neither turns nor shifts leaves the placement as it
    // was.
    Tessarin::Math::Identity4x4<float> step;
    if ((modifiers & (kModifierControl | kModifierShift)) != 0) {
        // Control wins when both modifiers are held. Left and Up turn by the positive angle, Right
        // and Down by the negative one, so opposite arrows undo each other.
        const float angle = (modifiers & kModifierControl) != 0 ? kCoarseTurn : kFineTurn;
        if (turnsForward || turnsBack)
            step.RotateAboutAxis(PlaneNormal(plane), turnsForward ? angle : -angle);
    } else if (key == kKeyPlus || key == kKeyMinus) {
        // The sum is made in a local and clamped before it is stored, so a reader of the blend
        // does not see a value out of range: from 0.5 a plus gives 0.6, and a minus at 0.1 gives
        // 0, stored as 0.1.
        const float blend = m_fusionBlend + (key == kKeyPlus ? kBlendStep : -kBlendStep);
        m_fusionBlend = std::clamp(blend, kBlendMinimum, kBlendMaximum);
    } else {
        step.Translate(ArrowShift(plane, key));
    }
    // The blend keys do not touch the placement. For the others a copy is read, multiplied and
    // written back in separate calls, so a second writer in between would have its change
    // overwritten; moves must stay on one thread.
    if (key != kKeyPlus && key != kKeyMinus)
        SetFusionTransform(atlas, fused, step * CopyFusionTransform(atlas, fused));
    UpdateListeners(Datum_OrbelleSource::FusionState()).IsTrue();
}
