/*
 * Feeds the selection tests: it builds the context, changes it through small helpers and hands out
 * snapshots of it. Select, Hover and Focus also refresh the shared cache, so rules that read the
 * cache and rules that read a snapshot can be tested from the same selections. A free function
 * adds landmarks lying on a given surface.
 */
#pragma once

// A selection context holding every set the landmark drawing and rules read, with the landmark colours at their
// defaults and the selection cache refreshed from it on demand.

#include "StandInPrimitives.h"

#include "Landmark/LandmarkSelectionCache.h"
#include "Identifiers/MainWorkflowIdentifiers.h"
#include "Scan/Scan.h"
#include "Identifiers/ViewOptionsIdentifiers.h"
#include "Workflow/SelectionContext.h"
#include "Workflow/SelectionContextSnapshot.h"

#include <set>

namespace LandmarkSelectionTest {

using Tessarin::Type::SelectionSet;

struct Selections {
    Selections()
    {
        OrbelleLandmarkManager::SetDefaultColors();
        OrbelleLandmarkManager::CreateSelectionSets(context, Tessarin::Type::CallerID());
        Scan::CreateSelectionSets(context, Tessarin::Type::CallerID());
        // Made for several items at once, unlike the tab set below; the ViewOptions helper selects
        // a whole set of them.
        context.CreateSelectionSet(SelectionSet_ViewOptions::ViewOptions(), false, -1, false, false).IsTrue();
        context.CreateSelectionSet(SelectionSet_MainWorkflow::Tab(), true, 0, true, true).IsTrue();
        Refresh();
    }
    // The cache is the program's one: each test starts it from this context.
    void Refresh() { LandmarkSelectionCache::Instance().Update(context); }
    void Select(const SelectionSet& set, int item)
    {
        // The result is not checked, so a refused selection shows only in the test's later
        // expectations.
        context.Select(set, item, false).IsTrue();
        Refresh();
    }
    void Hover(const SelectionSet& set, int item)
    {
        context.SelectHover(set, item).IsTrue();
        Refresh();
    }
    void Focus(const SelectionSet& set, int item)
    {
        context.SelectFocus(set, item).IsTrue();
        Refresh();
    }
    void ViewOptions(const std::set<int>& items)
    {
        // Clears first, so the given items replace the earlier ones. The cache is not refreshed
        // here; tests take a new snapshot instead.
        context.UnSelectAll(0xFFFFFFFFu, SelectionSet_ViewOptions::ViewOptions()).IsTrue();
        context.Select(SelectionSet_ViewOptions::ViewOptions(), items, false).IsTrue();
    }
    Tessarin::Workflow::SelectionContextSnapshot Snapshot()
    {
        Tessarin::Workflow::SelectionContextSnapshot snapshot;
        context.Snapshot(snapshot);
        return snapshot;
    }

    Tessarin::Workflow::SelectionContext context;
};

inline int32_t AddLandmarkOnSurface(OrbelleLandmarkManager& manager, Tessarin::Tools::Ray3D<float> ray, int surface,
                                    const std::string& name = "", int32_t characteristics = 0)
{
    ScanLandmark landmark;
    landmark.AssignRay(ray);
    landmark.SetSurfaceID(surface);
    landmark.SetName(name);
    // Surface, name and characteristics are all set before the landmark is added; callers go on
    // with the returned identifier.
    landmark.SetCharacteristics(characteristics);
    return manager.AddLandmark(landmark);
}

}  // namespace LandmarkSelectionTest
