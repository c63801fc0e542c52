#pragma once

#include "Corlune/Text/FontStyle.h"
#include "Corlune/Themes/StateColors.h"
#include "Corlune/Themes/StateTextFormats.h"

namespace Tessarin::Corlune {

// The look of an angle: two colour sets (the second draws the arc and its ticks), where the arc lies between the
// legs' ends, the line width, and the label's face, formats and number format (degrees with one digit).
struct AngleTheme {
    static constexpr int32_t kVersion = 256;

    AngleTheme();

    bool Read(Tools::IFile& file);
    bool Write(Tools::IFile& file) const;

    StateColors firstColors;
    StateColors secondColors;
    float arcPosition = 0.75f;
    float lineWidthMultiplier = 1.0f;
    FontStyle fontStyle;
    StateTextFormats textFormats;
    int32_t preferredUnits = 2;
    uint16_t digits = 1;
};

}  // namespace Tessarin::Corlune
