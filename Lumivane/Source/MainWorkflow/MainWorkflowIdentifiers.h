#pragma once

#include "Type/BaseID.h"

// The main screen's tab: 0 "Specimen", 1 "Kinect Scan", 2 "Volume", 3 "Surface", 4 "Landmarks", 5 "Export",
// 6 "Fusion".
TESSARIN_SELECTION_SET(MainWorkflow, Tab)
// 1 "Add Single Landmark Point", 2 "Add Curve", 3 "Add Patch", 4 "Edit Landmarks".
TESSARIN_SELECTION_SET(MainWorkflow, LandmarkEditMode)
