#include <GL/glew.h>

#include "GLUI/IGL/ConsumeDuplicateCallbacksThread.h"

#include "App/IWindow.h"
#include "GL/BridgeToWin32/BaseGLContextImp.h"
#include "GL/GLCommonContextSingleton.h"
#include "Tools/ThreadIdentity.h"
#include "Tools/Trace.h"
#include "GLUI/IGL/IGLWindow.h"
#include "Workflow/UpdateConsolidationManager.h"
#include "Platform/User.h"

#include <chrono>
#include <queue>

namespace Tessarin::UI {

namespace {

constexpr const char* kAddLock = "ConsumeDuplicateCallbacksThread::AddWork";
constexpr const char* kGetLock = "ConsumeDuplicateCallbacksThread::GetWork";
constexpr const char* kForgetLock = "ConsumeDuplicateCallbacksThread::Forget";

bool BeginWorkContext(BaseGLContextImp* context)
{
    return context != nullptr ? context->BeginContext() : BeginSharedContext();
}

void EndWorkContext(BaseGLContextImp* context)
{
    if (context != nullptr)
        context->EndContext();
    else
        EndSharedContext();
}

}  // namespace

ConsumeDuplicateCallbacksThread::ConsumeDuplicateCallbacksThread(const std::string& name)
    : Tools::WorkerThread<CallbackWork>(name)
{
}

ConsumeDuplicateCallbacksThread::~ConsumeDuplicateCallbacksThread()
{
    ConsumeDuplicateCallbacksThread::Stop();
}

bool ConsumeDuplicateCallbacksThread::IsCallingThread()
{
    return IsRunning() && GetThreadID() == Tools::GetCurrentThreadID();
}

bool ConsumeDuplicateCallbacksThread::AddWork(const CallbackWork& work)
{
    if (IsCallingThread()) {
        {
            Tools::MutexLock lock(&GetWorkQueue(), kAddLock);
            if (IsForgotten(work.window)) {
                lock.Unlock();
                work.Call(true);
                return true;
            }
            Hold(work.window);
        }
        CallbackWork inner = work;
        ProcessWork(inner);
        Hold(inner.window);
        m_afterEnd.push_back(inner);
        Release(inner.window);
        return true;
    }
    Tools::MutexLock lock(&GetWorkQueue(), kAddLock);
    if (!IsRunning() || IsForgotten(work.window)) {
        // Nothing would ever run it.
        work.Call(true);
        return true;
    }
    if (work.mergeDuplicates) {
        if (m_pending.count(work) > 0) {
            work.Call(true);
            return true;
        }
        m_pending.insert(work);
    }
    GetWorkQueue().push(work);
    return Wake();
}

bool ConsumeDuplicateCallbacksThread::GetWork(std::vector<CallbackWork>& batch, int)
{
    batch.clear();
    Tools::MutexLock lock(&GetWorkQueue(), kGetLock);
    std::queue<CallbackWork>& queue = GetWorkQueue();
    if (queue.empty())
        return false;
    CallbackWork work = queue.front();
    queue.pop();
    // From here on a twin is a follow-up to this one, not a copy of it.
    if (work.mergeDuplicates)
        m_pending.erase(work);
    Hold(work.window);
    batch.push_back(work);
    return true;
}

void ConsumeDuplicateCallbacksThread::OnWork(void*, CallbackWork& work)
{
    ProcessWork(work);
}

// The windows of a batch are let go only here, after everything the thread does for them (a frame's timing too).
void ConsumeDuplicateCallbacksThread::OnWorkDone(std::vector<CallbackWork>& batch)
{
    for (const CallbackWork& work : batch)
        Release(work.window);
}

bool ConsumeDuplicateCallbacksThread::RunCallback(CallbackWork& work)
{
    if (!BeginWorkContext(work.context)) {
        work.Call(true);
        return false;
    }
    if (work.saveGLState) {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushMatrix();
    }
    // A callback that throws must still give the context back, or its window could never be drawn again.
    try {
        work.Call(false);
    } catch (...) {
        Tools::Trace("ConsumeDuplicateCallbacksThread: exception in a GL callback\r\n");
    }
    if (work.saveGLState) {
        glPopMatrix();
        glPopAttrib();
    }
    Hold(work.window);
    m_afterEnd.push_back(work);
    EndWorkContext(work.context);
    return true;
}

void ConsumeDuplicateCallbacksThread::ProcessWork(CallbackWork& work)
{
    {
        Workflow::UpdateConsolidationManager consolidation(work.window != nullptr ? work.window->GetFollowedWorkflow()
                                                                                  : nullptr);
        RunCallback(work);
    }
    NotifyAfterContextEnd();
}

void ConsumeDuplicateCallbacksThread::NotifyAfterContextEnd()
{
    std::list<CallbackWork> works;
    works.swap(m_afterEnd);
    for (const CallbackWork& done : works) {
        if (done.window != nullptr) {
            try {
                done.window->OnAfterGLContextEnd();
            } catch (...) {
                Tools::Trace("ConsumeDuplicateCallbacksThread: exception in OnAfterGLContextEnd\r\n");
            }
        }
        Release(done.window);
    }
}

void ConsumeDuplicateCallbacksThread::Hold(IGLWindow* window)
{
    if (window == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_useMutex);
    m_inUse.insert(window);
}

void ConsumeDuplicateCallbacksThread::Release(IGLWindow* window)
{
    if (window == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_useMutex);
    auto found = m_inUse.find(window);
    if (found != m_inUse.end())
        m_inUse.erase(found);
    m_useChanged.notify_all();
}

bool ConsumeDuplicateCallbacksThread::IsForgotten(IGLWindow* window)
{
    return window != nullptr && m_forgotten.count(window) > 0;
}

void ConsumeDuplicateCallbacksThread::AnswerQueuedAsNotRun(IGLWindow* onlyOf)
{
    std::vector<CallbackWork> dropped;
    {
        Tools::MutexLock lock(&GetWorkQueue(), kForgetLock);
        std::queue<CallbackWork>& queue = GetWorkQueue();
        std::queue<CallbackWork> kept;
        while (!queue.empty()) {
            CallbackWork work = queue.front();
            queue.pop();
            if (onlyOf != nullptr && work.window != onlyOf) {
                kept.push(work);
                continue;
            }
            if (work.mergeDuplicates)
                m_pending.erase(work);
            dropped.push_back(work);
        }
        queue.swap(kept);
    }
    for (const CallbackWork& work : dropped)
        work.Call(true);
}

void ConsumeDuplicateCallbacksThread::Forget(IGLWindow* window)
{
    if (window == nullptr)
        return;
    {
        Tools::MutexLock lock(&GetWorkQueue(), kForgetLock);
        m_forgotten.insert(window);
    }
    AnswerQueuedAsNotRun(window);
    // The worker forgetting a window of its own work cannot wait for itself.
    if (IsCallingThread())
        return;
    // A callback under way may send to this thread's windows (a tooltip hides itself at the end of a frame) or, on
    // the main thread, wait for work carried over to it (a popup menu shown from the callback): serve both while
    // waiting, as a thread blocked in SendMessage does, or neither thread goes on.
    std::unique_lock<std::mutex> lock(m_useMutex);
    while (!m_useChanged.wait_for(lock, std::chrono::milliseconds(2), [&] { return m_inUse.count(window) == 0; })) {
        lock.unlock();
        App::IWindow::ServeWaitingThreads();
        lock.lock();
    }
}

void ConsumeDuplicateCallbacksThread::Unforget(IGLWindow* window)
{
    Tools::MutexLock lock(&GetWorkQueue(), kForgetLock);
    m_forgotten.erase(window);
}

void ConsumeDuplicateCallbacksThread::Stop()
{
    Tools::WorkerThread<CallbackWork>::Stop();
    AnswerQueuedAsNotRun(nullptr);
}

}  // namespace Tessarin::UI
