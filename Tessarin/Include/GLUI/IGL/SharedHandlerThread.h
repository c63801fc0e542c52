#pragma once

#include "GLUI/IGL/ConsumeDuplicateCallbacksThread.h"

namespace Tessarin::UI {

// Runs the GL work of windows that is not a frame: captures, RunInContext callbacks, driver queries.
class SharedHandlerThread : public ConsumeDuplicateCallbacksThread {
public:
    static constexpr const char* kName = "Tessarin::UI::GLSharedHandlerThread";

    SharedHandlerThread() : ConsumeDuplicateCallbacksThread(kName) {}
    ~SharedHandlerThread() override = default;
};

}  // namespace Tessarin::UI
