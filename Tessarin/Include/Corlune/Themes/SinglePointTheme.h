#pragma once

#include "Corlune/Themes/StateColors.h"

namespace Tessarin::Corlune {

// The look of a single point: its colours and how much larger than the landmark size it is drawn.
struct SinglePointTheme {
    static constexpr int32_t kVersion = 256;

    // The type is stored before the size multiplier.
    bool Read(Tools::IFile& file);
    bool Write(Tools::IFile& file) const;

    StateColors colors;
    float sizeMultiplier = 1.0f;
    int32_t type = 0;
};

}  // namespace Tessarin::Corlune
