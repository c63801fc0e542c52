/*
 * Reduces a list to five float figures in two passes, because the squared deviations need the
 * finished mean.
 */
#pragma once

#include "Tools/MathFunctions.h"
#include "Tools/Templates.h"

#include <cstdint>
#include <vector>

namespace Tessarin::Math {

// Minimum, maximum, mean, population variance and standard deviation, all in float. An empty list answers
// false with every output 0.
template <typename T>
bool ComputeStatistics(const T* values, int32_t count, float& minimum, float& maximum, float& mean,
                       float& variance, float& standardDeviation)
{
    // The zeros also serve the second pass, which adds onto variance without setting it first.
    minimum = maximum = mean = variance = standardDeviation = 0.0f;
    if (!values || count <= 0)
        return false;
    float sum = float(values[0]);
    minimum = maximum = sum;
    for (int32_t i = 1; i < count; ++i) {
        const float v = float(values[i]);
        minimum = Tools::Min(minimum, v);
        maximum = Tools::Max(maximum, v);
        sum += v;
    }
    mean = count > 1 ? sum / float(count) : sum;
    for (int32_t i = 0; i < count; ++i) {
        const float d = float(values[i]) - mean;
        variance += d * d;
    }
    // The divisor is the count itself: 2 and 4 give mean 3, squares 1 + 1, variance 1 and
    // deviation 1.
    if (count > 1)
        variance /= float(count);
    standardDeviation = Sqrt(variance);
    return true;
}

template <typename T>
bool ComputeStatistics(const std::vector<T>& values, float& minimum, float& maximum, float& mean, float& variance,
                       float& standardDeviation)
{
    // An empty vector may give a null pointer, which the pointer overload turns away before
    // reading a value.
    return ComputeStatistics(values.data(), int32_t(values.size()), minimum, maximum, mean, variance,
                             standardDeviation);
}

}  // namespace Tessarin::Math
