#pragma once

#include "Tools/Point3D.h"

namespace Tessarin::Tools {

// An origin and three axes, as their maker stored them: nothing keeps the axes orthogonal or of unit length.
template <typename T>
class Frame3D {
public:
    Point3D<T> origin;
    Point3D<T> xAxis;
    Point3D<T> yAxis;
    Point3D<T> zAxis;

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
};

}  // namespace Tessarin::Tools
