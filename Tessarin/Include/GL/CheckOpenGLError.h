#pragma once

namespace Tessarin::GL {

// Takes one pending GL error (others stay queued): true when there was none; otherwise the error's name goes to
// the developer trace between two lines of asterisks and the answer is false.
bool CheckOpenGLError();

// "GL_INVALID_ENUM" and its kin; "<Unknown>" for any other code.
const char* GetOpenGLErrorName(unsigned int code);

// Test seam: where CheckOpenGLError takes its error from (glGetError unless replaced). Mesa keeps a single error
// flag, so a test that needs several queued errors supplies them here. Null puts glGetError back; the answer is
// the query that was in place.
using GLErrorQuery = unsigned int (*)();
GLErrorQuery SetGLErrorQuery(GLErrorQuery query);

}  // namespace Tessarin::GL
