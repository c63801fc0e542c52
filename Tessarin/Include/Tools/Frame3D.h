#pragma once

#include "Tools/Point3D.h"

namespace Tessarin::Tools {

// An origin and three axes, as their maker stored them: nothing keeps the axes orthogonal or of unit length.
// The default frame is the world's own.
template <typename T>
class Frame3D {
public:
    Point3D<T> origin;
    Point3D<T> xAxis{T(1), T(0), T(0)};
    Point3D<T> yAxis{T(0), T(1), T(0)};
    Point3D<T> zAxis{T(0), T(0), T(1)};

    Frame3D() = default;
    Frame3D(const Point3D<T>& o, const Point3D<T>& x, const Point3D<T>& y, const Point3D<T>& z)
        : origin(o), xAxis(x), yAxis(y), zAxis(z)
    {
    }

    bool operator==(const Frame3D& b) const
    {
        return origin == b.origin && xAxis == b.xAxis && yAxis == b.yAxis && zAxis == b.zAxis;
    }
    bool operator!=(const Frame3D& b) const { return !(*this == b); }

    // Coordinates along the axes, as multiples of each axis; for an orthonormal frame the local and world forms
    // are each other's inverse.
    Point3D<T> ToLocalPoint(const Point3D<T>& p) const { return ToLocalVector(p - origin); }
    Point3D<T> ToWorldPoint(T a, T b, T c) const { return origin + ToWorldVector(a, b, c); }
    Point3D<T> ToLocalVector(const Point3D<T>& v) const
    {
        return Point3D<T>(Point3D<T>::ProjectionFactor(v, xAxis), Point3D<T>::ProjectionFactor(v, yAxis),
                          Point3D<T>::ProjectionFactor(v, zAxis));
    }
    Point3D<T> ToWorldVector(T a, T b, T c) const { return xAxis * a + yAxis * b + zAxis * c; }
};

}  // namespace Tessarin::Tools
