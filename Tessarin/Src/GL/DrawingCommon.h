#pragma once

// Pieces the drawing helpers share; not part of the module's public face.

#include <GL/glew.h>

#include "Tools/ColorRgba.h"
#include "Tools/Tolerance.h"

#include <GL/glu.h>

#include <memory>

namespace Tessarin::GL::Drawing {

constexpr int kDiskSlices = 200;
constexpr int kFilledDiskLoops = 2;
constexpr int kRingLoops = 1;

struct QuadricDeleter {
    void operator()(GLUquadric* quadric) const { gluDeleteQuadric(quadric); }
};
// A GLU quadric for one call.
using Quadric = std::unique_ptr<GLUquadric, QuadricDeleter>;

// The tolerant test: an alpha within 1e-5 of zero counts as no colour.
inline bool IsPresent(const Tools::ColorRgba<float>& color)
{
    return Math::IsNonZero(color.alpha, Math::ToleranceScale<float>());
}

inline void SetColor(const Tools::ColorRgba<float>& color, float alphaFactor = 1.0f)
{
    glColor4f(color.red, color.green, color.blue, color.alpha * alphaFactor);
}

// Two lines through the origin of the XY plane, along x and along y, reaching that far either way.
inline void DrawCross(float reach)
{
    glBegin(GL_LINES);
    glVertex3f(0, reach, 0);
    glVertex3f(0, -reach, 0);
    glVertex3f(reach, 0, 0);
    glVertex3f(-reach, 0, 0);
    glEnd();
}

}  // namespace Tessarin::GL::Drawing
