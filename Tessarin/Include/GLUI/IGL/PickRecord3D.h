#pragma once

#include "Tools/Ray3D.h"
#include "GLUI/IGL/PickRecord2D.h"

namespace Tessarin::UI {

// The question a pick asks of the 3-D scene: the mouse position with the parameters of the last 3-D pass, the
// pick ray through the mouse and how far from the ray a hit may lie.
struct PickRecord3D : PickRecord2D {
    // World units: the 3-D pass pixel size times the window's pick radius, at the near plane.
    float tolerance = 0.0f;
    // How much the tolerance grows per world unit along the ray: under a perspective what lies deeper is drawn
    // smaller, and a tolerance in pixels is wider there; 0 under a parallel projection.
    float toleranceSpread = 0.0f;
    // Origin on the near plane, normalised direction.
    Tools::Ray3D<float> ray;
};

}  // namespace Tessarin::UI
