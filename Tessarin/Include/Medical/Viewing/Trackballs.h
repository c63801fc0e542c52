#pragma once

#include "GLUI/IGL/GLTrackball2D.h"
#include "GLUI/IGL/GLTrackball3D.h"

namespace Tessarin::Medical {

// The trackball of the 3-D view of a scan. Shift leaves the wheel and the drags to the slice behaviours.
class Trackball3D : public UI::GLTrackball3D {
public:
    Trackball3D() = default;
    ~Trackball3D() override = default;

    void OnMouseWheel(const UI::MouseWheelEvent& event, bool& handled) override;
    // The drag start of the behaviour base, refused while Shift is down.
    virtual bool StartDragUnlessShift(const UI::MouseEvent& event, bool& handled);
};

// The trackball of a slice view: it scales with Control and the wheel (the plain wheel steps the slice) and does
// not roll.
class Trackball2D : public UI::GLTrackball2D {
public:
    Trackball2D() = default;
    ~Trackball2D() override = default;

    void OnMouseWheel(const UI::MouseWheelEvent& event, bool& handled) override;
    void Roll(double degrees) override;
    virtual bool StartDragUnlessShift(const UI::MouseEvent& event, bool& handled);
};

}  // namespace Tessarin::Medical
