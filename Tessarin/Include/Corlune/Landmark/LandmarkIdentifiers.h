#pragma once

#include "Type/BaseID.h"

// The identifiers of the landmark model: class identifiers of the landmark kinds, the selection sets of the
// landmark manager and the data items it announces.
namespace Tessarin::Corlune {

TESSARIN_CLASS_ID(Landmark)
TESSARIN_CLASS_ID(Landmark2D)
TESSARIN_CLASS_ID(Landmark3D)

}  // namespace Tessarin::Corlune

TESSARIN_SELECTION_SET(LandmarkManager, Landmark)
TESSARIN_SELECTION_SET(LandmarkManager, LandmarkPrimitive)
TESSARIN_SELECTION_SET(LandmarkManager, LandmarkSize)
TESSARIN_DATUM(LandmarkManager, Landmark)
TESSARIN_DATUM(LandmarkManager, LandmarkPrimitive)
