#pragma once

#include "GL/Texture3DParams.h"
#include "Tools/Box3D.h"
#include "Tools/Point3D.h"
#include "Tools/Ray3D.h"
#include "Type/Result.h"

#include <vector>

namespace Tessarin::GL {

// The corners of a slice through a volume's box, in order around the polygon: each origin is a corner's scene
// position and each direction its 3-D texture coordinate (s, t, r).
using SlicePolygon = std::vector<Tools::Ray3D<float>>;

// Cuts the bounds with the avatar's plane. The data fills the low corner of a texture of textureDimensions, so
// along each axis the texture coordinates run from the first data voxel's centre at the low face to the last
// one's at the high face. A FatalError (polygon untouched) for parameters without an avatar; False (polygon
// untouched when the avatar has no plane, else empty) when the plane leaves fewer than 3 distinct corners.
Type::Result ComputeSlicePolygon(const Texture3DSliceAvatarParams& params, const Tools::Box3D<float>& bounds,
                                 const Tools::Point3D<int>& dataSize, const Tools::Point3D<int>& textureDimensions,
                                 SlicePolygon& polygon);

}  // namespace Tessarin::GL
