/*
 * Attaches the platform implementation on construction and finds it again by a checked cast.
 */
#include "GL/GLContext.h"

#include "GL/BridgeToWin32/BaseGLContextImp.h"

namespace Tessarin::UI {

GLContext::GLContext()
{
    SetBridge(CreateGLContextImp(this), true);
}

BaseGLContextImp* GLContext::GetImp() const
{
    return dynamic_cast<BaseGLContextImp*>(CheckedImplementation(this));
}

}  // namespace Tessarin::UI
