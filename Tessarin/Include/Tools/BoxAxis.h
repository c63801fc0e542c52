#pragma once

#include "Tools/Templates.h"
#include "Tools/Tolerance.h"

#include <type_traits>

namespace Tessarin::Tools {

// Containment flags: a set bit makes that bound inclusive. 21 is the half-open voxel convention, 63 all bounds.
enum BoxContainment : int {
    IncludeMinX = 1,
    IncludeMaxX = 2,
    IncludeMinY = 4,
    IncludeMaxY = 8,
    IncludeMinZ = 16,
    IncludeMaxZ = 32,
};

// The per-axis rules shared by the boxes of every dimension.
namespace BoxAxis {

// The scale of a float box's inclusive tolerance: 100 x its largest extent; zero marks a degenerate box.
template <typename T>
T ContainmentScale(T largestExtent)
{
    return T(100) * largestExtent;
}

template <typename T>
bool IsDegenerate(T scale)
{
    if constexpr (std::is_integral_v<T>)
        return scale == 0;
    else
        return Math::IsZero(scale, T(Math::ToleranceScale<float>()));
}

// Float bounds are inclusive within the box's tolerance; integer bounds compare exactly.
template <typename T>
bool Contains(T p, T min, T max, bool includeMin, bool includeMax, T scale)
{
    bool aboveMin = p > min;
    bool belowMax = max > p;
    if constexpr (std::is_integral_v<T>) {
        (void)scale;
        aboveMin = aboveMin || (includeMin && p == min);
        belowMax = belowMax || (includeMax && p == max);
    } else {
        aboveMin = aboveMin || (includeMin && Math::IsEqual(min, p, scale));
        belowMax = belowMax || (includeMax && Math::IsEqual(max, p, scale));
    }
    return aboveMin && belowMax;
}

template <typename T>
bool IsDisjoint(T aMin, T aSize, T bMin, T bSize)
{
    const T aMax = aMin + aSize;
    const T bMax = bMin + bSize;
    return (aMin < bMin && aMax < bMin) || (aMin > bMin && bMax < aMin);
}

// The overlap of two ranges that are not disjoint; ranges that only touch give a size of 0.
template <typename T>
void Overlap(T aMin, T aSize, T bMin, T bSize, T& position, T& size)
{
    position = Max(aMin, bMin);
    size = Min(aMin + aSize, bMin + bSize) - position;
}

template <typename T>
void Span(T aMin, T aSize, T bMin, T bSize, T& position, T& size)
{
    const T newMax = Max(aMin + aSize, bMin + bSize);
    position = Min(aMin, bMin);
    size = newMax - position;
}

template <typename T>
bool IsFlat(T size)
{
    if constexpr (std::is_integral_v<T>)
        return size == 0;
    else
        return Math::IsZero(size, T(Math::ToleranceScale<float>()));
}

template <typename T>
bool IsInverted(T size)
{
    return size < T(0) && !IsFlat(size);
}

}  // namespace BoxAxis

}  // namespace Tessarin::Tools
