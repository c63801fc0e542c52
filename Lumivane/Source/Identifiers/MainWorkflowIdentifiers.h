#pragma once

#include "Type/BaseID.h"
#include "Type/String.h"

// The selection sets of the main workflow. Tab: 0 "Specimen", 1 "Kinect Scan", 2 "Volume", 3 "Surface", 4
// "Landmarks", 5 "Export", 6 "Fusion". WorkflowProgress: the loading worker's progress, 0 up to the progress
// link's maximum (-1 and 0 mean idle). LandmarkEditMode: 1 "Add Single Landmark Point", 2 "Add Curve", 3 "Add
// Patch", 4 "Edit Landmarks".
TESSARIN_SELECTION_SET(MainWorkflow, Tab)
TESSARIN_SELECTION_SET(MainWorkflow, WorkflowProgress)
TESSARIN_SELECTION_SET(MainWorkflow, LandmarkEditMode)

// The address the video-card warning sends the user to; the maker's support address while it is not set.
TESSARIN_STRING_USER(MainWorkflow, SupportAddress)

// The commands of the main screen's buttons, menus and toolbar. Their labels are the texts entries are made with.
TESSARIN_COMMAND(MainWorkflow, AddLength, "Add length", "Add a length primitive between the two selected points")
TESSARIN_COMMAND(MainWorkflow, AddAngle, "Add angle",
                 "Add an angle primitive between the three selected points (or two selected planes)")
TESSARIN_COMMAND(MainWorkflow, AddPlane, "Add plane", "Add a plane primitive defined by the three/four selected points")
TESSARIN_COMMAND(MainWorkflow, CombineLandmarks, "Combine Landmarks",
                 "Combine Red and White landmarks to the Red mark's position")
TESSARIN_COMMAND(MainWorkflow, SplitPrimitives, "Split Primitives", "Split primitives sharing a landmark")
TESSARIN_COMMAND(MainWorkflow, UnPinLandmark, "Unpin Landmark", "Unpin Landmark")
TESSARIN_COMMAND(MainWorkflow, FlipPrimitive, "FlipPrimitive", "FlipPrimitive")
TESSARIN_COMMAND(MainWorkflow, RotatePrimitiveLeft, "RotatePrimitiveLeft", "RotatePrimitiveLeft")
TESSARIN_COMMAND(MainWorkflow, RotatePrimitiveRight, "RotatePrimitiveRight", "RotatePrimitiveRight")
TESSARIN_COMMAND(MainWorkflow, DecreaseLandmarkSize, "Decrease landmark size", "Decrease landmark size")
TESSARIN_COMMAND(MainWorkflow, IncreaseLandmarkSize, "Increase landmark size", "Increase landmark size")
TESSARIN_COMMAND(MainWorkflow, ButtonXY, "Make XY Big", "Make XY Big")
TESSARIN_COMMAND(MainWorkflow, ButtonXZ, "Make XZ Big", "Make XZ Big")
TESSARIN_COMMAND(MainWorkflow, ButtonZY, "Make ZY Big", "Make ZY Big")
TESSARIN_COMMAND(MainWorkflow, ButtonMain, "Make Main Big", "Make Main Big")
TESSARIN_COMMAND(MainWorkflow, HelpUserManual, "User Manual", "User Manual")
TESSARIN_COMMAND(MainWorkflow, SystemResources, "System Resources", "System Resources")
// Carried out by the sharing-service workflow that hosts the main screen.
TESSARIN_COMMAND(MainWorkflow, HelpCheckForUpdates, "Check for Updates...", "Check for Updates")

// The data source's commands that the main screen offers.
TESSARIN_COMMAND(OrbelleSource, MoveUpSortedPrimitive, "Move primitive up in list", "Move primitive up in list")
TESSARIN_COMMAND(OrbelleSource, MoveDownSortedPrimitive, "Move primitive down in list", "Move primitive down in list")
TESSARIN_COMMAND(OrbelleSource, SetNameLandmark, "Rename Landmark", "Rename Landmark")
TESSARIN_COMMAND(OrbelleSource, DeleteLandmark, "Delete Landmark", "Delete Landmark")
TESSARIN_COMMAND(OrbelleSource, ExportLandmarks, "Export primitives", "Export primitives")
TESSARIN_COMMAND(OrbelleSource, ExportSurface, "Export primitives", "Export primitives")
TESSARIN_COMMAND(OrbelleSource, BrowseLandmarkExportFilename, "Select export filename", "Select export filename")
TESSARIN_COMMAND(OrbelleSource, BrowseSurfaceExportFilename, "Select export filename", "Select export filename")
TESSARIN_COMMAND(OrbelleSource, FusionMoveLeft, "Move Left", "Move Left")
TESSARIN_COMMAND(OrbelleSource, FusionMoveRight, "Move Right", "Move Right")
TESSARIN_COMMAND(OrbelleSource, FusionExport, "Export", "Export")

// The caller of the changes that the landmark panel's missing-data check box and density lists make, so that the
// reactions to a change can tell a user's edit from the data source's own update.
TESSARIN_CALLER_ID(MainWorkflow, FromEditUI)
// The 3-D view's own command: its GL view back to its defaults.
TESSARIN_COMMAND(MainWorkflow, Reset3DView, "Reset 3D View", "Reset the 3D view to its default state")
// The slice views' own commands: each slice view back to its defaults, with the slice planes and the window
// width and level.
TESSARIN_COMMAND(MainWorkflow, ResetXYView, "Reset Axial View", "Reset the Axial view to its default state")
TESSARIN_COMMAND(MainWorkflow, ResetXZView, "Reset Coronal View", "Reset the Coronal view to its default state")
TESSARIN_COMMAND(MainWorkflow, ResetZYView, "Reset Sagittal View", "Reset the Sagittal view to its default state")

// ---- The views' commands that the main workflow carries out and votes on ----
// Ctrl+click on the histogram asks for a new isosurface at the hovered value; it is submitted without asking for
// its state.
TESSARIN_COMMAND(MainWorkflow, ExtractIsoSurface, "ExtractIsoSurface", "ExtractIsoSurface")
TESSARIN_COMMAND(MainWorkflow, CaptureImage3D, "Capture Image (3D)", "Capture an image of the 3D window")
TESSARIN_COMMAND(MainWorkflow, CaptureImageXY, "Capture Image (Axial)", "Capture an image of the Axial window")
TESSARIN_COMMAND(MainWorkflow, CaptureImageXZ, "Capture Image (Coronal)", "Capture an image of the Coronal window")
TESSARIN_COMMAND(MainWorkflow, CaptureImageZY, "Capture Image (Sagittal)", "Capture an image of the Sagittal window")
