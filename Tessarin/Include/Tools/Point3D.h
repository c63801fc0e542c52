#pragma once

#include "Tools/MathFunctions.h"
#include "Tools/Tolerance.h"

namespace Tessarin::Tools {

// A position (and, through Vector3D, a direction) of three components. Arithmetic is done in T; nothing is
// clamped or validated.
template <typename T>
class Point3D {
public:
    T x = T(0);
    T y = T(0);
    T z = T(0);

    Point3D() = default;
    Point3D(T px, T py, T pz) : x(px), y(py), z(pz) {}
    // Between precisions component by component; double to float rounds.
    template <typename U>
    Point3D(const Point3D<U>& other) : x(T(other.x)), y(T(other.y)), z(T(other.z))
    {
    }

    Point3D& Set(T px, T py, T pz)
    {
        x = px;
        y = py;
        z = pz;
        return *this;
    }

    Point3D& operator+=(const Point3D& b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    Point3D& operator-=(const Point3D& b)
    {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }
    Point3D& operator*=(T s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Point3D& operator/=(T s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    Point3D operator+(const Point3D& b) const { return Point3D(x + b.x, y + b.y, z + b.z); }
    Point3D operator-(const Point3D& b) const { return Point3D(x - b.x, y - b.y, z - b.z); }
    Point3D operator*(T s) const { return Point3D(x * s, y * s, z * s); }
    Point3D operator/(T s) const { return Point3D(x / s, y / s, z / s); }
    Point3D operator-() const { return Point3D(x * T(-1), y * T(-1), z * T(-1)); }

    T Dot(const Point3D& b) const { return x * b.x + y * b.y + z * b.z; }
    static Point3D Cross(const Point3D& a, const Point3D& b)
    {
        return Point3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
    T LengthSquared() const { return x * x + y * y + z * z; }
    T Length() const { return Math::Sqrt(LengthSquared()); }
    static T Distance(const Point3D& a, const Point3D& b) { return (a - b).Length(); }

    // The multiple of b that is the projection of a onto b; a zero b is not guarded.
    static T ProjectionFactor(const Point3D& a, const Point3D& b) { return a.Dot(b) / b.Dot(b); }
    static Point3D ProjectOnto(const Point3D& p, const Point3D& direction)
    {
        return direction * ProjectionFactor(p, direction);
    }

    // Vectors not longer than the tolerance stay as they are, and the answer is false.
    bool Normalize(T scale = Math::ToleranceScale<T>())
    {
        T length = Length();
        if (!Math::IsNonZero(length, scale))
            return false;
        T f = T(1) / length;
        x *= f;
        y *= f;
        z *= f;
        return true;
    }

    bool operator==(const Point3D& b) const
    {
        const T scale = T(Math::ToleranceScale<float>());
        return Math::IsEqual(x, b.x, scale) && Math::IsEqual(y, b.y, scale) && Math::IsEqual(z, b.z, scale);
    }
    bool operator!=(const Point3D& b) const { return !(*this == b); }
    static bool IsEqual(const Point3D& a, const Point3D& b) { return a == b; }
    // Unlike operator!=, a NaN component is left out: only components that are clearly apart count.
    bool IsNotEqual(const Point3D& b) const
    {
        const T scale = T(Math::ToleranceScale<float>());
        return Math::IsNotEqual(x, b.x, scale) || Math::IsNotEqual(y, b.y, scale) ||
               Math::IsNotEqual(z, b.z, scale);
    }
};

// The free forms of the two-point operations.
template <typename T>
Point3D<T> Cross(const Point3D<T>& a, const Point3D<T>& b)
{
    return Point3D<T>::Cross(a, b);
}

template <typename T>
T Distance(const Point3D<T>& a, const Point3D<T>& b)
{
    return Point3D<T>::Distance(a, b);
}

template <typename T>
T ProjectionFactor(const Point3D<T>& a, const Point3D<T>& b)
{
    return Point3D<T>::ProjectionFactor(a, b);
}

template <typename T>
Point3D<T> ProjectOnto(const Point3D<T>& p, const Point3D<T>& direction)
{
    return Point3D<T>::ProjectOnto(p, direction);
}

}  // namespace Tessarin::Tools
