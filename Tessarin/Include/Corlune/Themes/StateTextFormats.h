#pragma once

#include "Corlune/Text/FontFormat.h"

#include <array>
#include <cstddef>

namespace Tessarin::Corlune {

// One text format per display state. By default each is a default format whose background takes the default
// colour of its state (white for state 0), at alpha 0.5.
struct StateTextFormats {
    static constexpr int32_t kVersion = 256;
    static constexpr int kStates = 4;

    StateTextFormats();

    FontFormat& operator[](int state) { return formats[size_t(state)]; }
    const FontFormat& operator[](int state) const { return formats[size_t(state)]; }
    void SetAlignment(int32_t mask);

    bool Read(Tools::IFile& file);
    bool Write(Tools::IFile& file) const;

    std::array<FontFormat, kStates> formats;
};

}  // namespace Tessarin::Corlune
