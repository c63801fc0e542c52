#pragma once

#include "Platform/HttpKit.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Tessarin::Workflow {
class IWorkflow;
}

namespace Tessarin::Tools {

class HttpSession;

// The HTTP kit client of one session, and its progress callback: it turns the kit's reports into the session's
// status text and into the value of the progress selection set of the session's progress workflow.
class ServerConnection : public Platform::HttpKitProgress {
public:
    explicit ServerConnection(HttpSession* owner);
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;
    ~ServerConnection() override;

    void OnPercentDone(int percent, bool& abort) override;
    void OnBeginReceive() override;
    void OnBeginSend() override;
    void OnTransferRate(uint64_t bytesSoFar, uint64_t bytesPerSecond) override;
    // While its session goes.
    bool ShouldAbort() override;

    Platform::HttpKitClient& GetClient() { return m_http; }
    void SetProgressWorkflow(Workflow::IWorkflow* workflow) { m_progressWorkflow = workflow; }
    Workflow::IWorkflow* GetProgressWorkflow() const { return m_progressWorkflow; }
    // Ends the running transfer (from any thread).
    void Cancel() { m_http.Cancel(); }

    // The status line for the counters: the rate in bytes or k a second, "Please wait..." at 100 % without a
    // rate, else the percentage.
    static std::string FormatProgress(uint32_t percent, uint64_t bytesSoFar, uint64_t bytesPerSecond);

private:
    void UpdateProgressText();
    void StartPhase();

    HttpSession* m_session;
    std::atomic<Workflow::IWorkflow*> m_progressWorkflow{nullptr};
    Platform::HttpKitClient m_http;
    uint32_t m_percentDone = 0;
    uint64_t m_bytesSoFar = 0;
    uint64_t m_bytesPerSecond = 0;
};

}  // namespace Tessarin::Tools
