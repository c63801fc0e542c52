#pragma once

#include <GL/glew.h>

namespace MedicalGLTest {

// An 800 x 600 viewport in which one world unit is one pixel: window x and y are world x and y, looking down -Z.
inline void LoadPixelView()
{
    glViewport(0, 0, 800, 600);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 800, 0, 600, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}  // namespace MedicalGLTest
