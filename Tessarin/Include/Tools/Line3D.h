#pragma once

#include "Tools/Point3D.h"
#include "Tools/Sphere3D.h"

#include <utility>

namespace Tessarin::Math {

// A line origin + t x direction in full precision, for exact picking and intersection queries. The direction is
// not normalised; t = 1 is origin + direction. The same record serves as a plane (a point on it and its normal).
template <typename T>
class Line3D {
public:
    using Point = Tools::Point3D<T>;

    Point origin;
    Point direction;

    Line3D() = default;
    Line3D(const Point& o, const Point& d) : origin(o), direction(d) {}

    Point GetPoint(T t) const { return origin + direction * t; }

    // The parameters of the closest points of two lines. False for (near) parallel lines, which leave s and t
    // alone; false also when the points are further apart than maxDistance or, with restrictToSegments, when a
    // parameter leaves its segment (s and t then hold what was computed).
    bool ClosestPoints(const Line3D& other, T& s, T& t, bool restrictToSegments, T maxDistance) const
    {
        const Point& d1 = direction;
        const Point& d2 = other.direction;
        const T den = Point::Cross(d1, d2).LengthSquared();
        if (IsZero(den, ToleranceScale<T>()))
            return false;
        const Point w = origin - other.origin;
        const T a = d1.Dot(d1);
        const T b = d1.Dot(d2);
        const T c = d2.Dot(d2);
        const T d = d1.Dot(w);
        const T e = d2.Dot(w);
        s = (b * e - c * d) / den;
        t = (a * e - b * d) / den;
        if (restrictToSegments && (!IsInUnitInterval(s) || !IsInUnitInterval(t)))
            return false;
        return maxDistance * maxDistance >= (GetPoint(s) - other.GetPoint(t)).LengthSquared();
    }

    // The plane is a point on it and its normal. A line lying in the plane meets it at t = 0.
    bool IntersectPlane(const Line3D& plane, T& t) const
    {
        const Point& n = plane.direction;
        const T denom = n.Dot(direction);
        const T offset = n.Dot(origin - plane.origin);
        if (denom != T(0)) {
            t = offset / -denom;
            return true;
        }
        if (!IsZero(offset, ToleranceScale<T>()))
            return false;
        t = 0;
        return true;
    }

    // The nearer hit in front of the origin; the far one from inside; the less negative one when the sphere
    // lies behind.
    bool IntersectSphere(const Tools::Sphere3D<T>& sphere, T& t) const
    {
        const Point oc = origin - sphere.center;
        const T a = direction.Dot(direction);
        const T b = T(2) * direction.Dot(oc);
        const T k = oc.Dot(oc) - sphere.radius * sphere.radius;
        const T disc = b * b - T(4) * a * k;
        if (disc < 0)
            return false;
        // Both roots from one q keeps the small root exact when b^2 dwarfs 4ak.
        const T q = b < 0 ? (-b - Sqrt(disc)) / T(2) : (Sqrt(disc) - b) / T(2);
        T t0 = q / a;
        T t1 = k / q;
        if (t1 < t0)
            std::swap(t0, t1);
        t = (t1 < 0 || t0 < 0) ? t1 : t0;
        return true;
    }

    // A cylinder of the given radius about the axis from a to b. axisFraction is how far along a-b the hit lies
    // (never negative); restrictToSegment limits it to the finite cylinder.
    bool IntersectCylinder(const Point& a, const Point& b, T radius, T& t, T& axisFraction,
                           bool restrictToSegment) const
    {
        const Point q = b - a;
        const Point s = origin - a;
        Point n = Point::Cross(direction, q);
        const T length = n.Length();
        if (IsZero(length, ToleranceScale<T>()))
            return false;
        n.Normalize(ToleranceScale<T>());
        const T dist = Tools::Abs(s.Dot(n));
        if (dist > radius)
            return false;
        const T t0 = -(Point::Cross(s, q).Dot(n)) / length;
        Point w = Point::Cross(n, q);
        w.Normalize(ToleranceScale<T>());
        const T h = Tools::Abs(Sqrt(Tools::Abs(radius * radius - dist * dist)) / direction.Dot(w));
        const T tMinus = t0 - h;
        const T tPlus = t0 + h;
        if (tMinus > 0 && tPlus > 0)
            t = Tools::Min(tMinus, tPlus);
        else
            t = tMinus > 0 ? tMinus : tPlus;
        const Point p = GetPoint(t) - a;
        axisFraction = Point::ProjectOnto(p, q).Length() / q.Length();
        return restrictToSegment ? IsInUnitInterval(axisFraction) : true;
    }
};

}  // namespace Tessarin::Math
