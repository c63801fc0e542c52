#pragma once

#include "GLUI/IGL/ConsumeDuplicateCallbacksThread.h"

namespace Tessarin::UI {

// Draws window frames and times each one into its window's frame rate.
class SharedRenderingThread : public ConsumeDuplicateCallbacksThread {
public:
    static constexpr const char* kName = "Tessarin::UI::GLSharedRenderingThread";

    SharedRenderingThread() : ConsumeDuplicateCallbacksThread(kName) {}
    ~SharedRenderingThread() override = default;

    void OnWork(void* data, CallbackWork& work) override;
};

}  // namespace Tessarin::UI
