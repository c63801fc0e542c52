/*
 * Shows a full-screen surface with the same region fit as the 3-D view, but from 2.5 units away
 * instead of 2.
 */
#include <GL/glew.h>

#include "GLUI/IGL/IGLFullScreen.h"

#include "GLUI/IGL/IGL3D.h"

namespace Tessarin::UI {

namespace {

constexpr float kFullScreenViewDistance = 2.5f;

}  // namespace

IGLFullScreen::~IGLFullScreen()
{
    Destroy();
}

void IGLFullScreen::SetupModelView()
{
    SetupModelViewFittingRegion(*this);
}

void IGLFullScreen::ApplyViewTransform()
{
    glTranslatef(0.0f, 0.0f, -kFullScreenViewDistance);
}

}  // namespace Tessarin::UI
