/*
 * Sorts mouse moves into left, middle and right drags, giving each handler the distance from the
 * drag's start, not from the last move. OnStartDrag captures the matrices those distances apply
 * to.
 */
#include <GL/glew.h>

#include "GLUI/IGL/IGLTrackball.h"

namespace Tessarin::UI {

void IGLTrackball::OnDestroy(IWindow* window)
{
    // Derived trackballs let go of the window before the base does.
    OnDestroyWindow(window);
    IWindowBehavior::OnDestroy(window);
}

void IGLTrackball::OnMouseMove(const MouseEvent& event, bool& handled)
{
    const int32_t keys = GetCurrentKeyMask(event.window);
    Tools::Vector2D<int> start;
    if (!GetDragStart(event.window, start))
        return;
    const double dx = double(event.position.x) - double(start.x);
    const double dy = double(event.position.y) - double(start.y);
    if (keys & kLeftButtonFlag)
        OnLeftDrag(event, dx, dy, handled);
    if (keys & kMiddleButtonFlag)
        OnMiddleDrag(event, dx, dy, handled);
    if (keys & kRightButtonFlag)
        OnRightDrag(event, dx, dy, handled);
}

bool IGLTrackball::OnStartDrag(const MouseEvent& event, bool&)
{
    // A second button pressed during a drag keeps the matrices of the first.
    if (GetDragStartCounter(event.window) == 0)
        m_dragStart.Update();
    return true;
}

void IGLTrackball::OnEndDrag(const MouseEvent&, bool&) {}

void IGLTrackball::SetView(const Tools::Point3D<float>&, const Tools::Vector3D<float>&, const Tools::Vector3D<float>&)
{
}

}  // namespace Tessarin::UI
