#pragma once

#include "Tools/Array2D.h"
#include "Tools/Box3D.h"
#include "Tools/CircularHistory.h"
#include "Tools/ColorRgb.h"
#include "Tools/Point3D.h"

#include <cstdint>

namespace Tessarin::Tools {
class TriangleMesh;
}

namespace Tessarin::VR {

// Appends the coloured triangle mesh of one depth and colour frame (millimetres, in the depth camera's frame, z
// the measured depth): a vertex for each pixel inside the clip, two triangles for each 2 x 2 cell whose edges
// are all shorter than 40 mm, one for a cell with three such corners. False, with the mesh untouched, when a scale
// factor is 0 (the intrinsics are unknown) or the two frames differ in size.
bool TriangulateDepthFrame(const Tools::Array2D<Tools::ColorRgb<unsigned char>>& colour,
                           const Tools::Array2D<uint16_t>& depth, uint16_t minimum, uint16_t maximum,
                           const Tools::Point3D<float>& scale, Tools::TriangleMesh& mesh);

// Pushes a frame's box and answers the mean of the held boxes, leaving out those whose area exceeds 1.1 times
// the mean area: boxes inflated by stray points do not move the bounds.
Tools::Box3D<float> PushSmoothedBounds(Tools::CircularHistory<Tools::Box3D<float>>& history,
                                       const Tools::Box3D<float>& frameBox);

}  // namespace Tessarin::VR
