#pragma once

#include "Type/BaseID.h"

// The selection sets of the main workflow that the specimen's drawing reads. Tab: 0 to 6, item 4 the
// "Landmarks" tab. LandmarkEditMode: 1 "Add Single Landmark Point", 2 "Add Curve", 3 "Add Patch", 4 "Edit
// Landmarks".
TESSARIN_SELECTION_SET(MainWorkflow, Tab)
TESSARIN_SELECTION_SET(MainWorkflow, LandmarkEditMode)

// The 3-D view's command: its GL view back to its defaults.
TESSARIN_COMMAND(MainWorkflow, Reset3DView, "Reset 3D View", "Reset the 3D view to its default state")
