#pragma once

#include "Tools/Frame3D.h"
#include "Tools/Point3D.h"
#include "Type/BaseID.h"
#include "Workflow/DataContext.h"

#include <cstdint>

// The avatar's origin, and its frame with the spacing.
TESSARIN_DATUM(ISliceAvatar3D, AvatarPoint)
TESSARIN_DATUM(ISliceAvatar3D, AvatarFrame)

namespace Tessarin::GL {

class ISlicing3D;

// The avatar of a view's slice planes: one frame (an origin and three axes) and a spacing per axis; each of the
// three orthogonal planes passes through the origin normal to one axis. The implementer keeps the values and
// guards them; the setters here check them through UpdateAvatar, store them through OnSetInternal and announce
// what changed on the two data items. Nothing here takes a lock.
class ISliceAvatar3D : public Workflow::DataContext {
public:
    // How the slicing behaviours hand an avatar around.
    struct AvatarFrame {
        ISlicing3D* volume = nullptr;
        Tools::Frame3D<float> frame;
        Tools::Point3D<float> spacing{1.0f, 1.0f, 1.0f};
    };

    // What OnSetInternal reports as changed.
    enum Change : int32_t {
        OriginChanged = 1,
        AxesChanged = 2,
        SpacingChanged = 4,
    };

    ISliceAvatar3D();
    ~ISliceAvatar3D() override = default;

    // May complete or adjust the values (null ones were not given) before they are stored; false cancels.
    virtual bool UpdateAvatar(Tools::Point3D<float>* origin, Tools::Point3D<float>* xAxis,
                              Tools::Point3D<float>* yAxis, Tools::Point3D<float>* zAxis,
                              Tools::Point3D<float>* spacing);
    // Stores the values that are given and answers the Change flags of what differs.
    virtual int32_t OnSetInternal(const Tools::Point3D<float>* origin, const Tools::Point3D<float>* xAxis,
                                  const Tools::Point3D<float>* yAxis, const Tools::Point3D<float>* zAxis,
                                  const Tools::Point3D<float>* spacing) = 0;
    // The current frame and spacing; false when there is none.
    virtual bool OnGetInternal(Tools::Frame3D<float>& frame, Tools::Point3D<float>& spacing) = 0;

    bool SetAvatarPoint(const Tools::Point3D<float>& point);
    // The axes are normalised first, each only when it is longer than the tolerance.
    bool SetAvatarFrame(const Tools::Frame3D<float>& frame);
    bool SetAvatarFrame(const Tools::Frame3D<float>& frame, float spacing);
    bool SetAvatarFrame(const Tools::Frame3D<float>& frame, const Tools::Point3D<float>& spacing);
    bool GetAvatarFrame(Tools::Frame3D<float>& frame, Tools::Point3D<float>& spacing);

private:
    bool Set(Tools::Point3D<float>* origin, Tools::Point3D<float>* xAxis, Tools::Point3D<float>* yAxis,
             Tools::Point3D<float>* zAxis, Tools::Point3D<float>* spacing);
    static Tools::Frame3D<float> WithUnitAxes(const Tools::Frame3D<float>& frame);
};

}  // namespace Tessarin::GL
