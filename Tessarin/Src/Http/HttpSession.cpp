#include "Http/HttpSession.h"

#include "App/IApp.h"
#include "Tools/MutexLock.h"
#include "Http/ServerConnection.h"
#include "Tools/StringUtilities.h"
#include "Http/Tessarin_Internal_HttpSessionSingleton.h"
#include "UI/CommonDialogs.h"
#include "Workflow/IWorkflow.h"
#include "Workflow/SelectionContextState.h"

#include <cstdlib>

namespace Tessarin::Tools {

namespace {

constexpr const char* kStarting = "Starting download...";
constexpr const char* kRestarting = "Restarting download (attempt %d of %d)...";
constexpr const char* kEvaluating = "Evaluating download response...";
constexpr const char* kFailed = "An error occured while downloading.";
constexpr const char* kComplete = "Download complete.";
constexpr const char* kNoContentLength = "No content-length header field";
constexpr const char* kVerifying = "Verifying server SSL certificate:\r\n\tDomain:\t%s\r\n\tPort:\t%d";
constexpr const char* kValid = "Server authentication valid:\r\n%s";
constexpr const char* kNotForServer = "Server SSL certificate cannot be used for server authentication:\r\n%s";
constexpr const char* kCouldNotVerify = "Could not verify server SSL certificate:\r\n\tDomain:\t%s\r\n\tPort:\t%d";
constexpr const char* kCertificateBox = "Authenticate Server SSL Certificate --\r\n\r\n";

uint64_t ReadNumberSetting(const Type::String& setting, uint64_t fallback)
{
    const std::string text = setting.Get();
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    return text.empty() || end == text.c_str() || value == 0 ? fallback : value;
}

// A redirect target may carry no control character (a header that would smuggle a line into the next request).
bool HasControlCharacter(const std::string& text)
{
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return true;
    }
    return false;
}

// The lines of the kit's error text after the first whose key is "Component" or "domain".
std::string CertificateErrorLines(const std::string& errorText)
{
    std::string lines;
    bool copying = false;
    size_t start = 0;
    while (start < errorText.size()) {
        size_t end = errorText.find('\n', start);
        if (end == std::string::npos)
            end = errorText.size();
        std::string line = errorText.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (copying) {
            lines += line + "\r\n";
            continue;
        }
        const std::string key = Trim(line.substr(0, line.find(':')), ' ');
        copying = EqualsIgnoreCase(key, "Component") || EqualsIgnoreCase(key, "domain");
    }
    return lines;
}

}  // namespace

HttpSession::HttpSession(const std::string& proxyHost, uint16_t proxyPort)
    : m_proxyHost(proxyHost), m_proxyPort(proxyPort)
{
    CreateConnectionPoint(Datum_HttpSession::Status());
    CreateConnectionPoint(Datum_HttpSession::OnUpdate());
}

HttpSession::~HttpSession()
{
    m_closing = true;
    Tessarin_Internal_HttpSessionSingleton* singleton = GetHttpSessionSingleton();
    if (singleton == nullptr)
        return;
    singleton->GetServerConnection(this)->Cancel();
    MutexLock request(&m_requestMutex, "HttpSession::~HttpSession");
    singleton->RemoveServerConnection(this);
}

bool HttpSession::Get(Workflow::SelectionContextState&, const Type::BaseID& id, std::string& value)
{
    if (id != Datum_HttpSession::Status())
        return false;
    MutexLock lock(&m_statusMutex, "HttpSession::Get");
    value = m_statusText;
    return true;
}

bool HttpSession::Set(Workflow::SelectionContextState&, const Type::BaseID& id, const std::string& value)
{
    if (id != Datum_HttpSession::Status())
        return false;
    {
        MutexLock lock(&m_statusMutex, "HttpSession::Set");
        if (value == m_statusText)
            return true;
        m_statusText = value;
    }
    UpdateListeners(Datum_HttpSession::Status());
    return true;
}

void HttpSession::SetStatus(const std::string& text)
{
    Workflow::SelectionContextState none;
    Set(none, Datum_HttpSession::Status(), text);
}

void HttpSession::AnnounceUpdate()
{
    UpdateListeners(Datum_HttpSession::OnUpdate());
}

void HttpSession::SetProgressWorkflow(Workflow::IWorkflow* workflow)
{
    if (Tessarin_Internal_HttpSessionSingleton* singleton = GetHttpSessionSingleton())
        singleton->GetServerConnection(this)->SetProgressWorkflow(workflow);
}

Workflow::IWorkflow* HttpSession::GetProgressWorkflow()
{
    Tessarin_Internal_HttpSessionSingleton* singleton = GetHttpSessionSingleton();
    return singleton != nullptr ? singleton->GetServerConnection(this)->GetProgressWorkflow() : nullptr;
}

bool HttpSession::CreateProgressSelectionSet(Workflow::IWorkflow& workflow)
{
    return workflow.CreateSelectionSet(SelectionSet_HttpSession::Progress(), true, -1, true, true).IsTrue();
}

// The kit client takes the settings as they stand at each request.
ServerConnection* HttpSession::PrepareConnection()
{
    Tessarin_Internal_HttpSessionSingleton* singleton = GetHttpSessionSingleton();
    if (singleton == nullptr)
        return nullptr;
    ServerConnection* connection = singleton->GetServerConnection(this);
    Platform::HttpKitSettings settings;
    settings.proxyHost = m_proxyHost;
    settings.proxyPort = m_proxyPort;
    settings.trustedCAFile = String_HttpSession::TrustedCAFile().Get();
    settings.connectTimeoutSeconds = static_cast<long>(ReadNumberSetting(String_HttpSession::ConnectTimeout(), 15));
    settings.lowSpeedTimeSeconds = static_cast<long>(ReadNumberSetting(String_HttpSession::LowSpeedTime(), 30));
    settings.memoryBodyLimit = ReadNumberSetting(String_HttpSession::MemoryBodyLimit(), settings.memoryBodyLimit);
    settings.maxBodyBytes = ReadNumberSetting(String_HttpSession::MaxBodyBytes(), settings.maxBodyBytes);
    settings.spillFolder = App::GetTemporaryFolder().GetFullPath();
    connection->GetClient().Configure(settings);
    return connection;
}

int HttpSession::Send(HttpRequest& request)
{
    MutexLock lock(&m_requestMutex, "HttpSession::Send");
    request.ClearAnswer();
    KitRequest kit;
    kit.Build(request.GetUrl(), request.GetMethod(), request.GetFiles(), request.GetHeaders(),
              request.GetFormFields());
    std::string location;
    std::string refreshUrl;
    int status = Execute(kit, request, location, refreshUrl);
    for (int redirects = 0;; ++redirects) {
        const bool moved = status == 302;
        if (!moved && !(status == 200 && !refreshUrl.empty()))
            break;
        const std::string target = moved ? location : refreshUrl;
        const Url current = kit.GetUrl();
        const Url next = current.Resolve(target);
        const bool refused = redirects == kMaxRedirects || target.empty() || HasControlCharacter(target) ||
                             next.GetHost().empty() || (current.IsSecure() && !next.IsSecure());
        if (refused) {
            status = -1;
            break;
        }
        kit = KitRequest();
        kit.BuildGet(next);
        status = Execute(kit, request, location, refreshUrl);
    }
    AnnounceUpdate();
    if (status == 200) {
        SetStatus(kComplete);
        return 0;
    }
    SetStatus(kFailed);
    return 1;
}

int HttpSession::Execute(const KitRequest& kit, HttpRequest& request, std::string& location, std::string& refreshUrl)
{
    location.clear();
    refreshUrl.clear();
    request.m_headerFile.Close();
    request.m_bodyFile.Close();
    request.m_bodyPath.reset();
    ServerConnection* connection = PrepareConnection();
    if (connection == nullptr)
        return 0;
    Platform::HttpKitClient& client = connection->GetClient();
    const Url& url = kit.GetUrl();
    std::unique_ptr<Platform::HttpKitResponse> answer;
    for (int attempt = 0; attempt < kAttempts && !m_closing; ++attempt) {
        SetStatus(attempt == 0 ? std::string(kStarting) : FormatToString(kRestarting, attempt + 1, kAttempts));
        answer = client.SynchronousRequest(url.GetHost(), url.GetPort(), url.IsSecure(), kit.GetKitRequest());
        SetStatus(kEvaluating);
        if (answer)
            break;
        SetStatus(kFailed);
        AnnounceUpdate();
    }
    if (!answer)
        return 0;
    request.m_status = answer->GetStatusCode();
    request.m_finalUrl = url;
    const std::string& headers = answer->GetHeaderText();
    if (!headers.empty()) {
        request.m_headerFile.Open(FilePath(""), IFile::kReadWrite);
        request.m_headerFile.WriteRaw(headers.data(), headers.size());
        request.m_headerFile.Rewind();
    }
    answer->GetHeaderField("Location", location);
    std::string refresh;
    answer->GetHeaderField("Refresh", refresh);
    refreshUrl = GetRefreshUrl(refresh);
    const std::string& body = answer->GetBody();
    if (!body.empty()) {
        request.m_bodyFile.Open(FilePath(""), IFile::kReadWrite);
        request.m_bodyFile.WriteRaw(body.data(), body.size());
        request.m_bodyFile.Rewind();
    }
    if (!answer->GetBodyFile().empty())
        request.OwnBodyFile(answer->TakeBodyFile());
    request.m_contentLength = answer->GetContentLength();
    return request.m_status;
}

int HttpSession::GetContentLength(HttpRequest& request, int64_t& length)
{
    MutexLock lock(&m_requestMutex, "HttpSession::GetContentLength");
    length = 0;
    ServerConnection* connection = PrepareConnection();
    if (connection == nullptr)
        return 1;
    std::unique_ptr<Platform::HttpKitResponse> answer = connection->GetClient().GetHead(request.GetUrl().ToString());
    if (!answer)
        return 1;
    request.m_contentLength = answer->GetContentLength();
    request.m_status = answer->GetStatusCode();
    std::string field;
    if (answer->GetHeaderField("Content-Length", field)) {
        length = std::strtoll(field.c_str(), nullptr, 10);
        AnnounceUpdate();
        return 0;
    }
    SetStatus(kNoContentLength);
    AnnounceUpdate();
    return 1;
}

int HttpSession::VerifyServerCertificate(const Url& url)
{
    std::string message;
    {
        MutexLock lock(&m_requestMutex, "HttpSession::VerifyServerCertificate");
        ServerConnection* connection = PrepareConnection();
        if (connection == nullptr)
            return 0;
        SetStatus(FormatToString(kVerifying, url.GetHost().c_str(), url.GetPort()));
        Platform::HttpKitClient& client = connection->GetClient();
        if (std::optional<Platform::HttpKitCertificate> certificate =
                client.GetServerSslCert(url.GetHost(), url.GetPort())) {
            const bool valid = certificate->forServerAuthentication;
            SetStatus(FormatToString(valid ? kValid : kNotForServer, certificate->subjectDN.c_str()));
            return valid ? 2 : 1;
        }
        SetStatus(FormatToString(kCouldNotVerify, url.GetHost().c_str(), url.GetPort()));
        message = kCertificateBox + CertificateErrorLines(client.LastErrorText());
    }
    UI::ShowMessageBox(message, nullptr, UI::kButtonOk);
    return 0;
}

}  // namespace Tessarin::Tools
