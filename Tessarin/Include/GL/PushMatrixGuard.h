#pragma once

#include <GL/glew.h>

namespace Tessarin::GL {

// Pushes the current matrix stack for one block and pops it on every way out of it. The stack is whichever is
// current at each end: the block must leave the matrix mode as it found it.
class PushMatrixGuard {
public:
    PushMatrixGuard() { glPushMatrix(); }
    ~PushMatrixGuard() { glPopMatrix(); }
    PushMatrixGuard(const PushMatrixGuard&) = delete;
    PushMatrixGuard& operator=(const PushMatrixGuard&) = delete;
};

}  // namespace Tessarin::GL
