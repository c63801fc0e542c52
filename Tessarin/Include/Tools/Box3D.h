#pragma once

#include "Tools/BoxAxis.h"
#include "Tools/Frame3D.h"
#include "Tools/Point3D.h"

namespace Tessarin::Tools {

// An axis-aligned box as its minimum corner and its size, never two corners. Sizes are not forced
// non-negative; the all-zero box is what Intersect answers for boxes that do not overlap.
template <typename T>
class Box3D {
public:
    Point3D<T> position;
    Point3D<T> size;

    Box3D() = default;
    Box3D(T x, T y, T z, T width, T height, T depth) : position(x, y, z), size(width, height, depth) {}
    Box3D(const Point3D<T>& p, const Point3D<T>& s) : position(p), size(s) {}

    Box3D& Set(T x, T y, T z, T width, T height, T depth)
    {
        position.Set(x, y, z);
        size.Set(width, height, depth);
        return *this;
    }

    T GetX() const { return position.x; }
    T GetY() const { return position.y; }
    T GetZ() const { return position.z; }
    T GetMinX() const { return position.x; }
    T GetMinY() const { return position.y; }
    T GetMinZ() const { return position.z; }
    T GetWidth() const { return size.x; }
    T GetHeight() const { return size.y; }
    T GetDepth() const { return size.z; }
    T GetMaxX() const { return position.x + size.x; }
    T GetMaxY() const { return position.y + size.y; }
    T GetMaxZ() const { return position.z + size.z; }
    const Point3D<T>& GetPosition() const { return position; }
    const Point3D<T>& GetSize() const { return size; }
    Point3D<T> GetCenter() const
    {
        return Point3D<T>(position.x + size.x / T(2), position.y + size.y / T(2), position.z + size.z / T(2));
    }

    bool IsEmpty() const { return BoxAxis::IsFlat(size.x) || BoxAxis::IsFlat(size.y) || BoxAxis::IsFlat(size.z); }
    // Flat on every axis, or inverted (a negative size beyond the flatness tolerance) on one.
    bool HasNoRegion() const
    {
        return (BoxAxis::IsFlat(size.x) && BoxAxis::IsFlat(size.y) && BoxAxis::IsFlat(size.z)) ||
               BoxAxis::IsInverted(size.x) || BoxAxis::IsInverted(size.y) || BoxAxis::IsInverted(size.z);
    }

    // Inclusive bounds allow the largest extent x 1e-8; a box of (almost) no extent contains nothing.
    bool Contains(const Point3D<T>& p, int flags) const
    {
        const T scale = BoxAxis::ContainmentScale(Max(Abs(size.x), Abs(size.y), Abs(size.z)));
        if (BoxAxis::IsDegenerate(scale))
            return false;
        return BoxAxis::Contains(p.x, GetX(), GetMaxX(), (flags & IncludeMinX) != 0, (flags & IncludeMaxX) != 0,
                                 scale) &&
               BoxAxis::Contains(p.y, GetY(), GetMaxY(), (flags & IncludeMinY) != 0, (flags & IncludeMaxY) != 0,
                                 scale) &&
               BoxAxis::Contains(p.z, GetZ(), GetMaxZ(), (flags & IncludeMinZ) != 0, (flags & IncludeMaxZ) != 0,
                                 scale);
    }

    Box3D Intersect(const Box3D& o) const
    {
        Box3D r;
        if (BoxAxis::IsDisjoint(position.x, size.x, o.position.x, o.size.x) ||
            BoxAxis::IsDisjoint(position.y, size.y, o.position.y, o.size.y) ||
            BoxAxis::IsDisjoint(position.z, size.z, o.position.z, o.size.z))
            return r;
        BoxAxis::Overlap(position.x, size.x, o.position.x, o.size.x, r.position.x, r.size.x);
        BoxAxis::Overlap(position.y, size.y, o.position.y, o.size.y, r.position.y, r.size.y);
        BoxAxis::Overlap(position.z, size.z, o.position.z, o.size.z, r.position.z, r.size.z);
        return r;
    }

    // A box of no extent at all (the all-zero box a bounding box starts from) or of a negative size on an axis
    // drops out of the union; a flat one, such as the box of a single slice, is a box and counts.
    Box3D Union(const Box3D& o) const
    {
        if (HasNoRegion())
            return o;
        if (o.HasNoRegion())
            return *this;
        Box3D r;
        BoxAxis::Span(position.x, size.x, o.position.x, o.size.x, r.position.x, r.size.x);
        BoxAxis::Span(position.y, size.y, o.position.y, o.size.y, r.position.y, r.size.y);
        BoxAxis::Span(position.z, size.z, o.position.z, o.size.z, r.position.z, r.size.z);
        return r;
    }

    // Grows the box to hold the point. An all-zero box holds the origin already, so a bounding box of points
    // starts from the first point with size 0.
    void Include(const Point3D<T>& p)
    {
        BoxAxis::Span(position.x, size.x, p.x, T(0), position.x, size.x);
        BoxAxis::Span(position.y, size.y, p.y, T(0), position.y, size.y);
        BoxAxis::Span(position.z, size.z, p.z, T(0), position.z, size.z);
    }

    void Inflate(T dx, T dy, T dz)
    {
        position -= Point3D<T>(dx, dy, dz);
        size += Point3D<T>(T(2) * dx, T(2) * dy, T(2) * dz);
    }

    Point3D<T> GetCorner(int k) const
    {
        return Point3D<T>((k & 1) ? GetMaxX() : GetX(), (k & 2) ? GetMaxY() : GetY(), (k & 4) ? GetMaxZ() : GetZ());
    }

    // The smallest and largest projection factor of the corners, measured from the centre, onto the direction:
    // the box's extent along it in units of the direction's length.
    void GetExtentAlong(const Point3D<T>& direction, T& minimum, T& maximum) const
    {
        const Point3D<T> c = GetCenter();
        for (int k = 0; k < 8; ++k) {
            const T f = Point3D<T>::ProjectionFactor(GetCorner(k) - c, direction);
            minimum = k == 0 ? f : Min(minimum, f);
            maximum = k == 0 ? f : Max(maximum, f);
        }
    }

    // The world-space bounds of this box turned onto the frame's axes about its own centre; the frame's origin
    // plays no part.
    Box3D GetBoundsAlongFrame(const Frame3D<T>& frame) const
    {
        const Point3D<T> c = GetCenter();
        const Point3D<T> axes[3] = {frame.xAxis, frame.yAxis, frame.zAxis};
        T low[3];
        T high[3];
        for (int a = 0; a < 3; ++a)
            GetExtentAlong(axes[a], low[a], high[a]);
        Box3D r;
        for (int k = 0; k < 8; ++k) {
            Point3D<T> p = c;
            p += axes[0] * ((k & 1) ? high[0] : low[0]);
            p += axes[1] * ((k & 2) ? high[1] : low[1]);
            p += axes[2] * ((k & 4) ? high[2] : low[2]);
            if (k == 0)
                r = Box3D(p, Point3D<T>());
            else
                r.Include(p);
        }
        return r;
    }

    // Tolerant for float boxes, exact for integer ones.
    bool operator==(const Box3D& o) const { return position == o.position && size == o.size; }
    bool operator!=(const Box3D& o) const { return !(*this == o); }
};

}  // namespace Tessarin::Tools
