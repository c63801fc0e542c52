#pragma once

#include <cmath>

namespace Tessarin::Math {

// Thin forwards to the C library in the argument's own precision.
inline float Sqrt(float x) { return std::sqrt(x); }
inline double Sqrt(double x) { return std::sqrt(x); }
inline float Sin(float x) { return std::sin(x); }
inline double Sin(double x) { return std::sin(x); }
inline float Cos(float x) { return std::cos(x); }
inline double Cos(double x) { return std::cos(x); }
inline float ArcCos(float x) { return std::acos(x); }
inline float ArcTan2(float y, float x) { return std::atan2(y, x); }
inline double ArcTan2(double y, double x) { return std::atan2(y, x); }
inline float Pow(float base, float exponent) { return std::pow(base, exponent); }
// Two natural logarithms, as the callers' figures were made with.
inline float Log10(float x) { return std::log(x) / std::log(10.0f); }

// Exact: every partial product divides by (i + 1) without remainder.
int Binomial(int n, int k);
float BernsteinPolynomial(int n, int i, float t);

}  // namespace Tessarin::Math
