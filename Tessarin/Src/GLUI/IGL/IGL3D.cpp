/*
 * Fits a surface's region into a unit box around the origin and views it in perspective from 2
 * units away. IGL3D takes its drags through a GLTrackball3D.
 */
#include <GL/glew.h>

#include "GLUI/IGL/IGL3D.h"

#include "GLUI/IGL/GLTrackball3D.h"
#include "UI/PlatformFactory.h"

#include <algorithm>

namespace Tessarin::UI {

namespace {

constexpr double kNearPlane = 0.1;
constexpr double kFarPlane = 100.0;
constexpr float kViewDistance = 2.0f;

}  // namespace

void SetupModelViewFittingRegion(IGL& surface)
{
    Tools::Box3D<float> region;
    surface.GetRegion(region);
    const float largest = std::max({region.GetWidth(), region.GetHeight(), region.GetDepth()});
    // GL applies the last call first: the centre moves to the origin, then the scale works. Sides
    // of 200, 100 and 50 become 1, 0.5 and 0.25.
    glScalef(1.0f / largest, 1.0f / largest, 1.0f / largest);
    const Tools::Point3D<float> centre = region.GetCenter();
    glTranslatef(-centre.x, -centre.y, -centre.z);
}

IGL3D::~IGL3D()
{
    Destroy();
}

void IGL3D::SetProjection(double aspect)
{
    SetPerspective(aspect, kNearPlane, kFarPlane);
}

void IGL3D::SetupModelView()
{
    SetupModelViewFittingRegion(*this);
}

void IGL3D::ApplyViewTransform()
{
    glTranslatef(0.0f, 0.0f, -kViewDistance);
}

IGLTrackball* IGL3D::CreateTrackball()
{
    return new GLTrackball3D;
}

GL3D::GL3D()
{
    SetBridge(CreateGL3DImp(this), true);
}

GL3D::~GL3D()
{
    Destroy();
}

}  // namespace Tessarin::UI
