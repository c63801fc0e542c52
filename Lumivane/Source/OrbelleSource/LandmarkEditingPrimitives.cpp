// The landmark editing's operations on the primitives of the selected scan: their display names, the density fields
// of the editing panel, the user's order of the lists, and the edits of the landmark structure (combining and
// splitting shared landmarks, flipping and rotating).
#include "OrbelleSource.h"

#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/Patch.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/SinglePoint.h"
#include "Scan/Scan.h"

#include "Corlune/Landmark/AnglePrimitive.h"
#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/Landmark/LengthPrimitive.h"
#include "Corlune/Landmark/PlanePrimitive.h"
#include "Tools/ReaderLock.h"
#include "Tools/StringUtilities.h"
#include "Workflow/IWorkflow.h"

#include <optional>
#include <set>

using Tessarin::Corlune::LandmarkManager;
using Tessarin::Corlune::LandmarkManager3D;
using Tessarin::Corlune::LandmarkPrimitive;
using Tessarin::Tools::FormatToString;
using Tessarin::Type::ClassID;
using Tessarin::Workflow::IWorkflow;
using Tessarin::Workflow::SelectionContextState;

namespace {

// These are printf-style formats, so every string argument has to be passed as a C string. A curve
// with identifier 3, length text "12" and annotation "brow" reads "Curve 3: 12; brow".
constexpr const char* kPointName = "Point %i";
constexpr const char* kCurveName = "Curve %i: %s";
constexpr const char* kPatchName = "Patch %i: %s";
constexpr const char* kLengthName = "Length %i: %s";
constexpr const char* kAngleName = "Angle %i: %s";
constexpr const char* kPlaneName = "Plane %i";
constexpr const char* kNameSeparator = "; ";
constexpr const char* kMissingSuffix = " (missing)";
constexpr const char* kDensityEdit = "Semi-landmark Density";
// Each split copy lies this many landmark sizes further along the shared landmark's ray than the one before.
constexpr float kSplitStep = 5.0f;

// The ScanLandmark that a single point marks; null for any other primitive or landmark.
template <typename Landmark, typename Map, typename Primitive>
Landmark* PointLandmark(Map& manager, Primitive& primitive)
{
    // The template serves const and non-const callers alike. Only the identifier is read from the
    // point, so a const view of it is enough even when the landmark is to be changed.
    const auto* point = dynamic_cast<const SinglePoint*>(&primitive);
    if (point == nullptr)
        return nullptr;
    return dynamic_cast<Landmark*>(manager.GetLandmark3D(point->GetLandmarkIdentifier()));
}

// The long form is the head, the name after a separator and the missing mark; the short form appends the name.
void ComposeName(std::string& text, bool shortForm, const std::string& head, const std::string& name, bool missing)
{
    // The short form drops the head and the missing mark and appends, so a caller that wants the
    // name alone must pass an empty text. The long form overwrites what was there.
    if (shortForm) {
        text += name;
        return;
    }
    text = head;
    // The separator appears only with a name: head "Point 4" with no name and a missing landmark
    // gives "Point 4 (missing)", while the name "tip" gives "Point 4; tip (missing)".
    if (!name.empty())
        text += kNameSeparator;
    text += name;
    if (missing)
        text += kMissingSuffix;
}

// Single points, curves and patches are re-pointed onto another landmark; lengths, angles and planes never are.
bool TakesPartInRepointing(const ClassID& classId)
{
    // This list must match the classes that ReplaceLandmark handles. A class named only here would
    // make SplitPrimitives add a copy on which no primitive ends up standing.
    return classId == ClassID_SinglePoint() || classId == ClassID_Curve() || classId == ClassID_Patch();
}

// Moves one primitive from the old landmark to the replacement. Other classes fall through
// unchanged and stay on the old landmark, which CombineLandmarks relies on.
void ReplaceLandmark(LandmarkPrimitive& primitive, int32_t old, int32_t replacement, LandmarkManager& manager)
{
    const ClassID classId = primitive.GetClassID();
    // A single point has its one mark at index 0, so the old identifier is not needed to find it.
    if (classId == ClassID_SinglePoint()) {
        primitive.SetMark(0, replacement);
    } else if (classId == ClassID_Curve()) {
        if (auto* curve = dynamic_cast<Curve*>(&primitive))
            curve->ReplaceMark(old, replacement, manager, 0);
    } else if (classId == ClassID_Patch()) {
        if (auto* patch = dynamic_cast<Patch*>(&primitive))
            patch->ReplaceLandmark(old, replacement, manager);
    }
}

// Both directions share this body; the member pointer picks the scan's move and the lock name
// tells the two apart. The answer is true only when the scan reports that the order changed.
bool MoveSortedPrimitive(OrbelleSource& source, IWorkflow* workflow, const char* lockName,
                         bool (Scan::*move)(int32_t, const ClassID&))
{
    if (workflow == nullptr)
        return false;
    // Lengths, angles and planes have no list, so a move of theirs fails in the manager.
    const ClassID classId = LandmarkEditing::GetSelectedPrimitiveClass(*workflow);
    const OrbelleSource::LandmarkEdit edit(source, *workflow, lockName);
    OrbelleLandmarkManager* manager = edit.Manager();
    if (manager == nullptr)
        return false;
    // A failed move returns before the lists are marked, so a refused move does not count as
    // unsaved work.
    if (!(edit.GetScan()->*move)(workflow->GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive()), classId))
        return false;
    // The order is the manager's alone: unless it counts as a change, closing the specimen would drop it unasked.
    manager->SetListsModified();
    return true;
}

// After a combine or a split: the colour slots are emptied, then the landmarks and primitives announced.
void FinishStructureEdit(OrbelleSource& source, IWorkflow& workflow)
{
    // After a combine, the white slot would otherwise still name the landmark that was just
    // deleted.
    for (const Tessarin::Type::SelectionSet& slot :
         {SelectionSet_OrbelleLandmarkManager::LandmarkRed(), SelectionSet_OrbelleLandmarkManager::LandmarkWhite(),
          SelectionSet_OrbelleLandmarkManager::LandmarkBlue(), SelectionSet_OrbelleLandmarkManager::LandmarkGreen()})
        workflow.UnSelectAll(slot, true, true).IsTrue();
    // Both callers get here after their edit and busy scope have ended, so listeners can read the
    // landmarks and find the source no longer busy on their account.
    source.UpdateListeners(Datum_LandmarkManager::Landmark()).IsTrue();
    source.UpdateListeners(Datum_LandmarkManager::LandmarkPrimitive()).IsTrue();
}

}  // namespace

// ---- Display names ----

bool LandmarkEditing::GetPrimitiveName(std::string& text, int32_t identifier, bool shortForm, SelectionContextState& state)
{
    // An empty selection reads as -1 and is turned away before any lock is taken. Each false
    // return in this method leaves the text untouched, which lets GetNamePrimitive put its own
    // text there.
    if (identifier == -1)
        return false;
    const OrbelleSource::LandmarkRead read(m_source, state, "OrbelleSource::GetPrimitiveName");
    const LandmarkManager3D* manager = read.Manager();
    if (manager == nullptr)
        return false;
    const LandmarkPrimitive* primitive = manager->GetPrimitive(identifier);
    if (primitive == nullptr)
        return false;
    const ClassID classId = primitive->GetClassID();
    const int number = primitive->GetIdentifier();
    const std::string annotation = primitive->GetAnnotationString();
    if (classId == ClassID_SinglePoint()) {
        // A point is named after the landmark it marks, not by its annotation, so a point whose
        // landmark cannot be found has no name at all.
        const ScanLandmark* landmark = PointLandmark<const ScanLandmark>(*manager, *primitive);
        if (landmark == nullptr)
            return false;
        ComposeName(text, shortForm, FormatToString(kPointName, number), landmark->GetName(),
                    primitive->IsAnyLandmarkMissing(*manager));
    } else if (classId == ClassID_Curve()) {
        // The class identifier and the actual type must both agree before the curve's length is
        // read.
        const auto* curve = dynamic_cast<const Curve*>(primitive);
        if (curve == nullptr)
            return false;
        ComposeName(text, shortForm, FormatToString(kCurveName, number, curve->GetLengthText().c_str()), annotation,
                    primitive->IsAnyLandmarkMissing(*manager));
    } else if (classId == ClassID_Patch()) {
        const auto* patch = dynamic_cast<const Patch*>(primitive);
        if (patch == nullptr)
            return false;
        ComposeName(text, shortForm, FormatToString(kPatchName, number, patch->GetAreaText().c_str()), annotation,
                    primitive->IsAnyLandmarkMissing(*manager));
    } else if (classId == Tessarin::Corlune::ClassID_LengthPrimitive()) {
        // Lengths, angles and planes ignore the short form and assign instead of appending. Length
        // 6 with annotation "9.1" reads "Length 6: 9.1" in both forms, and a plane shows only its
        // number.
        text = FormatToString(kLengthName, number, annotation.c_str());
    } else if (classId == Tessarin::Corlune::ClassID_AnglePrimitive()) {
        text = FormatToString(kAngleName, number, annotation.c_str());
    } else if (classId == Tessarin::Corlune::ClassID_PlanePrimitive()) {
        text = FormatToString(kPlaneName, number);
    } else {
        return false;
    }
    return true;
}

// True means the primitive was found and now carries the name, whether or not anything had to
// change. False means there was no manager, no such primitive, or a point without its landmark.
bool LandmarkEditing::SetPrimitiveName(const std::string& text, int32_t identifier, SelectionContextState& state)
{
    const OrbelleSource::LandmarkEdit lock(m_source, state, "OrbelleSource::SetPrimitiveName");
    LandmarkManager3D* manager = lock.Manager();
    if (manager == nullptr)
        return false;
    LandmarkPrimitive* primitive = manager->GetPrimitive(identifier);
    if (primitive == nullptr)
        return false;
    auto* selection = dynamic_cast<Tessarin::Workflow::SelectionContext*>(&state);
    if (primitive->GetClassID() == ClassID_SinglePoint()) {
        // Renaming a point renames its landmark, so GetNameLandmark gives the new name too, as
        // does every other point on that landmark.
        ScanLandmark* landmark = PointLandmark<ScanLandmark>(*manager, *primitive);
        if (landmark == nullptr)
            return false;
        if (landmark->GetName() != text) {
            LandmarkManager::EditScope edit(*manager, "Rename Primitive", selection);
            landmark->SetName(text);
        }
        return true;
    }
    // The same name again is no edit: recording one would mark the whole set unsaved.
    if (primitive->GetAnnotationString() != LandmarkPrimitive::FormatAnnotation(primitive->GetAnnotationFormat(), text)) {
        // The comparison above uses the formatted text because the stored annotation is formatted
        // as well. Comparing the raw text would find a difference each time the format adds
        // anything, and record an edit for an unchanged name.
        LandmarkManager::EditScope edit(*manager, "Rename Primitive", selection);
        primitive->UpdateAnnotation(text);
    }
    return true;
}

// ---- Density fields ----

void LandmarkEditing::UpdatePrimitiveToUI(IWorkflow* workflow)
{
    if (workflow == nullptr)
        return;
    UpdateLandmarkMissingToUI(workflow);
    const int32_t selected = workflow->GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive());
    // Read under the lock, shown after it: a selection may wait for other threads.
    int32_t x = -1;
    // The value -1 stands for "nothing to show". A curve fills only x, a patch fills both, and
    // anything else, including no primitive at all, fills neither.
    int32_t y = -1;
    {
        const OrbelleSource::LandmarkRead read(m_source, *workflow, "OrbelleSource::UpdatePrimitiveToUI");
        const LandmarkPrimitive* primitive = read.Manager() == nullptr ? nullptr : read.Manager()->GetPrimitive(selected);
        if (const auto* curve = dynamic_cast<const Curve*>(primitive)) {
            x = curve->GetDensityPerSegment();
        } else if (const auto* patch = dynamic_cast<const Patch*>(primitive)) {
            x = patch->GetDensityX();
            y = patch->GetDensityY();
        }
    }
    // A field without a value is left as it is, not emptied, so selecting a length keeps the
    // densities shown before.
    if (x != -1)
        workflow->Select(SelectionSet_OrbelleLandmarkManager::DensityX(), x, true).IsTrue();
    if (y != -1)
        workflow->Select(SelectionSet_OrbelleLandmarkManager::DensityY(), y, true).IsTrue();
}

// The opposite direction of UpdatePrimitiveToUI: the density fields are read and written into the
// selected primitive.
void LandmarkEditing::UpdateUIToPrimitive(SelectionContextState& state)
{
    const int32_t selected = state.GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive());
    const OrbelleSource::LandmarkEdit edit(m_source, state, "OrbelleSource::UpdateUIToPrimitive");
    OrbelleLandmarkManager* manager = edit.Manager();
    LandmarkPrimitive* primitive = manager == nullptr ? nullptr : manager->GetPrimitive(selected);
    if (primitive == nullptr)
        return;
    // An emptied set (-1) is no density: the primitive keeps the one it has.
    const int32_t x = state.GetSelection(SelectionSet_OrbelleLandmarkManager::DensityX());
    const int32_t y = state.GetSelection(SelectionSet_OrbelleLandmarkManager::DensityY());
    const ClassID classId = primitive->GetClassID();
    auto* curve = classId == ClassID_Curve() ? dynamic_cast<Curve*>(primitive) : nullptr;
    auto* patch = classId == ClassID_Patch() ? dynamic_cast<Patch*>(primitive) : nullptr;
    // A curve looks at x alone. With a density of 10, a field of 10 changes nothing, 12 is taken,
    // and 0 or -1 is refused.
    const bool curveChanges = curve != nullptr && x >= 1 && x != curve->GetDensityPerSegment();
    // A patch needs both fields valid, since they are set together. At 5 by 5, fields of 8 and 5
    // change it, while 8 and -1 leave it alone.
    const bool patchChanges = patch != nullptr && x >= 1 && y >= 1 &&
                              (x != patch->GetDensityX() || y != patch->GetDensityY());
    // A density the user chose is a step of its own in the undo history; the field showing the density a
    // primitive already has changes nothing and records nothing.
    std::optional<LandmarkManager::EditScope> step;
    // The optional opens the scope only for a real change, yet keeps it alive to the end of the
    // method, so the update below falls within the same step. It is destroyed before the edit
    // declared above it, so the step closes while the edit is still held.
    if (curveChanges || patchChanges)
        step.emplace(*manager, kDensityEdit, dynamic_cast<Tessarin::Workflow::SelectionContext*>(&state));
    if (curveChanges)
        curve->SetDensityPerSegment(x);
    if (patchChanges)
        patch->SetDensity(x, y);
    // This runs even when neither density changed.
    manager->UpdateAllPrimitives(&state);
}

// ---- Sorted lists ----

bool LandmarkEditing::MoveSortedPrimitiveUp(IWorkflow* workflow)
{
    return MoveSortedPrimitive(m_source, workflow, "OrbelleSource::MoveSortedPrimitiveUp", &Scan::MoveSortedPrimitiveUp);
}

bool LandmarkEditing::MoveSortedPrimitiveDown(IWorkflow* workflow)
{
    return MoveSortedPrimitive(m_source, workflow, "OrbelleSource::MoveSortedPrimitiveDown",
                               &Scan::MoveSortedPrimitiveDown);
}

bool LandmarkEditing::IsSortedPrimitiveClassSelected(SelectionContextState& state)
{
    // The class shown in the panel is asked here, not the class of the selected primitive. An
    // empty selection of -1 falls outside the range and answers false, as do 0 and 4.
    const int32_t shown = state.GetSelection(SelectionSet_OrbelleLandmarkManager::PrimitiveClass());
    return shown >= 1 && shown <= 3;
}

// ---- Landmark structure ----

bool LandmarkEditing::CombineLandmarks(IWorkflow* workflow)
{
    // Merges the landmark in the white slot into the one in the red slot: the primitives that can
    // be re-pointed move to the red landmark, then the white one is deleted.
    if (workflow == nullptr || m_source.IsBusy())
        return false;
    const int32_t kept = workflow->GetSelection(SelectionSet_OrbelleLandmarkManager::LandmarkRed());
    const int32_t merged = workflow->GetSelection(SelectionSet_OrbelleLandmarkManager::LandmarkWhite());
    {
        const OrbelleSource::LandmarkEdit edit(m_source, *workflow, "OrbelleSource::CombineLandmarks");
        LandmarkManager3D* manager = edit.Manager();
        // Equal identifiers must be refused: with 5 in both slots the primitives would be
        // re-pointed from 5 to 5, and then landmark 5 would be deleted under them.
        if (manager == nullptr || kept == -1 || merged == -1 || kept == merged)
            return false;
        // The source stays busy until this block ends, which keeps deletions and a second combine
        // or split out while primitives are between landmarks. Early returns release it as well.
        OrbelleSource::BusyScope busy(m_source);
        std::set<int32_t> users;
        if (!manager->GetPrimitivesUsingLandmark(merged, users))
            return false;
        // The kept landmark is checked before anything is changed, so a failure up to here leaves
        // the set as it was.
        auto* keptLandmark = dynamic_cast<ScanLandmark*>(manager->GetLandmark3D(kept));
        if (keptLandmark == nullptr)
            return false;
        keptLandmark->SetCharacteristic(ScanLandmark::Pinned);
        // With 9 merged into 3 and used by curve 2 and length 4, the curve moves to 3 while the
        // length is passed over and remains on 9.
        for (int32_t identifier : users)
            if (LandmarkPrimitive* primitive = manager->GetPrimitive(identifier))
                ReplaceLandmark(*primitive, merged, kept, *manager);
        // Whatever still stands on the merged landmark (lengths, angles, planes) goes with it.
        manager->DeleteLandmark(merged);
    }
    FinishStructureEdit(m_source, *workflow);
    return true;
}

// Gives the primitives that share the selected landmark a landmark each. The first that can be
// re-pointed keeps the original and each later one gets a copy. With only one such primitive no
// copy is made, and the answer is still true.
bool LandmarkEditing::SplitPrimitives(IWorkflow* workflow)
{
    if (workflow == nullptr || m_source.IsBusy())
        return false;
    const int32_t shared = workflow->GetSelection(SelectionSet_LandmarkManager::Landmark());
    {
        const OrbelleSource::LandmarkEdit edit(m_source, *workflow, "OrbelleSource::SplitPrimitives");
        LandmarkManager3D* manager = edit.Manager();
        if (manager == nullptr || shared == -1)
            return false;
        // The spacing follows the landmark size: a size of 2 gives a step of 10, so copies stay
        // apart at whatever size the landmarks are drawn.
        const float step = kSplitStep * manager->GetLandmarkSize();
        OrbelleSource::BusyScope busy(m_source);
        std::set<int32_t> users;
        if (!manager->GetPrimitivesUsingLandmark(shared, users))
            return false;
        auto* original = dynamic_cast<ScanLandmark*>(manager->GetLandmark3D(shared));
        if (original == nullptr)
            return false;
        // The ray is copied by value, so moving its origin below does not move the original
        // landmark.
        Tessarin::Tools::Ray3D<float> ray = *original->GetRay();
        // One object serves as the template for all copies; surface and pinning are set once, and
        // only the ray changes between additions.
        ScanLandmark copy;
        copy.SetSurfaceID(original->GetSurfaceID());
        original->SetCharacteristic(ScanLandmark::Pinned);
        copy.SetCharacteristic(ScanLandmark::Pinned);
        // The set is walked in ascending order of identifier. For length 2, curve 4, patch 7 and
        // point 8, the length is skipped, the curve keeps the original, the patch gets a copy one
        // step along the ray and the point a copy two steps along.
        bool first = true;
        for (int32_t identifier : users) {
            LandmarkPrimitive* primitive = manager->GetPrimitive(identifier);
            if (primitive == nullptr || !TakesPartInRepointing(primitive->GetClassID()))
                continue;
            if (first) {
                first = false;
                continue;
            }
            // The origin moves on from the previous copy, so distances add up. It has already
            // moved when an addition fails, which leaves a gap and not two copies in one place.
            ray.origin = ray.GetPoint(step);
            copy.AssignRay(ray);
            const int32_t added = manager->AddLandmark(copy);
            // A copy that could not be stored leaves the primitive on the shared landmark.
            if (added != -1 && manager->GetLandmark3D(added) != nullptr)
                ReplaceLandmark(*primitive, shared, added, *manager);
        }
    }
    FinishStructureEdit(m_source, *workflow);
    return true;
}

void LandmarkEditing::Flip(SelectionContextState& state)
{
    const int32_t selected = state.GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive());
    {
        const OrbelleSource::LandmarkEdit edit(m_source, state, "OrbelleSource::Flip");
        LandmarkManager3D* manager = edit.Manager();
        if (manager == nullptr)
            return;
        LandmarkPrimitive* primitive = manager->GetPrimitive(selected);
        // With nothing found for the selection both casts give null and nothing is flipped, but
        // the listeners below are still told. Only a patch has all primitives updated afterwards.
        if (auto* curve = dynamic_cast<Curve*>(primitive)) {
            curve->Flip();
        } else if (auto* patch = dynamic_cast<Patch*>(primitive)) {
            patch->Flip();
            manager->UpdateAllPrimitives(&state);
        }
    }
    // The edit has ended by now, so listeners are not called while it is held.
    m_source.UpdateListeners(Datum_LandmarkManager::LandmarkPrimitive()).IsTrue();
}

void LandmarkEditing::RotatePrimitive(bool left, SelectionContextState& state)
{
    const int32_t selected = state.GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive());
    const OrbelleSource::LandmarkEdit edit(m_source, state, "OrbelleSource::RotatePrimitive");
    LandmarkManager3D* manager = edit.Manager();
    if (manager == nullptr)
        return;
    // Only patches can be rotated; a missing primitive or one of another class leaves everything
    // unchanged.
    if (auto* patch = dynamic_cast<Patch*>(manager->GetPrimitive(selected))) {
        patch->Rotate(left);
        manager->UpdateAllPrimitives(&state);
    }
}
