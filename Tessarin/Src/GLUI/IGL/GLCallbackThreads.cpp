/*
 * Owns the two threads that run GL callbacks, one for rendering and one for handlers, and routes
 * work to them. Starting creates both or restarts the stopped ones; the run functions pack their
 * arguments into a work and queue it on the chosen thread. A window on its way out is forgotten on
 * both threads, and unforgotten before it can be served again.
 */
#include "GLUI/IGL/GLCallbackThreads.h"

#include "GLUI/IGL/SharedHandlerThread.h"
#include "GLUI/IGL/SharedRenderingThread.h"

#include <memory>
#include <mutex>

namespace Tessarin::UI {

namespace {

struct CallbackThreads {
    // Guards the two pointers and the starting and stopping, not the work queues, which have a
    // lock of their own.
    std::mutex mutex;
    std::unique_ptr<Tools::SafeThreadDestroy<SharedRenderingThread>> rendering;
    std::unique_ptr<Tools::SafeThreadDestroy<SharedHandlerThread>> handler;
};

// Never destroyed: the shared-context service stops the threads when the singletons go at exit, which may be after
// the end of function-local statics.
CallbackThreads& Threads()
{
    static CallbackThreads* threads = new CallbackThreads;
    return *threads;
}

template <typename T>
void StartOne(std::unique_ptr<Tools::SafeThreadDestroy<T>>& thread)
{
    // The object is made once and kept through a stop, so a pointer handed out by the getters
    // stays valid across restarts.
    if (!thread)
        thread = std::make_unique<Tools::SafeThreadDestroy<T>>();
    if (!thread->IsRunning()) {
        thread->ClearStopRequest();
        thread->Start(nullptr).IsTrue();
    }
}

// A thread cannot wait for its own end: asked on a callback thread, that thread only stops at its next turn.
template <typename T>
void StopOne(std::unique_ptr<Tools::SafeThreadDestroy<T>>& thread)
{
    if (!thread)
        return;
    if (thread->IsCallingThread())
        thread->RequestStop();
    else
        thread->Stop();
}

}  // namespace

void StartGLCallbackThreads()
{
    CallbackThreads& threads = Threads();
    std::lock_guard<std::mutex> lock(threads.mutex);
    StartOne(threads.rendering);
    StartOne(threads.handler);
}

void StopGLCallbackThreads()
{
    CallbackThreads& threads = Threads();
    std::lock_guard<std::mutex> lock(threads.mutex);
    StopOne(threads.rendering);
    StopOne(threads.handler);
}

SharedRenderingThread* GetSharedRenderingThread()
{
    // Null until the first start. The mutex is let go on return, so callers queue work or wait
    // without holding it.
    CallbackThreads& threads = Threads();
    std::lock_guard<std::mutex> lock(threads.mutex);
    return threads.rendering.get();
}

SharedHandlerThread* GetSharedHandlerThread()
{
    CallbackThreads& threads = Threads();
    std::lock_guard<std::mutex> lock(threads.mutex);
    return threads.handler.get();
}

namespace {

// A work for a thread that was never made runs nowhere: it is answered as not run at once.
bool Hand(ConsumeDuplicateCallbacksThread* thread, const CallbackWork& work)
{
    if (thread == nullptr) {
        // The argument true tells the callback that it was not run. The returned true only means
        // the work was dealt with, not that it was drawn.
        work.Call(true);
        return true;
    }
    return thread->AddWork(work);
}

CallbackWork MakeWork(BaseGLContextImp* context, IGLWindow* window, void* userData, int32_t kind,
                      GLCallback callback, bool mergeDuplicates, bool saveGLState)
{
    CallbackWork work;
    work.window = window;
    work.userData = userData;
    work.kind = kind;
    work.callback = callback;
    work.context = context;
    work.mergeDuplicates = mergeDuplicates;
    work.saveGLState = saveGLState;
    return work;
}

}  // namespace

// Called on the rendering thread itself, this runs the callback before it returns; from other
// threads the work is queued. With mergeDuplicates, a second equal work is answered as not run
// while the first still waits, but is queued once the first has been taken out.
bool RunOnSharedRenderingThread(BaseGLContextImp* context, IGLWindow* window, BaseGLImp* frameTarget,
                                void* userData, int32_t kind, GLCallback callback, bool mergeDuplicates,
                                bool saveGLState)
{
    CallbackWork work = MakeWork(context, window, userData, kind, callback, mergeDuplicates, saveGLState);
    work.frameTarget = frameTarget;
    return Hand(GetSharedRenderingThread(), work);
}

bool RunOnSharedHandlerThread(BaseGLContextImp* context, IGLWindow* window, void* userData, int32_t kind,
                              GLCallback callback, bool mergeDuplicates, bool saveGLState)
{
    return Hand(GetSharedHandlerThread(),
                MakeWork(context, window, userData, kind, callback, mergeDuplicates, saveGLState));
}

bool RunOnSharedHandlerThread(IGLWindow* window, void* userData, int32_t kind, GLCallback callback,
                              bool mergeDuplicates, bool saveGLState)
{
    // Without a context of its own, the work runs in the shared one.
    return RunOnSharedHandlerThread(nullptr, window, userData, kind, callback, mergeDuplicates, saveGLState);
}

void ForgetGLCallbackWindow(IGLWindow* window)
{
    // Forget answers the window's queued works as not run, then waits until the thread no longer
    // uses the window, unless called on that very thread.
    if (SharedRenderingThread* rendering = GetSharedRenderingThread())
        rendering->Forget(window);
    if (SharedHandlerThread* handler = GetSharedHandlerThread())
        handler->Forget(window);
}

void UnforgetGLCallbackWindow(IGLWindow* window)
{
    // Only works added from now on are accepted again; those already answered do not come back.
    if (SharedRenderingThread* rendering = GetSharedRenderingThread())
        rendering->Unforget(window);
    if (SharedHandlerThread* handler = GetSharedHandlerThread())
        handler->Unforget(window);
}

}  // namespace Tessarin::UI
