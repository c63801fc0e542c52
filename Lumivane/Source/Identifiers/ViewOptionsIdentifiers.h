#pragma once

#include "Type/BaseID.h"
#include "Workflow/SelectionContext.h"

// The display options of the views. ViewOptions is a multi-selection of option codes: 2 "Show bounding box",
// 3 "Use black background", 101 "Show Volume", 102 "Use Lighting", 103 "Show Surface", 104 "Show Crop Lines",
// 105 "Show Landmark Points", 106 "Show Semi-landmark Points", 107 "Show Semi-landmark Labels", 108 "Show
// Curve/Patch Direction Arrows", 109 "Use Natural Color", 110 "Anonymous", 111 "Show primitives from other
// surfaces". Opacity of the surface: 0 100 %, 1 75 %, 2 50 %, 3 25 %. PreferredLengthUnits: the length-unit code
// of the length labels. ResampleCutoff is the largest voxel count along one axis from which surfaces are
// extracted (32768 for full resolution).
TESSARIN_SELECTION_SET(ViewOptions, ViewOptions)
TESSARIN_SELECTION_SET(ViewOptions, Opacity)
TESSARIN_SELECTION_SET(ViewOptions, PreferredLengthUnits)
TESSARIN_SELECTION_SET(ViewOptions, ResampleCutoff)

class ViewOptions {
public:
    // The options shown when the sets are made: bounding box, landmark and semi-landmark points, direction arrows
    // and the primitives of other surfaces, selected in this order.
    static constexpr int kInitialOptions[] = {105, 106, 2, 108, 111};
    static constexpr int kAnonymous = 110;
    static constexpr int kCentimeters = 3;
    static constexpr int kDefaultResampleCutoff = 768;

    // The four sets in the target, each depending on the given set (none when it is empty), and the initial
    // options selected with validation; a refused option stays off. Nothing without a target.
    static void CreateSelectionSets(Tessarin::Workflow::SelectionContext* target,
                                    const Tessarin::Type::BaseID& dependency)
    {
        if (target == nullptr)
            return;
        const Tessarin::Type::SelectionSet parent(dependency.GetName(), dependency.GetSourceFile(),
                                                  dependency.GetLine(), dependency.GetCaller());
        const auto create = [&](const Tessarin::Type::SelectionSet& set, bool single, int defaultItem) {
            target->CreateSelectionSet(set, single, parent, defaultItem, true, true).IsTrue();
        };
        create(SelectionSet_ViewOptions::ViewOptions(), false, -1);
        create(SelectionSet_ViewOptions::PreferredLengthUnits(), true, kCentimeters);
        create(SelectionSet_ViewOptions::Opacity(), true, 0);
        create(SelectionSet_ViewOptions::ResampleCutoff(), true, kDefaultResampleCutoff);
        for (int option : kInitialOptions)
            target->Select(SelectionSet_ViewOptions::ViewOptions(), option, true).IsTrue();
    }
};
