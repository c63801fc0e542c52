/*
 * Filters mouse input by modifier keys before passing it to the trackball base classes: Shift
 * blocks drags and the wheel, and the 2D wheel also needs Control. Blocked events leave handled
 * unchanged.
 */
#include "Medical/Viewing/Trackballs.h"

namespace Tessarin::Medical {

namespace {

bool StartTrackballDragUnlessShift(UI::IWindowBehavior& trackball, const UI::MouseEvent& event, bool& handled)
{
    return (event.flags & UI::kShiftFlag) == 0 && trackball.StartDrag(event, handled);
}

}  // namespace

void Trackball3D::OnMouseWheel(const UI::MouseWheelEvent& event, bool& handled)
{
    if ((event.flags & UI::kShiftFlag) == 0)
        UI::GLTrackball3D::OnMouseWheel(event, handled);
}

bool Trackball3D::StartDragUnlessShift(const UI::MouseEvent& event, bool& handled)
{
    return StartTrackballDragUnlessShift(*this, event, handled);
}

void Trackball2D::OnMouseWheel(const UI::MouseWheelEvent& event, bool& handled)
{
    // Both bits are masked and compared with Control alone, so Control with Shift fails the test.
    if ((event.flags & (UI::kControlFlag | UI::kShiftFlag)) == UI::kControlFlag)
        UI::GLTrackball2D::OnMouseWheel(event, handled);
}

// Deliberately empty: roll requests have no effect here.
void Trackball2D::Roll(double) {}

bool Trackball2D::StartDragUnlessShift(const UI::MouseEvent& event, bool& handled)
{
    return StartTrackballDragUnlessShift(*this, event, handled);
}

}  // namespace Tessarin::Medical
