/*
 * Holds a pair of coordinates with componentwise arithmetic, done in the element type throughout,
 * so an integer vector divides and converts by integer rules. The compound operators change the
 * vector and return it for chaining; the plain ones return a new value.
 */
#pragma once

#include "Tools/MathFunctions.h"

namespace Tessarin::Tools {

// A 2-D point, offset or size.
template <typename T>
class Vector2D {
public:
    T x = T(0);
    T y = T(0);

    Vector2D() = default;
    Vector2D(T px, T py) : x(px), y(py) {}
    // Converts each component on its own and implicitly; from float to int, (2.7, -2.7) becomes
    // (2, -2).
    template <typename U>
    Vector2D(const Vector2D<U>& other) : x(T(other.x)), y(T(other.y))
    {
    }

    Vector2D& Set(T px, T py)
    {
        x = px;
        y = py;
        return *this;
    }

    T Length() const { return Math::Sqrt(x * x + y * y); }

    Vector2D& operator+=(const Vector2D& b)
    {
        x += b.x;
        y += b.y;
        return *this;
    }
    Vector2D& operator*=(T s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2D& operator/=(T s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    Vector2D operator+(const Vector2D& b) const { return Vector2D(x + b.x, y + b.y); }
    Vector2D operator-(const Vector2D& b) const { return Vector2D(x - b.x, y - b.y); }
    Vector2D operator*(T s) const { return Vector2D(x * s, y * s); }
    // Integer components drop the remainder: (7, -7) / 2 is (3, -3).
    Vector2D operator/(T s) const { return Vector2D(x / s, y / s); }

    // Exact, as integer positions and sizes are compared.
    bool operator==(const Vector2D& b) const { return x == b.x && y == b.y; }
    // A NaN component makes a vector unequal even to itself.
    bool operator!=(const Vector2D& b) const { return !(*this == b); }
};

template <typename T>
T Distance(const Vector2D<T>& a, const Vector2D<T>& b)
{
    return (a - b).Length();
}

// A window position or size in pixels.
using PointI = Vector2D<int>;

}  // namespace Tessarin::Tools
