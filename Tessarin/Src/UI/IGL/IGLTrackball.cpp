/*
 * Accepts drags for a trackball and marks where they start, leaving the view to derived classes.
 */
#include <GL/glew.h>

#include "UI/IGLTrackball.h"

namespace Tessarin::UI {

bool IGLTrackball::OnStartDrag(const MouseEvent& event, bool&)
{
    // The counter is raised after this hook returns, so 0 means the first button; a second button
    // keeps the start.
    if (GetDragStartCounter(event.window) == 0)
        m_dragStart.Update();
    return true;
}

void IGLTrackball::SetView(const Tools::Point3D<float>&, const Tools::Vector3D<float>&, const Tools::Vector3D<float>&)
{
}

}  // namespace Tessarin::UI
