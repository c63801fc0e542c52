#pragma once

#include "Tools/Box3D.h"
#include "Tools/MathFunctions.h"
#include "Tools/Point3D.h"
#include "Tools/Ray3D.h"
#include "Tools/Templates.h"

namespace Tessarin::Tools {

// Clamped, so that rounding of parallel vectors cannot leave the domain of ArcCos.
inline float CosAngle(const Point3D<float>& a, const Point3D<float>& b)
{
    return Clamp(a.Dot(b) / Math::Sqrt(a.LengthSquared() * b.LengthSquared()), -1.0f, 1.0f);
}

// 0 to pi.
inline float Angle(const Point3D<float>& a, const Point3D<float>& b)
{
    return Math::ArcCos(CosAngle(a, b));
}

// The angle of v from fromAxis turning toward towardAxis, 0 to 2 pi; v should lie in the plane of the two axes.
// A zero-length v or fromAxis gives NaN.
inline float SignedAngle(const Point3D<float>& v, const Point3D<float>& fromAxis,
                         const Point3D<float>& towardAxis)
{
    const float a = Angle(v, fromAxis);
    return v.Dot(towardAxis) < 0 ? 6.2831855f - a : a;
}

// True when the plane (a point and its normal) touches the box or has corners on both sides.
inline bool PlaneCutsBox(const Ray3D<float>& plane, const Box3D<float>& box)
{
    bool firstAbove = false;
    for (int k = 0; k < 8; ++k) {
        const float f = Point3D<float>::ProjectionFactor(box.GetCorner(k) - plane.origin, plane.direction);
        if (Math::IsZero(f, Math::ToleranceScale<float>()))
            return true;
        if (k == 0)
            firstAbove = f > 0;
        else if ((f > 0) != firstAbove)
            return true;
    }
    return false;
}

}  // namespace Tessarin::Tools
