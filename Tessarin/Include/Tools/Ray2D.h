#pragma once

#include "Tools/Vector2D.h"

namespace Tessarin::Tools {

template <typename T>
class Ray2D {
public:
    Vector2D<T> origin;
    Vector2D<T> direction;

    Ray2D() = default;
    Ray2D(const Vector2D<T>& o, const Vector2D<T>& d) : origin(o), direction(d) {}

    Ray2D& Set(const Vector2D<T>& o, const Vector2D<T>& d)
    {
        origin = o;
        direction = d;
        return *this;
    }
    Vector2D<T> GetPoint(T t) const { return Vector2D<T>(origin.x + t * direction.x, origin.y + t * direction.y); }
};

}  // namespace Tessarin::Tools
