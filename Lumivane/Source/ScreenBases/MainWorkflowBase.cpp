/*
 * Holds the layouts of the main screen as data and hands them to the generated base to be built.
 * Small named placements are copied into one table per configuration, a configuration row ties
 * each table to a name and two reference sizes, and BuildLayout pairs the names in the tables with
 * the member controls. Those strings are the only link between the two sides, so a control renamed
 * on one side must be renamed on the other. The volume and fusion tables rearrange the same four
 * views, while the remaining ones serve editing, export and acquisition.
 */
#include "ScreenBases/MainWorkflowBase.h"

#include "OrbelleSource/OrbelleSourceIdentifiers.h"

#include <iterator>

using Tessarin::Tools::Vector2D;
using Tessarin::UI::IControl;
using Placement = Tessarin::UI::GeneratedLayout::Placement;
using ConfigurationTable = Tessarin::UI::GeneratedLayout::ConfigurationTable;

namespace {

// The views are drawn with a sunken client edge.
const int32_t kSunkenView = 1;
// For the name and the X, Y and Z fields, which are typed into and so get neither wrapping nor
// read-only.
const uint32_t kEditPlain = 0;
// For the landmark export preview: long lines wrap and the text cannot be changed. The length or
// angle field takes kEditReadOnly alone.
const uint32_t kEditPreviewStyle = IControl::kEditWrap | IControl::kEditReadOnly;

// The line along the bottom: the progress bar, the status text, the scan tabs and the grip in the corner. The
// side-by-side configurations number the grip as one of the views.
const Placement kHorzProgress = {"m_progress", "11", {{8, 188, 76, 12}, {8, 920, 1056, 12}, {8, 880, 1056, 12}}};
// A placement gives a name, a number, three boxes of x, y, width and height, and sometimes a
// closing pair of strings. The first box belongs to the small reference size, the other two to the
// large one. At 1584 wide the status text starts at 1068, four past the end of the progress bar at
// 8 + 1056 = 1064, and ends at 1576, which leaves a margin of 8.
const Placement kHorzStatus = {"m_staticStatus", "12", {{88, 184, 64, 24}, {1068, 916, 508, 24}, {1068, 876, 508, 24}},
                               "7", "9"};
// The third box is 60 high and not 20, and starts at 900 instead of 940, so that both end at 960,
// eight above the bottom edge. The progress bar and the status text move up by the same 40 to make
// room.
const Placement kHorzTabs = {"m_tabScans", "13", {{8, 208, 144, 20}, {8, 940, 1568, 20}, {8, 900, 1568, 60}}};
// The far corner of the grip is the size the boxes were laid out for: 144 + 16 = 160 by 220 + 16 =
// 236, and 1568 + 16 = 1584 by 952 + 16 = 968. The rows of kMainConfigurations repeat these sizes,
// so the two must change together.
const Placement kHorzGrip0 = {"m_pivraResize", "0", {{144, 220, 16, 16}, {1568, 952, 16, 16}, {1568, 952, 16, 16}}};
// The boxes of kHorzGrip0 under another number, which in the axial table is that of the 3D view.
const Placement kHorzGrip1 = {"m_pivraResize", "1", {{144, 220, 16, 16}, {1568, 952, 16, 16}, {1568, 952, 16, 16}}};
// Used by the sagittal table, where the number is shared with the status text and not with a view.
const Placement kHorzGrip12 = {"m_pivraResize", "12", {{144, 220, 16, 16}, {1568, 952, 16, 16}, {1568, 952, 16, 16}}};
// The upright layouts are 920 wide, so the bar ends at 8 + 608 = 616 and the status text runs from
// 620 to 912. In the two large boxes the vertical positions are those of the side-by-side layouts,
// because both are 968 high.
const Placement kVertProgress = {"m_progress", "11", {{8, 128, 152, 12}, {8, 920, 608, 12}, {8, 880, 608, 12}}};
// One grip serves all four upright volume tables, as its number is the same in them. Its corner
// gives their sizes: 236 x 176 and 920 x 968.
const Placement kVertGrip = {"m_pivraResize", "12", {{220, 160, 16, 16}, {904, 952, 16, 16}, {904, 952, 16, 16}}};
const Placement kVertStatus = {"m_staticStatus", "12", {{164, 124, 64, 24}, {620, 916, 292, 24}, {620, 876, 292, 24}},
                               "7", "9"};
const Placement kVertTabs = {"m_tabScans", "13", {{8, 148, 220, 20}, {8, 940, 904, 20}, {8, 900, 904, 60}}};

// The three slices are stacked in a left column and the 3D view fills the rest. A slice cell is a
// button on top, the view under it and a slider at its right: in the second box 276 + 20 = 296,
// the width of the button. In the third box the slider is 60 wide and the view gives up the
// difference, 236 + 60 = 296. The last slice is 220 high there and not 224, so that 652 + 220 =
// 872 meets the bottom of the 3D view, 68 + 804.
const Placement kVolumeHorzNormalPlacements[] = {
    {"m_butXY", "0", {{8, 8, 68, 20}, {8, 8, 296, 20}, {8, 8, 296, 60}}},
    {"m_sliceXY", "1", {{8, 28, 48, 32}, {8, 28, 276, 276}, {8, 68, 236, 224}}},
    {"m_butXZ", "3", {{8, 68, 68, 20}, {8, 312, 296, 20}, {8, 300, 296, 60}}},
    {"m_sliceXZ", "4", {{8, 88, 48, 32}, {8, 332, 276, 276}, {8, 360, 236, 224}}},
    {"m_butZY", "6", {{8, 128, 68, 20}, {8, 616, 296, 20}, {8, 592, 296, 60}}},
    {"m_sliceZY", "7", {{8, 148, 48, 32}, {8, 636, 276, 276}, {8, 652, 236, 220}}},
    {"m_but3D", "9", {{84, 8, 68, 20}, {312, 8, 1264, 20}, {312, 8, 1264, 60}}},
    {"m_main", "10", {{84, 28, 68, 152}, {312, 28, 1264, 884}, {312, 68, 1264, 804}}},
    {"m_sliderXY", "2", {{56, 28, 20, 32}, {284, 28, 20, 276}, {244, 68, 60, 224}}},
    {"m_sliderXZ", "5", {{56, 88, 20, 32}, {284, 332, 20, 276}, {244, 360, 60, 224}}},
    {"m_sliderZY", "8", {{56, 148, 20, 32}, {284, 636, 20, 276}, {244, 652, 60, 220}}},
    kHorzProgress,
    kHorzGrip0,
    kHorzStatus,
    kHorzTabs,
};

// The axial slice and the 3D view trade places against the normal table. The slice takes its
// slider along, 1244 + 20 = 1264 or 1204 + 60 = 1264, while the 3D view has none and fills the
// whole 296 of the small cell. The view numbers follow the places and not the controls: 0 to 7 run
// down the left column, 8 to 10 belong to the large cell.
const Placement kVolumeHorzAxialPlacements[] = {
    {"m_butXY", "8", {{84, 8, 68, 20}, {312, 8, 1264, 20}, {312, 8, 1264, 60}}},
    {"m_sliceXY", "9", {{84, 28, 48, 152}, {312, 28, 1244, 884}, {312, 68, 1204, 804}}},
    {"m_butXZ", "2", {{8, 68, 68, 20}, {8, 312, 296, 20}, {8, 300, 296, 60}}},
    {"m_sliceXZ", "3", {{8, 88, 48, 32}, {8, 332, 276, 276}, {8, 360, 236, 224}}},
    {"m_butZY", "5", {{8, 128, 68, 20}, {8, 616, 296, 20}, {8, 592, 296, 60}}},
    {"m_sliceZY", "6", {{8, 148, 48, 32}, {8, 636, 276, 276}, {8, 652, 236, 220}}},
    {"m_but3D", "0", {{8, 8, 68, 20}, {8, 8, 296, 20}, {8, 8, 296, 60}}},
    {"m_main", "1", {{8, 28, 68, 36}, {8, 28, 296, 276}, {8, 68, 296, 224}}},
    {"m_sliderXY", "10", {{132, 28, 20, 152}, {1556, 28, 20, 884}, {1516, 68, 60, 804}}},
    {"m_sliderXZ", "4", {{56, 88, 20, 32}, {284, 332, 20, 276}, {244, 360, 60, 224}}},
    {"m_sliderZY", "7", {{56, 148, 20, 32}, {284, 636, 20, 276}, {244, 652, 60, 220}}},
    kHorzProgress,
    kHorzGrip1,
    kHorzStatus,
    kHorzTabs,
};

// The coronal slice takes the large cell and the 3D view the middle one it left, so the axial and
// sagittal slices keep the boxes of the normal table. The 3D view needs two numbers where a slice
// needs three, so the sagittal cell starts at 5 here and at 6 in the normal table.
const Placement kVolumeHorzCoronalPlacements[] = {
    {"m_butXY", "0", {{8, 8, 68, 20}, {8, 8, 296, 20}, {8, 8, 296, 60}}},
    {"m_sliceXY", "1", {{8, 28, 48, 32}, {8, 28, 276, 276}, {8, 68, 236, 224}}},
    {"m_butXZ", "8", {{84, 8, 68, 20}, {312, 8, 1264, 20}, {312, 8, 1264, 60}}},
    {"m_sliceXZ", "9", {{84, 28, 48, 152}, {312, 28, 1244, 884}, {312, 68, 1204, 804}}},
    {"m_butZY", "5", {{8, 128, 68, 20}, {8, 616, 296, 20}, {8, 592, 296, 60}}},
    {"m_sliceZY", "6", {{8, 148, 48, 32}, {8, 636, 276, 276}, {8, 652, 236, 220}}},
    {"m_but3D", "3", {{8, 68, 68, 20}, {8, 312, 296, 20}, {8, 300, 296, 60}}},
    {"m_main", "4", {{8, 88, 68, 32}, {8, 332, 296, 276}, {8, 360, 296, 224}}},
    {"m_sliderXY", "2", {{56, 28, 20, 32}, {284, 28, 20, 276}, {244, 68, 60, 224}}},
    {"m_sliderXZ", "10", {{132, 28, 20, 152}, {1556, 28, 20, 884}, {1516, 68, 60, 804}}},
    {"m_sliderZY", "7", {{56, 148, 20, 32}, {284, 636, 20, 276}, {244, 652, 60, 220}}},
    kHorzProgress,
    kHorzGrip0,
    kHorzStatus,
    kHorzTabs,
};

// The 3D view goes to the bottom cell and ends where the sagittal slice did, at 636 + 276 = 912 or
// 652 + 220 = 872. The large cell has the numbers 8 to 10, as in the other two tables that enlarge
// a slice.
const Placement kVolumeHorzSagittalPlacements[] = {
    {"m_butXY", "0", {{8, 8, 68, 20}, {8, 8, 296, 20}, {8, 8, 296, 60}}},
    {"m_sliceXY", "1", {{8, 28, 48, 32}, {8, 28, 276, 276}, {8, 68, 236, 224}}},
    {"m_butXZ", "3", {{8, 68, 68, 20}, {8, 312, 296, 20}, {8, 300, 296, 60}}},
    {"m_sliceXZ", "4", {{8, 88, 48, 32}, {8, 332, 276, 276}, {8, 360, 236, 224}}},
    {"m_butZY", "8", {{84, 8, 68, 20}, {312, 8, 1264, 20}, {312, 8, 1264, 60}}},
    {"m_sliceZY", "9", {{84, 28, 48, 152}, {312, 28, 1244, 884}, {312, 68, 1204, 804}}},
    {"m_but3D", "6", {{8, 128, 68, 20}, {8, 616, 296, 20}, {8, 592, 296, 60}}},
    {"m_main", "7", {{8, 148, 68, 32}, {8, 636, 296, 276}, {8, 652, 296, 220}}},
    {"m_sliderXY", "2", {{56, 28, 20, 32}, {284, 28, 20, 276}, {244, 68, 60, 224}}},
    {"m_sliderXZ", "5", {{56, 88, 20, 32}, {284, 332, 20, 276}, {244, 360, 60, 224}}},
    {"m_sliderZY", "10", {{132, 28, 20, 152}, {1556, 28, 20, 884}, {1516, 68, 60, 804}}},
    kHorzProgress,
    kHorzGrip12,
    kHorzStatus,
    kHorzTabs,
};

// The upright arrangement: the large view lies across the top and the three slices in a row below
// it. The cells are 296 wide with gaps of 8, from 8 to 304, 312 to 608 and 616 to 912, which
// leaves 8 of the 920. The top view ends at 28 + 580 = 608, eight above the row. The numbers begin
// with the large view, since it comes first from the top, and then go from left to right.
const Placement kVolumeVertNormalPlacements[] = {
    {"m_butXY", "2", {{8, 68, 68, 20}, {8, 616, 296, 20}, {8, 576, 296, 60}}},
    {"m_sliceXY", "3", {{8, 88, 48, 32}, {8, 636, 276, 276}, {8, 636, 236, 236}}},
    {"m_butXZ", "5", {{84, 68, 68, 20}, {312, 616, 296, 20}, {312, 576, 296, 60}}},
    {"m_sliceXZ", "6", {{84, 88, 48, 32}, {312, 636, 276, 276}, {312, 636, 236, 236}}},
    {"m_butZY", "8", {{160, 68, 68, 20}, {616, 616, 296, 20}, {616, 576, 296, 60}}},
    {"m_sliceZY", "9", {{160, 88, 48, 32}, {616, 636, 276, 276}, {616, 636, 236, 236}}},
    {"m_but3D", "0", {{8, 8, 220, 20}, {8, 8, 904, 20}, {8, 8, 904, 60}}},
    {"m_main", "1", {{8, 28, 220, 32}, {8, 28, 904, 580}, {8, 68, 904, 500}}},
    {"m_sliderXY", "4", {{56, 88, 20, 32}, {284, 636, 20, 276}, {244, 636, 60, 236}}},
    {"m_sliderXZ", "7", {{132, 88, 20, 32}, {588, 636, 20, 276}, {548, 636, 60, 236}}},
    {"m_sliderZY", "10", {{208, 88, 20, 32}, {892, 636, 20, 276}, {852, 636, 60, 236}}},
    kVertProgress,
    kVertGrip,
    kVertStatus,
    kVertTabs,
};

// The axial slice lies on top with its slider, 884 + 20 = 904 or 844 + 60 = 904, and the 3D view
// takes the left cell. The coronal and sagittal cells keep even their numbers from the normal
// table: the top and left cells use five numbers between them in either table, split 3 and 2 here
// and 2 and 3 there.
const Placement kVolumeVertAxialPlacements[] = {
    {"m_butXY", "0", {{8, 8, 220, 20}, {8, 8, 904, 20}, {8, 8, 904, 60}}},
    {"m_sliceXY", "1", {{8, 28, 200, 32}, {8, 28, 884, 580}, {8, 68, 844, 500}}},
    {"m_butXZ", "5", {{84, 68, 68, 20}, {312, 616, 296, 20}, {312, 576, 296, 60}}},
    {"m_sliceXZ", "6", {{84, 88, 48, 32}, {312, 636, 276, 276}, {312, 636, 236, 236}}},
    {"m_butZY", "8", {{160, 68, 68, 20}, {616, 616, 296, 20}, {616, 576, 296, 60}}},
    {"m_sliceZY", "9", {{160, 88, 48, 32}, {616, 636, 276, 276}, {616, 636, 236, 236}}},
    {"m_but3D", "3", {{8, 68, 68, 20}, {8, 616, 296, 20}, {8, 576, 296, 60}}},
    {"m_main", "4", {{8, 88, 68, 32}, {8, 636, 296, 276}, {8, 636, 296, 236}}},
    {"m_sliderXY", "2", {{208, 28, 20, 32}, {892, 28, 20, 580}, {852, 68, 60, 500}}},
    {"m_sliderXZ", "7", {{132, 88, 20, 32}, {588, 636, 20, 276}, {548, 636, 60, 236}}},
    {"m_sliderZY", "10", {{208, 88, 20, 32}, {892, 636, 20, 276}, {852, 636, 60, 236}}},
    kVertProgress,
    kVertGrip,
    kVertStatus,
    kVertTabs,
};

// The 3D view stands in the middle cell, between the axial and the sagittal slice. The axial cell
// keeps its boxes, but its numbers rise from 2 to 4 in the normal table to 3 to 5, because the
// slice on top has used 0 to 2.
const Placement kVolumeVertCoronalPlacements[] = {
    {"m_butXY", "3", {{8, 68, 68, 20}, {8, 616, 296, 20}, {8, 576, 296, 60}}},
    {"m_sliceXY", "4", {{8, 88, 48, 32}, {8, 636, 276, 276}, {8, 636, 236, 236}}},
    {"m_butXZ", "0", {{8, 8, 220, 20}, {8, 8, 904, 20}, {8, 8, 904, 60}}},
    {"m_sliceXZ", "1", {{8, 28, 200, 32}, {8, 28, 884, 580}, {8, 68, 844, 500}}},
    {"m_butZY", "8", {{160, 68, 68, 20}, {616, 616, 296, 20}, {616, 576, 296, 60}}},
    {"m_sliceZY", "9", {{160, 88, 48, 32}, {616, 636, 276, 276}, {616, 636, 236, 236}}},
    {"m_but3D", "6", {{84, 68, 68, 20}, {312, 616, 296, 20}, {312, 576, 296, 60}}},
    {"m_main", "7", {{84, 88, 68, 32}, {312, 636, 296, 276}, {312, 636, 296, 236}}},
    {"m_sliderXY", "5", {{56, 88, 20, 32}, {284, 636, 20, 276}, {244, 636, 60, 236}}},
    {"m_sliderXZ", "2", {{208, 28, 20, 32}, {892, 28, 20, 580}, {852, 68, 60, 500}}},
    {"m_sliderZY", "10", {{208, 88, 20, 32}, {892, 636, 20, 276}, {852, 636, 60, 236}}},
    kVertProgress,
    kVertGrip,
    kVertStatus,
    kVertTabs,
};

// The right cell holds the 3D view, 616 + 296 = 912, where the other three upright tables have the
// sagittal slice and its slider, 616 + 276 + 20. The four tables repeat the same cells as plain
// numbers, so a new cell size has to be carried into each of them.
const Placement kVolumeVertSagittalPlacements[] = {
    {"m_butXY", "3", {{8, 68, 68, 20}, {8, 616, 296, 20}, {8, 576, 296, 60}}},
    {"m_sliceXY", "4", {{8, 88, 48, 32}, {8, 636, 276, 276}, {8, 636, 236, 236}}},
    {"m_butXZ", "6", {{84, 68, 68, 20}, {312, 616, 296, 20}, {312, 576, 296, 60}}},
    {"m_sliceXZ", "7", {{84, 88, 48, 32}, {312, 636, 276, 276}, {312, 636, 236, 236}}},
    {"m_butZY", "0", {{8, 8, 220, 20}, {8, 8, 904, 20}, {8, 8, 904, 60}}},
    {"m_sliceZY", "1", {{8, 28, 200, 32}, {8, 28, 884, 580}, {8, 68, 844, 500}}},
    {"m_but3D", "9", {{160, 68, 68, 20}, {616, 616, 296, 20}, {616, 576, 296, 60}}},
    {"m_main", "10", {{160, 88, 68, 32}, {616, 636, 296, 276}, {616, 636, 296, 236}}},
    {"m_sliderXY", "5", {{56, 88, 20, 32}, {284, 636, 20, 276}, {244, 636, 60, 236}}},
    {"m_sliderXZ", "8", {{132, 88, 20, 32}, {588, 636, 20, 276}, {548, 636, 60, 236}}},
    {"m_sliderZY", "2", {{208, 28, 20, 32}, {892, 28, 20, 580}, {852, 68, 60, 500}}},
    kVertProgress,
    kVertGrip,
    kVertStatus,
    kVertTabs,
};

// The pieces from here on are shared by the four editing tables. The list ends eight above the
// Delete button in all three boxes: 56 + 164 = 220 before 228, 56 + 820 = 876 before 884, and 140
// + 660 = 800 before 808. Resizing one means moving the other.
const Placement kEditListLandmarks =
    {"m_listLandmarks", "2", {{8, 56, 76, 164}, {8, 56, 244, 820}, {8, 140, 244, 660}}};
// Its corner gives the sizes of the editing rows in kMainConfigurations: 556 + 16 = 572 by 268 +
// 16 = 284, and 1536 + 16 = 1552 by 924 + 16 = 940.
const Placement kEditPivraResize =
    {"m_pivraResize", "7", {{556, 268, 16, 16}, {1536, 924, 16, 16}, {1536, 924, 16, 16}}};
// The two move buttons have a column of their own between the list and the details. In the second
// box it ends at 260 + 68 = 328 and the details start at 336. In the third box a button is 204
// wide, which pushes the details out to 260 + 204 + 8 = 472.
const Placement kEditButMoveUp = {"m_butMoveUp", "4", {{92, 116, 68, 20}, {260, 420, 68, 20}, {260, 384, 204, 60}}};
// Follows Move Up at a gap of 4 in the first two boxes, 420 + 20 = 440 before 444, and of 8 in the
// third, 384 + 60 = 444 before 452.
const Placement kEditButMoveDown = {"m_butMoveDown", "5", {{92, 140, 68, 20}, {260, 444, 68, 20}, {260, 452, 204, 60}}};
// As wide as the list it stands above, and four clear of it: 32 + 20 = 52 before 56, or 76 + 60 =
// 136 before 140.
const Placement kEditComboPrimitiveType =
    {"m_comboPrimitiveType", "1", {{8, 32, 76, 20}, {8, 32, 244, 20}, {8, 76, 244, 60}}};
const Placement kEditButDelete = {"m_butDelete", "3", {{8, 228, 68, 20}, {8, 884, 68, 20}, {8, 808, 204, 60}}};
// The third box is 56 high and not 60 as on the volume screens. It has to fit between the Delete
// button, which ends at 808 + 60 = 868, and the margin at 932, with a gap of 8 above it.
const Placement kEditTabScans = {"m_tabScans", "13", {{8, 256, 556, 20}, {8, 912, 1536, 20}, {8, 876, 1536, 56}}};

// The strip along the top of the side-by-side fusion layouts: eleven controls at y 8, numbered 0
// to 10 from left to right. A label and the combo it belongs to are 4 apart, here 8 + 44 = 52
// before 56 in the second box.
const Placement kFusionHorzStaticFusionAtlas =
    {"m_staticFusionAtlas", "0", {{8, 8, 24, 20}, {8, 8, 44, 20}, {8, 8, 100, 60}}};
// In the second box the atlas, open and fused combos are 324 wide and the type combo 144. In the
// third all four are 184, because the wider labels and buttons use up the room.
const Placement kFusionHorzComboFusionAtlas =
    {"m_comboFusionAtlas", "1", {{36, 8, 32, 20}, {56, 8, 324, 20}, {112, 8, 184, 60}}};
const Placement kFusionHorzStaticFusionOpen =
    {"m_staticFusionOpen", "2", {{72, 8, 24, 20}, {392, 8, 44, 20}, {308, 8, 108, 60}}};
const Placement kFusionHorzComboFusionOpen =
    {"m_comboFusionOpen", "3", {{100, 8, 32, 20}, {440, 8, 324, 20}, {420, 8, 184, 60}}};
// The two move buttons stand between the open and the fused combo. In the second box they are set
// off by wider gaps than the other groups: 764 to 780 before them, and 872 to 892 after them.
const Placement kFusionHorzButFusionMoveLeft =
    {"m_butFusionMoveLeft", "4", {{136, 8, 20, 20}, {780, 8, 44, 20}, {620, 8, 64, 60}}};
const Placement kFusionHorzButFusionMoveRight =
    {"m_butFusionMoveRight", "5", {{160, 8, 20, 20}, {828, 8, 44, 20}, {692, 8, 64, 60}}};
const Placement kFusionHorzStaticFusionFused =
    {"m_staticFusionFused", "6", {{184, 8, 24, 20}, {892, 8, 44, 20}, {768, 8, 112, 60}}};
const Placement kFusionHorzComboFusionFused =
    {"m_comboFusionFused", "7", {{212, 8, 32, 20}, {940, 8, 324, 20}, {884, 8, 184, 60}}};
const Placement kFusionHorzStaticFusionType =
    {"m_staticFusionType", "8", {{248, 8, 24, 20}, {1272, 8, 44, 20}, {1076, 8, 100, 60}}};
const Placement kFusionHorzComboFusionType =
    {"m_comboFusionType", "9", {{276, 8, 32, 20}, {1320, 8, 144, 20}, {1180, 8, 184, 60}}};
// The strip ends on the right margin in all three boxes: 312 + 24 = 336 of 344, then 1476 + 100
// and 1372 + 204, both 1576 of 1584. There is no slack, so a control made wider has to take its
// room from a neighbour.
const Placement kFusionHorzButFusionSave =
    {"m_butFusionSave", "10", {{312, 8, 24, 20}, {1476, 8, 100, 20}, {1372, 8, 204, 60}}};

// Differs from kVertProgress only in the first box, which is 28 lower: the strip adds its height
// of 20 and a gap of 8 to the small layout. The large layout stays 968 high, so the other two
// boxes are the same.
const Placement kFusionVertProgress = {"m_progress", "11", {{8, 156, 152, 12}, {8, 920, 608, 12}, {8, 880, 608, 12}}};
// The small layout is 188 + 16 = 204 high, against 176 for the upright volume layouts.
const Placement kFusionVertPivraResize =
    {"m_pivraResize", "12", {{220, 188, 16, 16}, {904, 952, 16, 16}, {904, 952, 16, 16}}};
const Placement kFusionVertStaticStatus =
    {"m_staticStatus", "12", {{164, 152, 64, 24}, {620, 916, 292, 24}, {620, 876, 292, 24}}, "7", "9"};
// The same strip in the same order, squeezed into a width of 920. In the small box a label gets
// 12, a combo 24, and neighbours are 4 apart: 8 + 12 = 20, then 24 + 24 = 48, then the next label
// at 52.
const Placement kFusionVertStaticFusionAtlas =
    {"m_staticFusionAtlas", "0", {{8, 8, 12, 20}, {8, 8, 44, 20}, {8, 8, 88, 60}}};
// In the third box labels and combos are all 88 wide, so a pair takes 88 + 4 + 88 = 180 and the
// next label starts at 8 + 180 + 4 = 192.
const Placement kFusionVertComboFusionAtlas =
    {"m_comboFusionAtlas", "1", {{24, 8, 24, 20}, {56, 8, 124, 20}, {100, 8, 88, 60}}};
const Placement kFusionVertStaticFusionOpen =
    {"m_staticFusionOpen", "2", {{52, 8, 12, 20}, {188, 8, 44, 20}, {192, 8, 88, 60}}};
const Placement kFusionVertComboFusionOpen =
    {"m_comboFusionOpen", "3", {{68, 8, 24, 20}, {236, 8, 124, 20}, {284, 8, 88, 60}}};
const Placement kFusionVertButFusionMoveLeft =
    {"m_butFusionMoveLeft", "4", {{96, 8, 12, 20}, {368, 8, 44, 20}, {376, 8, 52, 60}}};
const Placement kFusionVertButFusionMoveRight =
    {"m_butFusionMoveRight", "5", {{112, 8, 12, 20}, {416, 8, 44, 20}, {432, 8, 52, 60}}};
const Placement kFusionVertStaticFusionFused =
    {"m_staticFusionFused", "6", {{128, 8, 12, 20}, {468, 8, 44, 20}, {488, 8, 88, 60}}};
const Placement kFusionVertComboFusionFused =
    {"m_comboFusionFused", "7", {{144, 8, 24, 20}, {516, 8, 124, 20}, {580, 8, 88, 60}}};
const Placement kFusionVertStaticFusionType =
    {"m_staticFusionType", "8", {{172, 8, 12, 20}, {648, 8, 44, 20}, {672, 8, 88, 60}}};
// Narrower than the other three combos in the second box, 108 against 124, so that it ends at 804
// and leaves 8 before the Export button at 812.
const Placement kFusionVertComboFusionType =
    {"m_comboFusionType", "9", {{188, 8, 24, 20}, {696, 8, 108, 20}, {764, 8, 88, 60}}};
// Ends level with the large view below it: 216 + 12 = 228, and 812 + 100 = 856 + 56 = 912.
const Placement kFusionVertButFusionSave =
    {"m_butFusionSave", "10", {{216, 8, 12, 20}, {812, 8, 100, 20}, {856, 8, 56, 60}}};

// To the shared left part this table adds the name and the position of a landmark. The three
// coordinate fields follow each other at an even step: 68 in the first box (352, 420, 488), 104 in
// the second (676, 780, 884) and 152 in the third (964, 1116, 1268). The numbers 8 to 14 alternate
// label and field and end with the units, then come the check box and the 3D view.
const Placement kEditLandmarkPlacements[] = {
    {"m_staticLandmarks", "0", {{8, 8, 556, 20}, {8, 8, 1536, 20}, {8, 8, 1536, 60}}},
    kEditListLandmarks,
    kEditPivraResize,
    kEditButMoveUp,
    kEditButMoveDown,
    {"m_staticLandmarkName", "6", {{168, 56, 144, 20}, {336, 56, 284, 20}, {472, 140, 424, 60}}},
    {"m_editLandmarkName", "7", {{168, 80, 144, 20}, {336, 80, 284, 20}, {472, 208, 424, 60}}},
    {"m_checkLandmarkIsMissing", "15", {{168, 104, 144, 20}, {336, 104, 284, 20}, {472, 276, 424, 60}}},
    kEditComboPrimitiveType,
    kEditButDelete,
    {"m_main", "16", {{168, 128, 396, 120}, {336, 128, 1208, 776}, {472, 340, 1072, 528}}},
    {"m_editX", "9", {{352, 80, 36, 20}, {676, 80, 68, 20}, {964, 208, 88, 60}}},
    {"m_staticX", "8", {{328, 80, 20, 20}, {652, 80, 20, 20}, {916, 208, 44, 60}}},
    {"m_editY", "11", {{420, 80, 36, 20}, {780, 80, 68, 20}, {1116, 208, 88, 60}}},
    {"m_staticY", "10", {{396, 80, 20, 20}, {756, 80, 20, 20}, {1068, 208, 44, 60}}},
    {"m_editZ", "13", {{488, 80, 36, 20}, {884, 80, 68, 20}, {1268, 208, 88, 60}}},
    {"m_staticZ", "12", {{464, 80, 20, 20}, {860, 80, 20, 20}, {1220, 208, 44, 60}}},
    {"m_staticXYZUnits", "14", {{532, 80, 32, 20}, {964, 80, 72, 20}, {1372, 208, 104, 60}}},
    kEditTabScans,
};

// The coordinates make way for a density and a direction. Only one density combo is listed, but
// the label above it is 136 wide in the second box, from 628 to 764, which also spans the two
// combos of the patch table. The label and the first combo thus keep their places when the screen
// changes between curve and patch.
const Placement kEditCurvePlacements[] = {
    {"m_staticLandmarks", "0", {{8, 8, 556, 20}, {8, 8, 1536, 20}, {8, 8, 1536, 60}}},
    kEditListLandmarks,
    kEditPivraResize,
    kEditButMoveUp,
    kEditButMoveDown,
    {"m_staticLandmarkName", "6", {{168, 56, 144, 20}, {336, 56, 284, 20}, {472, 140, 424, 60}}},
    {"m_editLandmarkName", "7", {{168, 80, 144, 20}, {336, 80, 284, 20}, {472, 208, 424, 60}}},
    {"m_checkLandmarkIsMissing", "12", {{168, 104, 144, 20}, {336, 104, 284, 20}, {472, 276, 424, 60}}},
    kEditComboPrimitiveType,
    kEditButDelete,
    {"m_main", "13", {{168, 128, 396, 120}, {336, 128, 1208, 776}, {472, 340, 1072, 528}}},
    {"m_butFlip", "11", {{464, 80, 68, 20}, {772, 80, 68, 20}, {1296, 208, 204, 60}}},
    {"m_staticDirectionLabel", "10", {{464, 56, 100, 20}, {772, 56, 100, 20}, {1296, 140, 248, 60}}},
    {"m_staticDensityLabel", "8", {{320, 56, 136, 20}, {628, 56, 136, 20}, {904, 140, 384, 60}}},
    {"m_comboDensityX", "9", {{320, 80, 56, 20}, {628, 80, 56, 20}, {904, 208, 168, 60}}},
    kEditTabScans,
};

// The label m_staticX of the landmark table stands here between the two density combos: the first
// ends at 628 + 56 = 684, the label runs from 688 to 704, and the second starts at 708. It is one
// control with one caption, so a text set for one configuration is also what the other has. The
// rotate label likewise stands between its two buttons: 772 to 796, 800 to 844 and 848 to 872.
const Placement kEditPatchPlacements[] = {
    {"m_staticLandmarks", "0", {{8, 8, 556, 20}, {8, 8, 1536, 20}, {8, 8, 1536, 60}}},
    kEditListLandmarks,
    kEditPivraResize,
    kEditButMoveUp,
    kEditButMoveDown,
    {"m_staticLandmarkName", "6", {{168, 56, 144, 20}, {336, 56, 284, 20}, {472, 140, 424, 60}}},
    {"m_editLandmarkName", "7", {{168, 80, 144, 20}, {336, 80, 284, 20}, {472, 208, 424, 60}}},
    {"m_checkLandmarkIsMissing", "17", {{168, 104, 144, 20}, {336, 104, 284, 20}, {472, 276, 424, 60}}},
    kEditComboPrimitiveType,
    kEditButDelete,
    {"m_main", "18", {{168, 128, 396, 120}, {336, 128, 1208, 776}, {472, 340, 1072, 528}}},
    {"m_butFlip", "13", {{464, 80, 68, 20}, {772, 80, 68, 20}, {1296, 208, 204, 60}}},
    {"m_butRotateLeft", "14", {{464, 104, 24, 20}, {772, 104, 24, 20}, {1296, 276, 60, 60}}},
    {"m_staticRotateLabel", "15", {{492, 104, 44, 20}, {800, 104, 44, 20}, {1360, 276, 116, 60}}},
    {"m_butRotateRight", "16", {{540, 104, 24, 20}, {848, 104, 24, 20}, {1480, 276, 60, 60}}},
    {"m_staticDirectionLabel", "12", {{464, 56, 100, 20}, {772, 56, 100, 20}, {1296, 140, 248, 60}}},
    {"m_staticDensityLabel", "8", {{320, 56, 136, 20}, {628, 56, 136, 20}, {904, 140, 384, 60}}},
    {"m_comboDensityX", "9", {{320, 80, 56, 20}, {628, 80, 56, 20}, {904, 208, 168, 60}}},
    {"m_comboDensityY", "11", {{400, 80, 56, 20}, {708, 80, 56, 20}, {1120, 208, 168, 60}}},
    {"m_staticX", "10", {{380, 84, 16, 20}, {688, 84, 16, 20}, {1080, 212, 36, 60}}},
    kEditTabScans,
};

// A length or angle has a value to show and no name to edit. Its caption and read-only field are
// controls of their own, in the very boxes that the name label and name field have in the other
// three editing tables. The 3D view has the same boxes in all four, so it stays put when another
// kind of primitive is shown.
const Placement kEditLengthOrAnglePlacements[] = {
    {"m_staticLandmarks", "0", {{8, 8, 556, 20}, {8, 8, 1536, 20}, {8, 8, 944, 60}}},
    kEditListLandmarks,
    {"m_pivraResize", "18", {{556, 268, 16, 16}, {944, 436, 16, 16}, {944, 436, 16, 16}}},
    kEditButMoveUp,
    kEditButMoveDown,
    {"m_staticLandmarkNameLA", "6", {{168, 56, 144, 20}, {336, 56, 284, 20}, {472, 140, 424, 60}}},
    {"m_editLengthOrAngleValue", "7", {{168, 80, 144, 20}, {336, 80, 284, 20}, {472, 208, 424, 60}}},
    kEditComboPrimitiveType,
    kEditButDelete,
    {"m_main", "8", {{168, 128, 396, 120}, {336, 128, 1208, 776}, {472, 340, 1072, 528}}},
    kEditPivraResize,
    kEditTabScans,
};

// Two halves side by side: the surface from 8 to 764 and the landmarks from 780 to 1536. Both end
// in a preview of 756 x 608 in the second box, the 3D view at the left and a text field at the
// right. The progress bar and status text lie in the left half, right under the surface's export
// button. The rows are not sorted by number: apart from the grip and the tab line, 0 to 12 lead
// through the left half and 13 to 24 through the right.
const Placement kExportPlacements[] = {
    {"m_comboLandmarkExportFormats", "15", {{224, 96, 84, 20}, {780, 96, 244, 20}, {780, 164, 392, 60}}},
    {"m_pivraResize", "4", {{412, 344, 16, 16}, {1528, 908, 16, 16}, {1528, 908, 16, 16}}},
    {"m_staticLandmarkExportFormat", "14", {{224, 72, 84, 20}, {780, 72, 244, 20}, {780, 96, 392, 60}}},
    {"m_butLandmarkExport", "22", {{224, 204, 116, 20}, {780, 204, 116, 20}, {780, 440, 348, 60}}},
    {"m_staticLandmarkExportPreview", "23", {{224, 256, 196, 20}, {780, 256, 756, 20}, {780, 572, 756, 60}}},
    {"m_editLandmarkExportPreview", "24", {{224, 280, 196, 44}, {780, 280, 756, 608}, {780, 640, 756, 212}}},
    {"m_comboSurfaceExportFormats", "2", {{8, 96, 84, 20}, {8, 96, 132, 20}, {8, 164, 328, 60}}},
    {"m_staticSurfaceExportFormat", "1", {{8, 72, 84, 20}, {8, 72, 132, 20}, {8, 96, 328, 60}}},
    {"m_comboSurfaceToExport", "6", {{8, 148, 196, 20}, {8, 148, 320, 20}, {8, 300, 664, 60}}},
    {"m_staticChooseSurfaceExport", "5", {{8, 124, 196, 20}, {8, 124, 320, 20}, {8, 232, 664, 60}}},
    {"m_comboSurfaceExportUnits", "4", {{100, 96, 104, 20}, {148, 96, 180, 20}, {344, 164, 328, 60}}},
    {"m_staticSurfaceExportUnits", "3", {{100, 72, 104, 20}, {148, 72, 180, 20}, {344, 96, 328, 60}}},
    {"m_butSurfaceExport", "10", {{8, 204, 116, 20}, {8, 204, 116, 20}, {8, 440, 348, 60}}},
    {"m_main", "12", {{8, 280, 196, 44}, {8, 280, 756, 608}, {8, 640, 756, 212}}},
    {"m_staticSurfaceExportLarge", "0", {{8, 8, 196, 60}, {8, 8, 756, 60}, {8, 8, 756, 80}}, "27", "36"},
    {"m_staticLandmarkExportLarge", "13", {{224, 8, 196, 60}, {780, 8, 756, 60}, {780, 8, 756, 80}}, "27", "36"},
    {"m_staticSurfaceExportPreview", "11", {{8, 256, 196, 20}, {8, 256, 756, 20}, {8, 572, 756, 60}}},
    {"m_staticLandmarkExportUnits", "16", {{316, 72, 104, 20}, {1032, 72, 180, 20}, {1180, 96, 328, 60}}},
    {"m_comboLandmarkExportUnits", "17", {{316, 96, 104, 20}, {1032, 96, 180, 20}, {1180, 164, 328, 60}}},
    {"m_checkAllowDuplicates", "18", {{224, 124, 196, 20}, {780, 124, 432, 20}, {780, 232, 728, 60}}},
    {"m_progress", "11", {{8, 228, 132, 20}, {8, 228, 468, 20}, {8, 504, 568, 60}}},
    {"m_staticStatus", "12", {{144, 228, 60, 20}, {480, 228, 284, 20}, {580, 504, 184, 60}}, "7", "9"},
    {"m_tabScans", "13", {{8, 332, 412, 20}, {8, 896, 1528, 20}, {8, 860, 1528, 56}}},
};

// The side-by-side volume layout pushed down by the strip, without a tab line. The slice cells of
// the first and third box are moved by 28 and 68, the strip's height plus a gap of 8, and 968 + 68
// = 1036 is the new height. The strip needs only 28 in the second box, so the 40 left over go to
// the slices, as 12, 12 and 16: 276 becomes 288, 288 and 292. The column widens by 12 as well. The
// views are numbered from 11, after the strip's 0 to 10.
const Placement kFusionHorzNormalPlacements[] = {
    {"m_butXY", "11", {{8, 36, 68, 20}, {8, 36, 308, 20}, {8, 76, 296, 60}}},
    {"m_sliceXY", "12", {{8, 56, 48, 32}, {8, 56, 288, 288}, {8, 136, 236, 224}}},
    {"m_butXZ", "14", {{8, 96, 68, 20}, {8, 352, 308, 20}, {8, 368, 296, 60}}},
    {"m_sliceXZ", "15", {{8, 116, 48, 32}, {8, 372, 288, 288}, {8, 428, 236, 224}}},
    {"m_butZY", "17", {{8, 156, 68, 20}, {8, 668, 308, 20}, {8, 660, 296, 60}}},
    {"m_sliceZY", "18", {{8, 176, 48, 32}, {8, 688, 288, 292}, {8, 720, 236, 220}}},
    {"m_but3D", "20", {{84, 36, 252, 20}, {324, 36, 1252, 20}, {312, 76, 1264, 60}}},
    {"m_main", "21", {{84, 56, 252, 152}, {324, 56, 1252, 924}, {312, 136, 1264, 804}}},
    {"m_sliderXY", "13", {{56, 56, 20, 32}, {296, 56, 20, 288}, {244, 136, 60, 224}}},
    {"m_sliderXZ", "16", {{56, 116, 20, 32}, {296, 372, 20, 288}, {244, 428, 60, 224}}},
    {"m_sliderZY", "19", {{56, 176, 20, 32}, {296, 688, 20, 292}, {244, 720, 60, 220}}},
    {"m_progress", "22", {{8, 216, 224, 12}, {8, 988, 1056, 12}, {8, 948, 1056, 12}}},
    {"m_pivraResize", "25", {{328, 248, 16, 16}, {1568, 1020, 16, 16}, {1568, 1020, 16, 16}}},
    {"m_staticStatus", "23", {{232, 212, 104, 24}, {1068, 984, 508, 24}, {1068, 944, 508, 24}}, "7", "9"},
    kFusionHorzStaticFusionAtlas,
    kFusionHorzComboFusionAtlas,
    kFusionHorzStaticFusionOpen,
    kFusionHorzComboFusionOpen,
    kFusionHorzButFusionMoveLeft,
    kFusionHorzButFusionMoveRight,
    kFusionHorzStaticFusionFused,
    kFusionHorzComboFusionFused,
    kFusionHorzStaticFusionType,
    kFusionHorzComboFusionType,
    kFusionHorzButFusionSave,
};

// The swap of kVolumeHorzAxialPlacements in the taller frame. The large cell is 1232 + 20 = 1252
// wide in the second box and 1204 + 60 = 1264 in the third, because the left column is 308 wide in
// the one and 296 in the other. The 3D view takes that full width in the top left cell.
const Placement kFusionHorzAxialPlacements[] = {
    {"m_butXY", "8", {{84, 36, 252, 20}, {324, 36, 1252, 20}, {312, 76, 1264, 60}}},
    {"m_sliceXY", "9", {{84, 56, 232, 152}, {324, 56, 1232, 924}, {312, 136, 1204, 804}}},
    {"m_butXZ", "2", {{8, 96, 68, 20}, {8, 352, 308, 20}, {8, 368, 296, 60}}},
    {"m_sliceXZ", "3", {{8, 116, 48, 32}, {8, 372, 288, 288}, {8, 428, 236, 224}}},
    {"m_butZY", "5", {{8, 156, 68, 20}, {8, 668, 308, 20}, {8, 660, 296, 60}}},
    {"m_sliceZY", "6", {{8, 176, 48, 32}, {8, 688, 288, 292}, {8, 720, 236, 220}}},
    {"m_but3D", "0", {{8, 36, 68, 20}, {8, 36, 308, 20}, {8, 76, 296, 60}}},
    {"m_main", "1", {{8, 56, 68, 36}, {8, 56, 308, 288}, {8, 136, 296, 224}}},
    {"m_sliderXY", "10", {{316, 56, 20, 152}, {1556, 56, 20, 924}, {1516, 136, 60, 804}}},
    {"m_sliderXZ", "4", {{56, 116, 20, 32}, {296, 372, 20, 288}, {244, 428, 60, 224}}},
    {"m_sliderZY", "7", {{56, 176, 20, 32}, {296, 688, 20, 292}, {244, 720, 60, 220}}},
    {"m_progress", "11", {{8, 216, 224, 12}, {8, 988, 1056, 12}, {8, 948, 1056, 12}}},
    {"m_pivraResize", "1", {{328, 248, 16, 16}, {1568, 1020, 16, 16}, {1568, 1020, 16, 16}}},
    {"m_staticStatus", "12", {{232, 212, 104, 24}, {1068, 984, 508, 24}, {1068, 944, 508, 24}}, "7", "9"},
    kFusionHorzStaticFusionAtlas,
    kFusionHorzComboFusionAtlas,
    kFusionHorzStaticFusionOpen,
    kFusionHorzComboFusionOpen,
    kFusionHorzButFusionMoveLeft,
    kFusionHorzButFusionMoveRight,
    kFusionHorzStaticFusionFused,
    kFusionHorzComboFusionFused,
    kFusionHorzStaticFusionType,
    kFusionHorzComboFusionType,
    kFusionHorzButFusionSave,
};

// The 3D view has the middle cell, from 372 to 660 in the second box and 428 to 652 in the third,
// which is where the normal table puts the coronal slice. The enlarged slice ends at 324 + 1232 =
// 1556, the left edge of its slider.
const Placement kFusionHorzCoronalPlacements[] = {
    {"m_butXY", "0", {{8, 36, 68, 20}, {8, 36, 308, 20}, {8, 76, 296, 60}}},
    {"m_sliceXY", "1", {{8, 56, 48, 32}, {8, 56, 288, 288}, {8, 136, 236, 224}}},
    {"m_butXZ", "8", {{84, 36, 252, 20}, {324, 36, 1252, 20}, {312, 76, 1264, 60}}},
    {"m_sliceXZ", "9", {{84, 56, 232, 152}, {324, 56, 1232, 924}, {312, 136, 1204, 804}}},
    {"m_butZY", "5", {{8, 156, 68, 20}, {8, 668, 308, 20}, {8, 660, 296, 60}}},
    {"m_sliceZY", "6", {{8, 176, 48, 32}, {8, 688, 288, 292}, {8, 720, 236, 220}}},
    {"m_but3D", "3", {{8, 96, 68, 20}, {8, 352, 308, 20}, {8, 368, 296, 60}}},
    {"m_main", "4", {{8, 116, 68, 32}, {8, 372, 308, 288}, {8, 428, 296, 224}}},
    {"m_sliderXY", "2", {{56, 56, 20, 32}, {296, 56, 20, 288}, {244, 136, 60, 224}}},
    {"m_sliderXZ", "10", {{316, 56, 20, 152}, {1556, 96, 20, 884}, {1516, 136, 60, 804}}},
    {"m_sliderZY", "7", {{56, 176, 20, 32}, {296, 688, 20, 292}, {244, 720, 60, 220}}},
    {"m_progress", "11", {{8, 216, 224, 12}, {8, 988, 1056, 12}, {8, 948, 1056, 12}}},
    {"m_pivraResize", "0", {{328, 248, 16, 16}, {1568, 1020, 16, 16}, {1568, 1020, 16, 16}}},
    {"m_staticStatus", "12", {{232, 212, 104, 24}, {1068, 984, 508, 24}, {1068, 944, 508, 24}}, "7", "9"},
    kFusionHorzStaticFusionAtlas,
    kFusionHorzComboFusionAtlas,
    kFusionHorzStaticFusionOpen,
    kFusionHorzComboFusionOpen,
    kFusionHorzButFusionMoveLeft,
    kFusionHorzButFusionMoveRight,
    kFusionHorzStaticFusionFused,
    kFusionHorzComboFusionFused,
    kFusionHorzStaticFusionType,
    kFusionHorzComboFusionType,
    kFusionHorzButFusionSave,
};

// The 3D view in the bottom cell ends level with the enlarged slice in all three boxes: 176 + 32 =
// 56 + 152 = 208, 688 + 292 = 56 + 924 = 980, and 720 + 220 = 136 + 804 = 940.
const Placement kFusionHorzSagittalPlacements[] = {
    {"m_butXY", "0", {{8, 36, 68, 20}, {8, 36, 308, 20}, {8, 76, 296, 60}}},
    {"m_sliceXY", "1", {{8, 56, 48, 32}, {8, 56, 288, 288}, {8, 136, 236, 224}}},
    {"m_butXZ", "3", {{8, 96, 68, 20}, {8, 352, 308, 20}, {8, 368, 296, 60}}},
    {"m_sliceXZ", "4", {{8, 116, 48, 32}, {8, 372, 288, 288}, {8, 428, 236, 224}}},
    {"m_butZY", "8", {{84, 36, 252, 20}, {324, 36, 1252, 20}, {312, 76, 1264, 60}}},
    {"m_sliceZY", "9", {{84, 56, 232, 152}, {324, 56, 1232, 924}, {312, 136, 1204, 804}}},
    {"m_but3D", "6", {{8, 156, 68, 20}, {8, 668, 308, 20}, {8, 660, 296, 60}}},
    {"m_main", "7", {{8, 176, 68, 32}, {8, 688, 308, 292}, {8, 720, 296, 220}}},
    {"m_sliderXY", "2", {{56, 56, 20, 32}, {296, 56, 20, 288}, {244, 136, 60, 224}}},
    {"m_sliderXZ", "5", {{56, 116, 20, 32}, {296, 372, 20, 288}, {244, 428, 60, 224}}},
    {"m_sliderZY", "10", {{316, 56, 20, 152}, {1556, 96, 20, 884}, {1516, 136, 60, 804}}},
    {"m_progress", "11", {{8, 216, 224, 12}, {8, 988, 1056, 12}, {8, 948, 1056, 12}}},
    {"m_pivraResize", "12", {{328, 248, 16, 16}, {1568, 1020, 16, 16}, {1568, 1020, 16, 16}}},
    {"m_staticStatus", "12", {{232, 212, 104, 24}, {1068, 984, 508, 24}, {1068, 944, 508, 24}}, "7", "9"},
    kFusionHorzStaticFusionAtlas,
    kFusionHorzComboFusionAtlas,
    kFusionHorzStaticFusionOpen,
    kFusionHorzComboFusionOpen,
    kFusionHorzButFusionMoveLeft,
    kFusionHorzButFusionMoveRight,
    kFusionHorzStaticFusionFused,
    kFusionHorzComboFusionFused,
    kFusionHorzStaticFusionType,
    kFusionHorzComboFusionType,
    kFusionHorzButFusionSave,
};

// The large size stays 920 x 968, so the strip is taken out of the top view alone: 580 - 28 = 552
// in the second box and 500 - 68 = 432 in the third. The row of slices stays at 616 and 576, as in
// the volume table. The small layout grows by 28 instead, and its views keep their height of 32.
const Placement kFusionVertNormalPlacements[] = {
    {"m_butXY", "2", {{8, 96, 68, 20}, {8, 616, 296, 20}, {8, 576, 296, 60}}},
    {"m_sliceXY", "3", {{8, 116, 48, 32}, {8, 636, 276, 276}, {8, 636, 236, 236}}},
    {"m_butXZ", "5", {{84, 96, 68, 20}, {312, 616, 296, 20}, {312, 576, 296, 60}}},
    {"m_sliceXZ", "6", {{84, 116, 48, 32}, {312, 636, 276, 276}, {312, 636, 236, 236}}},
    {"m_butZY", "8", {{160, 96, 68, 20}, {616, 616, 296, 20}, {616, 576, 296, 60}}},
    {"m_sliceZY", "9", {{160, 116, 48, 32}, {616, 636, 276, 276}, {616, 636, 236, 236}}},
    {"m_but3D", "0", {{8, 36, 220, 20}, {8, 36, 904, 20}, {8, 76, 904, 60}}},
    {"m_main", "1", {{8, 56, 220, 32}, {8, 56, 904, 552}, {8, 136, 904, 432}}},
    {"m_sliderXY", "4", {{56, 116, 20, 32}, {284, 636, 20, 276}, {244, 636, 60, 236}}},
    {"m_sliderXZ", "7", {{132, 116, 20, 32}, {588, 636, 20, 276}, {548, 636, 60, 236}}},
    {"m_sliderZY", "10", {{208, 116, 20, 32}, {892, 636, 20, 276}, {852, 636, 60, 236}}},
    kFusionVertProgress,
    kFusionVertPivraResize,
    kFusionVertStaticStatus,
    kFusionVertStaticFusionAtlas,
    kFusionVertComboFusionAtlas,
    kFusionVertStaticFusionOpen,
    kFusionVertComboFusionOpen,
    kFusionVertButFusionMoveLeft,
    kFusionVertButFusionMoveRight,
    kFusionVertStaticFusionFused,
    kFusionVertComboFusionFused,
    kFusionVertStaticFusionType,
    kFusionVertComboFusionType,
    kFusionVertButFusionSave,
};

// The axial slice on top ends at 56 + 552 = 608 or 136 + 432 = 568, eight above the row at 616 or
// 576. A taller strip would therefore have to shorten the slice and its slider as well as move
// them down.
const Placement kFusionVertAxialPlacements[] = {
    {"m_butXY", "0", {{8, 36, 220, 20}, {8, 36, 904, 20}, {8, 76, 904, 60}}},
    {"m_sliceXY", "1", {{8, 56, 200, 32}, {8, 56, 884, 552}, {8, 136, 844, 432}}},
    {"m_butXZ", "5", {{84, 96, 68, 20}, {312, 616, 296, 20}, {312, 576, 296, 60}}},
    {"m_sliceXZ", "6", {{84, 116, 48, 32}, {312, 636, 276, 276}, {312, 636, 236, 236}}},
    {"m_butZY", "8", {{160, 96, 68, 20}, {616, 616, 296, 20}, {616, 576, 296, 60}}},
    {"m_sliceZY", "9", {{160, 116, 48, 32}, {616, 636, 276, 276}, {616, 636, 236, 236}}},
    {"m_but3D", "3", {{8, 96, 68, 20}, {8, 616, 296, 20}, {8, 576, 296, 60}}},
    {"m_main", "4", {{8, 116, 68, 32}, {8, 636, 296, 276}, {8, 636, 296, 236}}},
    {"m_sliderXY", "2", {{208, 56, 20, 32}, {892, 56, 20, 552}, {852, 136, 60, 432}}},
    {"m_sliderXZ", "7", {{132, 116, 20, 32}, {588, 636, 20, 276}, {548, 636, 60, 236}}},
    {"m_sliderZY", "10", {{208, 116, 20, 32}, {892, 636, 20, 276}, {852, 636, 60, 236}}},
    kFusionVertProgress,
    kFusionVertPivraResize,
    kFusionVertStaticStatus,
    kFusionVertStaticFusionAtlas,
    kFusionVertComboFusionAtlas,
    kFusionVertStaticFusionOpen,
    kFusionVertComboFusionOpen,
    kFusionVertButFusionMoveLeft,
    kFusionVertButFusionMoveRight,
    kFusionVertStaticFusionFused,
    kFusionVertComboFusionFused,
    kFusionVertStaticFusionType,
    kFusionVertComboFusionType,
    kFusionVertButFusionSave,
};

// Against kVolumeVertCoronalPlacements the small view boxes are all 28 lower, and of the large
// ones only those of the top cell differ. The lower row is the same in both tables, so a change to
// it belongs in both.
const Placement kFusionVertCoronalPlacements[] = {
    {"m_butXY", "3", {{8, 96, 68, 20}, {8, 616, 296, 20}, {8, 576, 296, 60}}},
    {"m_sliceXY", "4", {{8, 116, 48, 32}, {8, 636, 276, 276}, {8, 636, 236, 236}}},
    {"m_butXZ", "0", {{8, 36, 220, 20}, {8, 36, 904, 20}, {8, 76, 904, 60}}},
    {"m_sliceXZ", "1", {{8, 56, 200, 32}, {8, 56, 884, 552}, {8, 136, 844, 432}}},
    {"m_butZY", "8", {{160, 96, 68, 20}, {616, 616, 296, 20}, {616, 576, 296, 60}}},
    {"m_sliceZY", "9", {{160, 116, 48, 32}, {616, 636, 276, 276}, {616, 636, 236, 236}}},
    {"m_but3D", "6", {{84, 96, 68, 20}, {312, 616, 296, 20}, {312, 576, 296, 60}}},
    {"m_main", "7", {{84, 116, 68, 32}, {312, 636, 296, 276}, {312, 636, 296, 236}}},
    {"m_sliderXY", "5", {{56, 116, 20, 32}, {284, 636, 20, 276}, {244, 636, 60, 236}}},
    {"m_sliderXZ", "2", {{208, 56, 20, 32}, {892, 56, 20, 552}, {852, 136, 60, 432}}},
    {"m_sliderZY", "10", {{208, 116, 20, 32}, {892, 636, 20, 276}, {852, 636, 60, 236}}},
    kFusionVertProgress,
    kFusionVertPivraResize,
    kFusionVertStaticStatus,
    kFusionVertStaticFusionAtlas,
    kFusionVertComboFusionAtlas,
    kFusionVertStaticFusionOpen,
    kFusionVertComboFusionOpen,
    kFusionVertButFusionMoveLeft,
    kFusionVertButFusionMoveRight,
    kFusionVertStaticFusionFused,
    kFusionVertComboFusionFused,
    kFusionVertStaticFusionType,
    kFusionVertComboFusionType,
    kFusionVertButFusionSave,
};

// The eleven rows of the views are what sets the four upright fusion tables apart. The bottom line
// and the strip that follow are the same named placements in each, so an edit to one of those
// reaches all four tables at once.
const Placement kFusionVertSagittalPlacements[] = {
    {"m_butXY", "3", {{8, 96, 68, 20}, {8, 616, 296, 20}, {8, 576, 296, 60}}},
    {"m_sliceXY", "4", {{8, 116, 48, 32}, {8, 636, 276, 276}, {8, 636, 236, 236}}},
    {"m_butXZ", "6", {{84, 96, 68, 20}, {312, 616, 296, 20}, {312, 576, 296, 60}}},
    {"m_sliceXZ", "7", {{84, 116, 48, 32}, {312, 636, 276, 276}, {312, 636, 236, 236}}},
    {"m_butZY", "0", {{8, 36, 220, 20}, {8, 36, 904, 20}, {8, 76, 904, 60}}},
    {"m_sliceZY", "1", {{8, 56, 200, 32}, {8, 56, 884, 552}, {8, 136, 844, 432}}},
    {"m_but3D", "9", {{160, 96, 68, 20}, {616, 616, 296, 20}, {616, 576, 296, 60}}},
    {"m_main", "10", {{160, 116, 68, 32}, {616, 636, 296, 276}, {616, 636, 296, 236}}},
    {"m_sliderXY", "5", {{56, 116, 20, 32}, {284, 636, 20, 276}, {244, 636, 60, 236}}},
    {"m_sliderXZ", "8", {{132, 116, 20, 32}, {588, 636, 20, 276}, {548, 636, 60, 236}}},
    {"m_sliderZY", "2", {{208, 56, 20, 32}, {892, 56, 20, 552}, {852, 136, 60, 432}}},
    kFusionVertProgress,
    kFusionVertPivraResize,
    kFusionVertStaticStatus,
    kFusionVertStaticFusionAtlas,
    kFusionVertComboFusionAtlas,
    kFusionVertStaticFusionOpen,
    kFusionVertComboFusionOpen,
    kFusionVertButFusionMoveLeft,
    kFusionVertButFusionMoveRight,
    kFusionVertStaticFusionFused,
    kFusionVertComboFusionFused,
    kFusionVertStaticFusionType,
    kFusionVertComboFusionType,
    kFusionVertButFusionSave,
};


// The embedded acquisition screen takes the whole area.
const Placement kAcquisitionPlacements[] = {
    {"m_pAcquisitionWorkflow", "0", {{0, 0, 188, 136}, {0, 0, 452, 348}, {0, 0, 452, 348}}},
};

// A row gives the name, the small and the large reference size, and a table with its length. The
// first box of a placement is meant for the small size and the other two for the large one. The
// acquisition row shows this most plainly, as its single child fills 188 x 136 and 452 x 348
// completely. The array is named twice in a row, once for the pointer and once for std::size, so a
// copied row needs both changed.
const ConfigurationTable kMainConfigurations[] = {
    {"VolumeHorzNormal", Vector2D<float>(160, 236), Vector2D<float>(1584, 968), kVolumeHorzNormalPlacements, std::size(kVolumeHorzNormalPlacements)},
    {"VolumeHorzAxial", Vector2D<float>(160, 236), Vector2D<float>(1584, 968), kVolumeHorzAxialPlacements, std::size(kVolumeHorzAxialPlacements)},
    {"VolumeHorzCoronal", Vector2D<float>(160, 236), Vector2D<float>(1584, 968), kVolumeHorzCoronalPlacements, std::size(kVolumeHorzCoronalPlacements)},
    {"VolumeHorzSagittal", Vector2D<float>(160, 236), Vector2D<float>(1584, 968), kVolumeHorzSagittalPlacements, std::size(kVolumeHorzSagittalPlacements)},
    {"VolumeVertNormal", Vector2D<float>(236, 176), Vector2D<float>(920, 968), kVolumeVertNormalPlacements, std::size(kVolumeVertNormalPlacements)},
    {"VolumeVertAxial", Vector2D<float>(236, 176), Vector2D<float>(920, 968), kVolumeVertAxialPlacements, std::size(kVolumeVertAxialPlacements)},
    {"VolumeVertCoronal", Vector2D<float>(236, 176), Vector2D<float>(920, 968), kVolumeVertCoronalPlacements, std::size(kVolumeVertCoronalPlacements)},
    {"VolumeVertSagittal", Vector2D<float>(236, 176), Vector2D<float>(920, 968), kVolumeVertSagittalPlacements, std::size(kVolumeVertSagittalPlacements)},
    {"EditLandmark", Vector2D<float>(572, 284), Vector2D<float>(1552, 940), kEditLandmarkPlacements, std::size(kEditLandmarkPlacements)},
    {"EditCurve", Vector2D<float>(572, 284), Vector2D<float>(1552, 940), kEditCurvePlacements, std::size(kEditCurvePlacements)},
    {"EditPatch", Vector2D<float>(572, 284), Vector2D<float>(1552, 940), kEditPatchPlacements, std::size(kEditPatchPlacements)},
    {"EditLengthOrAngle", Vector2D<float>(572, 284), Vector2D<float>(1552, 940), kEditLengthOrAnglePlacements, std::size(kEditLengthOrAnglePlacements)},
    {"Export", Vector2D<float>(428, 360), Vector2D<float>(1544, 924), kExportPlacements, std::size(kExportPlacements)},
    {"Acquisition", Vector2D<float>(188, 136), Vector2D<float>(452, 348), kAcquisitionPlacements,
     std::size(kAcquisitionPlacements)},
    {"FusionHorzNormal", Vector2D<float>(344, 264), Vector2D<float>(1584, 1036), kFusionHorzNormalPlacements, std::size(kFusionHorzNormalPlacements)},
    {"FusionHorzAxial", Vector2D<float>(344, 264), Vector2D<float>(1584, 1036), kFusionHorzAxialPlacements, std::size(kFusionHorzAxialPlacements)},
    {"FusionHorzCoronal", Vector2D<float>(344, 264), Vector2D<float>(1584, 1036), kFusionHorzCoronalPlacements, std::size(kFusionHorzCoronalPlacements)},
    {"FusionHorzSagittal", Vector2D<float>(344, 264), Vector2D<float>(1584, 1036), kFusionHorzSagittalPlacements, std::size(kFusionHorzSagittalPlacements)},
    {"FusionVertNormal", Vector2D<float>(236, 204), Vector2D<float>(920, 968), kFusionVertNormalPlacements, std::size(kFusionVertNormalPlacements)},
    {"FusionVertAxial", Vector2D<float>(236, 204), Vector2D<float>(920, 968), kFusionVertAxialPlacements, std::size(kFusionVertAxialPlacements)},
    {"FusionVertCoronal", Vector2D<float>(236, 204), Vector2D<float>(920, 968), kFusionVertCoronalPlacements, std::size(kFusionVertCoronalPlacements)},
    {"FusionVertSagittal", Vector2D<float>(236, 204), Vector2D<float>(920, 968), kFusionVertSagittalPlacements, std::size(kFusionVertSagittalPlacements)},
};

// There are 22 rows: eight for volumes, four for editing, one each for export and acquisition, and
// eight for fusion. The constructor hands the constant to the base before a table is looked at, so
// a row added or dropped without changing the constant stops the build here.
static_assert(std::size(kMainConfigurations) == MainWorkflowBase::kNumberOfConfigurations);

}  // namespace

// The slices get 0, 1 and 2 in the order axial, coronal, sagittal, going by the captions that
// BuildLayout gives their buttons. The configuration names use the same words, so
// "VolumeHorzAxial" enlarges m_sliceXY, "VolumeHorzCoronal" m_sliceXZ and "VolumeHorzSagittal"
// m_sliceZY.
MainWorkflowBase::MainWorkflowBase()
    : GeneratedWorkflowBase(SelectionSet_MainWorkflowBase::ActiveConfiguration(), kNumberOfConfigurations),
      m_sliceXY(0),
      m_sliceXZ(1),
      m_sliceZY(2)
{
}

MainWorkflowBase::~MainWorkflowBase() = default;

// Null means that this class brings no acquisition workflow of its own. BuildLayout asks for it
// through the child entry below.
Tessarin::Workflow::IWorkflow* MainWorkflowBase::GetAcquisitionWorkflow()
{
    return nullptr;
}

// Pairs each name with its control and start values, and leaves creating and placing to
// BuildFromTables. All names used in the tables occur in members, except that of the acquisition
// workflow, which is a child. Captions and styles are given here and not in the tables, so they do
// not depend on the configuration. The single m_main, for instance, is the large view, a small
// cell, the picture beside the landmark list or the surface preview, depending on the table.
bool MainWorkflowBase::BuildLayout(Tessarin::UI::IWindow* parent)
{
    // In creation order: by kind, and within a kind by name.
    const Tessarin::UI::LayoutMember members[] = {
        {"m_but3D", m_but3D, "3D"},
        {"m_butDelete", m_butDelete, "Delete"},
        {"m_butFlip", m_butFlip, "Flip"},
        {"m_butFusionMoveLeft", m_butFusionMoveLeft, "<<"},
        {"m_butFusionMoveRight", m_butFusionMoveRight, ">>"},
        {"m_butFusionSave", m_butFusionSave, "Export"},
        {"m_butLandmarkExport", m_butLandmarkExport, "Export Landmarks"},
        {"m_butMoveDown", m_butMoveDown, "Move Down"},
        {"m_butMoveUp", m_butMoveUp, "Move Up"},
        {"m_butRotateLeft", m_butRotateLeft, "<"},
        {"m_butRotateRight", m_butRotateRight, ">"},
        {"m_butSurfaceExport", m_butSurfaceExport, "Export Surface"},
        {"m_butXY", m_butXY, "Axial"},
        {"m_butXZ", m_butXZ, "Coronal"},
        {"m_butZY", m_butZY, "Sagittal"},
        {"m_checkAllowDuplicates", m_checkAllowDuplicates, "Allow duplicates", 1},
        {"m_checkLandmarkIsMissing", m_checkLandmarkIsMissing, "Mark as \"missing\" data", 1},
        {"m_comboDensityX", m_comboDensityX},
        {"m_comboDensityY", m_comboDensityY},
        {"m_comboFusionAtlas", m_comboFusionAtlas},
        {"m_comboFusionFused", m_comboFusionFused},
        {"m_comboFusionOpen", m_comboFusionOpen},
        {"m_comboFusionType", m_comboFusionType},
        {"m_comboLandmarkExportFormats", m_comboLandmarkExportFormats},
        {"m_comboLandmarkExportUnits", m_comboLandmarkExportUnits},
        {"m_comboPrimitiveType", m_comboPrimitiveType},
        {"m_comboSurfaceExportFormats", m_comboSurfaceExportFormats},
        {"m_comboSurfaceExportUnits", m_comboSurfaceExportUnits},
        {"m_comboSurfaceToExport", m_comboSurfaceToExport},
        {"m_editLandmarkExportPreview", m_editLandmarkExportPreview, kEditPreviewStyle},
        {"m_editLandmarkName", m_editLandmarkName, kEditPlain},
        {"m_editLengthOrAngleValue", m_editLengthOrAngleValue, IControl::kEditReadOnly},
        {"m_editX", m_editX, kEditPlain},
        {"m_editY", m_editY, kEditPlain},
        {"m_editZ", m_editZ, kEditPlain},
        {"m_listLandmarks", m_listLandmarks, true},
        {"m_main", m_main, kSunkenView},
        {"m_progress", m_progress},
        {"m_pivraResize", m_pivraResize},
        {"m_sliceXY", m_sliceXY, kSunkenView},
        {"m_sliceXZ", m_sliceXZ, kSunkenView},
        {"m_sliceZY", m_sliceZY, kSunkenView},
        {"m_sliderXY", m_sliderXY, true, false},
        {"m_sliderXZ", m_sliderXZ, true, false},
        {"m_sliderZY", m_sliderZY, true, false},
        {"m_staticChooseSurfaceExport", m_staticChooseSurfaceExport, "Surface to export:"},
        {"m_staticDensityLabel", m_staticDensityLabel, "Semi-landmark Density"},
        {"m_staticDirectionLabel", m_staticDirectionLabel, "Direction:"},
        {"m_staticFusionAtlas", m_staticFusionAtlas, "Atlas:"},
        {"m_staticFusionFused", m_staticFusionFused, "Fused:"},
        {"m_staticFusionOpen", m_staticFusionOpen, "Open:"},
        {"m_staticFusionType", m_staticFusionType, "Type:"},
        {"m_staticLandmarkExportFormat", m_staticLandmarkExportFormat, "Export format:"},
        {"m_staticLandmarkExportLarge", m_staticLandmarkExportLarge, "Landmarks"},
        {"m_staticLandmarkExportPreview", m_staticLandmarkExportPreview, "Landmark export preview:"},
        {"m_staticLandmarkExportUnits", m_staticLandmarkExportUnits, "Using these units:"},
        {"m_staticLandmarkName", m_staticLandmarkName, "Name:"},
        {"m_staticLandmarkNameLA", m_staticLandmarkNameLA, "Value:"},
        {"m_staticLandmarks", m_staticLandmarks, "Landmark information:"},
        {"m_staticRotateLabel", m_staticRotateLabel, "Rotate"},
        {"m_staticStatus", m_staticStatus, "Status..."},
        {"m_staticSurfaceExportFormat", m_staticSurfaceExportFormat, "Export format:"},
        {"m_staticSurfaceExportLarge", m_staticSurfaceExportLarge, "Surface"},
        {"m_staticSurfaceExportPreview", m_staticSurfaceExportPreview, "Surface export preview:"},
        {"m_staticSurfaceExportUnits", m_staticSurfaceExportUnits, "Using these units:"},
        {"m_staticX", m_staticX, "X:"},
        {"m_staticXYZUnits", m_staticXYZUnits, ""},
        {"m_staticY", m_staticY, "Y:"},
        {"m_staticZ", m_staticZ, "Z:"},
        {"m_tabScans", m_tabScans, SelectionSet_OrbelleSource::SelectedScan(), Command_OrbelleSource::CloseSpecimen()},
    };
    // Unlike the controls above, the child is not a member object that already exists, so the
    // entry carries a function that fetches it. The function stores the pointer as well as
    // returning it, which keeps m_pAcquisitionWorkflow and the child handed to the layout the same
    // object.
    const ChildMember children[] = {
        {"m_pAcquisitionWorkflow", [this] { return m_pAcquisitionWorkflow = GetAcquisitionWorkflow(); }},
    };
    // The members and children arrays are local and end with this call, while the configuration
    // tables are static. The result is passed on as it is, so a failed build is reported to the
    // caller.
    return BuildFromTables(parent, {"MainWorkflowBase", kMainConfigurations, std::size(kMainConfigurations), members,
                                    std::size(members), children, std::size(children)});
}
