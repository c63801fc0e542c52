/*
 * Takes a point, or a frame with optional spacing, lets a hook accept or refuse it, has it stored
 * and tells listeners what changed. The setters all end in Set, where a null pointer stands for a
 * part the caller did not give. Set asks UpdateAvatar first, then lets OnSetInternal store the
 * values and report the changes as bits, which select the connection points to notify.
 */
#include "GL/ISliceAvatar3D.h"

namespace Tessarin::GL {

ISliceAvatar3D::ISliceAvatar3D()
{
    // Without the point's channel the frame's is not made either; the avatar then simply announces nothing.
    if (CreateConnectionPoint(Datum_ISliceAvatar3D::AvatarPoint()).IsTrue())
        CreateConnectionPoint(Datum_ISliceAvatar3D::AvatarFrame()).IsTrue();
}

// Accepts whatever it is given. A false result at this step makes Set return before anything is
// stored or announced.
bool ISliceAvatar3D::UpdateAvatar(Tools::Point3D<float>*, Tools::Point3D<float>*, Tools::Point3D<float>*,
                                  Tools::Point3D<float>*, Tools::Point3D<float>*)
{
    return true;
}

bool ISliceAvatar3D::SetAvatarPoint(const Tools::Point3D<float>& point)
{
    Tools::Point3D<float> origin = point;
    return Set(&origin, nullptr, nullptr, nullptr, nullptr);
}

bool ISliceAvatar3D::SetAvatarFrame(const Tools::Frame3D<float>& frame)
{
    Tools::Frame3D<float> f = WithUnitAxes(frame);
    return Set(&f.origin, &f.xAxis, &f.yAxis, &f.zAxis, nullptr);
}

bool ISliceAvatar3D::SetAvatarFrame(const Tools::Frame3D<float>& frame, float spacing)
{
    return SetAvatarFrame(frame, Tools::Point3D<float>(spacing, spacing, spacing));
}

bool ISliceAvatar3D::SetAvatarFrame(const Tools::Frame3D<float>& frame, const Tools::Point3D<float>& spacing)
{
    Tools::Frame3D<float> f = WithUnitAxes(frame);
    Tools::Point3D<float> s = spacing;
    return Set(&f.origin, &f.xAxis, &f.yAxis, &f.zAxis, &s);
}

bool ISliceAvatar3D::GetAvatarFrame(Tools::Frame3D<float>& frame, Tools::Point3D<float>& spacing)
{
    return OnGetInternal(frame, spacing);
}

bool ISliceAvatar3D::Set(Tools::Point3D<float>* origin, Tools::Point3D<float>* xAxis, Tools::Point3D<float>* yAxis,
                         Tools::Point3D<float>* zAxis, Tools::Point3D<float>* spacing)
{
    if (!UpdateAvatar(origin, xAxis, yAxis, zAxis, spacing))
        return false;
    // A bit mask: OriginChanged updates AvatarPoint, AxesChanged or SpacingChanged updates
    // AvatarFrame, and 0 updates neither, though Set still returns true.
    const int32_t changes = OnSetInternal(origin, xAxis, yAxis, zAxis, spacing);
    if (changes & OriginChanged)
        UpdateListeners(Datum_ISliceAvatar3D::AvatarPoint()).IsTrue();
    if (changes & (AxesChanged | SpacingChanged))
        UpdateListeners(Datum_ISliceAvatar3D::AvatarFrame()).IsTrue();
    return true;
}

// Normalizes a copy, so the caller's frame keeps its axis lengths: an axis (0, 0, 4) is passed on
// as (0, 0, 1).
Tools::Frame3D<float> ISliceAvatar3D::WithUnitAxes(const Tools::Frame3D<float>& frame)
{
    Tools::Frame3D<float> f = frame;
    f.xAxis.Normalize();
    f.yAxis.Normalize();
    f.zAxis.Normalize();
    return f;
}

}  // namespace Tessarin::GL
