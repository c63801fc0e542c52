#pragma once

namespace Tessarin::Tools {

// The argument order of these decides which of two equal values comes back, which matters for signed zeros.
template <typename T>
T Min(const T& a, const T& b)
{
    return b > a ? a : b;
}

template <typename T>
T Max(const T& a, const T& b)
{
    return b > a ? b : a;
}

template <typename T>
T Min(const T& a, const T& b, const T& c)
{
    return Min(Min(a, b), c);
}

template <typename T>
T Max(const T& a, const T& b, const T& c)
{
    return Max(Max(a, b), c);
}

// The low bound is tested first, so a reversed range answers the low bound.
template <typename T>
T Clamp(const T& value, const T& low, const T& high)
{
    if (value < low)
        return low;
    if (high < value)
        return high;
    return value;
}

template <typename T>
T Abs(const T& value)
{
    return value > 0 ? value : -value;
}

template <typename T>
void SafeDelete(T*& pointer)
{
    delete pointer;
    pointer = nullptr;
}

template <typename T>
void SafeDeleteArray(T*& pointer)
{
    delete[] pointer;
    pointer = nullptr;
}

}  // namespace Tessarin::Tools
