#pragma once

#include "Tools/Box2D.h"
#include "Tools/Box3D.h"
#include "Tools/Image2DRgba.h"
#include "ToolsGL/TriangleMesh.h"
#include "Tools/Vector2D.h"

#include <string>
#include <vector>

namespace SampleView {

// The dark background of both frames, as RGBA.
inline constexpr float kFrameBackground[4] = {0.11f, 0.12f, 0.15f, 1.0f};

// The picture of the isosurfaces: the scan's box seen from the front, a little from the right and from
// above, the surfaces lit from the upper left on a dark background.
struct SurfaceFrame {
    Tessarin::Tools::Image2DRgba image;
    // The pixels (x right, y down from the top row) that the scan's box covers.
    Tessarin::Tools::Box2D<int> projectedBounds;
    // Why a surface was not drawn, empty when all were.
    std::string failure;
};

// The centre of a box and the radius of the sphere through its corners (at least 1e-3), which frame both
// pictures.
Tessarin::Tools::Point3D<float> BoxCentre(const Tessarin::Tools::Box3D<float>& box);
double BoxRadius(const Tessarin::Tools::Box3D<float>& box);

// Draws the meshes into an off-screen buffer of the size; false when no GL context could be made.
bool RenderSurfaceFrame(const std::vector<Tessarin::Tools::TriangleMesh*>& meshes,
                        const Tessarin::Tools::Box3D<float>& bounds, const Tessarin::Tools::Vector2D<int>& size,
                        SurfaceFrame& frame);

}  // namespace SampleView
