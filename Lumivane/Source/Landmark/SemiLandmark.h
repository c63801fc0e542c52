#pragma once

#include "Tools/Ray3D.h"

#include <string>

// One named point handed out for the landmark tables: its position on the specimen and its direction.
struct SemiLandmark {
    Tessarin::Tools::Ray3D<float> ray;
    std::string name;
};
