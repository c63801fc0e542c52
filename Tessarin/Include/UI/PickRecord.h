#pragma once

#include "Tools/Ray3D.h"

namespace Tessarin::UI {

// A view's record of one pick: the ray through the pointer and how wide the pick is, in scene units.
struct PickRecord {
    Tools::Ray3D<float> ray;
    float width = 0.0f;
};

}  // namespace Tessarin::UI
