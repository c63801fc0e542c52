#pragma once

#include "Tools/ColorRgb.h"
#include "Tools/ColorRgba.h"

namespace Tessarin::Tools {

// Further pixel types of the colour family, used as element types of arrays and image stacks.
template <typename T>
class ColorGrayA {
public:
    T gray = T(0);
    T alpha = T(0);

    ColorGrayA() = default;
    ColorGrayA(T g, T a) : gray(g), alpha(a) {}
    bool operator==(const ColorGrayA& o) const { return gray == o.gray && alpha == o.alpha; }
};

template <typename T>
class Gray_Base {
public:
    T gray = T(0);

    Gray_Base() = default;
    explicit Gray_Base(T g) : gray(g) {}
    bool operator==(const Gray_Base& o) const { return gray == o.gray; }
};

template <typename T>
using RGB_Base = ColorRgb<T>;

template <typename T>
using RGBA_Base = ColorRgba<T>;

}  // namespace Tessarin::Tools
