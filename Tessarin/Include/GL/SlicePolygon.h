#pragma once

#include "Tools/Ray3D.h"

#include <vector>

namespace Tessarin::GL {

// The corners of a slice through a volume's box, in order around the polygon: each origin is a corner's scene
// position and each direction its 3-D texture coordinate (s, t, r). Texture3D::ComputeSlicePolygon makes them.
using SlicePolygon = std::vector<Tools::Ray3D<float>>;

}  // namespace Tessarin::GL
