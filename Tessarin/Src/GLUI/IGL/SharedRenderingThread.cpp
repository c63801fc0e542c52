#include "GLUI/IGL/SharedRenderingThread.h"

#include "GLUI/BridgeToWin32/BaseGLImp.h"

namespace Tessarin::UI {

void SharedRenderingThread::OnWork(void* data, CallbackWork& work)
{
    BaseGLImp* target = work.frameTarget;
    if (target != nullptr)
        target->StartPaintStopwatch();
    ConsumeDuplicateCallbacksThread::OnWork(data, work);
    // The window is still held while it is timed: it cannot go before the frame is counted.
    if (target != nullptr)
        target->AddPaintTime(target->StopPaintStopwatch());
}

}  // namespace Tessarin::UI
