#pragma once

#include "Type/BaseID.h"
#include "Type/Color.h"

// The identifiers of the product's landmarks: the class ids of the landmark point and of the three primitive
// kinds kept in the manager's ordered lists, the selection sets of landmark editing and the landmark colours.
TESSARIN_CLASS_ID(ScanLandmark)
TESSARIN_CLASS_ID(SinglePoint)
TESSARIN_CLASS_ID(Curve)
TESSARIN_CLASS_ID(Patch)

// The last four picked landmarks, in the order the main workflow fills them; the operands of new lengths,
// angles and planes.
TESSARIN_SELECTION_SET(OrbelleLandmarkManager, LandmarkRed)
TESSARIN_SELECTION_SET(OrbelleLandmarkManager, LandmarkWhite)
TESSARIN_SELECTION_SET(OrbelleLandmarkManager, LandmarkBlue)
TESSARIN_SELECTION_SET(OrbelleLandmarkManager, LandmarkGreen)
// A landmark being collected into a new primitive; it cannot be picked.
TESSARIN_SELECTION_SET(OrbelleLandmarkManager, LandmarkToBeAdded)
// 1 single points, 2 curves, 3 patches, 4 lengths, 5 angles, 6 planes.
TESSARIN_SELECTION_SET(OrbelleLandmarkManager, PrimitiveClass)
TESSARIN_SELECTION_SET(OrbelleLandmarkManager, MissingData)
// Semi-landmark densities of the selected curve, or of the selected patch in its two directions.
TESSARIN_SELECTION_SET(OrbelleLandmarkManager, DensityX)
TESSARIN_SELECTION_SET(OrbelleLandmarkManager, DensityY)

TESSARIN_COLOR(OrbelleLandmarkManager, DefaultNormal)
TESSARIN_COLOR(OrbelleLandmarkManager, DefaultSelected)
TESSARIN_COLOR(OrbelleLandmarkManager, DefaultFocus)
TESSARIN_COLOR(OrbelleLandmarkManager, DefaultHover)
TESSARIN_COLOR(OrbelleLandmarkManager, LandmarkNormal)
TESSARIN_COLOR(OrbelleLandmarkManager, LandmarkSelected)
TESSARIN_COLOR(OrbelleLandmarkManager, LandmarkFocus)
TESSARIN_COLOR(OrbelleLandmarkManager, LandmarkHover)
TESSARIN_COLOR(OrbelleLandmarkManager, LandmarkRed)
TESSARIN_COLOR(OrbelleLandmarkManager, LandmarkWhite)
TESSARIN_COLOR(OrbelleLandmarkManager, LandmarkBlue)
TESSARIN_COLOR(OrbelleLandmarkManager, LandmarkGreen)
TESSARIN_COLOR(OrbelleLandmarkManager, LandmarkOrange)
