#include "Kelvora/UI/KelvoraWorkflow.h"

#include "Kelvora/AuthenticationWorkflowInternal.h"

namespace Tessarin::Kelvora {

Workflow::Workflow(const std::string& applicationID, const std::string& applicationVersion,
                   ::Tessarin::Workflow::IWorkflow* applicationWorkflow, const EndpointRecord& endpoint)
    : m_applicationWorkflow(applicationWorkflow), m_applicationID(applicationID),
      m_applicationVersion(applicationVersion)
{
    m_userAccess.SetEndpointRecord(endpoint);
}

Workflow::~Workflow()
{
    EndService();
    // The dialog's bindings listen to the account client: it goes while the client is still there.
    DeleteScreen();
}

// The client's service thread submits its findings to this workflow, which hands them to the dialog: the item
// running ends, and those queued are dropped, before the dialog goes.
void Workflow::EndService()
{
    {
        std::lock_guard<std::mutex> lock(m_layoutMutex);
        m_closing = true;
        m_builtGrip = nullptr;
    }
    m_layoutChanged.notify_all();
    UserAccess::InternalThread& serviceThread = m_userAccess.GetServiceThread();
    serviceThread.RequestStop();
    serviceThread.EmptyWorkQueue();
    serviceThread.WaitForEndServingMainThread();
}

void Workflow::ExpectLayout()
{
    std::lock_guard<std::mutex> lock(m_layoutMutex);
    m_layoutExpected = true;
}

bool Workflow::BuildLayout(UI::IWindow* host)
{
    {
        // The dialog that the grip belongs to goes now.
        std::lock_guard<std::mutex> lock(m_layoutMutex);
        m_builtGrip = nullptr;
    }
    const bool built = MonitorHostWorkflow::BuildLayout(host);
    AuthenticationWorkflowInternal* signIn = GetSignInWorkflow();
    {
        std::lock_guard<std::mutex> lock(m_layoutMutex);
        m_layoutExpected = false;
        m_builtGrip = signIn != nullptr && !m_closing ? &signIn->GetResizeGrip() : nullptr;
    }
    m_layoutChanged.notify_all();
    return built;
}

UI::IGL* Workflow::AwaitSignInGrip()
{
    std::unique_lock<std::mutex> lock(m_layoutMutex);
    m_layoutChanged.wait(lock, [this] { return !m_layoutExpected || m_closing; });
    return m_closing ? nullptr : m_builtGrip;
}

::Tessarin::Workflow::IWorkflow* Workflow::MakeScreen()
{
    return new AuthenticationWorkflowInternal(m_applicationWorkflow, &m_userAccess);
}

AuthenticationWorkflowInternal* Workflow::GetSignInWorkflow() const
{
    return dynamic_cast<AuthenticationWorkflowInternal*>(GetScreen());
}

int Workflow::GetCommandStateHook(const Type::CommandID& id)
{
    if (id == Command_UserAccess::Submit() || id == Command_UserAccess::AuthenticationSucceeded() ||
        id == Command_UserAccess::AuthenticationFailed())
        return 1;
    return MonitorHostWorkflow::GetCommandStateHook(id);
}

void Workflow::OnCommand(const Type::CommandID& id)
{
    if (id == Command_UserAccess::Submit()) {
        if (m_userAccess.IsBusy() || m_loginInFlight.exchange(true))
            return;
        m_userAccess.StartLogin(this, m_applicationID, m_applicationVersion,
                                UserAccess::GLSource([this] { return AwaitSignInGrip(); }));
        return;
    }
    if (id == Command_UserAccess::AuthenticationSucceeded()) {
        m_loginInFlight = false;
        Select(SelectionSet_AuthenticationWorkflowBase::ActiveConfiguration(), 1, true).IsTrue();
        return;
    }
    if (id == Command_UserAccess::AuthenticationFailed())
        m_loginInFlight = false;
}

}  // namespace Tessarin::Kelvora
