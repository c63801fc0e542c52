#include "App/IApp.h"
#include "Kelvora/ServerConnection.h"
#include "Kelvora/Tessarin_Internal_UserAccessSingleton.h"
#include "Kelvora/UpdateAnswer.h"
#include "Kelvora/UserAccess.h"
#include "Tools/MachineInfo.h"
#include "Tools/StringUtilities.h"
#include "Tools/Version.h"
#include "GLUI/IGL/IGLWindow.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace Tessarin::Kelvora {

namespace {

constexpr const char* kInstallerPrefix = "quorvalen_";
constexpr size_t kInstallerNameLimit = 64;
constexpr size_t kInstallerExtensionLimit = 16;

// "<page>?<key>=<value>&..." with every value percent-encoded.
std::string MakeQueryUrl(const std::string& page, const std::vector<std::pair<std::string, std::string>>& pairs)
{
    std::string url = page;
    char separator = '?';
    for (const auto& [key, value] : pairs) {
        url += separator;
        url += key + "=" + EncodeUrlValue(value);
        separator = '&';
    }
    return url;
}

// Only [A-Za-z0-9._-] stand in a name made from what a server said; the rest become '_'.
std::string SafeFileNamePart(const std::string& text, size_t limit)
{
    std::string safe;
    for (char c : text) {
        if (safe.size() >= limit)
            break;
        const bool plain = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '_' || c == '-';
        safe += plain && static_cast<unsigned char>(c) < 0x80 ? c : '_';
    }
    return safe;
}

std::string RandomInstallerSuffix()
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    std::string suffix;
    for (int i = 0; i < 8; ++i)
        suffix += kLetters[source() % (sizeof kLetters - 1)];
    return suffix;
}

bool WriteWhole(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The body kept in a file of its own (past the session's memory limit), copied piece by piece; true only when
// every byte arrived and the copy is as long as the body.
bool CopyBodyFile(int fd, const std::string& source, uint64_t& copied)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return false;
    std::vector<uint8_t> buffer(1 << 20);
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ok = false;
        if (got <= 0)
            break;
        if (!WriteWhole(fd, buffer.data(), static_cast<size_t>(got))) {
            ok = false;
            break;
        }
        copied += static_cast<uint64_t>(got);
    }
    ::close(in);
    return ok;
}

// The service refuses a sign-in with text (its form again, or a page or a line that says why); an empty answer, or
// one with bytes no text holds (control characters, a broken UTF-8 sequence), is not a refusal but an answer nobody
// can read, and the user is told so rather than that the password was wrong.
bool IsReadableAnswer(const std::string& body)
{
    if (body.empty())
        return false;
    for (size_t i = 0; i < body.size();) {
        const auto byte = static_cast<unsigned char>(body[i]);
        if (byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n')
            return false;
        const size_t length = byte < 0x80           ? 1
                              : (byte >> 5) == 0x6  ? 2
                              : (byte >> 4) == 0xE  ? 3
                              : (byte >> 3) == 0x1E ? 4
                                                    : 0;
        if (length == 0 || i + length > body.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(body[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

}  // namespace

bool UserAccess::Fetch(Tools::HttpRequest& request)
{
    return m_session.Send(request) == 0 && request.GetStatus() == 200;
}

void UserAccess::SetFoundUpdate(const UpdateRecord& record)
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    m_foundUpdate = record;
}

bool UserAccess::Login(Workflow::IWorkflow* workflow, const std::string& applicationID,
                       const std::string& applicationVersion, UI::IGL* glSource)
{
    return Login(workflow, applicationID, applicationVersion, [glSource] { return glSource; });
}

bool UserAccess::Login(Workflow::IWorkflow* workflow, const std::string& applicationID,
                       const std::string& applicationVersion, const GLSource& glLater)
{
    ServerConnection* connection = GetUserAccessSingleton()->GetServerConnection(this);
    const std::string loginUrl = m_endpoint.GetLoginUrl();
    const std::string performLoginUrl = m_endpoint.GetPerformLoginUrl();
    // Credentials travel only to a server whose certificate the HTTP layer checked.
    for (const std::string& url : {loginUrl, performLoginUrl}) {
        if (!IsHttpsUrl(url)) {
            SetText(Datum_UserAccess::Status(), "Could not perform login:\r\n\t" + url);
            return false;
        }
    }
    Tools::HttpRequest page(Tools::Url(loginUrl), Tools::HttpRequest::kGet);
    if (!Fetch(page)) {
        SetText(Datum_UserAccess::Status(), "Could not access login page:\r\n\t" + loginUrl);
        return false;
    }
    bool result = true;
    if (!connection->IsLoggedIn()) {
        std::string vendor, renderer, version;
        UI::IGL* glSource = glLater ? glLater() : nullptr;
        if (glSource != nullptr && UI::IsValidIGLPointer(glSource)) {
            if (auto* window = dynamic_cast<UI::IGLWindow*>(glSource))
                window->GetOpenGLInfo(vendor, renderer, version);
        }
        std::string email = GetText(Datum_UserAccess::UserName());
        std::string password = GetText(Datum_UserAccess::Password());
        Tools::HttpRequest form(Tools::Url(performLoginUrl), Tools::HttpRequest::kPost);
        form.AddFormField(m_endpoint.GetEmailFieldName(), email);
        form.AddFormField(m_endpoint.GetPasswordFieldName(), password);
        explicit_bzero(password.data(), password.size());
        form.AddFormField("appID", applicationID);
        form.AddFormField("appPlatform", Tools::GetLibraryPlatform());
        form.AddFormField("appBit", std::to_string(Tools::GetLibraryBits()));
        form.AddFormField("appVersion", applicationVersion);
        form.AddFormField("platformNumCPUs", std::to_string(Tools::GetProcessorCount()));
        form.AddFormField("platformGLVendor", vendor);
        form.AddFormField("platformGLRenderer", renderer);
        form.AddFormField("platformGLVersion", version);
        for (const auto& [name, value] : m_endpoint.GetExtraLoginFields())
            form.AddFormField(name, value);
        const bool sent = Fetch(form);
        form.WipeFormFields();
        if (!sent) {
            SetText(Datum_UserAccess::Status(), "Could not perform login:\r\n\t" + performLoginUrl);
            result = false;
        } else {
            // An empty marker would take any answer for a sign-in.
            const std::string marker = m_endpoint.GetLogoutMarker();
            if (!marker.empty() && form.GetBodyText().find(marker) != std::string::npos) {
                SetText(Datum_UserAccess::Status(), "Login succeeded.");
                connection->SetLoggedIn();
            } else if (!IsReadableAnswer(form.GetBodyText())) {
                SetText(Datum_UserAccess::Status(),
                        "The service's answer to the sign-in was not understood:\r\n\t" + performLoginUrl);
                result = false;
            } else {
                SetText(Datum_UserAccess::Status(), m_endpoint.GetInvalidLoginText());
                result = false;
            }
        }
    }
    if (connection->IsLoggedIn() && !applicationVersion.empty())
        RunCheckForUpdate(workflow, applicationID, applicationVersion);
    return result;
}

int UserAccess::CheckForUpdate(const std::string& applicationID, const std::string& currentVersion)
{
    SetText(Datum_UserAccess::CheckForUpdateStatus(), "Accessing Internet to check for application update...");
    const std::string listUrl =
        MakeQueryUrl(m_endpoint.GetLatestVersionUrl(), {{m_endpoint.GetLatestVersionAppIdKey(), applicationID},
                                                        {m_endpoint.GetLatestVersionEmailKey(),
                                                         GetText(Datum_UserAccess::UserName())}});
    Tools::HttpRequest list(Tools::Url(listUrl), Tools::HttpRequest::kGet);
    if (!Fetch(list)) {
        SetText(Datum_UserAccess::CheckForUpdateStatus(), "Could not access application update page:\r\n\t" + listUrl);
        return 2;
    }
    const std::string answer = list.GetBodyText();
    SetText(Datum_UserAccess::CheckForUpdateStatus(), "Processing results");
    std::vector<UpdateRecord> updates;
    ParseUpdateList(answer, updates);
    FilterUpdates(updates, applicationID, currentVersion);
    if (updates.empty()) {
        SetText(Datum_UserAccess::CheckForUpdateStatus(), "You have the most recent version of this software.");
        return 1;
    }
    const UpdateRecord found = updates.front();
    SetFoundUpdate(found);
    const std::string notesUrl =
        MakeQueryUrl(m_endpoint.GetReleaseNotesUrl(), {{m_endpoint.GetReleaseNotesAppIdKey(), applicationID},
                                                       {m_endpoint.GetReleaseNotesDistIdKey(), found.distributionID}});
    Tools::HttpRequest notes(Tools::Url(notesUrl), Tools::HttpRequest::kGet);
    if (!Fetch(notes)) {
        SetText(Datum_UserAccess::CheckForUpdateStatus(), "Could not access release notes page:\r\n\t" + notesUrl);
        return 2;
    }
    SetText(Datum_UserAccess::CheckForUpdateReleaseNotes(), ExtractReleaseNotes(notes.GetBodyText()));
    return 0;
}

int UserAccess::RequestDistribution(const std::string& email)
{
    const UpdateRecord found = GetFoundUpdate();
    if (!m_endpoint.GetDistributionAppIdKey().empty() && found.appID.empty()) {
        SetText(Datum_UserAccess::CheckForUpdateStatus(), "Invalid application id");
        return 1;
    }
    if (!m_endpoint.GetDistributionDistIdKey().empty() && found.distributionID.empty()) {
        SetText(Datum_UserAccess::CheckForUpdateStatus(), "Invalid distribution id");
        return 1;
    }
    if (!m_endpoint.GetDistributionEmailKey().empty() && email.empty()) {
        SetText(Datum_UserAccess::CheckForUpdateStatus(), "Invalid email address");
        return 1;
    }
    const std::string url = MakeQueryUrl(m_endpoint.GetDistributionUrl(),
                                         {{m_endpoint.GetDistributionAppIdKey(), found.appID},
                                          {m_endpoint.GetDistributionDistIdKey(), found.distributionID},
                                          {m_endpoint.GetDistributionEmailKey(), email}});
    Tools::HttpRequest& request = GetUserAccessSingleton()->GetServerConnection(this)->GetDistributionRequest();
    request = Tools::HttpRequest(Tools::Url(url), Tools::HttpRequest::kGet);
    // An installer comes only over a checked https connection.
    if (!IsHttpsUrl(url) || !Fetch(request) || !request.GetFinalUrl().IsSecure()) {
        SetText(Datum_UserAccess::CheckForUpdateStatus(), "Could not access application update page:\r\n\t" + url);
        return 1;
    }
    return 0;
}

bool UserAccess::SaveDownloadedUpdate(Tools::FilePath& path)
{
    Tools::HttpRequest& request = GetUserAccessSingleton()->GetServerConnection(this)->GetDistributionRequest();
    const std::string bodyPath = request.GetBodyPath().GetFullPath();
    Tools::MemoryFile& body = request.GetBodyFile();
    if (request.GetStatus() != 200 || (bodyPath.empty() && body.GetLength() == 0))
        return false;
    const Tools::FilePath served(request.GetFinalUrl().GetPath());
    const std::string extension = SafeFileNamePart(served.GetExtension(), kInstallerExtensionLimit);
    const std::string folder = App::GetTemporaryFolder().GetFullPath();
    if (folder.empty())
        return false;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        const std::string suffix = "_" + RandomInstallerSuffix();
        const size_t room = kInstallerNameLimit - std::string(kInstallerPrefix).size() - suffix.size() - extension.size();
        const std::string name = kInstallerPrefix + SafeFileNamePart(served.GetName(), room) + suffix + extension;
        path = Tools::FilePath(folder + name);
        fd = ::open(path.GetFullPath().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool written = false;
    uint64_t copied = 0;
    if (!bodyPath.empty()) {
        written = CopyBodyFile(fd, bodyPath, copied) && copied > 0;
    } else {
        copied = body.GetLength();
        written = WriteWhole(fd, body.GetData(), static_cast<size_t>(copied));
    }
    written = ::close(fd) == 0 && written;
    if (!written)
        ::unlink(path.GetFullPath().c_str());
    return written;
}

}  // namespace Tessarin::Kelvora
