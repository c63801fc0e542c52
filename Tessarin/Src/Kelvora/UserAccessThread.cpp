/*
 * Runs login, update check and update download requests on a worker thread. OnWork passes an item
 * to its owner, and an exception from there becomes, through SubmitFailure, a failure command for
 * the item's workflow. When the thread ends, OnEndThread raises m_ended under m_endMutex, which
 * WaitForEndServingMainThread polls while it serves waiting threads.
 */
#include "App/IWindow.h"
#include "Kelvora/UserAccess.h"
#include "Tools/LowMemoryNotice.h"
#include "Workflow/IWorkflow.h"

#include <chrono>
#include <new>

namespace Tessarin::Kelvora {

namespace {

// The command that tells the item's workflow its request failed; an empty one for a stray kind.
Type::CommandID UserAccessFailure(const UserAccess::Work& item)
{
    if (item.kind == UserAccess::kLogin)
        return Command_UserAccess::AuthenticationFailed();
    if (item.kind == UserAccess::kCheckForUpdate)
        return Command_UserAccess::ApplicationUpdateError();
    if (item.kind == UserAccess::kDownloadUpdate)
        return Command_UserAccess::DownloadUpdateFailed();
    return Type::CommandID();
}

}  // namespace

UserAccess::InternalThread::InternalThread() : Tools::WorkerThread<Work>("UserAccess::InternalThread::InternalThread")
{
}

UserAccess::InternalThread::~InternalThread()
{
    // Called here because m_endMutex and m_endChanged, which OnEndThread uses, are destroyed once
    // this body returns.
    Stop();
}

void UserAccess::InternalThread::OnWork(void*, Work& item)
{
    if (m_owner == nullptr)
        return;
    try {
        switch (item.kind) {
        case kLogin:
            m_owner->RunLogin(item.workflow, item.first, item.second,
                              item.glLater ? item.glLater : GLSource([gl = item.gl] { return gl; }));
            break;
        case kCheckForUpdate:
            m_owner->RunCheckForUpdate(item.workflow, item.first, item.second);
            break;
        case kDownloadUpdate:
            m_owner->RunDownloadUpdate(item.workflow, item.third);
            break;
        default:
            break;
        }
    } catch (const std::bad_alloc&) {
        Tools::ShowLowMemoryNotice();
        SubmitFailure(item);
    } catch (...) {
        SubmitFailure(item);
    }
}

void UserAccess::InternalThread::SubmitFailure(const Work& item)
{
    const Type::CommandID failure = UserAccessFailure(item);
    if (failure.IsEmpty())
        return;
    // OnWork calls this from its catch handlers, which do not catch what is thrown inside them, so
    // an exception from Submit has to end here.
    try {
        m_owner->Submit(item.workflow, failure);
    } catch (const std::bad_alloc&) {
        Tools::ShowLowMemoryNotice();
    } catch (...) {
    }
}

void UserAccess::InternalThread::OnEndThread()
{
    std::lock_guard<std::mutex> lock(m_endMutex);
    m_ended = true;
    m_endChanged.notify_all();
}

void UserAccess::InternalThread::WaitForEndServingMainThread()
{
    std::unique_lock<std::mutex> lock(m_endMutex);
    // The wait yields false after 2 ms without m_ended, and the body then serves once; IsRunning
    // ends the loop for a thread that is not running.
    while (IsRunning() && !m_endChanged.wait_for(lock, std::chrono::milliseconds(2), [this] { return m_ended; })) {
        // Released while serving, so that OnEndThread can take the mutex and set m_ended
        // meanwhile.
        lock.unlock();
        App::IWindow::ServeWaitingThreads();
        lock.lock();
    }
}

}  // namespace Tessarin::Kelvora
