#pragma once

#include "Type/BaseID.h"
#include "Type/Color.h"

// The identifiers a scan publishes: the selection sets of its surfaces, units and exports, the data items it
// announces, the default surface colour and its class.
TESSARIN_SELECTION_SET(Scan, SelectedSurface)
TESSARIN_SELECTION_SET(Scan, SelectedSection)
// Length unit codes of the units of measure; 2 is millimetres.
TESSARIN_SELECTION_SET(Scan, LengthUnits)
// 0 CSV, 1 Morphologika, 2 NTSYS, 3 IDAV points.
TESSARIN_SELECTION_SET(Scan, LandmarkExportFormat)
// 0 PLY, 1 OBJ, 2 STL.
TESSARIN_SELECTION_SET(Scan, SurfaceExportFormat)
// Item 0 is "(default)", the others are length units.
TESSARIN_SELECTION_SET(Scan, SurfaceExportUnits)
// While nothing is selected, semi-landmarks that repeat a written point are left out of landmark tables.
TESSARIN_SELECTION_SET(Scan, AllowDuplicates)

TESSARIN_DATUM(Scan, LengthUnits)
// Announced when new polylines of the selected surface cut by the slice planes are ready.
TESSARIN_DATUM(Scan, IsoSurfaceIntersection)

TESSARIN_COLOR(Scan, BoneNormal)

TESSARIN_CLASS_ID(Scan)
