#pragma once

#include "Tools/Array2D.h"
#include "Tools/Box3D.h"
#include "Tools/ColorRgb.h"
#include "Tools/Point3D.h"

#include <cstdint>

namespace Tessarin::VR {

// Draws a frame as GL points of 2.5 pixels, (-x, y, -d) from the frame's fixed centre (320, 240): in its colour
// where the depth lies inside the clip, translucent grey outside it, nothing where it is 0. The GL state is
// restored. Answers the box of the points inside the clip (the zero box when there are none).
Tools::Box3D<float> DrawLiveCloud(const Tools::Array2D<Tools::ColorRgb<unsigned char>>& colour,
                                  const Tools::Array2D<uint16_t>& depth, uint16_t minimum, uint16_t maximum,
                                  const Tools::Point3D<float>& scale);

}  // namespace Tessarin::VR
