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
    // The client's service thread submits its findings to this workflow, which hands them to the dialog: the item
    // running ends, and those queued are dropped, before the dialog goes.
    UserAccess::InternalThread& serviceThread = m_userAccess.GetServiceThread();
    serviceThread.RequestStop();
    serviceThread.EmptyWorkQueue();
    serviceThread.WaitForEndServingMainThread();
    // The dialog's bindings listen to the account client: it goes while the client is still there.
    DeleteScreen();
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
        AuthenticationWorkflowInternal* signIn = GetSignInWorkflow();
        UI::IGL* glSource = signIn != nullptr ? &signIn->GetResizeGrip() : nullptr;
        m_userAccess.StartLogin(this, m_applicationID, m_applicationVersion, glSource);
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
