#pragma once

#include "Kelvora/EndpointRecord.h"
#include "Kelvora/UserAccess.h"
#include "Monitors/MonitorHostWorkflow.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

class AuthenticationWorkflowInternal;

namespace Tessarin::Kelvora {

// The root workflow of the main dialog: it shows the sign-in dialog in front of the application, turns its
// Submit into a login of the account client it owns, and once the service accepted the user switches the dialog
// to "Application", where the application's workflow (owned by the application) is embedded. Each build of its
// layout makes a new sign-in dialog, which it owns and which fills its area.
class Workflow : public ::Tessarin::Workflow::MonitorHostWorkflow {
public:
    // The record is copied into the account client; the application workflow is not owned.
    Workflow(const std::string& applicationID, const std::string& applicationVersion,
             ::Tessarin::Workflow::IWorkflow* applicationWorkflow, const EndpointRecord& endpoint);
    ~Workflow() override;
    // Ends the account client's service thread, which calls into this workflow and its overrides, once and for
    // good; the destructor does it too, and a class derived from this one does it first in its own destructor.
    void EndService();

    // Submit, and the two outcomes of a login, are enabled in every state.
    int GetCommandStateHook(const Type::CommandID& id) override;
    // Submit starts a login unless one is queued or running (the press is dropped, not queued); success shows
    // "Application".
    void OnCommand(const Type::CommandID& id) override;

    // The host builds this workflow's layout next: a login submitted before then starts its connection at once and
    // reports the driver texts of the sign-in dialog that layout makes (the layout is awaited only for them). Without
    // it a login submitted before the first layout reports none.
    void ExpectLayout();
    // Each build: the sign-in dialog, then the release of a login that awaits it.
    bool BuildLayout(UI::IWindow* host) override;

    UserAccess* GetUserAccess() { return &m_userAccess; }
    // The sign-in dialog of the last build; null before the first.
    AuthenticationWorkflowInternal* GetSignInWorkflow() const;
    ::Tessarin::Workflow::IWorkflow* GetApplicationWorkflow() const { return m_applicationWorkflow; }
    const std::string& GetApplicationID() const { return m_applicationID; }
    const std::string& GetApplicationVersion() const { return m_applicationVersion; }

protected:
    ::Tessarin::Workflow::IWorkflow* MakeScreen() override;

private:
    // On the service thread: the resize grip of the dialog the expected layout made, once it is made; null when no
    // layout was expected, or the workflow goes first.
    UI::IGL* AwaitSignInGrip();

    ::Tessarin::Workflow::IWorkflow* m_applicationWorkflow;
    std::string m_applicationID;
    std::string m_applicationVersion;
    // From an accepted Submit until its outcome arrives: a second press in that time is dropped even while the
    // first still waits in the queue.
    std::atomic<bool> m_loginInFlight{false};
    // The grip of the last build's dialog, handed to the service thread under the mutex.
    std::mutex m_layoutMutex;
    std::condition_variable m_layoutChanged;
    bool m_layoutExpected = false;
    bool m_closing = false;
    UI::IGL* m_builtGrip = nullptr;
    // Last, so that it goes first: its service thread may still report to this workflow while it stops.
    UserAccess m_userAccess;
};

}  // namespace Tessarin::Kelvora
