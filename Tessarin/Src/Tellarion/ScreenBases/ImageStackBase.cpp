/*
 * Describes the screen on which image files are picked, ordered, given spacing, units and a name,
 * and saved as a stack. The constant tables hold the geometry and BuildLayout pairs each placed
 * name with its control and text; GeneratedScreen::BuildScreen then joins the two by comparing
 * names. The tables must therefore spell a name identically, down to the lower-case r in
 * m_pivraresize.
 */
#include "Tellarion/ScreenBases/ImageStackBase.h"

#include <iterator>

using Tessarin::Tellarion::GeneratedScreen;
using Tessarin::Tellarion::ScreenMember;
using Tessarin::Tools::Vector2D;

namespace {

// Each entry carries three rectangles as left, top, width and height, for the small, the normal
// and the big-font design. Edges are kept in line by hand: in the normal design the file list ends
// at 112 + 560 = 672, as does m_butReverse at 652 + 20, so a change to one needs the other changed
// in all three designs.
const GeneratedScreen::Placement kImageStackPlacements[] = {
    {"m_staticPrompt1", "0", {{8, 8, 212, 32}, {8, 8, 944, 32}, {8, 8, 944, 60}}, "14"},
    {"m_butSelectImages", "1", {{8, 44, 140, 20}, {276, 44, 296, 20}, {132, 76, 488, 60}}},
    {"m_staticPrompt2", "2", {{8, 72, 212, 32}, {8, 72, 944, 32}, {8, 144, 944, 60}}, "14"},
    {"m_listImageFiles", "3", {{8, 108, 140, 72}, {276, 112, 296, 560}, {132, 208, 488, 228}}},
    {"m_butMoveUp", "4", {{152, 108, 68, 20}, {576, 360, 68, 20}, {624, 220, 204, 60}}},
    {"m_butMoveDown", "5", {{152, 132, 68, 20}, {576, 384, 68, 20}, {624, 292, 204, 60}}},
    {"m_staticPrompt3", "7", {{8, 188, 212, 32}, {8, 680, 944, 32}, {8, 440, 944, 60}}, "14"},
    {"m_staticPixelSpacingPrompt", "10", {{8, 252, 80, 20}, {276, 744, 80, 20}, {132, 572, 244, 60}}},
    {"m_editPixelXSpacing", "11", {{92, 252, 52, 20}, {364, 744, 92, 20}, {380, 572, 204, 60}}},
    {"m_staticX1", "12", {{148, 252, 16, 20}, {460, 744, 16, 20}, {588, 572, 32, 60}}},
    {"m_editPixelYSpacing", "13", {{168, 252, 52, 20}, {480, 744, 92, 20}, {624, 572, 204, 60}}},
    {"m_staticSliceSpacingPrompt", "14", {{8, 276, 80, 20}, {276, 768, 80, 20}, {132, 636, 244, 60}}},
    {"m_editSliceSpacing", "15", {{92, 276, 52, 20}, {364, 768, 92, 20}, {380, 636, 204, 60}}},
    {"m_staticPrompt4", "18", {{8, 332, 212, 32}, {8, 828, 944, 32}, {8, 768, 944, 60}}, "14"},
    {"m_butSave", "20", {{76, 368, 72, 20}, {500, 864, 72, 20}, {384, 832, 212, 60}}},
    {"m_comboSaveStackAs", "19", {{8, 368, 64, 20}, {204, 864, 292, 20}, {72, 832, 304, 60}}},
    {"m_butCancel", "21", {{152, 368, 68, 20}, {592, 864, 68, 20}, {628, 832, 204, 60}}},
    {"m_pivraresize", "0", {{212, 384, 16, 16}, {944, 888, 16, 16}, {944, 888, 16, 16}}},
    {"m_staticName", "8", {{8, 224, 80, 20}, {276, 716, 80, 20}, {132, 504, 244, 60}}},
    {"m_editName", "9", {{92, 224, 128, 20}, {364, 716, 208, 20}, {380, 504, 448, 60}}},
    {"m_staticUnitsPrompt", "16", {{8, 304, 80, 20}, {276, 796, 80, 20}, {132, 704, 244, 60}}},
    {"m_comboUnits", "17", {{92, 304, 52, 20}, {364, 796, 92, 20}, {380, 704, 204, 60}}},
    {"m_butReverse", "6", {{152, 160, 68, 20}, {576, 652, 68, 20}, {624, 376, 204, 60}}},
};

// The first size bounds the first rectangles, the second size bounds the other two sets. The
// m_pivraresize square touches the corner of each: 212 + 16 = 228 by 384 + 16 = 400, and 944 + 16
// = 960 by 888 + 16 = 904.
const GeneratedScreen::ScreenConfiguration kImageStackConfigurations[] = {
    {"Configuration 1", Vector2D<float>(228, 400), Vector2D<float>(960, 904), kImageStackPlacements,
     std::size(kImageStackPlacements)},
};

}  // namespace

// The count comes from the same array that BuildLayout hands over, so the two cannot drift apart.
ImageStackBase::ImageStackBase()
    : GeneratedScreen(SelectionSet_ImageStackBase::ActiveConfiguration(),
                      static_cast<int>(std::size(kImageStackConfigurations)))
{
}

ImageStackBase::~ImageStackBase() = default;

bool ImageStackBase::BuildLayout(Tessarin::UI::IWindow* parent)
{
    // The order here has no effect on creation, since BuildScreen sorts by name: m_butCancel comes
    // first and m_staticX1 last. A placed name missing from this list would be looked up as an
    // embedded screen instead.
    const ScreenMember members[] = {
        {"m_staticPrompt1", m_staticPrompt1, "1. Prepare Image Stack for Loading"},
        {"m_butSelectImages", m_butSelectImages, "Select Image Files"},
        {"m_staticPrompt2", m_staticPrompt2, "2. Order Image Files"},
        {"m_listImageFiles", m_listImageFiles, true},
        {"m_butMoveUp", m_butMoveUp, "Move Up"},
        {"m_butMoveDown", m_butMoveDown, "Move Down"},
        {"m_staticPrompt3", m_staticPrompt3, "3. Stack Properties"},
        {"m_staticPixelSpacingPrompt", m_staticPixelSpacingPrompt, "Pixel Spacing:"},
        {"m_editPixelXSpacing", m_editPixelXSpacing, 0u},
        {"m_staticX1", m_staticX1, "x"},
        {"m_editPixelYSpacing", m_editPixelYSpacing, 0u},
        {"m_staticSliceSpacingPrompt", m_staticSliceSpacingPrompt, "Slice Spacing:"},
        {"m_editSliceSpacing", m_editSliceSpacing, 0u},
        {"m_staticPrompt4", m_staticPrompt4, "4. Save Stack Information"},
        {"m_butSave", m_butSave, "Save Stack"},
        {"m_comboSaveStackAs", m_comboSaveStackAs},
        {"m_butCancel", m_butCancel, "Cancel"},
        {"m_pivraresize", m_pivraresize},
        {"m_staticName", m_staticName, "Name:"},
        {"m_editName", m_editName, 0u},
        {"m_staticUnitsPrompt", m_staticUnitsPrompt, "Units:"},
        {"m_comboUnits", m_comboUnits},
        {"m_butReverse", m_butReverse, "Reverse"},
    };
    return BuildScreen(parent, "ImageStackBase", kImageStackConfigurations, std::size(kImageStackConfigurations),
                       members, std::size(members));
}
