#pragma once

#include "GLUI/IGL/CallbackWork.h"

namespace Tessarin::UI {

class SharedHandlerThread;
class SharedRenderingThread;

// The two process-wide callback threads. They start with the first GL context and stop when the last one goes
// (or at exit); works still queued then are answered as not run.
void StartGLCallbackThreads();
void StopGLCallbackThreads();
// Null while the threads are not made.
SharedRenderingThread* GetSharedRenderingThread();
SharedHandlerThread* GetSharedHandlerThread();

bool RunOnSharedRenderingThread(BaseGLContextImp* context, IGLWindow* window, BaseGLImp* frameTarget,
                                void* userData, int32_t kind, GLCallback callback, bool mergeDuplicates,
                                bool saveGLState);
bool RunOnSharedHandlerThread(BaseGLContextImp* context, IGLWindow* window, void* userData, int32_t kind,
                              GLCallback callback, bool mergeDuplicates, bool saveGLState);
// In the shared context.
bool RunOnSharedHandlerThread(IGLWindow* window, void* userData, int32_t kind, GLCallback callback,
                              bool mergeDuplicates, bool saveGLState);

// A window implementation that goes away: its waiting works on both threads are answered as not run, later ones
// are refused, and the call returns once neither thread uses the window any more. Once the window is gone,
// UnforgetGLCallbackWindow lets its address be used again.
void ForgetGLCallbackWindow(IGLWindow* window);
void UnforgetGLCallbackWindow(IGLWindow* window);

}  // namespace Tessarin::UI
