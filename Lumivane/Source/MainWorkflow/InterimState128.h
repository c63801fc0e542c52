#pragma once

#include "Type/BaseID.h"

// The slice views' reset commands, which the main workflow votes on and lists in its menus.
TESSARIN_COMMAND(MainWorkflow, ResetXYView, "Reset Axial View", "Reset the Axial view to its default state")
TESSARIN_COMMAND(MainWorkflow, ResetXZView, "Reset Coronal View", "Reset the Coronal view to its default state")
TESSARIN_COMMAND(MainWorkflow, ResetZYView, "Reset Sagittal View", "Reset the Sagittal view to its default state")
