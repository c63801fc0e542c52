#pragma once

#include "Tools/Box3D.h"
#include "Tools/ColorRgba.h"
#include "Tools/Frame3D.h"
#include "Tools/Ray3D.h"

namespace Tessarin::GL {

// The three-dimensional items of the views, in immediate mode with the current matrices. Each says which state
// it restores and which it leaves set.

// Lit sphere; polygon mode, lighting and the light model stay set, the matrix is restored.
void DrawSphere(const Tools::Point3D<float>& center, float radius);
// A unit sphere turned onto three axes and scaled by three factors; as DrawSphere.
void DrawEllipsoid(const Tools::Point3D<float>& center, const Tools::Vector3D<float>& axis1,
                   const Tools::Vector3D<float>& axis2, const Tools::Vector3D<float>& axis3, float scale1,
                   float scale2, float scale3);
// The cube [0, 1]^3 as flat-shaded quads (left flat) whose normals are multiplied by the sign: 1 outwards, -1
// inwards, which matches the faces' front sides seen from inside.
void DrawUnitCube(float normalSign);
void DrawBox(float centerX, float centerY, float centerZ, float width, float height, float depth, float normalSign);
void DrawBoxAroundPoint(const Tools::Point3D<float>& center, float width, float height, float depth,
                        float normalSign);
void DrawBox3D(const Tools::Box3D<float>& box, float normalSign);
// A box along a ray: centred on its origin, its width along the direction.
void DrawOrientedBox(const Tools::Ray3D<float>& ray, float width, float height, float depth, float normalSign);
// The walls facing the viewer from inside (with showFarWalls) filled, with a wire frame of twice the width; a
// fill alpha of 0 leaves the walls open. All attributes are restored.
void RenderBox3D(const Tools::Box3D<float>& box, const Tools::ColorRgba<float>& fillColor,
                 const Tools::ColorRgba<float>& lineColor, float lineWidth, bool showFarWalls);
// A lit square arrow from the current origin along the direction, as thick as given.
void DrawArrowFromOrigin(const Tools::Vector3D<float>& direction, float thickness);
void DrawArrow(const Tools::Ray3D<float>& ray, float thickness);
// Three arrows of the given length along the frame's axes and a small box at its origin.
void DrawFrameAxes(const Tools::Frame3D<float>& frame, float size, float length, const Tools::ColorRgba<float>& xColor,
                   const Tools::ColorRgba<float>& yColor, const Tools::ColorRgba<float>& zColor,
                   const Tools::ColorRgba<float>& originColor);
// A blended ring or disk centred on the ray's origin, facing along its direction; blending stays on.
void DrawDisk(const Tools::Ray3D<float>& ray, const Tools::ColorRgba<float>& color, float innerRadius,
              float outerRadius);
// A half-transparent disk with a cross (solid) or a glow that fades outwards; the colour's alpha becomes 0.5.
void DrawDiskMarker(const Tools::Ray3D<float>& ray, Tools::ColorRgba<float>& color, float radius, bool solid);

}  // namespace Tessarin::GL
