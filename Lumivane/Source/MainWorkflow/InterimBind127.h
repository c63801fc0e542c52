#pragma once

#include "Type/BaseID.h"

// Interim for the main screen's commands: the views' capture and isosurface commands.
TESSARIN_COMMAND(MainWorkflow, CaptureImage3D, "Capture Image (3D)", "Capture an image of the 3D window")
TESSARIN_COMMAND(MainWorkflow, CaptureImageXY, "Capture Image (Axial)", "Capture an image of the Axial window")
TESSARIN_COMMAND(MainWorkflow, CaptureImageXZ, "Capture Image (Coronal)", "Capture an image of the Coronal window")
TESSARIN_COMMAND(MainWorkflow, CaptureImageZY, "Capture Image (Sagittal)", "Capture an image of the Sagittal window")
TESSARIN_COMMAND(MainWorkflow, ExtractIsoSurface, "ExtractIsoSurface", "ExtractIsoSurface")
