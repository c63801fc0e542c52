/*
 * Thin overloads that pass vertices, normals, texture coordinates and matrix changes on to
 * OpenGL's current state; they keep none of their own.
 */
#include <GL/glew.h>

#include "GL/GLWrappers.h"

#include "Tools/Matrix4x4OpenGL.h"

#include <cmath>

namespace Tessarin::GL {

namespace {

constexpr float kDegreesPerRadian = 180.0f / 3.1415927f;

}  // namespace

void Vertex(float x, float y, float z)
{
    glVertex3f(x, y, z);
}

void Vertex(const Tools::Point3D<float>& point)
{
    glVertex3f(point.x, point.y, point.z);
}

void Normal(float x, float y, float z)
{
    glNormal3f(x, y, z);
}

void Normal(const Tools::Point3D<float>& normal)
{
    glNormal3f(normal.x, normal.y, normal.z);
}

void TexCoord(float s, float t, float r)
{
    glTexCoord3f(s, t, r);
}

void TexCoord(float s, float t)
{
    glTexCoord2f(s, t);
}

void TexCoord(float s)
{
    glTexCoord1f(s);
}

void Rotate(float degrees, float x, float y, float z)
{
    glRotatef(degrees, x, y, z);
}

// Turns the x axis towards d, which needs no unit length. GL applies the later call to vertices
// first, so the lift about z precedes the turn about y. For d = (0, 0, 1) the angles are -90 and
// 0.
void RotateToDirection(const Tools::Point3D<float>& d)
{
    glRotatef(-std::atan2(d.z, d.x) * kDegreesPerRadian, 0.0f, 1.0f, 0.0f);
    glRotatef(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kDegreesPerRadian, 0.0f, 0.0f, 1.0f);
}

void MultMatrix(const Math::Matrix4x4<double>& matrix)
{
    matrix.MultiplyOpenGLMatrix();
}

}  // namespace Tessarin::GL
