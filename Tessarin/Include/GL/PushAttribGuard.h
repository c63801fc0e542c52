#pragma once

#include <GL/glew.h>

namespace Tessarin::GL {

// Pushes GL attributes for one block and pops them on every way out of it.
class PushAttribGuard {
public:
    explicit PushAttribGuard(GLbitfield mask) { glPushAttrib(mask); }
    ~PushAttribGuard() { glPopAttrib(); }
    PushAttribGuard(const PushAttribGuard&) = delete;
    PushAttribGuard& operator=(const PushAttribGuard&) = delete;
};

}  // namespace Tessarin::GL
