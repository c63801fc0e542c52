#pragma once

namespace Tessarin::GL {

// What the context current on the calling thread offers, read from its GLEW record; false when no context is
// current. Code asks before it uses a feature beyond OpenGL 1.0.
bool HasOpenGL11();
bool HasOpenGL12();
bool HasOpenGL13();
bool HasOpenGL20();
// GLSL 1.00 (GL_ARB_shading_language_100), which the renderers ask before they build their programs.
bool HasShadingLanguage100();

}  // namespace Tessarin::GL
