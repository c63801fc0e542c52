#pragma once

#include "Http/HttpRequest.h"
#include "Http/KitRequest.h"
#include "Tools/Mutex.h"
#include "Http/Url.h"
#include "Type/String.h"
#include "Workflow/DataContext.h"
#include "Workflow/IDataAccess.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Tessarin::Workflow {
class IWorkflow;
}

// String_HttpSession::<Name>: settings of the application store.
#define TESSARIN_STRING_HTTP_SESSION_(Name)                                                                        \
    namespace String_HttpSession {                                                                                 \
    inline ::Tessarin::Type::String Name()                                                                          \
    {                                                                                                               \
        return ::Tessarin::Type::String("String_HttpSession::" #Name, __FILE__, __LINE__,                           \
                                        ::Tessarin::Type::String::kApplicationStore);                               \
    }                                                                                                               \
    }

TESSARIN_DATUM(HttpSession, Status)
TESSARIN_DATUM(HttpSession, OnUpdate)
TESSARIN_SELECTION_SET(HttpSession, Progress)
// Bytes of an answer's body kept in memory (16 MiB when unset); a longer body goes to a private file.
TESSARIN_STRING_HTTP_SESSION_(MemoryBodyLimit)
// The longest body taken at all (4 GiB when unset); a longer one is no answer.
TESSARIN_STRING_HTTP_SESSION_(MaxBodyBytes)
// A PEM file of certificates trusted beside the system's.
TESSARIN_STRING_HTTP_SESSION_(TrustedCAFile)
// Seconds to connect (15) and seconds below one byte a second before a transfer is abandoned (30).
TESSARIN_STRING_HTTP_SESSION_(ConnectTimeout)
TESSARIN_STRING_HTTP_SESSION_(LowSpeedTime)

#undef TESSARIN_STRING_HTTP_SESSION_

namespace Tessarin::Tools {

class ServerConnection;

// The object through which the account client talks to its server and the screens watch it: its status text
// (Datum_HttpSession::Status) says what the HTTP layer does, Datum_HttpSession::OnUpdate is announced when a
// request has ended, and the transfer's percentage goes to SelectionSet_HttpSession::Progress of the progress
// workflow. All requests of a session go through one kit client, so its cookies live as long as the session.
// One request runs at a time; destroying the session ends a running one.
class HttpSession : public Workflow::DataContext, public Workflow::IDataAccess<std::string> {
public:
    static constexpr int kAttempts = 3;
    static constexpr int kMaxRedirects = 10;

    HttpSession(const std::string& proxyHost, uint16_t proxyPort);
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;
    ~HttpSession() override;

    bool Get(Workflow::SelectionContextState& state, const Type::BaseID& id, std::string& value) override;
    bool Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const std::string& value) override;

    const std::string& GetProxyHost() const { return m_proxyHost; }
    uint16_t GetProxyPort() const { return m_proxyPort; }
    void SetProgressWorkflow(Workflow::IWorkflow* workflow);
    Workflow::IWorkflow* GetProgressWorkflow();
    static bool CreateProgressSelectionSet(Workflow::IWorkflow& workflow);

    // Carries the request out, following redirects: 0 when the last answer was 200, else 1.
    int Send(HttpRequest& request);
    // One request in up to three attempts: the answer's status, 0 when none came.
    int Execute(const KitRequest& kit, HttpRequest& request, std::string& location, std::string& refreshUrl);
    // The length a HEAD answer announces: 0 with the length, 1 without.
    int GetContentLength(HttpRequest& request, int64_t& length);
    // 2 for a certificate fit for server authentication, 1 for one that is not, 0 for none.
    int VerifyServerCertificate(const Url& url);

    // The status text as the HTTP layer writes it.
    void SetStatus(const std::string& text);
    // True once the session is being destroyed: its running transfer ends and no other starts.
    bool IsClosing() const { return m_closing; }

private:
    ServerConnection* PrepareConnection();
    void AnnounceUpdate();

    std::string m_proxyHost;
    uint16_t m_proxyPort;
    Mutex m_statusMutex;
    std::string m_statusText;
    Mutex m_requestMutex;
    std::atomic<bool> m_closing{false};
};

}  // namespace Tessarin::Tools
