#pragma once

#include "GLUI/IGL/GLTrackballWithZoomCommit.h"

namespace Tessarin::UI {

// The trackball of a 2-D view: it never turns. The wheel and a Control left drag scale the view, a right drag pans
// it (four times as far as the 3-D trackball), a middle drag rolls it.
class GLTrackball2D : public GLTrackballWithZoomCommit {
public:
    GLTrackball2D() = default;
    ~GLTrackball2D() override = default;

    void OnMouseWheel(const MouseWheelEvent& event, bool& handled) override;
    void OnLeftDrag(const MouseEvent& event, double dx, double dy, bool& handled) override;
    void OnRightDrag(const MouseEvent& event, double dx, double dy, bool& handled) override;
    void OnMiddleDrag(const MouseEvent& event, double dx, double dy, bool& handled) override;

    // Scales the drag-start view by 1 + z / 10, within 0 and 100.
    virtual void Zoom(double z);
    virtual void Rotate(double degrees, double axisX, double axisY);
    virtual void Roll(double degrees);
    virtual void Pan(double x, double y);
};

}  // namespace Tessarin::UI
