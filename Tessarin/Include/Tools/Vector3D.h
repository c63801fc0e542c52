#pragma once

#include "Tools/Point3D.h"

namespace Tessarin::Tools {

// A direction: a point by another name. Its length is whatever the maker gave it.
template <typename T>
class Vector3D : public Point3D<T> {
public:
    Vector3D() = default;
    Vector3D(T x, T y, T z) : Point3D<T>(x, y, z) {}
    template <typename U>
    Vector3D(const Point3D<U>& other) : Point3D<T>(other)
    {
    }
};

}  // namespace Tessarin::Tools
