#pragma once

#include "GL/BridgeToWin32/BaseGLContextImp.h"
#include "GL/IGLContext.h"

namespace Tessarin::UI {

class GLContext;

// The context implementation of this platform: an interface object on its owner and the context itself.
class GLContextImp : public IGLContext, public BaseGLContextImp {
public:
    explicit GLContextImp(GLContext* owner);
    ~GLContextImp() override = default;

    bool IsCreated() const override { return HasRenderingContext(); }
};

}  // namespace Tessarin::UI
