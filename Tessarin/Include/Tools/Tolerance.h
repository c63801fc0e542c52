#pragma once

#include "Tools/Templates.h"

#include <type_traits>

namespace Tessarin::Math {

// The scale a caller passes when it has no size of its own to measure against. Integer comparisons are exact
// and ignore the scale.
template <typename T>
constexpr T ToleranceScale()
{
    return T(1);
}

template <>
constexpr float ToleranceScale<float>()
{
    return 100000.0f;
}

template <>
constexpr double ToleranceScale<double>()
{
    return 1e8;
}

// The factor the scale is multiplied by: the threshold is scale x factor, formed in the element precision.
template <typename T>
constexpr T ToleranceFactor()
{
    static_assert(std::is_floating_point_v<T>, "integer comparisons have no tolerance");
    if constexpr (std::is_same_v<T, float>)
        return 1e-10f;
    else
        return T(1e-16);
}

// A NaN is neither zero nor non-zero: every comparison with it is false.
template <typename T>
bool IsZero(T x, std::type_identity_t<T> scale)
{
    if constexpr (std::is_integral_v<T>) {
        (void)scale;
        return x == 0;
    } else {
        return Tools::Abs(x) <= scale * ToleranceFactor<T>();
    }
}

template <typename T>
bool IsNonZero(T x, std::type_identity_t<T> scale)
{
    if constexpr (std::is_integral_v<T>) {
        (void)scale;
        return x != 0;
    } else {
        return Tools::Abs(x) > scale * ToleranceFactor<T>();
    }
}

template <typename T>
bool IsEqual(T a, std::type_identity_t<T> b, std::type_identity_t<T> scale)
{
    return IsZero<T>(a - b, scale);
}

template <typename T>
bool IsNotEqual(T a, std::type_identity_t<T> b, std::type_identity_t<T> scale)
{
    return IsNonZero<T>(a - b, scale);
}

// Restricts a line parameter to a segment: a little below 0 fails (scale 1), up to 1e-8 above 1 passes.
inline bool IsInUnitInterval(double x)
{
    return IsZero(x, 1.0) || IsEqual(x, 1.0, ToleranceScale<double>()) || (x > 0 && x < 1);
}

template <typename T>
bool IsFinite(T x)
{
    static_assert(std::is_floating_point_v<T>);
    constexpr T largest = std::is_same_v<T, float> ? T(3.4028235e38f) : T(1.7976931348623157e308);
    return x == x && -largest <= x && x <= largest;
}

}  // namespace Tessarin::Math
