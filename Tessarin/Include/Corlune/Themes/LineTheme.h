#pragma once

#include "Corlune/Themes/StateColors.h"

namespace Tessarin::Corlune {

// The look of a line: its colours and how far it reaches beyond each end point, by a fixed amount and by a
// fraction of its length (0 = 0 %, 1 = 100 %).
struct LineTheme {
    static constexpr int32_t kVersion = 256;

    bool Read(Tools::IFile& file);
    bool Write(Tools::IFile& file) const;

    StateColors colors;
    float fixedExtension = 0.0f;
    float fractionalExtension = 0.0f;
};

}  // namespace Tessarin::Corlune
