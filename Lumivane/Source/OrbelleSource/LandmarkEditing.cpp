// The landmark editing beside the views: what follows a change of the landmark selection, the new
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
#include "Identifiers/MainWorkflowIdentifiers.h"
#include "Scan/Scan.h"
#include "Identifiers/ViewOptionsIdentifiers.h"

#include "Corlune/Landmark/AnglePrimitive.h"
#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/Landmark/LengthPrimitive.h"
#include "Corlune/Landmark/PlanePrimitive.h"
#include "Tools/ReaderLock.h"
#include "Workflow/IWorkflow.h"

#include <array>
#include <optional>
#include <set>
#include <type_traits>

using Tessarin::Corlune::LandmarkPrimitive;
using Tessarin::Tools::Point3D;
using Tessarin::Type::ClassID;
using Tessarin::Workflow::SelectionContextState;

namespace {

// Items of the missing-data set. Only 1 is read as ticked in UpdateLandmarkMissingFromUI; -1, like
// any other value, means not missing.
constexpr int kMissingTicked = 1;
constexpr int kMissingClear = -1;

// The answer is -1 when no landmark is selected, and callers must rule that out or pass it to a
// helper that does.
int SelectedLandmark(SelectionContextState& state)
{
    return state.GetSelection(SelectionSet_LandmarkManager::Landmark());
}

int SelectedPrimitive(SelectionContextState& state)
{
    return state.GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive());
}

// The manager's primitive of that id as the kind, null for -1, an unknown id or another kind.
template <typename Kind, typename Manager>
Kind* PrimitiveAs(Manager* manager, int identifier)
{
    // The cast also turns a null from GetPrimitive into null, so an unknown id and a primitive of
    // another kind look the same to the caller.
    if (manager == nullptr || identifier == -1)
        return nullptr;
    return dynamic_cast<Kind*>(manager->GetPrimitive(identifier));
}

// The constness of the manager carries over to the landmark: under a read lock the manager is
// const and the result cannot be changed, while an edit lock gives a landmark that can be.
template <typename Manager>
auto* ScanLandmarkOf(Manager& manager, int identifier)
{
    using Kind = std::conditional_t<std::is_const_v<Manager>, const ScanLandmark, ScanLandmark>;
    return identifier == -1 ? nullptr : dynamic_cast<Kind*>(manager.GetLandmark(identifier));
}

// The slice planes cross at the point, after the manager's lock is given back: moving them sends work to the
// slice views' windows.
void CenterSlices(MultiSlicingBehavior* slicing, const std::optional<Point3D<float>>& point)
{
    // Without a point, as when no landmark is selected, the planes stay where they are.
    if (slicing != nullptr && point)
        slicing->SetAvatarPoint(*point);
}

// The box shows the state without a caller, so the change is not taken for an edit of the panel.
void ShowMissing(Tessarin::Workflow::IWorkflow& workflow, bool missing)
{
    workflow.Select(SelectionSet_OrbelleLandmarkManager::MissingData(), missing ? kMissingTicked : kMissingClear, true)
        .IsTrue();
}

}  // namespace

LandmarkEditing::LandmarkEditing(OrbelleSource& source) : m_source(source), m_behavior(&source) {}

bool LandmarkEditing::IsCurveSelected(SelectionContextState& state)
{
    // The selection is read before the lock is taken and the id is looked up under it, so a
    // primitive deleted in between simply gives false. The pointer does not outlive the lock.
    const int primitive = SelectedPrimitive(state);
    const OrbelleSource::LandmarkRead read(m_source, state, "OrbelleSource::IsCurveSelected");
    return PrimitiveAs<const Curve>(read.Manager(), primitive) != nullptr;
}

bool LandmarkEditing::IsPatchSelected(SelectionContextState& state)
{
    const int primitive = SelectedPrimitive(state);
    const OrbelleSource::LandmarkRead read(m_source, state, "OrbelleSource::IsPatchSelected");
    return PrimitiveAs<const Patch>(read.Manager(), primitive) != nullptr;
}

int32_t LandmarkEditing::GetSinglePointLandmark(SelectionContextState& state, int32_t primitive)
{
    const OrbelleSource::LandmarkRead read(m_source, state, "OrbelleSource::GetSinglePointLandmark");
    const auto* point = PrimitiveAs<const SinglePoint>(read.Manager(), primitive);
    // Only the number leaves the lock. It is -1 for an unknown primitive and for one that is not a
    // single point, the same value that stands for no landmark elsewhere.
    return point == nullptr ? -1 : point->GetLandmarkIdentifier();
}

bool LandmarkEditing::HasLandmark(SelectionContextState& state, int32_t landmark)
{
    const OrbelleSource::LandmarkRead read(m_source, state, "OrbelleSource::HasLandmark");
    return read.Manager() != nullptr && landmark != -1 && read.Manager()->GetLandmark(landmark) != nullptr;
}

void LandmarkEditing::ClearLandmarkSelection(Tessarin::Workflow::IWorkflow* workflow)
{
    if (workflow == nullptr)
        return;
    // Empties the current landmark and the four colour slots. The selected primitive and the
    // landmarks being collected in LandmarkToBeAdded are not among these sets and are not cleared
    // here.
    for (const Tessarin::Type::SelectionSet& set :
         {SelectionSet_LandmarkManager::Landmark(), SelectionSet_OrbelleLandmarkManager::LandmarkRed(),
          SelectionSet_OrbelleLandmarkManager::LandmarkWhite(), SelectionSet_OrbelleLandmarkManager::LandmarkBlue(),
          SelectionSet_OrbelleLandmarkManager::LandmarkGreen()})
        workflow->UnSelectAll(set, true, true).IsTrue();
}

// Turns the panel's class item, 1 to 6, into a class. The numbering must agree with the array in
// OnPrimitiveChanged, which makes the opposite step; any other item gives an empty ClassID.
ClassID LandmarkEditing::GetSelectedPrimitiveClass(SelectionContextState& state)
{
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

// Answers for the selected primitive or for the selected landmark, depending on the tab and the
// class chosen in the panel. For a curve or a patch one missing landmark is enough to give true.
bool LandmarkEditing::IsMissing(SelectionContextState& state)
{
    const OrbelleSource::LandmarkRead read(m_source, state, "OrbelleSource::IsMissing");
    const OrbelleLandmarkManager* manager = read.Manager();
    if (manager == nullptr)
        return false;
    if (state.IsSelected(SelectionSet_MainWorkflow::Tab(), LandmarkDisplayItems::kLandmarksTab).IsTrue()) {
        // The class comes from the panel and not from the primitive. If the two disagree, the cast
        // in PrimitiveAs gives null and the answer is false, without falling back to the selected
        // landmark.
        const ClassID kind = GetSelectedPrimitiveClass(state);
        const int primitive = SelectedPrimitive(state);
        if (kind == ClassID_SinglePoint()) {
            const SinglePoint* point = PrimitiveAs<const SinglePoint>(manager, primitive);
            const ScanLandmark* landmark =
                point == nullptr ? nullptr : ScanLandmarkOf(*manager, point->GetLandmarkIdentifier());
            return landmark != nullptr && landmark->IsMissing();
        }
        if (kind == ClassID_Curve()) {
            const Curve* curve = PrimitiveAs<const Curve>(manager, primitive);
            return curve != nullptr && curve->IsAnyLandmarkMissing(*manager);
        }
        if (kind == ClassID_Patch()) {
            const Patch* patch = PrimitiveAs<const Patch>(manager, primitive);
            return patch != nullptr && patch->IsAnyLandmarkMissing(*manager);
        }
    }
    // Reached on other tabs, and on the landmarks tab for the length, angle and plane classes or
    // when no class is chosen.
    const ScanLandmark* landmark = ScanLandmarkOf(*manager, SelectedLandmark(state));
    return landmark != nullptr && landmark->IsMissing();
}

// Carries the state from the landmarks to the panel, the reverse of UpdateLandmarkMissingFromUI.
// Without a manager the box is left as it is; with a manager but no selected primitive it is
// cleared.
void LandmarkEditing::UpdateLandmarkMissingToUI(Tessarin::Workflow::IWorkflow* workflow)
{
    if (workflow == nullptr)
        return;
    const int primitive = SelectedPrimitive(*workflow);
    bool missing = false;
    {
        const OrbelleSource::LandmarkRead read(m_source, *workflow, "OrbelleSource::UpdateLandmarkMissingToUI");
        const OrbelleLandmarkManager* manager = read.Manager();
        if (manager == nullptr)
            return;
        const LandmarkPrimitive* found = primitive == -1 ? nullptr : manager->GetPrimitive(primitive);
        missing = found != nullptr && found->IsAnyLandmarkMissing(*manager);
    }
    // Called after the read lock's block has closed, so whatever the selection sets off does not
    // run under this lock.
    ShowMissing(*workflow, missing);
}

// True only for a free control point of the selected patch that no second primitive uses, and
// never while the source is busy.
bool LandmarkEditing::CanUnpin(SelectionContextState& state)
{
    if (m_source.IsBusy())
        return false;
    const int primitive = SelectedPrimitive(state);
    const int landmark = SelectedLandmark(state);
    const OrbelleSource::LandmarkRead read(m_source, state, "OrbelleSource::CanUnpin");
    const OrbelleLandmarkManager* manager = read.Manager();
    if (manager == nullptr || primitive == -1 || landmark == -1)
        return false;
    // A point shared by primitives stays as the user placed it.
    std::set<int32_t> users;
    // The set holds each primitive once: a landmark used by a patch and a length gives a size of 2
    // and is refused.
    manager->GetPrimitivesUsingLandmark(landmark, users);
    if (users.size() > 1)
        return false;
    const Patch* patch = PrimitiveAs<const Patch>(manager, primitive);
    return patch != nullptr && patch->IsFreeControlPoint(landmark);
}

// Acts on the selected landmark alone; the conditions on sharing and on the patch belong to
// CanUnpin. False means that nothing was changed.
bool LandmarkEditing::Unpin(SelectionContextState& state)
{
    if (m_source.IsBusy())
        return false;
    const int landmark = SelectedLandmark(state);
    {
        const OrbelleSource::LandmarkEdit edit(m_source, state, "OrbelleSource::Unpin");
        OrbelleLandmarkManager* manager = edit.Manager();
        ScanLandmark* point = manager == nullptr ? nullptr : ScanLandmarkOf(*manager, landmark);
        if (point == nullptr)
            return false;
        // Both characteristics are set explicitly, so one has to be cleared when the other is
        // given. The ray is replaced by one with zero origin and direction, so that nothing of the
        // earlier ray remains.
        point->ClearCharacteristic(ScanLandmark::Pinned);
        point->SetCharacteristic(ScanLandmark::Unpinned);
        point->SetRay(Tessarin::Tools::Ray3D<float>(Tessarin::Tools::Point3D<float>(0, 0, 0),
                                                    Tessarin::Tools::Vector3D<float>(0, 0, 0)));
    }
    // Listeners are told once the edit lock's block has ended, so that they can read the landmarks
    // themselves. The primitives are announced too, since their shape may depend on the point.
    m_source.UpdateListeners(Datum_LandmarkManager::Landmark()).IsTrue();
    m_source.UpdateListeners(Datum_LandmarkManager::LandmarkPrimitive()).IsTrue();
    return true;
}

// ---- New primitives from the colour slots ----

namespace {

struct ColourSlots {
    // False without a workflow, or when red, white or (with needsBlue) blue holds nothing.
    bool Read(Tessarin::Workflow::IWorkflow* workflow, bool needsBlue)
    {
        if (workflow == nullptr)
            return false;
        red = workflow->GetSelection(SelectionSet_OrbelleLandmarkManager::LandmarkRed());
        white = workflow->GetSelection(SelectionSet_OrbelleLandmarkManager::LandmarkWhite());
        blue = workflow->GetSelection(SelectionSet_OrbelleLandmarkManager::LandmarkBlue());
        green = workflow->GetSelection(SelectionSet_OrbelleLandmarkManager::LandmarkGreen());
        // Green is read but never required; the callers that use it test it for -1 themselves.
        return red != -1 && white != -1 && (!needsBlue || blue != -1);
    }

    // Landmark ids, with -1 for an empty slot.
    int red = -1;
    int white = -1;
    int blue = -1;
    int green = -1;
};

}  // namespace

// The common end of the three Add methods: files the primitive under the edit lock, then empties
// the slots and selects the new primitive. The text in who names the lock's holder, and the text
// in edit names the step for the manager's edit scope.
bool LandmarkEditing::AddPrimitiveFromSlots(Tessarin::Workflow::IWorkflow& workflow, const LandmarkPrimitive& primitive,
                                          const char* who, const char* edit)
{
    int32_t added = -1;
    {
        const OrbelleSource::LandmarkEdit lock(m_source, workflow, who);
        OrbelleLandmarkManager* manager = lock.Manager();
        if (manager == nullptr)
            return false;
        // Declared after the lock and so destroyed before it: the edit is closed while the manager
        // is still locked.
        Tessarin::Corlune::LandmarkManager::EditScope scope(*manager, edit, &workflow);
        added = manager->AddPrimitive(primitive);
        // Measured at once: nothing else updates a new primitive until one of its landmarks moves, and its
        // drawing would show the value of an empty measure.
        if (LandmarkPrimitive* filed = manager->GetPrimitive(added)) {
            filed->Update2D(*manager, &workflow);
            filed->Update3D(*manager, &workflow);
        }
    }
    if (added == -1)
        return false;
    // The slots are emptied only after a successful add, so a failed one leaves the user's choice
    // in place. Selecting comes last because OnChangeLandmark unselects the primitive when no
    // primitive uses the current landmark.
    ClearLandmarkSelection(&workflow);
    workflow.Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), added, true).IsTrue();
    return true;
}

bool LandmarkEditing::AddLengthPrimitive(Tessarin::Workflow::IWorkflow* workflow)
{
    ColourSlots slots;
    // Read also refuses a null workflow, which is what allows it to be dereferenced below. Blue is
    // not required, as a length has only two ends.
    if (m_source.IsBusy() || !slots.Read(workflow, false))
        return false;
    Tessarin::Corlune::LengthPrimitive length;
    length.SetMarks(slots.red, slots.white);
    Tessarin::Corlune::LengthTheme theme;
    const int units = workflow->GetSelection(SelectionSet_ViewOptions::PreferredLengthUnits());
    // Without a preferred unit the theme keeps its own default.
    if (units != -1)
        theme.preferredUnits = units;
    length.SetTheme(theme);
    return AddPrimitiveFromSlots(*workflow, length, "OrbelleSource::AddLengthPrimitive", "Add Length");
}

bool LandmarkEditing::AddAnglePrimitive(Tessarin::Workflow::IWorkflow* workflow)
{
    ColourSlots slots;
    if (m_source.IsBusy() || !slots.Read(workflow, true))
        return false;
    Tessarin::Corlune::AnglePrimitive angle;
    // Three landmarks measure the angle at the white one.
    if (slots.green == -1)
        angle.SetMarks(slots.red, slots.white, slots.white, slots.blue);
    else
        angle.SetMarks(slots.red, slots.white, slots.blue, slots.green);
    return AddPrimitiveFromSlots(*workflow, angle, "OrbelleSource::AddAnglePrimitive", "Add Angle");
}

bool LandmarkEditing::AddPlanePrimitive(Tessarin::Workflow::IWorkflow* workflow)
{
    ColourSlots slots;
    if (m_source.IsBusy() || !slots.Read(workflow, true))
        return false;
    Tessarin::Corlune::PlanePrimitive plane;
    // Read has already ensured red, white and blue, so only green can be skipped here: the plane
    // gets three or four marks, in slot order.
    for (int mark : {slots.red, slots.white, slots.blue, slots.green})
        if (mark != -1)
            plane.AppendMark(mark);
    return AddPrimitiveFromSlots(*workflow, plane, "OrbelleSource::AddPlanePrimitive", "Add Plane");
}

// ---- Following the landmark selection ----

void LandmarkEditing::OnChangeLandmark(Tessarin::Workflow::IWorkflow* workflow, MultiSlicingBehavior* slicing)
{
    if (workflow == nullptr)
        return;
    // Both results are copied out under the read lock and used after it, because moving the slices
    // and changing the selection set off further work.
    std::set<int32_t> users;
    std::optional<Point3D<float>> point;
    {
        const OrbelleSource::LandmarkRead read(m_source, *workflow, "OrbelleSource::OnChangeLandmark");
        const OrbelleLandmarkManager* manager = read.Manager();
        if (manager == nullptr)
            return;
        point = read.GetScan()->GetSelectedLandmarkPoint(*workflow);
        manager->GetPrimitivesUsingLandmark(SelectedLandmark(*workflow), users);
    }
    CenterSlices(slicing, point);
    // While landmarks are collected for a new primitive, that primitive stays selected.
    if (workflow->GetNumberOfSelectedItems(SelectionSet_OrbelleLandmarkManager::LandmarkToBeAdded()) > 0)
        return;
    // A landmark used by no primitive clears the primitive selection. When several use it, the
    // lowest id wins, since the set is ordered: users 8 and 3 select 3.
    if (users.empty())
        workflow->UnSelectAll(SelectionSet_LandmarkManager::LandmarkPrimitive(), true, true).IsTrue();
    else
        workflow->Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), *users.begin(), true).IsTrue();
}

// Follows a landmark that has moved rather than a new choice: it centres the slices and leaves the
// primitive selection alone. Without a slicing behaviour there is nothing to do, so no lock is
// taken.
void LandmarkEditing::UpdateLandmarkDatum(Tessarin::Workflow::IWorkflow* workflow, MultiSlicingBehavior* slicing)
{
    if (workflow == nullptr || slicing == nullptr)
        return;
    std::optional<Point3D<float>> point;
    {
        const OrbelleSource::LandmarkRead read(m_source, *workflow, "OrbelleSource::UpdateLandmarkDatum");
        if (read.Manager() != nullptr)
            point = read.GetScan()->GetSelectedLandmarkPoint(*workflow);
    }
    CenterSlices(slicing, point);
}

// Brings the panel's class item into line with the newly selected primitive. With nothing
// selected, or an id the manager does not know, the chosen class stays.
void LandmarkEditing::OnPrimitiveChanged(Tessarin::Workflow::IWorkflow* workflow)
{
    if (workflow == nullptr)
        return;
    const int primitive = SelectedPrimitive(*workflow);
    if (primitive == -1)
        return;
    ClassID kind;
    {
        const OrbelleSource::LandmarkRead read(m_source, *workflow, "OrbelleSource::OnPrimitiveChanged");
        const LandmarkPrimitive* found = read.Manager() == nullptr ? nullptr : read.Manager()->GetPrimitive(primitive);
        if (found == nullptr)
            return;
        // The class is copied so that the primitive is not touched after the lock is released.
        kind = found->GetClassID();
    }
    // In the order of the panel's class items, from 1.
    const std::array<ClassID, 6> classes = {ClassID_SinglePoint(),
                                            ClassID_Curve(),
                                            ClassID_Patch(),
                                            Tessarin::Corlune::ClassID_LengthPrimitive(),
                                            Tessarin::Corlune::ClassID_AnglePrimitive(),
                                            Tessarin::Corlune::ClassID_PlanePrimitive()};
    for (size_t i = 0; i < classes.size(); ++i)
        if (kind == classes[i]) {
            // Index 0 is item 1, so a length, at index 3, selects item 4, which
            // GetSelectedPrimitiveClass turns back into the length class.
            workflow->Select(SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), int(i) + 1, true).IsTrue();
            return;
        }
}

// ---- Missing data ----

void LandmarkEditing::ToggleLandmarkMissing(Tessarin::Workflow::IWorkflow* workflow)
{
    if (workflow == nullptr)
        return;
    const int primitive = SelectedPrimitive(*workflow);
    bool missing = false;
    {
        const OrbelleSource::LandmarkEdit edit(m_source, *workflow, "OrbelleSource::ToggleLandmarkMissing");
        OrbelleLandmarkManager* manager = edit.Manager();
        if (manager == nullptr)
            return;
        if (LandmarkPrimitive* found = primitive == -1 ? nullptr : manager->GetPrimitive(primitive)) {
            // One missing landmark counts as missing for the whole primitive, so a curve with one
            // of three missing has all three cleared by the first toggle and all three marked by
            // the next.
            found->SetLandmarksMissing(!found->IsAnyLandmarkMissing(*manager), *manager);
            // Read back from the landmarks instead of assumed, so the box shows the state that was
            // really reached.
            missing = found->IsAnyLandmarkMissing(*manager);
            m_source.UpdateListeners(Datum_LandmarkManager::LandmarkPrimitive()).IsTrue();
        }
    }
    ShowMissing(*workflow, missing);
}

void LandmarkEditing::UpdateLandmarkMissingFromUI(Tessarin::Workflow::IWorkflow* workflow)
{
    if (workflow == nullptr)
        return;
    // Read before the edit lock is taken. Here the box is the source of the value, so it is not
    // written back as it is in ToggleLandmarkMissing.
    const bool missing = workflow->GetSelection(SelectionSet_OrbelleLandmarkManager::MissingData()) == kMissingTicked;
    const int primitive = SelectedPrimitive(*workflow);
    const OrbelleSource::LandmarkEdit edit(m_source, *workflow, "OrbelleSource::UpdateLandmarkMissingFromUI");
    OrbelleLandmarkManager* manager = edit.Manager();
    LandmarkPrimitive* found = manager == nullptr || primitive == -1 ? nullptr : manager->GetPrimitive(primitive);
    if (found == nullptr)
        return;
    // Applies the box's state to the primitive's landmarks as a whole, so a mixed state does not
    // survive it.
    found->SetLandmarksMissing(missing, *manager);
    m_source.UpdateListeners(Datum_LandmarkManager::LandmarkPrimitive()).IsTrue();
}
