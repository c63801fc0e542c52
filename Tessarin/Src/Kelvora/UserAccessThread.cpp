#include "App/IWindow.h"
#include "Kelvora/UserAccess.h"
#include "Tools/LowMemoryNotice.h"
#include "Workflow/IWorkflow.h"

#include <chrono>
#include <new>

namespace Tessarin::Kelvora {

namespace {

// The command that tells the item's workflow its request failed; none for a stray kind.
void SubmitUserAccessFailure(const UserAccess::Work& item)
{
    if (item.workflow == nullptr)
        return;
    try {
        if (item.kind == UserAccess::kLogin)
            item.workflow->SubmitCommand(Command_UserAccess::AuthenticationFailed());
        else if (item.kind == UserAccess::kCheckForUpdate)
            item.workflow->SubmitCommand(Command_UserAccess::ApplicationUpdateError());
        else if (item.kind == UserAccess::kDownloadUpdate)
            item.workflow->SubmitCommand(Command_UserAccess::DownloadUpdateFailed());
    } catch (const std::bad_alloc&) {
        Tools::ShowLowMemoryNotice();
    } catch (...) {
    }
}

}  // namespace

UserAccess::InternalThread::InternalThread() : Tools::WorkerThread<Work>("UserAccess::InternalThread::InternalThread")
{
}

UserAccess::InternalThread::~InternalThread()
{
    Stop();
}

void UserAccess::InternalThread::OnWork(void*, Work& item)
{
    if (m_owner == nullptr)
        return;
    try {
        switch (item.kind) {
        case kLogin:
            m_owner->RunLogin(item.workflow, item.first, item.second, item.gl);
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
        SubmitUserAccessFailure(item);
    } catch (...) {
        SubmitUserAccessFailure(item);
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
    while (IsRunning() && !m_endChanged.wait_for(lock, std::chrono::milliseconds(2), [this] { return m_ended; })) {
        lock.unlock();
        App::IWindow::ServeWaitingThreads();
        lock.lock();
    }
}

}  // namespace Tessarin::Kelvora
