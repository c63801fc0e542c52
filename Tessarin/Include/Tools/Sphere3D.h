/*
 * Holds a center and a radius as plain public values, with the radius unchecked, and converts
 * implicitly from spheres of other coordinate types.
 */
#pragma once

#include "Tools/Point3D.h"

namespace Tessarin::Tools {

template <typename T>
class Sphere3D {
public:
    Point3D<T> center;
    T radius = T(0);

    Sphere3D() = default;
    Sphere3D(const Point3D<T>& c, T r) : center(c), radius(r) {}
    template <typename U>
    Sphere3D(const Sphere3D<U>& other) : center(other.center), radius(T(other.radius))
    {
    }

    T GetRadius() const { return radius; }
};

}  // namespace Tessarin::Tools
