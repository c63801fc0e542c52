#pragma once

#include "GLUI/IGL/IGLWindow.h"

namespace Tessarin::UI {

// Fits the region into the unit cube, centred at the origin: the model view of 3-D windows.
void SetupModelViewFittingRegion(IGL& surface);

// A perspective GL window: its region scaled into the unit cube, centred, two units in front of the eye, seen with
// a field of view of 45 degrees.
class IGL3D : public IGLWindow {
public:
    IGL3D() = default;
    explicit IGL3D(IGL3D* owner) : IGLWindow(owner) {}
    ~IGL3D() override;

    void SetProjection(double aspect) override;
    void SetupModelView() override;
    void ApplyViewTransform() override;
    IGLTrackball* CreateTrackball() override;
};

// The concrete 3-D window.
class GL3D : public IGL3D {
public:
    GL3D();
    ~GL3D() override;
};

}  // namespace Tessarin::UI
