#include "Kelvora/ServerConnection.h"

#include "Kelvora/CheckForUpdateInternal.h"
#include "UI/Dialog.h"
#include "Workflow/IWorkflow.h"

namespace Tessarin::Kelvora {

namespace {

std::atomic<ServerConnection::CheckForUpdateFactory> g_checkForUpdateFactory{nullptr};

}  // namespace

ServerConnection::ServerConnection(UserAccess* owner) : m_owner(owner) {}

ServerConnection::~ServerConnection() = default;

Workflow::IWorkflow* ServerConnection::GetCheckForUpdateWorkflow()
{
    if (m_checkForUpdateWorkflow == nullptr) {
        if (CheckForUpdateFactory factory = g_checkForUpdateFactory.load())
            m_checkForUpdateWorkflow = factory(m_owner);
        else
            m_checkForUpdateWorkflow = std::make_unique<CheckForUpdateInternal>(m_owner);
    }
    return m_checkForUpdateWorkflow.get();
}

UI::Dialog& ServerConnection::GetCheckForUpdateDialog()
{
    if (m_checkForUpdateDialog == nullptr)
        m_checkForUpdateDialog = std::make_unique<UI::Dialog>();
    return *m_checkForUpdateDialog;
}

void ServerConnection::SetCheckForUpdateFactory(CheckForUpdateFactory factory)
{
    g_checkForUpdateFactory = factory;
}

}  // namespace Tessarin::Kelvora
