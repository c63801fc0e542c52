/*
 * Copies the current landmark and primitive selections out of the selection state into atomic
 * fields, so that readers need not ask the state itself. Update stores the landmarks first and
 * ends with UpdatePrimitives, which may also be called alone when only the primitives need
 * refreshing.
 */
#include "Landmark/LandmarkSelectionCache.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Workflow/SelectionContextState.h"

LandmarkSelectionCache& LandmarkSelectionCache::Instance()
{
    static LandmarkSelectionCache cache;
    return cache;
}

void LandmarkSelectionCache::Update(Tessarin::Workflow::SelectionContextState& state)
{
    // The index here is the place that GetLandmark reads, so the order must stay that of kSelected
    // to kGreen: sets[2] fills the slot of kWhite.
    const Tessarin::Type::SelectionSet sets[kLandmarkCount] = {
        SelectionSet_LandmarkManager::Landmark(),         SelectionSet_OrbelleLandmarkManager::LandmarkRed(),
        SelectionSet_OrbelleLandmarkManager::LandmarkWhite(), SelectionSet_OrbelleLandmarkManager::LandmarkBlue(),
        SelectionSet_OrbelleLandmarkManager::LandmarkGreen(),
    };
    for (int place = 0; place < kLandmarkCount; ++place)
        m_landmarkIds[size_t(place)].store(state.GetSelection(sets[place]), std::memory_order_relaxed);
    // A reader may run between two stores and see the new landmark beside the old hover.
    m_hoverLandmark.store(state.GetHoverSelection(SelectionSet_LandmarkManager::Landmark()),
                          std::memory_order_relaxed);
    UpdatePrimitives(state);
}

void LandmarkSelectionCache::UpdatePrimitives(Tessarin::Workflow::SelectionContextState& state)
{
    m_selectedPrimitive.store(state.GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive()),
                              std::memory_order_relaxed);
    m_hoverPrimitive.store(state.GetHoverSelection(SelectionSet_LandmarkManager::LandmarkPrimitive()),
                           std::memory_order_relaxed);
}
