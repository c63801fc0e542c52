#pragma once

#include "Tools/ColorHls.h"

#include <type_traits>

namespace Tessarin::Tools {

// Float channels run 0..1 by convention, 8-bit ones 0..255; nothing enforces the range.
template <typename T>
class ColorRgba {
public:
    T red = T(0);
    T green = T(0);
    T blue = T(0);
    T alpha = T(0);

    ColorRgba() = default;
    ColorRgba(T r, T g, T b, T a) : red(r), green(g), blue(b), alpha(a) {}

    ColorRgba& Set(T r, T g, T b, T a)
    {
        red = r;
        green = g;
        blue = b;
        alpha = a;
        return *this;
    }
    bool operator==(const ColorRgba& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    bool operator!=(const ColorRgba& o) const { return !(*this == o); }

    // Channel by channel, alpha included.
    ColorRgba operator+(const ColorRgba& o) const
    {
        return ColorRgba(red + o.red, green + o.green, blue + o.blue, alpha + o.alpha);
    }
    ColorRgba& operator+=(const ColorRgba& o) { return *this = *this + o; }
    ColorRgba operator*(T s) const { return ColorRgba(red * s, green * s, blue * s, alpha * s); }
    ColorRgba& operator*=(T s) { return *this = *this * s; }

    // Hue, lightness and saturation of a float colour; alpha is carried over.
    ColorHls ToHls() const
    {
        static_assert(std::is_same_v<T, float>, "HLS is defined for float colours");
        return RgbToHls(red, green, blue, alpha);
    }
    // Back from HLS; a round trip returns the colour. Alpha is clamped to 0..1.
    static ColorRgba FromHls(const ColorHls& hls)
    {
        static_assert(std::is_same_v<T, float>, "HLS is defined for float colours");
        ColorRgba color;
        HlsToRgb(hls, color.red, color.green, color.blue, color.alpha);
        return color;
    }
};

}  // namespace Tessarin::Tools
