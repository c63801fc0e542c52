#pragma once

#include "Tools/Point3D.h"

#include <cstdint>

namespace Tessarin::Tools {

// One object as a KD-tree sees it: the owner's identifier and a sphere that bounds the object.
struct ObjectSphere {
    int32_t id = 0;
    Point3D<float> center;
    float radius = 0.0f;
};

}  // namespace Tessarin::Tools
