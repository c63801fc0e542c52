#pragma once

#include <cstdint>

namespace Tessarin::UI {

class BaseGLContextImp;
class BaseGLImp;
class IGLWindow;

// Called once per request: with notRun false while the requested context is current on a callback thread, with
// notRun true (and the context not current) when the request was merged away, its context could not be begun or
// its thread stopped first. The user data belongs to the callback.
using GLCallback = void (*)(void* userData, int32_t kind, bool notRun);

// One piece of GL work for a callback thread. Two works are twins when their context, kind, state-saving flag and
// callback agree; the window, the user data and the frame target do not count.
struct CallbackWork {
    IGLWindow* window = nullptr;
    void* userData = nullptr;
    int32_t kind = 0;
    GLCallback callback = nullptr;
    // Null: the shared context.
    BaseGLContextImp* context = nullptr;
    // Frames on the rendering thread only: the window implementation whose frame rate is measured.
    BaseGLImp* frameTarget = nullptr;
    // Dropped while a twin waits.
    bool mergeDuplicates = false;
    // All GL attributes and the current matrix pushed around the callback.
    bool saveGLState = false;

    void Call(bool notRun) const
    {
        if (callback != nullptr)
            callback(userData, kind, notRun);
    }
};

// The order of the twins' fields: context and callback by address, kind as a signed number, the flag as 0 or 1.
bool operator<(const CallbackWork& a, const CallbackWork& b);

}  // namespace Tessarin::UI
