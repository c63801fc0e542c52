#pragma once

#include "Corlune/Text/FontStyle.h"
#include "Corlune/Themes/StateColors.h"
#include "Corlune/Themes/StateTextFormats.h"

namespace Tessarin::Corlune {

// The look of a length: extension and dimension line colours, and the face, formats and number format of its
// label (centred on the baseline, Times New Roman, centimetres with one digit by default).
struct LengthTheme {
    static constexpr int32_t kVersion = 256;

    LengthTheme();

    bool Read(Tools::IFile& file);
    bool Write(Tools::IFile& file) const;

    StateColors extensionColors;
    StateColors dimensionColors;
    FontStyle fontStyle;
    StateTextFormats textFormats;
    int32_t preferredUnits = 3;
    uint16_t digits = 1;
};

}  // namespace Tessarin::Corlune
