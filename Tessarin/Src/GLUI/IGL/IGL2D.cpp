/*
 * Sets up flat surfaces: no depth test, no lighting, and projections whose y runs downwards.
 * SetPixelProjection measures in pixels, SetUnitProjection in units of the shorter side from the
 * window's centre, and FitRegion scales the region into such a unit.
 */
#include <GL/glew.h>

#include "GLUI/IGL/IGL2D.h"

#include "UI/PlatformFactory.h"

#include <algorithm>

namespace Tessarin::UI {

IGL2D::~IGL2D()
{
    Destroy();
}

void IGL2D::SetProjection(double aspect)
{
    SetPixelProjection(aspect);
}

void IGL2D::SetupModelView()
{
    SetupModelView2D();
}

void IGL2D::InitializeGL()
{
    IGL::InitializeGL();
    glDisable(GL_DEPTH_TEST);
}

void IGL2D::SetupLighting()
{
    glDisable(GL_LIGHTING);
}

void IGL2D::SetPixelProjection(double)
{
    const Rectangle client = GetClientRectangle();
    // glOrtho rejects equal bounds.
    if (client.GetWidth() == 0 || client.GetHeight() == 0)
        return;
    glOrtho(client.GetX(), client.GetX() + client.GetWidth(), client.GetY(), client.GetY() + client.GetHeight(),
            -1.0, 1.0);
    // With a height of 600, y = 0 lands on 599 and y = 599 on 0.
    glTranslatef(0.0f, static_cast<float>(client.GetHeight() - 1), 0.0f);
    glScalef(1.0f, -1.0f, 1.0f);
}

void IGL2D::SetUnitProjection(double)
{
    const Rectangle client = GetClientRectangle();
    const double width = client.GetWidth();
    const double height = client.GetHeight();
    const double shorter = static_cast<float>(std::min(client.GetWidth(), client.GetHeight()));
    glOrtho(0.0, width / shorter, 0.0, height / shorter, -1.0, 1.0);
    glTranslated(0.0, height / shorter, 0.0);
    glScalef(1.0f, -1.0f, 1.0f);
    // At 800 by 600 the window spans 1.333 by 1, and the origin moves to its centre.
    glTranslated(width / shorter * 0.5, height / shorter * 0.5, 0.0);
}

void IGL2D::SetupModelView2D() {}

void IGL2D::FitRegion()
{
    Tools::Box3D<float> region;
    GetRegion(region);
    // A region of 200 by 100 becomes 1 by 0.5.
    const float scale = 1.0f / std::max(region.GetWidth(), region.GetHeight());
    glScalef(scale, scale, scale);
    const Tools::Point3D<float> centre = region.GetCenter();
    glTranslatef(-centre.x, -centre.y, 0.0f);
}

GL2D::GL2D()
{
    SetBridge(CreateGL2DImp(this), true);
}

GL2D::~GL2D()
{
    Destroy();
}

}  // namespace Tessarin::UI
