#pragma once

#include <GL/glew.h>

namespace Tessarin::GL {

// Thin forms of single GL calls.
inline void Vertex(float x, float y, float z) { glVertex3f(x, y, z); }
inline void Normal(float x, float y, float z) { glNormal3f(x, y, z); }
inline void TexCoord(float s, float t, float r) { glTexCoord3f(s, t, r); }
inline void TexCoord(float s, float t) { glTexCoord2f(s, t); }
inline void TexCoord(float s) { glTexCoord1f(s); }
inline void Rotate(float degrees, float x, float y, float z) { glRotatef(degrees, x, y, z); }

}  // namespace Tessarin::GL
