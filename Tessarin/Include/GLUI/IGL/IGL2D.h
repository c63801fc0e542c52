#pragma once

#include "GLUI/IGL/IGLWindow.h"

namespace Tessarin::UI {

// A GL window drawn in pixel units: origin at the top left of the client area, y growing downwards, no depth
// test and no lighting.
class IGL2D : public IGLWindow {
public:
    IGL2D() = default;
    explicit IGL2D(IGL2D* owner) : IGLWindow(owner) {}
    ~IGL2D() override;

    void SetProjection(double aspect) override;
    void SetupModelView() override;
    void InitializeGL() override;
    void SetupLighting() override;

    // Pixels of the client rectangle; nothing while it has no width or no height.
    virtual void SetPixelProjection(double aspect);
    // The shorter client side spans 1, the origin at the centre, y downwards.
    virtual void SetUnitProjection(double aspect);
    virtual void SetupModelView2D();
    // Scales the region's larger side to 1 and moves its centre to the origin (z untouched).
    virtual void FitRegion();
};

// The concrete 2-D window.
class GL2D : public IGL2D {
public:
    GL2D();
    ~GL2D() override;
};

}  // namespace Tessarin::UI
