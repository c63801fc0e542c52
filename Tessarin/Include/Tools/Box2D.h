#pragma once

#include "Tools/BoxAxis.h"
#include "Tools/Vector2D.h"

namespace Tessarin::Tools {

// A rectangle as its minimum corner and its size, never two corners. Sizes are not forced non-negative.
template <typename T>
class Box2D {
public:
    Vector2D<T> position;
    Vector2D<T> size;

    Box2D() = default;
    Box2D(T x, T y, T width, T height) : position(x, y), size(width, height) {}
    Box2D(const Vector2D<T>& p, const Vector2D<T>& s) : position(p), size(s) {}
    template <typename U>
    Box2D(const Box2D<U>& other) : position(other.position), size(other.size)
    {
    }

    Box2D& Set(T x, T y, T width, T height)
    {
        position.Set(x, y);
        size.Set(width, height);
        return *this;
    }

    T GetX() const { return position.x; }
    T GetY() const { return position.y; }
    T GetMinX() const { return position.x; }
    T GetMinY() const { return position.y; }
    T GetWidth() const { return size.x; }
    T GetHeight() const { return size.y; }
    T GetMaxX() const { return position.x + size.x; }
    T GetMaxY() const { return position.y + size.y; }
    T GetRight() const { return GetMaxX(); }
    T GetBottom() const { return GetMaxY(); }
    const Vector2D<T>& GetPosition() const { return position; }
    const Vector2D<T>& GetSize() const { return size; }
    Vector2D<T> GetCenter() const { return Vector2D<T>(position.x + size.x / T(2), position.y + size.y / T(2)); }

    bool IsEmpty() const { return BoxAxis::IsFlat(size.x) || BoxAxis::IsFlat(size.y); }

    bool Contains(const Vector2D<T>& p, int flags) const
    {
        const T scale = BoxAxis::ContainmentScale(Max(Abs(size.x), Abs(size.y)));
        if (BoxAxis::IsDegenerate(scale))
            return false;
        return BoxAxis::Contains(p.x, GetX(), GetMaxX(), (flags & IncludeMinX) != 0, (flags & IncludeMaxX) != 0,
                                 scale) &&
               BoxAxis::Contains(p.y, GetY(), GetMaxY(), (flags & IncludeMinY) != 0, (flags & IncludeMaxY) != 0,
                                 scale);
    }

    Box2D Intersect(const Box2D& o) const
    {
        Box2D r;
        if (BoxAxis::IsDisjoint(position.x, size.x, o.position.x, o.size.x) ||
            BoxAxis::IsDisjoint(position.y, size.y, o.position.y, o.size.y))
            return r;
        BoxAxis::Overlap(position.x, size.x, o.position.x, o.size.x, r.position.x, r.size.x);
        BoxAxis::Overlap(position.y, size.y, o.position.y, o.size.y, r.position.y, r.size.y);
        return r;
    }

    void Inflate(T dx, T dy)
    {
        position.x -= dx;
        position.y -= dy;
        size.x += T(2) * dx;
        size.y += T(2) * dy;
    }

    // Sizes are added too.
    Box2D operator+(const Box2D& b) const { return Box2D(position + b.position, size + b.size); }
    Box2D& operator+=(const Box2D& b)
    {
        position += b.position;
        size += b.size;
        return *this;
    }
    Box2D operator*(T s) const { return Box2D(position * s, size * s); }
    Box2D operator/(T s) const { return Box2D(position / s, size / s); }

    // Within the float tolerance for float rectangles, exact for integer ones.
    bool operator==(const Box2D& o) const
    {
        const T scale = T(Math::ToleranceScale<float>());
        return Math::IsEqual(position.x, o.position.x, scale) && Math::IsEqual(position.y, o.position.y, scale) &&
               Math::IsEqual(size.x, o.size.x, scale) && Math::IsEqual(size.y, o.size.y, scale);
    }
    bool operator!=(const Box2D& o) const { return !(*this == o); }

    // Restricts GL drawing to the rectangle moved by the offset (y growing downwards) with the clip planes 0 to 3,
    // given in the model-view coordinates current at the call and enabled until the caller pops its attributes.
    // Needs a GL context current; only float rectangles have it, defined by the GL library, so Tools takes no GL.
    void SetClipPlanes(const Vector2D<T>& offset) const;
};

template <>
void Box2D<float>::SetClipPlanes(const Vector2D<float>& offset) const;

}  // namespace Tessarin::Tools
