#pragma once

namespace Tessarin::Tools {

// Float channels run 0..1 by convention, 8-bit ones 0..255; nothing enforces the range.
template <typename T>
class ColorRgb {
public:
    T red = T(0);
    T green = T(0);
    T blue = T(0);

    ColorRgb() = default;
    ColorRgb(T r, T g, T b) : red(r), green(g), blue(b) {}

    ColorRgb& Set(T r, T g, T b)
    {
        red = r;
        green = g;
        blue = b;
        return *this;
    }
    bool operator==(const ColorRgb& o) const { return red == o.red && green == o.green && blue == o.blue; }
    bool operator!=(const ColorRgb& o) const { return !(*this == o); }
};

}  // namespace Tessarin::Tools
