#pragma once

#include "Tools/WorkerThread.h"
#include "GLUI/IGL/CallbackWork.h"

#include <condition_variable>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Tessarin::UI {

// A worker that runs each work's callback with the work's context current, and drops a mergeable request while a
// twin of it still waits in the queue, so that a burst of paints yields one frame. A twin that arrives while its
// request is being run is queued (once) as a follow-up, so the last change is always drawn.
//
// Windows that go away call Forget first: their waiting works are called back as not run, later ones are refused
// the same way, and the call returns once the thread has let go of the window. Unforget, when the window is gone,
// lets the address be used again.
class ConsumeDuplicateCallbacksThread : public Tools::WorkerThread<CallbackWork> {
public:
    explicit ConsumeDuplicateCallbacksThread(const std::string& name);
    ~ConsumeDuplicateCallbacksThread() override;

    // On the worker itself the work runs at once, nested in the running one. False only when the thread could
    // not be woken; a thread that does not run answers the work as not run.
    bool AddWork(const CallbackWork& work) override;
    void OnWork(void* data, CallbackWork& work) override;
    void OnWorkDone(std::vector<CallbackWork>& batch) override;
    // Takes the front work; it stops being a waiting twin from here on.
    bool GetWork(std::vector<CallbackWork>& batch, int maximum) override;
    // Stops the thread and answers every work still queued as not run.
    void Stop() override;

    void Forget(IGLWindow* window);
    void Unforget(IGLWindow* window);
    // Whether the calling thread is this worker.
    bool IsCallingThread();

protected:
    // Begins the context, runs the callback and afterwards tells the windows of the works run that the context
    // is released.
    void ProcessWork(CallbackWork& work);

private:
    void Hold(IGLWindow* window);
    void Release(IGLWindow* window);
    bool IsForgotten(IGLWindow* window);
    void AnswerQueuedAsNotRun(IGLWindow* onlyOf);
    bool RunCallback(CallbackWork& work);
    void NotifyAfterContextEnd();

    // Under the queue mutex.
    std::set<CallbackWork> m_pending;
    std::set<IGLWindow*> m_forgotten;
    // The worker's own: works run since the outermost context was taken.
    std::list<CallbackWork> m_afterEnd;
    // Windows the worker is using (a work being run, or waiting in the after-end list); taken after the queue
    // mutex, never before it.
    std::mutex m_useMutex;
    std::condition_variable m_useChanged;
    std::multiset<IGLWindow*> m_inUse;
};

}  // namespace Tessarin::UI
