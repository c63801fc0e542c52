#pragma once

#include "Tools/Matrix4x4.h"
#include "Tools/Point3D.h"

namespace Tessarin::GL {

// Thin forms of single GL calls.
void Vertex(float x, float y, float z);
void Vertex(const Tools::Point3D<float>& point);
void Normal(float x, float y, float z);
void Normal(const Tools::Point3D<float>& normal);
void TexCoord(float s, float t, float r);
void TexCoord(float s, float t);
void TexCoord(float s);
void Rotate(float degrees, float x, float y, float z);

// Turns the current matrix so that +X points along the direction: about Y by -atan2(z, x), then about Z by
// atan2(y, sqrt(x x + z z)).
void RotateToDirection(const Tools::Point3D<float>& direction);
// glMultMatrixd of a 4 x 4 matrix; any other size changes nothing.
void MultMatrix(const Math::Matrix4x4<double>& matrix);

}  // namespace Tessarin::GL
