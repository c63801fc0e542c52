#pragma once

#include "Tools/ColorRgba.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Tessarin::Tools {
class IFile;
}

namespace Tessarin::Corlune {

// One colour per display state: 0 normal, 1 selected, 2 in focus, 3 hovered.
struct StateColors {
    static constexpr int32_t kVersion = 256;
    static constexpr int kStates = 4;

    // Black, then the selected blue, the focus amber and the hover yellow, all opaque.
    StateColors();

    Tools::ColorRgba<float>& operator[](int state) { return colors[size_t(state)]; }
    const Tools::ColorRgba<float>& operator[](int state) const { return colors[size_t(state)]; }

    // No object markers of its own. A version above 256 fails before anything changes.
    bool Read(Tools::IFile& file);
    bool Write(Tools::IFile& file) const;

    std::array<Tools::ColorRgba<float>, kStates> colors;
};

}  // namespace Tessarin::Corlune
