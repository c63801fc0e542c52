#pragma once

#include "Corlune/FontFormat.h"
#include "Tools/Matrix4x4.h"
#include "Tools/Point3D.h"
#include "Tools/Vector2D.h"
#include "Tools/Vector3D.h"

#include <cstdint>
#include <string>

namespace Tessarin::Corlune {

// One 3-D text label handed to the rendering companion, which draws it with the transparent items of the frame.
struct TextToken {
    std::string text;
    FontFormat format;
    // Where the label goes, in the model coordinates of the moment it is handed over.
    Tools::Point3D<float> anchor;
    // The reading direction of orientation modes 3 and 7.
    Tools::Vector3D<float> direction;
    int32_t mode = 3;
    Math::Matrix4x4<double> transform{nullptr};
    Tools::Vector2D<float> wrap;
};

}  // namespace Tessarin::Corlune
