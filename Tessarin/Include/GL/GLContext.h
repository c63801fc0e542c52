#pragma once

#include "GL/IGLContext.h"

namespace Tessarin::UI {

class BaseGLContextImp;

// The context a GL window or pbuffer holds. It owns its platform implementation.
class GLContext : public IGLContext {
public:
    GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;
    ~GLContext() override = default;

    // The implementation's context part, or null when the bridge check fails.
    BaseGLContextImp* GetImp() const;
};

// The platform factory of context implementations.
IGLContext* CreateGLContextImp(GLContext* owner);

}  // namespace Tessarin::UI
