/*
 * Holds the expected layout of the image-stack screen as data, with helpers that compare a live
 * screen against it. A placement row names a member and ends with three rectangles of x, y, width
 * and height, one for each design: 228 by 400, 960 by 904, and 960 by 904 with the enlarged font.
 * The resize control shows the reading: 212 + 16 = 228 and 384 + 16 = 400 put it in the bottom
 * right corner of the first design. Names are the link between the rows, the creation order and
 * the screen's members, so they must agree in all three places.
 */
#pragma once

#include "ScreenFixture.h"

#include "Tellarion/ScreenBases/ImageStackBase.h"

#include <map>
#include <string>
#include <vector>

namespace ScreenTest {

// The image-stack screen with its members open to the test.
class OpenImageStack : public ImageStackBase {
public:
    // Each member by name, as the placements name it.
    Tessarin::UI::IWindow* Member(const std::string& name)
    {
        // Built afresh on each call because the addresses belong to this one screen. A static map
        // would go on returning the members of the first screen asked.
        const std::map<std::string, Tessarin::UI::IWindow*> members = {
            {"m_staticPrompt1", &m_staticPrompt1},
            {"m_butSelectImages", &m_butSelectImages},
            {"m_staticPrompt2", &m_staticPrompt2},
            {"m_listImageFiles", &m_listImageFiles},
            {"m_butMoveUp", &m_butMoveUp},
            {"m_butMoveDown", &m_butMoveDown},
            {"m_staticPrompt3", &m_staticPrompt3},
            {"m_staticPixelSpacingPrompt", &m_staticPixelSpacingPrompt},
            {"m_editPixelXSpacing", &m_editPixelXSpacing},
            {"m_staticX1", &m_staticX1},
            {"m_editPixelYSpacing", &m_editPixelYSpacing},
            {"m_staticSliceSpacingPrompt", &m_staticSliceSpacingPrompt},
            {"m_editSliceSpacing", &m_editSliceSpacing},
            {"m_staticPrompt4", &m_staticPrompt4},
            {"m_butSave", &m_butSave},
            {"m_comboSaveStackAs", &m_comboSaveStackAs},
            {"m_butCancel", &m_butCancel},
            {"m_pivraresize", &m_pivraresize},
            {"m_staticName", &m_staticName},
            {"m_editName", &m_editName},
            {"m_staticUnitsPrompt", &m_staticUnitsPrompt},
            {"m_comboUnits", &m_comboUnits},
            {"m_butReverse", &m_butReverse},
        };
        // An unknown name gives null instead of a new entry, so a misspelt row shows up as a
        // missing window.
        auto found = members.find(name);
        return found != members.end() ? found->second : nullptr;
    }
};

// The placements of "Configuration 1".
inline const std::vector<Row> kImageStackRows = {
    {"m_staticPrompt1", "0", "14", "27", {{8, 8, 212, 32}, {8, 8, 944, 32}, {8, 8, 944, 60}}},
    {"m_butSelectImages", "1", "9", "27", {{8, 44, 140, 20}, {276, 44, 296, 20}, {132, 76, 488, 60}}},
    {"m_staticPrompt2", "2", "14", "27", {{8, 72, 212, 32}, {8, 72, 944, 32}, {8, 144, 944, 60}}},
    {"m_listImageFiles", "3", "9", "27", {{8, 108, 140, 72}, {276, 112, 296, 560}, {132, 208, 488, 228}}},
    {"m_butMoveUp", "4", "9", "27", {{152, 108, 68, 20}, {576, 360, 68, 20}, {624, 220, 204, 60}}},
    {"m_butMoveDown", "5", "9", "27", {{152, 132, 68, 20}, {576, 384, 68, 20}, {624, 292, 204, 60}}},
    {"m_staticPrompt3", "7", "14", "27", {{8, 188, 212, 32}, {8, 680, 944, 32}, {8, 440, 944, 60}}},
    {"m_staticPixelSpacingPrompt", "10", "9", "27", {{8, 252, 80, 20}, {276, 744, 80, 20}, {132, 572, 244, 60}}},
    {"m_editPixelXSpacing", "11", "9", "27", {{92, 252, 52, 20}, {364, 744, 92, 20}, {380, 572, 204, 60}}},
    {"m_staticX1", "12", "9", "27", {{148, 252, 16, 20}, {460, 744, 16, 20}, {588, 572, 32, 60}}},
    {"m_editPixelYSpacing", "13", "9", "27", {{168, 252, 52, 20}, {480, 744, 92, 20}, {624, 572, 204, 60}}},
    {"m_staticSliceSpacingPrompt", "14", "9", "27", {{8, 276, 80, 20}, {276, 768, 80, 20}, {132, 636, 244, 60}}},
    {"m_editSliceSpacing", "15", "9", "27", {{92, 276, 52, 20}, {364, 768, 92, 20}, {380, 636, 204, 60}}},
    {"m_staticPrompt4", "18", "14", "27", {{8, 332, 212, 32}, {8, 828, 944, 32}, {8, 768, 944, 60}}},
    {"m_butSave", "20", "9", "27", {{76, 368, 72, 20}, {500, 864, 72, 20}, {384, 832, 212, 60}}},
    {"m_comboSaveStackAs", "19", "9", "27", {{8, 368, 64, 20}, {204, 864, 292, 20}, {72, 832, 304, 60}}},
    {"m_butCancel", "21", "9", "27", {{152, 368, 68, 20}, {592, 864, 68, 20}, {628, 832, 204, 60}}},
    {"m_pivraresize", "0", "9", "27", {{212, 384, 16, 16}, {944, 888, 16, 16}, {944, 888, 16, 16}}},
    {"m_staticName", "8", "9", "27", {{8, 224, 80, 20}, {276, 716, 80, 20}, {132, 504, 244, 60}}},
    {"m_editName", "9", "9", "27", {{92, 224, 128, 20}, {364, 716, 208, 20}, {380, 504, 448, 60}}},
    {"m_staticUnitsPrompt", "16", "9", "27", {{8, 304, 80, 20}, {276, 796, 80, 20}, {132, 704, 244, 60}}},
    {"m_comboUnits", "17", "9", "27", {{92, 304, 52, 20}, {364, 796, 92, 20}, {380, 704, 204, 60}}},
    {"m_butReverse", "6", "9", "27", {{152, 160, 68, 20}, {576, 652, 68, 20}, {624, 376, 204, 60}}},
};

// The order in which the factory is asked for the controls: sorted by byte value and independent
// of the order of the rows above. m_staticPrompt4, for example, comes before
// m_staticSliceSpacingPrompt because P sorts before S. The failure test takes prefixes of this
// list, so a new name that sorts before m_listImageFiles also moves the count of 13 expected
// there. A new control needs an entry here, a row and a line in Member's map.
inline const std::vector<std::string> kImageStackCreationOrder = {
    "m_butCancel",
    "m_butMoveDown",
    "m_butMoveUp",
    "m_butReverse",
    "m_butSave",
    "m_butSelectImages",
    "m_comboSaveStackAs",
    "m_comboUnits",
    "m_editName",
    "m_editPixelXSpacing",
    "m_editPixelYSpacing",
    "m_editSliceSpacing",
    "m_listImageFiles",
    "m_pivraresize",
    "m_staticName",
    "m_staticPixelSpacingPrompt",
    "m_staticPrompt1",
    "m_staticPrompt2",
    "m_staticPrompt3",
    "m_staticPrompt4",
    "m_staticSliceSpacingPrompt",
    "m_staticUnitsPrompt",
    "m_staticX1",
};

// Every control's window stands at its design (a combo box keeps the height of its selection field, which its
// font decides).
inline void ExpectWindowsAtDesign(OpenImageStack& screen, int design)
{
    // Lets pending window work finish first, so that the positions read below are the settled
    // ones.
    Platform::Testing::RunUntilIdle();
    for (const Row& row : kImageStackRows) {
        SCOPED_TRACE(row.member);
        // The result of Member is dereferenced at once, so each row's name has to be a key of its
        // map. The design, 0 to 2, picks one of the row's three rectangles and has to match the
        // size and font scale the caller has set.
        ExpectWindowAtDesign(screen.Member(row.member)->GetHandle(), row, design);
    }
}

}  // namespace ScreenTest
