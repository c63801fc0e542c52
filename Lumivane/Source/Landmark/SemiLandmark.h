#pragma once

#include "Tools/Ray3D.h"

#include <string>

// One named point that a primitive hands out for a landmark table: its position on the specimen and the surface
// direction there, in the scan's own unit.
struct SemiLandmark {
    Tessarin::Tools::Ray3D<float> ray;
    std::string name;
};
