#pragma once

#include "Tools/Frame3D.h"
#include "Tools/Point3D.h"
#include "Tools/Ray3D.h"

#include <cstdint>

namespace Tessarin::UI {
class IGL;
}  // namespace Tessarin::UI

namespace Tessarin::Workflow {
class SelectionContextSnapshot;
}  // namespace Tessarin::Workflow

namespace Tessarin::GL {

class ISliceAvatar3D;

// The records of one draw call of a volume, known to the 3-D texture as Texture3D::RenderParams and its kin.
// Each renderer above the texture derives its own record from these and adds its fields, so that one record,
// filled by the caller, serves every level. They are plain values made on the stack and own nothing.
class Texture3DRenderParams {
public:
    virtual ~Texture3DRenderParams() = default;
    // A record is valid once it has the frame's selection snapshot.
    virtual bool IsValid() const { return selectionSnapshot != nullptr; }
    virtual bool CanRender() const { return IsValid() && window != nullptr; }

    UI::IGL* window = nullptr;
    Workflow::SelectionContextSnapshot* selectionSnapshot = nullptr;
    // The priority with which the renderers bind, and so request the upload of, their textures.
    float texturePriority = 0.5f;
};

// Which slice plane of an avatar is meant, and the avatar.
class Texture3DSliceAvatarParams {
public:
    // The view a plane is drawn in; it names the avatar axis that is the plane's normal.
    enum PlaneKind : int32_t {
        PlaneXY = 0,  // normal along the avatar's Z axis, as for any kind not listed
        PlaneXZ = 1,  // normal along its Y axis
        PlaneZY = 2,  // normal along its X axis
    };

    virtual ~Texture3DSliceAvatarParams() = default;
    virtual bool IsValid() const { return avatar != nullptr; }

    // Fills the frame from the avatar; the normal is the frame's axis for the plane kind and the coordinate the
    // avatar's spacing along it. False when there is no avatar or it has no frame.
    bool GetSliceNormal(Tools::Frame3D<float>& frame, Tools::Point3D<float>& normal, float& coordinate) const;
    // As GetSliceNormal from the world's frame, with the frame's origin as the point on the plane.
    bool GetSlicePlane(Tools::Point3D<float>& point, Tools::Point3D<float>& normal, float& spacing) const;

    int32_t planeKind = PlaneXY;
    ISliceAvatar3D* avatar = nullptr;
};

class Texture3DSliceRenderParams : public Texture3DRenderParams, public Texture3DSliceAvatarParams {
public:
    bool IsValid() const override
    {
        return Texture3DRenderParams::IsValid() && Texture3DSliceAvatarParams::IsValid();
    }

    float opacityMultiplier = 1.0f;
};

class Texture3DVolumeRenderParams : public Texture3DRenderParams {
public:
    bool IsValid() const override { return Texture3DRenderParams::IsValid() && viewRay.direction.Length() > 0.0f; }

    // The eye position and the viewing direction.
    Tools::Ray3D<float> viewRay{Tools::Point3D<float>(), Tools::Vector3D<float>(1.0f, 0.0f, 0.0f)};
};

}  // namespace Tessarin::GL
