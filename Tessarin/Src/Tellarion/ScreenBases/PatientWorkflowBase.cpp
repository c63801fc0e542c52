/*
 * Describes the screen for finding and opening a patient: a root folder, a search field, a patient
 * list and, in the DICOM layouts, lists of studies and series with descriptions. Six placement
 * tables arrange one shared set of controls for wide or tall windows, with or without studies and
 * series, and with or without the image stack button. BuildLayout supplies the controls once, and
 * GeneratedScreen::BuildScreen matches them by name to the placements of all six tables. A control
 * left out of one table is still created, because creation follows the member list and not the
 * active configuration.
 */
#include "Tellarion/ScreenBases/PatientWorkflowBase.h"

#include "UI/IControl.h"

#include <iterator>

using Tessarin::Tellarion::GeneratedScreen;
using Tessarin::Tellarion::ScreenMember;
using Tessarin::Tools::Vector2D;

namespace {

// Patients fill the left column, while studies and series are stacked on the right, each list with
// its description beside it. Gaps are 4 wide. Across the normal design, the patient list ends at 4
// + 416 = 420, the study list runs from 424 to 988 and its description from 992 to 1308, which
// leaves 4 of the width of 1312. Down the left side, the list ends at 92 + 828 = 920 and the
// status row starts at 924.
const GeneratedScreen::Placement kPatientDICOMHorizontal[] = {
    {"m_staticSearch", "4", {{4, 48, 196, 20}, {4, 48, 1304, 20}, {4, 132, 1304, 60}}},
    {"m_editSearch", "5", {{4, 68, 88, 20}, {4, 68, 416, 20}, {4, 196, 416, 60}}},
    {"m_listPatients", "6", {{4, 92, 88, 120}, {4, 92, 416, 828}, {4, 260, 416, 620}}},
    {"m_staticStudy", "9", {{96, 120, 104, 20}, {424, 244, 884, 20}, {424, 412, 884, 60}}},
    {"m_listStudy", "10", {{96, 140, 52, 24}, {424, 264, 564, 156}, {424, 472, 564, 160}}},
    {"m_staticSeries", "12", {{96, 168, 104, 20}, {424, 424, 884, 20}, {424, 636, 884, 60}}},
    {"m_listSeries", "13", {{96, 188, 52, 24}, {424, 444, 564, 324}, {424, 696, 564, 184}}},
    {"m_butOpen", "15", {{96, 216, 52, 20}, {840, 772, 148, 20}, {740, 884, 248, 60}}},
    {"m_staticPatientDesc", "8", {{96, 92, 104, 24}, {424, 92, 884, 148}, {424, 260, 884, 148}}},
    {"m_staticRoot", "0", {{4, 4, 196, 20}, {4, 4, 1304, 20}, {4, 4, 1304, 60}}},
    {"m_editRoot", "1", {{4, 24, 44, 20}, {4, 24, 1152, 20}, {4, 68, 960, 60}}},
    {"m_butBrowseRoot", "2", {{52, 24, 68, 20}, {1160, 24, 68, 20}, {968, 68, 132, 60}}},
    {"m_staticDatabaseStatus", "7", {{28, 216, 64, 20}, {28, 924, 392, 20}, {68, 884, 352, 60}}, "7", "12"},
    {"m_staticStudyDesc", "11", {{152, 140, 48, 24}, {992, 264, 316, 156}, {992, 472, 316, 160}}},
    {"m_staticSeriesDesc", "14", {{152, 188, 48, 24}, {992, 444, 316, 324}, {992, 696, 316, 184}}},
    {"m_pivraResize", "16", {{188, 224, 16, 16}, {1296, 932, 16, 16}, {1296, 932, 16, 16}}},
    {"m_butImageStack", "3", {{124, 24, 76, 20}, {1232, 24, 76, 20}, {1104, 68, 204, 60}}},
    {"m_butSupportedFileTypes", "17", {{4, 216, 20, 20}, {4, 924, 20, 20}, {4, 884, 60, 60}}, "9", "12"},
};

// Here patients, studies and series follow one another down the screen, each list on the left and
// its description on the right. The status row moves from the bottom to between patients and
// studies. In the normal design the patient list ends at 92 + 432 = 524, the status row takes 528
// to 548 and the study label starts at 552, so making one section taller means shifting all that
// lies below it.
const GeneratedScreen::Placement kPatientDICOMVertical[] = {
    {"m_staticSearch", "4", {{4, 48, 196, 20}, {4, 48, 808, 20}, {4, 132, 808, 60}}},
    {"m_editSearch", "5", {{4, 68, 196, 20}, {4, 68, 808, 20}, {4, 196, 808, 60}}},
    {"m_listPatients", "6", {{4, 92, 96, 44}, {4, 92, 396, 432}, {4, 260, 428, 164}}},
    {"m_staticStudy", "9", {{4, 164, 196, 20}, {4, 552, 808, 20}, {4, 492, 808, 60}}},
    {"m_listStudy", "10", {{4, 184, 96, 24}, {4, 572, 396, 192}, {4, 552, 428, 128}}},
    {"m_staticSeries", "12", {{4, 212, 196, 20}, {4, 768, 808, 20}, {4, 684, 808, 60}}},
    {"m_listSeries", "13", {{4, 232, 96, 24}, {4, 788, 396, 140}, {4, 744, 428, 140}}},
    {"m_butOpen", "15", {{32, 260, 68, 20}, {252, 932, 148, 20}, {184, 892, 248, 60}}},
    {"m_staticPatientDesc", "7", {{104, 92, 96, 44}, {404, 92, 408, 432}, {436, 260, 376, 164}}},
    {"m_staticRoot", "0", {{4, 4, 196, 20}, {4, 4, 808, 20}, {4, 4, 808, 60}}},
    {"m_editRoot", "1", {{4, 24, 44, 20}, {4, 24, 656, 20}, {4, 68, 464, 60}}},
    {"m_butBrowseRoot", "2", {{52, 24, 68, 20}, {664, 24, 68, 20}, {472, 68, 132, 60}}},
    {"m_staticDatabaseStatus", "8", {{28, 140, 172, 20}, {28, 528, 784, 20}, {68, 428, 744, 60}}, "7", "12"},
    {"m_staticStudyDesc", "11", {{104, 184, 96, 24}, {404, 572, 408, 192}, {436, 552, 376, 128}}},
    {"m_staticSeriesDesc", "14", {{104, 232, 96, 24}, {404, 788, 408, 140}, {436, 744, 376, 140}}},
    {"m_pivraResize", "16", {{188, 268, 16, 16}, {800, 940, 16, 16}, {800, 940, 16, 16}}},
    {"m_butImageStack", "3", {{124, 24, 76, 20}, {736, 24, 76, 20}, {608, 68, 204, 60}}},
    {"m_butSupportedFileTypes", "17", {{4, 140, 20, 20}, {4, 528, 20, 20}, {4, 428, 60, 60}}, "9", "12"},
};

// Leaves out the six study and series controls. The patient description takes over their space: in
// the normal design it ends at 92 + 676 = 768, just where the series list ends in the DICOM layout
// (444 + 324), so m_butOpen can stay at 772.
const GeneratedScreen::Placement kPatientNonDICOMHorizontal[] = {
    {"m_staticSearch", "4", {{4, 48, 196, 20}, {4, 48, 1304, 20}, {4, 132, 1304, 60}}},
    {"m_editSearch", "5", {{4, 68, 88, 20}, {4, 68, 416, 20}, {4, 196, 416, 60}}},
    {"m_listPatients", "6", {{4, 92, 88, 120}, {4, 92, 416, 828}, {4, 260, 416, 620}}},
    {"m_butOpen", "9", {{96, 216, 52, 20}, {840, 772, 148, 20}, {740, 884, 248, 60}}},
    {"m_staticPatientDesc", "7", {{96, 92, 104, 120}, {424, 92, 884, 676}, {424, 260, 884, 620}}},
    {"m_staticRoot", "0", {{4, 4, 196, 20}, {4, 4, 1304, 20}, {4, 4, 1304, 60}}},
    {"m_editRoot", "1", {{4, 24, 44, 20}, {4, 24, 1152, 20}, {4, 68, 960, 60}}},
    {"m_butBrowseRoot", "2", {{52, 24, 68, 20}, {1160, 24, 68, 20}, {968, 68, 132, 60}}},
    {"m_staticDatabaseStatus", "8", {{28, 216, 64, 20}, {28, 924, 392, 20}, {68, 884, 352, 60}}, "7", "12"},
    {"m_pivraResize", "15", {{188, 224, 16, 16}, {1296, 932, 16, 16}, {1296, 932, 16, 16}}},
    {"m_butImageStack", "3", {{124, 24, 76, 20}, {1232, 24, 76, 20}, {1104, 68, 204, 60}}},
    {"m_butSupportedFileTypes", "17", {{4, 216, 20, 20}, {4, 924, 20, 20}, {4, 884, 60, 60}}, "9", "12"},
};

// Without studies and series, the patient list and its description both grow down to 92 + 812 =
// 904 in the normal design. The status row and the file types button drop to 908 to stay beneath
// them, and m_butOpen keeps its place at 932.
const GeneratedScreen::Placement kPatientNonDICOMVertical[] = {
    {"m_staticSearch", "4", {{4, 48, 196, 20}, {4, 48, 808, 20}, {4, 132, 808, 60}}},
    {"m_editSearch", "5", {{4, 68, 196, 20}, {4, 68, 808, 20}, {4, 196, 808, 60}}},
    {"m_listPatients", "6", {{4, 92, 96, 140}, {4, 92, 396, 812}, {4, 260, 428, 564}}},
    {"m_butOpen", "9", {{32, 260, 68, 20}, {252, 932, 148, 20}, {184, 892, 248, 60}}},
    {"m_staticPatientDesc", "7", {{104, 92, 96, 140}, {404, 92, 408, 812}, {436, 260, 376, 564}}},
    {"m_staticRoot", "0", {{4, 4, 196, 20}, {4, 4, 808, 20}, {4, 4, 808, 60}}},
    {"m_editRoot", "1", {{4, 24, 44, 20}, {4, 24, 656, 20}, {4, 68, 464, 60}}},
    {"m_butBrowseRoot", "2", {{52, 24, 68, 20}, {664, 24, 68, 20}, {472, 68, 132, 60}}},
    {"m_staticDatabaseStatus", "8", {{28, 236, 172, 20}, {28, 908, 784, 20}, {68, 828, 744, 60}}, "7", "12"},
    {"m_pivraResize", "15", {{188, 268, 16, 16}, {800, 940, 16, 16}, {800, 940, 16, 16}}},
    {"m_butImageStack", "3", {{124, 24, 76, 20}, {736, 24, 76, 20}, {608, 68, 204, 60}}},
    {"m_butSupportedFileTypes", "17", {{4, 236, 20, 20}, {4, 908, 20, 20}, {4, 828, 60, 60}}, "9", "12"},
};

// Repeats kPatientDICOMHorizontal without m_butImageStack, and the root folder row takes up the
// room. In the normal design the button's width of 76 plus a gap of 4 gives 80, so m_editRoot
// grows from 1152 to 1232 and m_butBrowseRoot moves from 1160 to 1240. In the big-font design the
// shift is 204 + 4 = 208. The remaining entries are copies, so a change to the wide DICOM layout
// has to be made in both tables.
const GeneratedScreen::Placement kPatientDICOMHorizontalWithoutIS[] = {
    {"m_staticSearch", "4", {{4, 48, 196, 20}, {4, 48, 1304, 20}, {4, 132, 1304, 60}}},
    {"m_editSearch", "5", {{4, 68, 88, 20}, {4, 68, 416, 20}, {4, 196, 416, 60}}},
    {"m_listPatients", "6", {{4, 92, 88, 120}, {4, 92, 416, 828}, {4, 260, 416, 620}}},
    {"m_staticStudy", "9", {{96, 120, 104, 20}, {424, 244, 884, 20}, {424, 412, 884, 60}}},
    {"m_listStudy", "10", {{96, 140, 52, 24}, {424, 264, 564, 156}, {424, 472, 564, 160}}},
    {"m_staticSeries", "12", {{96, 168, 104, 20}, {424, 424, 884, 20}, {424, 636, 884, 60}}},
    {"m_listSeries", "13", {{96, 188, 52, 24}, {424, 444, 564, 324}, {424, 696, 564, 184}}},
    {"m_butOpen", "15", {{96, 216, 52, 20}, {840, 772, 148, 20}, {740, 884, 248, 60}}},
    {"m_staticPatientDesc", "8", {{96, 92, 104, 24}, {424, 92, 884, 148}, {424, 260, 884, 148}}},
    {"m_staticRoot", "0", {{4, 4, 196, 20}, {4, 4, 1304, 20}, {4, 4, 1304, 60}}},
    {"m_editRoot", "1", {{4, 24, 124, 20}, {4, 24, 1232, 20}, {4, 68, 1168, 60}}},
    {"m_butBrowseRoot", "2", {{132, 24, 68, 20}, {1240, 24, 68, 20}, {1176, 68, 132, 60}}},
    {"m_staticDatabaseStatus", "7", {{28, 216, 64, 20}, {28, 924, 392, 20}, {68, 884, 352, 60}}, "7", "12"},
    {"m_staticStudyDesc", "11", {{152, 140, 48, 24}, {992, 264, 316, 156}, {992, 472, 316, 160}}},
    {"m_staticSeriesDesc", "14", {{152, 188, 48, 24}, {992, 444, 316, 324}, {992, 696, 316, 184}}},
    {"m_pivraResize", "16", {{188, 224, 16, 16}, {1296, 932, 16, 16}, {1296, 932, 16, 16}}},
    {"m_butSupportedFileTypes", "17", {{4, 216, 20, 20}, {4, 924, 20, 20}, {4, 884, 60, 60}}, "9", "12"},
};

// The tall counterpart, a copy of kPatientDICOMVertical apart from the root folder row. In the
// normal design m_editRoot widens from 656 to 736 and m_butBrowseRoot moves from 664 to 744, so
// that it ends at 812, level with the right edge of the descriptions. The layouts without studies
// and series have no such variant and always place the image stack button.
const GeneratedScreen::Placement kPatientDICOMVerticalWithoutIS[] = {
    {"m_staticSearch", "4", {{4, 48, 196, 20}, {4, 48, 808, 20}, {4, 132, 808, 60}}},
    {"m_editSearch", "5", {{4, 68, 196, 20}, {4, 68, 808, 20}, {4, 196, 808, 60}}},
    {"m_listPatients", "6", {{4, 92, 96, 44}, {4, 92, 396, 432}, {4, 260, 428, 164}}},
    {"m_staticStudy", "9", {{4, 164, 196, 20}, {4, 552, 808, 20}, {4, 492, 808, 60}}},
    {"m_listStudy", "10", {{4, 184, 96, 24}, {4, 572, 396, 192}, {4, 552, 428, 128}}},
    {"m_staticSeries", "12", {{4, 212, 196, 20}, {4, 768, 808, 20}, {4, 684, 808, 60}}},
    {"m_listSeries", "13", {{4, 232, 96, 24}, {4, 788, 396, 140}, {4, 744, 428, 140}}},
    {"m_butOpen", "15", {{32, 260, 68, 20}, {252, 932, 148, 20}, {184, 892, 248, 60}}},
    {"m_staticPatientDesc", "7", {{104, 92, 96, 44}, {404, 92, 408, 432}, {436, 260, 376, 164}}},
    {"m_staticRoot", "0", {{4, 4, 196, 20}, {4, 4, 808, 20}, {4, 4, 808, 60}}},
    {"m_editRoot", "1", {{4, 24, 124, 20}, {4, 24, 736, 20}, {4, 68, 672, 60}}},
    {"m_butBrowseRoot", "2", {{132, 24, 68, 20}, {744, 24, 68, 20}, {680, 68, 132, 60}}},
    {"m_staticDatabaseStatus", "8", {{28, 140, 172, 20}, {28, 528, 784, 20}, {68, 428, 744, 60}}, "7", "12"},
    {"m_staticStudyDesc", "11", {{104, 184, 96, 24}, {404, 572, 408, 192}, {436, 552, 376, 128}}},
    {"m_staticSeriesDesc", "14", {{104, 232, 96, 24}, {404, 788, 408, 140}, {436, 744, 376, 140}}},
    {"m_pivraResize", "16", {{188, 268, 16, 16}, {800, 940, 16, 16}, {800, 940, 16, 16}}},
    {"m_butSupportedFileTypes", "17", {{4, 140, 20, 20}, {4, 528, 20, 20}, {4, 428, 60, 60}}, "9", "12"},
};

// The sizes depend on the orientation alone: wide layouts share 204 by 240 and 1312 by 948, tall
// ones 204 by 284 and 816 by 956. The first size belongs to the first rectangle of each placement,
// the second to the other two. The m_pivraResize square shows whether they agree, as it ends
// exactly in the corner: 1296 + 16 = 1312 and 932 + 16 = 948 for the wide layouts. Each entry
// takes its count from its own table, because the tables differ in length, from 12 to 18
// placements.
const GeneratedScreen::ScreenConfiguration kPatientConfigurations[] = {
    {"DICOMHorizontal", Vector2D<float>(204, 240), Vector2D<float>(1312, 948), kPatientDICOMHorizontal,
     std::size(kPatientDICOMHorizontal)},
    {"DICOMVertical", Vector2D<float>(204, 284), Vector2D<float>(816, 956), kPatientDICOMVertical,
     std::size(kPatientDICOMVertical)},
    {"NonDICOMHorizontal", Vector2D<float>(204, 240), Vector2D<float>(1312, 948), kPatientNonDICOMHorizontal,
     std::size(kPatientNonDICOMHorizontal)},
    {"NonDICOMVertical", Vector2D<float>(204, 284), Vector2D<float>(816, 956), kPatientNonDICOMVertical,
     std::size(kPatientNonDICOMVertical)},
    {"DICOMHorizontalWithoutIS", Vector2D<float>(204, 240), Vector2D<float>(1312, 948),
     kPatientDICOMHorizontalWithoutIS, std::size(kPatientDICOMHorizontalWithoutIS)},
    {"DICOMVerticalWithoutIS", Vector2D<float>(204, 284), Vector2D<float>(816, 956), kPatientDICOMVerticalWithoutIS,
     std::size(kPatientDICOMVerticalWithoutIS)},
};

// A description: read-only, several lines with word wrap and a vertical scroll bar.
const uint32_t kPatientDescriptionOptions =
    Tessarin::UI::IControl::kEditReadOnly | Tessarin::UI::IControl::kEditWrap;

}  // namespace

// The number of configurations is taken from the table itself, so adding a layout there also
// updates what the base class is told.
PatientWorkflowBase::PatientWorkflowBase()
    : GeneratedScreen(SelectionSet_PatientWorkflowBase::ActiveConfiguration(),
                      static_cast<int>(std::size(kPatientConfigurations)))
{
}

PatientWorkflowBase::~PatientWorkflowBase() = default;

bool PatientWorkflowBase::BuildLayout(Tessarin::UI::IWindow* parent)
{
    // This list has to cover the union of all six tables, since a placed name not found here is
    // treated as an embedded screen. The three members ending in Desc carry edit options where the
    // other m_static members carry a caption, so their text has to be filled in later. BuildScreen
    // creates the controls sorted by name, from m_butBrowseRoot to m_staticStudyDesc, whatever
    // their order here.
    const ScreenMember members[] = {
        {"m_staticSearch", m_staticSearch, "Search (name, ID, birthdate, etc.):"},
        {"m_editSearch", m_editSearch, 0u},
        {"m_listPatients", m_listPatients, true},
        {"m_staticStudy", m_staticStudy, "Study:"},
        {"m_listStudy", m_listStudy, true},
        {"m_staticSeries", m_staticSeries, "Series:"},
        {"m_listSeries", m_listSeries, true},
        {"m_butOpen", m_butOpen, "Open Patient"},
        {"m_staticPatientDesc", m_staticPatientDesc, kPatientDescriptionOptions},
        {"m_staticRoot", m_staticRoot, "Root patient folder:"},
        {"m_editRoot", m_editRoot, 0u},
        {"m_butBrowseRoot", m_butBrowseRoot, "Browse"},
        {"m_staticDatabaseStatus", m_staticDatabaseStatus, "Database status..."},
        {"m_staticStudyDesc", m_staticStudyDesc, kPatientDescriptionOptions},
        {"m_staticSeriesDesc", m_staticSeriesDesc, kPatientDescriptionOptions},
        {"m_pivraResize", m_pivraResize},
        {"m_butImageStack", m_butImageStack, "Image Stack"},
        {"m_butSupportedFileTypes", m_butSupportedFileTypes, "?"},
    };
    // A false result does not mean that nothing happened: BuildScreen still places the
    // configurations and shows the layout after a failed step.
    return BuildScreen(parent, "PatientWorkflowBase", kPatientConfigurations, std::size(kPatientConfigurations),
                       members, std::size(members));
}
