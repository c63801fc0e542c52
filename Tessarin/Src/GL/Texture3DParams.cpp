/*
 * Turns the frame of a slice avatar into the plane of a slice: the chosen plane kind picks the
 * frame axis that serves as normal and the avatar spacing along it.
 */
#include "GL/Texture3DParams.h"

#include "GL/ISliceAvatar3D.h"

namespace Tessarin::GL {

bool Texture3DSliceAvatarParams::GetSliceNormal(Tools::Frame3D<float>& frame, Tools::Point3D<float>& normal,
                                                float& coordinate) const
{
    // Without an avatar or its frame, normal and coordinate stay unset, so callers must test the
    // result first.
    Tools::Point3D<float> spacing;
    if (avatar == nullptr || !avatar->GetAvatarFrame(frame, spacing))
        return false;
    switch (planeKind) {
    case PlaneXZ:
        normal = frame.yAxis;
        coordinate = spacing.y;
        break;
    case PlaneZY:
        normal = frame.xAxis;
        coordinate = spacing.x;
        break;
    // Any kind not named above is also cut across the z axis.
    default:
        normal = frame.zAxis;
        coordinate = spacing.z;
        break;
    }
    return true;
}

bool Texture3DSliceAvatarParams::GetSlicePlane(Tools::Point3D<float>& point, Tools::Point3D<float>& normal,
                                               float& spacing) const
{
    Tools::Frame3D<float> frame;
    if (!GetSliceNormal(frame, normal, spacing))
        return false;
    point = frame.origin;
    return true;
}

}  // namespace Tessarin::GL
