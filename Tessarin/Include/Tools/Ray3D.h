#pragma once

#include "Tools/Box3D.h"
#include "Tools/Line3D.h"
#include "Tools/Point3D.h"
#include "Tools/Sphere3D.h"
#include "Tools/Vector3D.h"

namespace Tessarin::Tools {

// An origin and a direction of any length; ray parameters are multiples of the direction. A plane is passed
// as a ray whose origin lies in it and whose direction is its normal. The queries are worked in double
// precision on Line3D and their parameters narrowed back.
template <typename T>
class Ray3D {
public:
    Point3D<T> origin;
    Vector3D<T> direction;

    Ray3D() = default;
    Ray3D(const Point3D<T>& o, const Vector3D<T>& d) : origin(o), direction(d) {}
    // The line narrowed to the ray's precision.
    template <typename U>
    Ray3D(const Math::Line3D<U>& line) : origin(line.origin), direction(line.direction)
    {
    }

    Ray3D& Set(const Point3D<T>& o, const Vector3D<T>& d)
    {
        origin = o;
        direction = d;
        return *this;
    }

    Point3D<T> GetPoint(T t) const
    {
        return Point3D<T>(origin.x + t * direction.x, origin.y + t * direction.y, origin.z + t * direction.z);
    }

    Math::Line3D<double> ToLine3D() const { return Math::Line3D<double>(origin, direction); }

    // s and t are written only on success, and only where a pointer is given.
    bool ClosestApproach(const Ray3D& other, T* s, T* t, bool restrictToSegments, T maxDistance) const
    {
        double ls = 0.0;
        double lt = 0.0;
        if (!ToLine3D().ClosestPoints(other.ToLine3D(), ls, lt, restrictToSegments, double(maxDistance)))
            return false;
        if (s)
            *s = T(ls);
        if (t)
            *t = T(lt);
        return true;
    }

    bool IntersectPlane(const Ray3D& plane, T& t) const
    {
        double lt = 0.0;
        if (!ToLine3D().IntersectPlane(plane.ToLine3D(), lt))
            return false;
        t = T(lt);
        return true;
    }

    // The ray against a cylinder of the radius about the axis from a to b: the nearer hit in front of the origin,
    // the farther one from inside; u is how far along a-b the hit lies, within [0, 1] when finite is set. Never
    // for a ray parallel to the axis. t and u are written only on success.
    bool IntersectCylinder(const Point3D<T>& a, const Point3D<T>& b, T radius, T& t, T& u, bool finite) const
    {
        double lt = 0.0;
        double lu = 0.0;
        if (!ToLine3D().IntersectCylinder(Point3D<double>(a), Point3D<double>(b), double(radius), lt, lu, finite))
            return false;
        t = T(lt);
        u = T(lu);
        return true;
    }

    bool IntersectSphere(const Sphere3D<T>& sphere, T& t) const
    {
        double lt = 0.0;
        if (!ToLine3D().IntersectSphere(Sphere3D<double>(sphere), lt))
            return false;
        t = T(lt);
        return true;
    }

    // The face hit with the smallest absolute parameter, which may lie behind the origin; the ray may meet a
    // face from either side.
    bool IntersectBox(const Box3D<T>& box, T& t) const
    {
        const T tol = Max(box.GetWidth(), box.GetHeight(), box.GetDepth());
        const Point3D<T> low = box.GetPosition();
        struct Face {
            Point3D<T> point;
            Vector3D<T> normal;
            int axis;
        };
        const Face faces[6] = {
            {low, Vector3D<T>(0, 0, 1), 2},
            {Point3D<T>(low.x, low.y, box.GetMaxZ()), Vector3D<T>(0, 0, 1), 2},
            {low, Vector3D<T>(1, 0, 0), 0},
            {Point3D<T>(box.GetMaxX(), low.y, low.z), Vector3D<T>(1, 0, 0), 0},
            {low, Vector3D<T>(0, 1, 0), 1},
            {Point3D<T>(low.x, box.GetMaxY(), low.z), Vector3D<T>(0, 1, 0), 1},
        };
        bool found = false;
        T best = T(0);
        for (const Face& face : faces) {
            T u;
            if (!IntersectPlane(Ray3D(face.point, face.normal), u))
                continue;
            if (!HitsFace(box, GetPoint(u), face.axis, tol))
                continue;
            if (!found || Abs(u) < Abs(best))
                best = u;
            found = true;
        }
        if (found)
            t = best;
        return found;
    }

private:
    static bool WithinAxis(T p, T min, T max, T tol)
    {
        return (p > min || Math::IsEqual(p, min, tol)) && (max > p || Math::IsEqual(p, max, tol));
    }

    static bool HitsFace(const Box3D<T>& box, const Point3D<T>& p, int faceAxis, T tol)
    {
        return (faceAxis == 0 || WithinAxis(p.x, box.GetX(), box.GetMaxX(), tol)) &&
               (faceAxis == 1 || WithinAxis(p.y, box.GetY(), box.GetMaxY(), tol)) &&
               (faceAxis == 2 || WithinAxis(p.z, box.GetZ(), box.GetMaxZ(), tol));
    }
};

}  // namespace Tessarin::Tools
