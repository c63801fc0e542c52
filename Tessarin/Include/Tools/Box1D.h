/*
 * Holds a one-dimensional range as a plain value and leaves the emptiness, disjointness and
 * overlap rules to BoxAxis.
 */
#pragma once

#include "Tools/BoxAxis.h"

namespace Tessarin::Tools {

// A range: its first index and its width; the maximum is position + width.
template <typename T>
class Box1D {
public:
    T position = T(0);
    T width = T(0);

    Box1D() = default;
    Box1D(T p, T w) : position(p), width(w) {}

    T GetPosition() const { return position; }
    T GetWidth() const { return width; }
    // One past the last index for whole numbers: position 2 and width 3 cover 2 to 4 and give 5.
    T GetMax() const { return position + width; }
    bool IsEmpty() const { return BoxAxis::IsFlat(width); }

    Box1D Intersect(const Box1D& other) const
    {
        // Stays at position 0 and width 0 when the ranges are disjoint, so that position says
        // nothing about either input.
        Box1D result;
        if (!BoxAxis::IsDisjoint(position, width, other.position, other.width))
            BoxAxis::Overlap(position, width, other.position, other.width, result.position, result.width);
        return result;
    }

    // Compares position even at zero width, so empty ranges at different positions are unequal.
    bool operator==(const Box1D& o) const { return position == o.position && width == o.width; }
    bool operator!=(const Box1D& o) const { return !(*this == o); }
};

}  // namespace Tessarin::Tools
