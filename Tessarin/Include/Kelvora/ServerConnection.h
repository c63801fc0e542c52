#pragma once

#include "Http/HttpRequest.h"

#include <atomic>
#include <memory>

namespace Tessarin::UI {
class Dialog;
}
namespace Tessarin::Workflow {
class IWorkflow;
}

namespace Tessarin::Kelvora {

class UserAccess;

// The state of one account client's relation with the service: whether it is signed in, the check-for-update
// screen (its workflow and the dialog that shows it, both made on first use) and the request that holds a
// downloaded installer. Kept by the registry, never by the client itself. Not the HTTP layer's
// Tools::ServerConnection.
class ServerConnection {
public:
    // Makes the check-for-update screen's workflow for a client in place of the dialog's own (tests).
    using CheckForUpdateFactory = std::unique_ptr<Workflow::IWorkflow> (*)(UserAccess* owner);

    explicit ServerConnection(UserAccess* owner);
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;
    ~ServerConnection();

    UserAccess* GetOwner() const { return m_owner; }
    bool IsLoggedIn() const { return m_loggedIn.load(); }
    // Set by the sign-in exchange once the service took the credentials; never cleared.
    void SetLoggedIn() { m_loggedIn = true; }

    // The check-for-update dialog's workflow, made on first use: CheckForUpdateInternal unless a factory is set.
    Workflow::IWorkflow* GetCheckForUpdateWorkflow();
    UI::Dialog& GetCheckForUpdateDialog();
    Tools::HttpRequest& GetDistributionRequest() { return m_distributionRequest; }

    // Null goes back to the dialog's own workflow.
    static void SetCheckForUpdateFactory(CheckForUpdateFactory factory);

private:
    std::unique_ptr<Workflow::IWorkflow> m_checkForUpdateWorkflow;
    std::unique_ptr<UI::Dialog> m_checkForUpdateDialog;
    Tools::HttpRequest m_distributionRequest;
    UserAccess* m_owner;
    std::atomic<bool> m_loggedIn{false};
};

}  // namespace Tessarin::Kelvora
