/*
 * Creates the context object for this platform on the heap, bound to its owner.
 */
#include "GL/BridgeToWin32/GLContextImp.h"

#include "GL/GLContext.h"

namespace Tessarin::UI {

GLContextImp::GLContextImp(GLContext* owner) : IGLContext(owner) {}

IGLContext* CreateGLContextImp(GLContext* owner)
{
    return new GLContextImp(owner);
}

}  // namespace Tessarin::UI
