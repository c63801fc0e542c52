/*
 * Decides what landmark editing shows and lets the user pick, from the current selections.
 * CreateSelectionSets makes the sets that the other methods depend on. Colours come from the
 * shared LandmarkSelectionCache, whereas drawing and picking ask the snapshot they are handed
 * whether a landmark's surface is selected. GetSelectionItems turns the selected curve or patch
 * into the choices of the density sets. The methods change nothing in the manager; their results
 * leave through return values, the colour reference and the item list.
 */
#include "Landmark/OrbelleLandmarkManager.h"

#include "Corlune/Landmark/AnglePrimitive.h"
#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/Landmark/LengthPrimitive.h"
#include "Corlune/Landmark/PlanePrimitive.h"
#include "Landmark/LandmarkDisplayItems.h"
#include "Landmark/LandmarkSelectionCache.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/Patch.h"
#include "Landmark/ScanLandmark.h"
#include "Scan/ScanIdentifiers.h"
#include "Tools/StringUtilities.h"
#include "Identifiers/ViewOptionsIdentifiers.h"
#include "Workflow/SelectionContext.h"
#include "Workflow/SelectionContextSnapshot.h"

#include <optional>

using Tessarin::Corlune::Landmark;
using Tessarin::Corlune::LandmarkPrimitive;
using Tessarin::Tools::ColorRgba;
using Tessarin::Type::Color;
using Tessarin::Type::SelectionSet;

namespace {

// The highest density offered for a curve; the items run from 1 to this number.
constexpr int kCurveDensitySteps = 20;
// The highest density offered for a patch, the same in both directions.
constexpr int kPatchDensitySteps = 10;
// The opacity of states 0, 1 and 3 in GetStateColor; state 2 replaces it with the stronger one
// below.
constexpr float kStateAlpha = 0.25f;
constexpr float kFocusStateAlpha = 0.35f;

// The colour of the first operand place of the cache that the landmark holds.
std::optional<Color> OperandColorOf(int32_t landmark)
{
    // Indexed by place minus kRed, so the colours must stand in the order of the cache's places,
    // and kRed to kGreen must stay four consecutive values.
    const Color colors[4] = {
        Color_OrbelleLandmarkManager::LandmarkRed(), Color_OrbelleLandmarkManager::LandmarkWhite(),
        Color_OrbelleLandmarkManager::LandmarkBlue(), Color_OrbelleLandmarkManager::LandmarkGreen()};
    const LandmarkSelectionCache& cache = LandmarkSelectionCache::Instance();
    // The lowest place wins: a landmark held as both red and blue is shown red.
    for (int place = LandmarkSelectionCache::kRed; place <= LandmarkSelectionCache::kGreen; ++place)
        if (cache.GetLandmark(place) == landmark)
            return colors[place - LandmarkSelectionCache::kRed];
    return std::nullopt;
}

// Answers whether the landmark belongs to a selected surface. The cast gives null for a null
// pointer and for a landmark that is no ScanLandmark, so both count as not on it.
bool IsOnSelectedSurface(const Tessarin::Corlune::LandmarkMap& landmarks, int32_t identifier,
                         Tessarin::Workflow::SelectionContextState& snapshot)
{
    const auto* landmark = dynamic_cast<const ScanLandmark*>(landmarks.GetLandmark(identifier));
    return landmark != nullptr &&
           snapshot.IsSelected(SelectionSet_Scan::SelectedSurface(), landmark->GetSurfaceID()).IsTrue();
}

}  // namespace

void OrbelleLandmarkManager::CreateSelectionSets(Tessarin::Workflow::SelectionContext& selection,
                                                 const Tessarin::Type::CallerID& caller)
{
    // PrimitiveClass starts at 1, the single points, and both densities at 1, the lowest item
    // GetSelectionItems offers. The sets that start at -1 have no landmark or item chosen for them
    // here.
    const std::pair<SelectionSet, int> sets[] = {
        {SelectionSet_OrbelleLandmarkManager::LandmarkRed(caller), -1},
        {SelectionSet_OrbelleLandmarkManager::LandmarkWhite(caller), -1},
        {SelectionSet_OrbelleLandmarkManager::LandmarkBlue(caller), -1},
        {SelectionSet_OrbelleLandmarkManager::LandmarkGreen(caller), -1},
        {SelectionSet_OrbelleLandmarkManager::LandmarkToBeAdded(caller), -1},
        {SelectionSet_OrbelleLandmarkManager::PrimitiveClass(caller), 1},
        {SelectionSet_OrbelleLandmarkManager::MissingData(caller), -1},
        {SelectionSet_OrbelleLandmarkManager::DensityX(caller), 1},
        {SelectionSet_OrbelleLandmarkManager::DensityY(caller), 1},
    };
    // A set that cannot be made is traced by its result; the others are still made.
    for (const auto& [set, defaultItem] : sets)
        selection.CreateSelectionSet(set, true, defaultItem, true, true).IsTrue();
    LandmarkManager::CreateSelectionSets(selection, std::set<SelectionSet>{});
}

// Picks a colour by state, then applies the opacity. For a hovered landmark that is the red
// operand, state 0 gives red at 0.25, state 1 the hover colour at 0.25 and state 2 red at 0.35;
// state 3 answers only if it is also the selected one.
bool OrbelleLandmarkManager::GetStateColor(const Landmark& landmark, Tessarin::Workflow::SelectionContextSnapshot&,
                                           int state, ColorRgba<float>& color)
{
    const LandmarkSelectionCache& cache = LandmarkSelectionCache::Instance();
    const int32_t identifier = landmark.GetIdentifier();
    const bool hovered = identifier == cache.GetHoverLandmark();
    const Color hoverOrNormal =
        hovered ? Color_OrbelleLandmarkManager::LandmarkHover() : Color_OrbelleLandmarkManager::LandmarkNormal();
    // Stays empty when the state has no colour for this landmark, which also covers unknown
    // states.
    std::optional<Color> written;
    float alpha = kStateAlpha;
    switch (state) {
    case 0:
        // The operand colours win over hover.
        written = OperandColorOf(identifier).value_or(hoverOrNormal);
        break;
    case 1:
        // Operands are left out on purpose of this state's choice: hover shows here even where
        // state 0 keeps the operand colour.
        written = hoverOrNormal;
        break;
    case 2:
        // Empty for a landmark that is no operand, which makes the answer false.
        written = OperandColorOf(identifier);
        alpha = kFocusStateAlpha;
        break;
    case 3:
        // The selected landmark has no colour of its own in state 0: this sphere shows it.
        if (identifier == cache.GetLandmark(LandmarkSelectionCache::kSelected))
            written = Color_OrbelleLandmarkManager::LandmarkSelected();
        break;
    default:
        break;
    }
    // The caller's colour is left as it was here, unlike for a temporary landmark, whose colour is
    // written before the false answer.
    if (!written)
        return false;
    color = written->GetWithAlpha(alpha);
    return !landmark.IsTemporary();
}

bool OrbelleLandmarkManager::ShouldRenderPrimitive(const LandmarkPrimitive& primitive,
                                                   Tessarin::Workflow::SelectionContextSnapshot& snapshot)
{
    // Tested before the class, so with this option on, even a plane without marks is let through.
    if (snapshot.IsSelected(SelectionSet_ViewOptions::ViewOptions(), LandmarkDisplayItems::kShowOtherSurfaces).IsTrue())
        return true;
    const Tessarin::Type::ClassID classId = primitive.GetClassID();
    // Receives the landmark that decides. Only the first one counts: a length from the selected
    // surface to another is drawn, while one running the other way is not.
    int32_t first = -1;
    if (classId == Tessarin::Corlune::ClassID_LengthPrimitive()) {
        const auto* length = dynamic_cast<const Tessarin::Corlune::LengthPrimitive*>(&primitive);
        if (length == nullptr)
            return false;
        first = length->GetMarkA();
    } else if (classId == Tessarin::Corlune::ClassID_AnglePrimitive()) {
        const auto* angle = dynamic_cast<const Tessarin::Corlune::AnglePrimitive*>(&primitive);
        if (angle == nullptr)
            return false;
        first = angle->GetMarkA();
    } else if (classId == Tessarin::Corlune::ClassID_PlanePrimitive()) {
        // GetMark both reports whether the plane has a mark at index 0 and writes its id into
        // first, so the lookup below runs only after it succeeded.
        const auto* plane = dynamic_cast<const Tessarin::Corlune::PlanePrimitive*>(&primitive);
        if (plane == nullptr || !plane->GetMark(0, first))
            return false;
    } else {
        // Single points, curves and patches pass here without a surface test.
        return true;
    }
    return IsOnSelectedSurface(*this, first, snapshot);
}

bool OrbelleLandmarkManager::ShouldPickLandmark(const Landmark& landmark,
                                                Tessarin::Workflow::SelectionContextSnapshot& snapshot, bool onSlice)
{
    // Comes first, so a landmark being collected is refused whatever its surface.
    if (snapshot.IsSelected(SelectionSet_OrbelleLandmarkManager::LandmarkToBeAdded(), landmark.GetIdentifier())
            .IsTrue())
        return false;
    const auto* scanLandmark = dynamic_cast<const ScanLandmark*>(&landmark);
    // A landmark of another class has no surface id to test and goes straight on to the base's
    // rule.
    if (scanLandmark != nullptr &&
        !snapshot.IsSelected(SelectionSet_Scan::SelectedSurface(), scanLandmark->GetSurfaceID()).IsTrue())
        return false;
    return LandmarkManager3D::ShouldPickLandmark(landmark, snapshot, onSlice);
}

bool OrbelleLandmarkManager::GetSelectionItems(Tessarin::Workflow::SelectionContextState& state,
                                               const SelectionSet& set,
                                               std::vector<std::pair<int32_t, std::string>>& items) const
{
    // A curve has densities along itself (DensityX); a patch has them along both of its sides.
    const bool alongX = set == SelectionSet_OrbelleLandmarkManager::DensityX();
    if (!alongX && set != SelectionSet_OrbelleLandmarkManager::DensityY())
        return false;
    // The primitive is looked up afresh from the current selection, so the items follow whichever
    // primitive is selected now.
    const LandmarkPrimitive* primitive = GetPrimitive(state.GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive()));
    if (primitive == nullptr)
        return false;
    int gaps = 0;
    int steps = 0;
    // A curve asked for DensityY fails this test and the patch test, and ends in the false answer
    // below.
    if (alongX && primitive->GetClassID() == ClassID_Curve()) {
        const auto* curve = dynamic_cast<const Tessarin::Corlune::LandmarkPrimitiveWithNMarks*>(primitive);
        if (curve == nullptr)
            return false;
        // Marks in a row have one gap fewer than their number. Four marks give 3 gaps, so the
        // labels run 4, 7, 10 and on to 61 at density 20; density 1 gives just the number of
        // marks.
        gaps = curve->GetNumberOfMarks() - 1;
        steps = kCurveDensitySteps;
    } else if (primitive->GetClassID() == ClassID_Patch()) {
        const auto* patch = dynamic_cast<const Patch*>(primitive);
        if (patch == nullptr)
            return false;
        // Both directions use the same count per side, so DensityX and DensityY offer equal items.
        // Three marks per side give 2 gaps and labels from 3 to 21.
        gaps = patch->GetNumberOfMarksPerSide() - 1;
        steps = kPatchDensitySteps;
    } else {
        // Leaves before anything is appended, as the other false answers do, so the caller's list
        // is unchanged.
        return false;
    }
    // Density k puts k points into each of the n gaps between neighbouring marks.
    for (int k = 1; k <= steps; ++k)
        items.emplace_back(k, Tessarin::Tools::FormatToString("%d", k * gaps + 1));
    return true;
}
