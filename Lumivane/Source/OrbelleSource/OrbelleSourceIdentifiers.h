#pragma once

#include "Type/BaseID.h"

// The data items the specimen data source announces, in the order its constructor gives them connection points:
// the bounds, volume and surface of the selected specimen (after a load or an extraction), the selected
// landmark's or primitive's name, the landmark export preview, the selected landmark's three coordinates and the
// state of the fusion.
TESSARIN_DATUM(OrbelleSource, DataBounds)
TESSARIN_DATUM(OrbelleSource, Volume)
TESSARIN_DATUM(OrbelleSource, Surface)
TESSARIN_DATUM(OrbelleSource, LandmarkName)
TESSARIN_DATUM(OrbelleSource, ExportLandmarkPreview)
TESSARIN_DATUM(OrbelleSource, LandmarkX)
TESSARIN_DATUM(OrbelleSource, LandmarkY)
TESSARIN_DATUM(OrbelleSource, LandmarkZ)
TESSARIN_DATUM(OrbelleSource, FusionState)

// The selection sets the data source reads and writes; the main workflow creates them. An item of the first three
// is a scan id: the scan the main screen works on, and the atlas and fused scan of the fusion.
TESSARIN_SELECTION_SET(OrbelleSource, SelectedScan)
TESSARIN_SELECTION_SET(OrbelleSource, FusionAtlas)
TESSARIN_SELECTION_SET(OrbelleSource, FusionFused)
TESSARIN_SELECTION_SET(OrbelleSource, FusionOpen)
TESSARIN_SELECTION_SET(OrbelleSource, FusionType)

// The commands of the data source. A scan tab's close button submits CloseSpecimen.
TESSARIN_COMMAND(OrbelleSource, CloseSpecimen, "Close Specimen", "Close Specimen")
// The commands on the selected primitive, offered in the views' menus too.
TESSARIN_COMMAND(OrbelleSource, DeletePrimitive, "Delete Primitive", "Delete Primitive")
TESSARIN_COMMAND(OrbelleSource, SetNamePrimitive, "Rename Primitive", "Rename Primitive")
TESSARIN_COMMAND(OrbelleSource, ToggleMissing, "Toggle missing data", "Toggle missing data")
