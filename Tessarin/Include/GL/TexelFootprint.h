#pragma once

#include "Tools/Box3D.h"
#include "Tools/Point3D.h"

namespace Tessarin::GL {

// How far the view stretches a volume's texels on screen, for choosing a sampling that draws the same.
struct TexelFootprintView {
    // Column-major, as glGetFloatv returns them.
    float modelview[16] = {};
    float projection[16] = {};
    int width = 0;
    int height = 0;

    // The current GL matrices and viewport.
    static TexelFootprintView FromCurrentState();
};

// An upper bound of the texels one pixel step crosses on any plane of normal sliceNormal (scene coordinates)
// that cuts the box, where a texel spans texelSize in the scene along each axis (0 along an axis without
// texels). Negative where no bound holds: a box reaching behind the eye, a plane seen edge-on, a projection
// with shear or a modelview with a projective row.
float MaxTexelsPerPixel(const Tools::Box3D<float>& box, const Tools::Point3D<float>& texelSize,
                        const Tools::Point3D<float>& sliceNormal, const TexelFootprintView& view);

}  // namespace Tessarin::GL
