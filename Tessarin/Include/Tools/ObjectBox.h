#pragma once

#include "Tools/Point3D.h"

#include <cstdint>

namespace Tessarin::Tools {

// One object as an octree sees it: the owner's identifier and its axis-aligned extent.
struct ObjectBox {
    int32_t id = 0;
    Point3D<float> min;
    Point3D<float> max;
};

}  // namespace Tessarin::Tools
