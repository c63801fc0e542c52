#include "Http/ServerConnection.h"

#include "Http/HttpSession.h"
#include "Tools/StringUtilities.h"
#include "Workflow/IWorkflow.h"

namespace Tessarin::Tools {

ServerConnection::ServerConnection(HttpSession* owner) : m_session(owner)
{
    m_http.SetProgress(this);
}

ServerConnection::~ServerConnection()
{
    m_http.SetProgress(nullptr);
}

void ServerConnection::OnPercentDone(int percent, bool&)
{
    m_percentDone = static_cast<uint32_t>(percent);
    UpdateProgressText();
    if (Workflow::IWorkflow* workflow = m_progressWorkflow.load())
        workflow->Select(SelectionSet_HttpSession::Progress(), percent, true);
}

void ServerConnection::StartPhase()
{
    if (Workflow::IWorkflow* workflow = m_progressWorkflow.load()) {
        workflow->SetSelectionSetRange(SelectionSet_HttpSession::Progress(), 0, 100);
        workflow->Select(SelectionSet_HttpSession::Progress(), 0, true);
    }
    m_percentDone = 0;
    m_bytesPerSecond = 0;
    m_bytesSoFar = 0;
}

void ServerConnection::OnBeginReceive()
{
    StartPhase();
}

void ServerConnection::OnBeginSend()
{
    StartPhase();
}

void ServerConnection::OnTransferRate(uint64_t bytesSoFar, uint64_t bytesPerSecond)
{
    m_bytesSoFar = bytesSoFar;
    m_bytesPerSecond = bytesPerSecond;
    UpdateProgressText();
}

bool ServerConnection::ShouldAbort()
{
    return m_session != nullptr && m_session->IsClosing();
}

std::string ServerConnection::FormatProgress(uint32_t percent, uint64_t bytesSoFar, uint64_t bytesPerSecond)
{
    const unsigned long long bytes = bytesSoFar;
    if (bytesSoFar > 0 && bytesPerSecond > 0) {
        if (bytesPerSecond > 1024)
            return FormatToString("%u%% Complete: %llu bytes downloaded at %llu k/sec", percent, bytes,
                                  static_cast<unsigned long long>(bytesPerSecond / 1024));
        return FormatToString("%u%% Complete: %llu bytes downloaded at %llu bytes/sec", percent, bytes,
                              static_cast<unsigned long long>(bytesPerSecond));
    }
    if (percent == 100)
        return "Please wait...";
    return FormatToString("%u%% Complete", percent);
}

void ServerConnection::UpdateProgressText()
{
    if (m_session == nullptr)
        return;
    const std::string text = FormatProgress(m_percentDone, m_bytesSoFar, m_bytesPerSecond);
    if (!text.empty())
        m_session->SetStatus(text);
}

}  // namespace Tessarin::Tools
