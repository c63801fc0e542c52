/*
 * Hands a Matrix4x4 to OpenGL as column-major doubles.
 */
#pragma once

#include "Tools/Matrix4x4.h"

#include <GL/glew.h>

namespace Tessarin::Math {

template <typename T>
void Matrix4x4<T>::MultiplyOpenGLMatrix() const
{
    double values[16];
    // On false, values is still uninitialised.
    if (GetOpenGLMatrix(values))
        glMultMatrixd(values);
}

}  // namespace Tessarin::Math
