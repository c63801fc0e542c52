#pragma once

#include "Tools/ColorRgba.h"

#include <cstdint>

namespace Tessarin::Tools {
class IFile;
}

namespace Tessarin::Corlune {

// How one drawn text looks: its size, where it lies around its anchor, its colour and the box behind it.
struct FontFormat {
    static constexpr int32_t kVersion = 256;

    // Alignment mask: bits 0-1 horizontal, bits 2-3 vertical.
    static constexpr int32_t kLeft = 1;
    static constexpr int32_t kCentre = 2;
    static constexpr int32_t kRight = 3;
    static constexpr int32_t kHorizontalMask = 3;
    static constexpr int32_t kBaseline = 0;
    static constexpr int32_t kTop = 4;
    static constexpr int32_t kMiddle = 8;
    static constexpr int32_t kBottom = 12;
    static constexpr int32_t kVerticalMask = 12;

    FontFormat() = default;
    FontFormat(const FontFormat&) = default;
    FontFormat& operator=(const FontFormat&) = default;
    virtual ~FontFormat() = default;

    // A version above 256 is refused before anything changes; a read that fails later keeps what it read before.
    virtual bool Read(Tools::IFile& file);
    virtual bool Write(Tools::IFile& file) const;

    float pointSize = 12.0f;
    int32_t alignment = kLeft | kBaseline;
    Tools::ColorRgba<float> textColor{0.0f, 0.0f, 0.0f, 0.85f};
    Tools::ColorRgba<float> backgroundColor{1.0f, 1.0f, 1.0f, 0.5f};
    // 1 fits the box to the text; above 1 adds a margin of (m - 1) x half the shorter side; 0 or less: no box.
    float backgroundMultiplier = 1.1f;
};

}  // namespace Tessarin::Corlune
