#pragma once

#include "Type/BaseID.h"

// The display options of the views. ViewOptions is a multi-selection of option codes: 2 "Show bounding box",
// 3 "Use black background", 101 "Show Volume", 102 "Use Lighting", 103 "Show Surface", 104 "Show Crop Lines",
// 105 "Show Landmark Points", 106 "Show Semi-landmark Points", 107 "Show Semi-landmark Labels", 108 "Show
// Curve/Patch Direction Arrows", 109 "Use Natural Color", 110 "Anonymous", 111 "Show primitives from other
// surfaces". ResampleCutoff is the largest voxel count along one axis from which surfaces are extracted (32768
// for full resolution).
TESSARIN_SELECTION_SET(ViewOptions, ViewOptions)
TESSARIN_SELECTION_SET(ViewOptions, Opacity)
TESSARIN_SELECTION_SET(ViewOptions, PreferredLengthUnits)
TESSARIN_SELECTION_SET(ViewOptions, ResampleCutoff)
