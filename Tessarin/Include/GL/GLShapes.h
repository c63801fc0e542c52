#pragma once

#include "Tools/Box2D.h"
#include "Tools/ColorRgba.h"
#include "Tools/Point3D.h"

#include <cstdint>

namespace Tessarin::GL {

// Screen-space shapes in pixel units (a projection where one unit is one pixel), drawn a quarter pixel in, and
// circles and ellipses in the current model space.

// Depth state and matrix restored; the polygon mode is left on fill.
void FillRectangle(const Tools::Box2D<float>& rectangle, const Tools::ColorRgba<float>& color);
// Through the corners inset by 0.375 pixels; everything it touches is restored.
void OutlineRectangle(const Tools::Box2D<float>& rectangle, const Tools::ColorRgba<float>& color, float width,
                      uint16_t pattern, int factor);
// The fill when its alpha is above 0, then the outline when the line colour's is.
void DrawRectangle(const Tools::Box2D<float>& rectangle, const Tools::ColorRgba<float>& lineColor,
                   const Tools::ColorRgba<float>& fillColor, float width, uint16_t pattern, int factor);
// Edges one pixel short of the corners, a faint ring outside and half-strength corner points.
void DrawRoundedRectangle(const Tools::Box2D<float>& rectangle, const Tools::ColorRgba<float>& fillColor,
                          const Tools::ColorRgba<float>& frameColor);
// A fill with a colour per corner (lower left, upper left, upper right, lower right) and two edge colours.
void DrawBevelRectangle(const Tools::Box2D<float>& rectangle, const Tools::ColorRgba<float>& lowerLeftEdge,
                        const Tools::ColorRgba<float>& upperRightEdge, const Tools::ColorRgba<float>& corner0,
                        const Tools::ColorRgba<float>& corner1, const Tools::ColorRgba<float>& corner2,
                        const Tools::ColorRgba<float>& corner3, float edgeWidth);
void DrawBevelRectangle(const Tools::Box2D<float>& rectangle, const Tools::ColorRgba<float>& lowerLeftEdge,
                        const Tools::ColorRgba<float>& upperRightEdge, const Tools::ColorRgba<float>& fillColor,
                        float edgeWidth);
// Enables clip planes 0 to 3 around the rectangle; the caller disables them.
void ClipToRectangle(const Tools::Box2D<float>& rectangle);
// A circle in the plane z = centre z, with as many segments as its projected size needs (8 to 1024). A zero
// radius or projected size draws nothing. Leaves the depth test and stippling off and the line width set.
void DrawCircle(const Tools::Point3D<float>& center, float radius, const Tools::ColorRgba<float>& color, float width,
                uint16_t pattern, int factor);
// A filled ellipse inscribed in the rectangle with a ring (a soft halo and a ring, or a stippled circle). An
// empty rectangle draws nothing; otherwise the depth test ends up on.
void DrawEllipse(const Tools::Box2D<float>& rectangle, const Tools::ColorRgba<float>& fillColor,
                 const Tools::ColorRgba<float>& ringColor, float ringWidth, uint16_t pattern, int factor);

}  // namespace Tessarin::GL
