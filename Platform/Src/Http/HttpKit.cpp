/*
 * Runs HTTP requests on one curl handle per client and returns the answer as a response object, or
 * null with the reason in m_lastError. SynchronousRequest and GetHead build a URL and hand it to
 * Perform, which sets the options, blocks in curl_easy_perform and then releases what the request
 * borrowed. While it blocks, curl calls back into Transfer: header lines fill the response's
 * fields, body bytes go to memory or to a spill file, and progress calls can stop the transfer.
 * Successive requests share the handle, the settings and the cancel flag, so a client runs one
 * request at a time.
 */
#include "Platform/HttpKit.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <mutex>

namespace Platform {

namespace {

// call_once makes the process-wide set-up run a single time even when several threads construct
// their first client together.
void InitializeCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Query and form text: unreserved characters stand, everything else is escaped; a value that is URL text already
// keeps its "%XX" escapes.
std::string EscapeForForm(const std::string& text, bool escaped)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast keeps bytes above 0x7F from turning negative, which std::isalnum does not
        // accept and which would index kHex out of range.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // With "escaped" set, "%41" passes: the percent sign is kept here and its digits pass as
        // alphanumerics on the next turns. Without it the same text becomes "%2541". A percent
        // sign without two hex digits after it, as in "5%", is escaped either way, giving "5%25".
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
            (escaped && c == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
             std::isxdigit(static_cast<unsigned char>(text[i + 2])))) {
            result += static_cast<char>(c);
        } else {
            result += '%';
            // The high half byte comes first: a space, 0x20, picks entries 2 and 0, so "a b"
            // becomes "a%20b".
            result += kHex[c >> 4];
            result += kHex[c & 15];
        }
    }
    return result;
}

std::string EncodeParameters(const std::vector<HttpKitField>& parameters)
{
    std::string text;
    for (const HttpKitField& field : parameters) {
        if (!text.empty())
            text += '&';
        text += EscapeForForm(field.name, field.escaped) + "=" + EscapeForForm(field.value, field.escaped);
    }
    return text;
}

std::string HostForUrl(const std::string& host)
{
    // The colons of an IPv6 address would run into the port, so "::1" becomes "[::1]"; a host
    // already in brackets is kept. The search runs first, so front() is not reached for an empty
    // host.
    return host.find(':') != std::string::npos && host.front() != '[' ? "[" + host + "]" : host;
}

// The trusted CA file is added to the store that curl filled with the system's CAs.
CURLcode AddTrustedCAs(CURL*, void* context, void* file)
{
    auto* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(context));
    const char* path = static_cast<const char*>(file);
    // The store belongs to the SSL context and is not freed here. A file that cannot be loaded
    // fails the connection instead of going on with the system's CAs alone.
    if (store == nullptr || X509_STORE_load_file(store, path) != 1)
        return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

}  // namespace

std::string EscapeUrlText(const std::string& text)
{
    return EscapeForForm(text, false);
}

// The state of one transfer, reached from curl's callbacks.
struct HttpKitClient::Transfer {
    // Both pointers are borrowed: the client is the one running Perform, and Perform holds the
    // response until the transfer is over.
    HttpKitClient* client = nullptr;
    HttpKitResponse* response = nullptr;
    // Stays -1 while the body is held in memory; once Spill has opened the file, further body
    // bytes go there.
    int bodyFd = -1;
    uint64_t bodyBytes = 0;
    // These two flags keep the cause of a refused body, since curl itself reports just a failed
    // write; Perform turns them into the error text.
    bool overLimit = false;
    bool spillFailed = false;
    bool receiving = false;
    bool sending = false;
    // No real percentage is -1, so the first value differs from it and is reported, even 0.
    int lastPercent = -1;
    std::chrono::steady_clock::time_point lastRate{};

    ~Transfer()
    {
        if (bodyFd >= 0)
            close(bodyFd);
    }

    // Past the memory limit the body moves to a private file, made with mkstemp (mode 0600).
    bool Spill()
    {
        const HttpKitSettings& settings = client->m_settings;
        std::string folder = settings.spillFolder;
        // The setting comes first, then TMPDIR, then "/tmp", so the folder is not empty when
        // back() is read below.
        if (folder.empty()) {
            const char* tmp = std::getenv("TMPDIR");
            folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
        }
        if (folder.back() != '/')
            folder += '/';
        std::string name = folder + "lumivane-http-XXXXXX";
        // mkostemp replaces the X's in place, so the buffer must be writable and holds the real
        // path only after the call.
        bodyFd = mkostemp(name.data(), O_CLOEXEC);
        if (bodyFd < 0)
            return false;
        // Recorded before anything is written: if the write below fails, the response's destructor
        // still removes the partial file.
        response->m_bodyFile = name;
        const std::string& body = response->m_body;
        if (!WriteAll(body.data(), body.size()))
            return false;
        response->m_body.clear();
        response->m_body.shrink_to_fit();
        return true;
    }

    // An announced length past the memory limit goes to the file from the first byte; a shorter one gets its
    // room at once.
    void PrepareBody()
    {
        curl_off_t announced = -1;
        curl_easy_getinfo(static_cast<CURL*>(client->m_handle), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        const HttpKitSettings& settings = client->m_settings;
        if (announced > 0 && static_cast<uint64_t>(announced) > settings.memoryBodyLimit)
            spillFailed = !Spill();
        else if (announced > 0)
            response->m_body.reserve(static_cast<size_t>(announced));
    }

    bool WriteAll(const char* data, size_t size)
    {
        // write may take less than it was given: of 100 bytes with 60 written, the next turn
        // offers the last 40.
        while (size > 0) {
            const ssize_t written = write(bodyFd, data, size);
            if (written <= 0)
                return false;
            data += written;
            size -= static_cast<size_t>(written);
        }
        return true;
    }

    // Any return other than the number of bytes offered makes curl end the transfer with a write
    // error, so 0 stands for failure.
    static size_t OnBody(char* data, size_t size, size_t count, void* self)
    {
        auto* transfer = static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        const HttpKitSettings& settings = transfer->client->m_settings;
        // Checked before the block is counted or stored: with a limit of 100 and 90 bytes
        // received, 10 more are taken and 11 are refused.
        if (transfer->bodyBytes + bytes > settings.maxBodyBytes) {
            transfer->overLimit = true;
            return 0;
        }
        // On the first block the header fields are in, so an announced length is known. This must
        // come before bodyBytes grows.
        if (transfer->bodyBytes == 0)
            transfer->PrepareBody();
        if (transfer->spillFailed)
            return 0;
        transfer->bodyBytes += bytes;
        // Spill writes what earlier blocks left in m_body; the current block is not part of it
        // yet. With a memory limit of 10 and 8 bytes held, a block of 5 makes 13: the 8 go to the
        // file here, the 5 just below, so the order is kept.
        if (transfer->bodyFd < 0 && transfer->bodyBytes > settings.memoryBodyLimit && !transfer->Spill()) {
            transfer->spillFailed = true;
            return 0;
        }
        if (transfer->bodyFd >= 0)
            return transfer->WriteAll(data, bytes) ? bytes : 0;
        transfer->response->m_body.append(data, bytes);
        return bytes;
    }

    // A status line starts a new set of fields (an interim "100 Continue" answer leaves none behind).
    static size_t OnHeader(char* data, size_t size, size_t count, void* self)
    {
        auto* transfer = static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        std::string line(data, bytes);
        HttpKitResponse& response = *transfer->response;
        if (line.rfind("HTTP/", 0) == 0) {
            response.m_headerText.clear();
            response.m_fields.clear();
            return bytes;
        }
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (line.empty())
            return bytes;
        // The text holds neither the status line nor the closing blank line. A line without a
        // colon stays in it but makes no field.
        response.m_headerText += line + "\r\n";
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            // Blanks after the colon are dropped, so "Server:  x" gives "Server" and "x". A value
            // of nothing but blanks must be caught, as substr would throw on npos.
            const size_t valueStart = line.find_first_not_of(" \t", colon + 1);
            response.m_fields.push_back(
                {line.substr(0, colon), valueStart == std::string::npos ? std::string() : line.substr(valueStart)});
        }
        return bytes;
    }

    static int OnProgress(void* self, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                          curl_off_t uploaded)
    {
        auto* transfer = static_cast<Transfer*>(self);
        HttpKitClient& client = *transfer->client;
        HttpKitProgress* progress = client.m_progress;
        // curl calls this repeatedly, also while no data moves, so a cancel takes effect here; a
        // non-zero return ends the transfer.
        if (client.m_cancel || (progress != nullptr && progress->ShouldAbort()))
            return 1;
        if (progress == nullptr)
            return 0;
        if (!transfer->sending && uploadTotal > 0) {
            transfer->sending = true;
            transfer->lastPercent = -1;
            progress->OnBeginSend();
        }
        // The flag limits the begin call to one per transfer. Resetting lastPercent lets receiving
        // report a percentage that sending had already reached.
        if (!transfer->receiving && downloaded > 0) {
            transfer->receiving = true;
            transfer->lastPercent = -1;
            progress->OnBeginReceive();
        }
        const bool receiving = transfer->receiving;
        const curl_off_t total = receiving ? downloadTotal : uploadTotal;
        const curl_off_t done = receiving ? downloaded : uploaded;
        // A total of zero means an unknown length: no percentage is given and the division is
        // avoided. 512 of 2048 bytes gives 25, which is not reported again until the number
        // changes.
        if (total > 0) {
            const int percent = static_cast<int>(done * 100 / total);
            if (percent != transfer->lastPercent) {
                transfer->lastPercent = percent;
                bool abort = false;
                progress->OnPercentDone(percent, abort);
                if (abort)
                    return 1;
            }
        }
        // The rate is reported a few times a second, not for every piece of data.
        const auto now = std::chrono::steady_clock::now();
        if (done > 0 && (done == total || now - transfer->lastRate >= std::chrono::milliseconds(200))) {
            transfer->lastRate = now;
            curl_off_t rate = 0;
            curl_easy_getinfo(static_cast<CURL*>(client.m_handle),
                              receiving ? CURLINFO_SPEED_DOWNLOAD_T : CURLINFO_SPEED_UPLOAD_T, &rate);
            progress->OnTransferRate(static_cast<uint64_t>(done), static_cast<uint64_t>(rate));
        }
        // Read again because the calls above may have cancelled the client.
        return client.m_cancel ? 1 : 0;
    }
};

// The default bodies do nothing and leave the abort flag as passed, so the transfer goes on.
void HttpKitProgress::OnPercentDone(int, bool&) {}
void HttpKitProgress::OnBeginReceive() {}
void HttpKitProgress::OnBeginSend() {}
void HttpKitProgress::OnTransferRate(uint64_t, uint64_t) {}
bool HttpKitProgress::ShouldAbort()
{
    return false;
}

// Removes a spill file that still belongs to the response; TakeBodyFile ends that ownership.
HttpKitResponse::~HttpKitResponse()
{
    if (!m_bodyFile.empty())
        unlink(m_bodyFile.c_str());
}

// Letter case is ignored and the first match in order of arrival wins. When nothing matches, the
// value keeps what it held.
bool HttpKitResponse::GetHeaderField(const std::string& name, std::string& value) const
{
    for (const HttpKitField& field : m_fields) {
        if (strcasecmp(field.name.c_str(), name.c_str()) == 0) {
            value = field.value;
            return true;
        }
    }
    return false;
}

// The swap empties m_bodyFile, so the destructor no longer deletes the file and the caller must.
// An empty result means there is no file to take.
std::string HttpKitResponse::TakeBodyFile()
{
    std::string file;
    file.swap(m_bodyFile);
    return file;
}

HttpKitClient::HttpKitClient()
{
    InitializeCurlOnce();
    m_handle = curl_easy_init();
    auto* curl = static_cast<CURL*>(m_handle);
    // The constructor does not report a missing handle; Perform checks for it and sets the error.
    if (curl == nullptr)
        return;
    // Cookies in memory only, kept for the client's life; no redirect followed by curl; http and https only; the
    // server's chain and host name always checked.
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Transfer::OnBody);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Transfer::OnHeader);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Transfer::OnProgress);
    // curl has progress calls off by default; without this line OnProgress would not run and a
    // cancel would go unnoticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024);
}

HttpKitClient::~HttpKitClient()
{
    if (m_handle != nullptr)
        curl_easy_cleanup(static_cast<CURL*>(m_handle));
}

// Takes effect with the next request. It must not run during a transfer: the callbacks read
// m_settings, and curl holds a pointer to the CA path in it.
void HttpKitClient::Configure(const HttpKitSettings& settings)
{
    m_settings = settings;
}

void HttpKitClient::SetError(const std::string& component, const std::string& host, long port,
                             const std::string& error)
{
    m_lastError = "HttpKitClient:\r\nComponent: " + component + "\r\nHost: " + host + "\r\nPort: " +
                  std::to_string(port) + "\r\nError: " + error + "\r\n";
}

std::unique_ptr<HttpKitResponse> HttpKitClient::SynchronousRequest(const std::string& host, uint16_t port, bool tls,
                                                                   const HttpKitRequest& request)
{
    std::string url = std::string(tls ? "https" : "http") + "://" + HostForUrl(host) + ":" + std::to_string(port);
    url += request.path.empty() || request.path.front() != '/' ? "/" + request.path : request.path;
    return Perform(url, request);
}

std::unique_ptr<HttpKitResponse> HttpKitClient::GetHead(const std::string& url)
{
    HttpKitRequest request;
    request.form = HttpKitRequest::Form::Head;
    return Perform(url, request);
}

std::unique_ptr<HttpKitResponse> HttpKitClient::Perform(const std::string& baseUrl, const HttpKitRequest& request)
{
    auto* curl = static_cast<CURL*>(m_handle);
    if (curl == nullptr) {
        SetError("transfer", baseUrl, 0, "no HTTP client");
        return nullptr;
    }
    // A cancel left from the previous request would otherwise stop this one at its first progress
    // call.
    m_cancel = false;
    // Declared before the transfer, so on failure the spill file is closed first and then deleted
    // with the response.
    auto response = std::make_unique<HttpKitResponse>();
    Transfer transfer;
    transfer.client = this;
    transfer.response = response.get();

    // The handle keeps its options from one request to the next (a reset would end its cookie engine), so each
    // request sets every one it depends on.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    if (!m_settings.trustedCAFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, AddTrustedCAs);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, m_settings.trustedCAFile.c_str());
    } else {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, nullptr);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, nullptr);
    }
    // No proxy from the environment either: only the session's own.
    if (!m_settings.proxyHost.empty() && m_settings.proxyPort != 0) {
        curl_easy_setopt(curl, CURLOPT_PROXY, m_settings.proxyHost.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, static_cast<long>(m_settings.proxyPort));
    } else {
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, m_settings.connectTimeoutSeconds);
    // Together these end a transfer that stays below 1 byte per second for the set time; a slow
    // one that keeps moving has no overall time limit.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, m_settings.lowSpeedTimeSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Undoes the NOBODY or POST of the previous request, so it must come before the switch, which
    // picks the method anew.
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);

    std::string url = baseUrl;
    // A form may carry a secret: curl reads it from this buffer, which is wiped once the transfer is over.
    std::string parameters = EncodeParameters(request.parameters);
    curl_mime* mime = nullptr;
    switch (request.form) {
    case HttpKitRequest::Form::Head:
    case HttpKitRequest::Form::Get:
        if (!parameters.empty())
            url += "?" + parameters;
        if (request.form == HttpKitRequest::Form::Head)
            curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        break;
    case HttpKitRequest::Form::UrlEncodedPost:
        // curl does not copy this buffer, so the parameters must stay unchanged until the transfer
        // is over.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(parameters.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, parameters.c_str());
        break;
    case HttpKitRequest::Form::MultipartPost:
        mime = curl_mime_init(curl);
        // Multipart values go out as they are, so a field's "escaped" flag has no effect here. For
        // files the value is a path, which curl reads while sending.
        for (const HttpKitField& field : request.parameters) {
            curl_mimepart* part = curl_mime_addpart(mime);
            curl_mime_name(part, field.name.c_str());
            curl_mime_data(part, field.value.data(), field.value.size());
        }
        for (const HttpKitField& file : request.files) {
            curl_mimepart* part = curl_mime_addpart(mime);
            curl_mime_name(part, file.name.c_str());
            curl_mime_filedata(part, file.value.c_str());
        }
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
        break;
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_slist* headers = nullptr;
    for (const HttpKitField& header : request.headers)
        headers = curl_slist_append(headers, (header.name + ": " + header.value).c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    const CURLcode result = curl_easy_perform(curl);
    // The handle outlives the header list, the form and the error buffer, so it must let go of
    // their pointers before they are gone.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, nullptr);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
    explicit_bzero(parameters.data(), parameters.size());
    curl_slist_free_all(headers);
    curl_mime_free(mime);

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // An HTTP error such as 404 is not a failure here: it comes back as a response, for the caller
    // to judge by its status.
    if (result != CURLE_OK || status <= 0) {
        std::string error = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(result);
        if (transfer.overLimit)
            error = "the answer's body is longer than " + std::to_string(m_settings.maxBodyBytes) + " bytes";
        else if (transfer.spillFailed)
            error = "the answer's body could not be kept in a file";
        else if (m_cancel)
            error = "cancelled";
        SetError("transfer", url, 0, error);
        return nullptr;
    }
    response->m_status = static_cast<int>(status);
    // A HEAD answer has no body to count, so the announced length is used, or -1 if there was
    // none. The other forms give the bytes received, whether kept in memory or in the file.
    if (request.form == HttpKitRequest::Form::Head) {
        curl_off_t announced = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        response->m_contentLength = announced;
    } else {
        response->m_contentLength = static_cast<int64_t>(transfer.bodyBytes);
    }
    m_lastError.clear();
    return response;
}

// Call this after the last client is gone: the flag in InitializeCurlOnce stays set, so a client
// made later would not initialize curl again.
void HttpKitGlobalCleanup()
{
    curl_global_cleanup();
}

}  // namespace Platform
