#pragma once

// The HTTP kit: one client per HTTP session, over libcurl (one easy handle, in-memory cookies, no redirects of its
// own, http and https only) and OpenSSL for the server-certificate check. Every https transfer verifies the
// server's chain and host name against the system's CA store and the trusted CA file of the settings; nothing
// turns that off. A transfer that stalls, drops or ends short gives no answer.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// The text as a URL's query or form carries one value: RFC 3986's unreserved characters stand, every other byte
// is written "%XX".
std::string EscapeUrlText(const std::string& text);

struct HttpKitField {
    std::string name;
    std::string value;
    // A value that is already URL text (a query of a URL) keeps its escapes; others are escaped when sent.
    bool escaped = false;
};

// What one request sends. Parameters go in the query of a HEAD or GET and in the body of a POST (url-encoded, or
// as parts of a multipart POST, whose files follow them, streamed from disk).
struct HttpKitRequest {
    enum class Form { Head, Get, UrlEncodedPost, MultipartPost };
    Form form = Form::Get;
    std::string path;
    std::vector<HttpKitField> headers;
    std::vector<HttpKitField> parameters;
    // Form-field name and file path.
    std::vector<HttpKitField> files;
};

// The client's progress reports, on the thread that runs the transfer. Setting abort ends the transfer.
class HttpKitProgress {
public:
    virtual ~HttpKitProgress() = default;
    virtual void OnPercentDone(int percent, bool& abort);
    virtual void OnBeginReceive();
    virtual void OnBeginSend();
    virtual void OnTransferRate(uint64_t bytesSoFar, uint64_t bytesPerSecond);
    // Asked while a transfer runs: true ends it.
    virtual bool ShouldAbort();
};

// One answer. Its body is in memory up to the client's memory limit, past it in a file of its own (readable by
// this user only), which goes with the answer unless it is taken.
class HttpKitResponse {
public:
    HttpKitResponse() = default;
    HttpKitResponse(const HttpKitResponse&) = delete;
    HttpKitResponse& operator=(const HttpKitResponse&) = delete;
    ~HttpKitResponse();

    int GetStatusCode() const { return m_status; }
    // The body bytes received; for a HEAD answer the length its header announced (-1 when none).
    int64_t GetContentLength() const { return m_contentLength; }
    // The header fields, one a line ending in "\r\n", without the status line.
    const std::string& GetHeaderText() const { return m_headerText; }
    // The first field of the name, compared without case; false when there is none.
    bool GetHeaderField(const std::string& name, std::string& value) const;
    const std::string& GetBody() const { return m_body; }
    // The file that holds a body past the memory limit; empty when the body is in memory.
    const std::string& GetBodyFile() const { return m_bodyFile; }
    // Hands the body file to the caller, who deletes it.
    std::string TakeBodyFile();

private:
    friend class HttpKitClient;
    int m_status = 0;
    int64_t m_contentLength = 0;
    std::string m_headerText;
    std::vector<HttpKitField> m_fields;
    std::string m_body;
    std::string m_bodyFile;
};

struct HttpKitCertificate {
    // Chain, host name and server-authentication purpose all hold.
    bool forServerAuthentication = false;
    std::string subjectDN;
};

struct HttpKitSettings {
    // No proxy unless both are given.
    std::string proxyHost;
    uint16_t proxyPort = 0;
    // A PEM file of certificates trusted beside the system's; empty for none.
    std::string trustedCAFile;
    long connectTimeoutSeconds = 15;
    // A transfer slower than one byte a second for this long is abandoned.
    long lowSpeedTimeSeconds = 30;
    uint64_t memoryBodyLimit = 16ull << 20;
    uint64_t maxBodyBytes = 4ull << 30;
    // Where bodies past the memory limit go; empty for $TMPDIR, else /tmp.
    std::string spillFolder;
};

class HttpKitClient {
public:
    HttpKitClient();
    HttpKitClient(const HttpKitClient&) = delete;
    HttpKitClient& operator=(const HttpKitClient&) = delete;
    ~HttpKitClient();

    void Configure(const HttpKitSettings& settings);
    const HttpKitSettings& GetSettings() const { return m_settings; }
    void SetProgress(HttpKitProgress* progress) { m_progress = progress; }

    // Null when no answer came; LastErrorText says why.
    std::unique_ptr<HttpKitResponse> SynchronousRequest(const std::string& host, uint16_t port, bool tls,
                                                        const HttpKitRequest& request);
    std::unique_ptr<HttpKitResponse> GetHead(const std::string& url);
    // A handshake of its own, no request: the certificate the server presents, none when no TLS handshake was
    // made (LastErrorText says why).
    std::optional<HttpKitCertificate> GetServerSslCert(const std::string& host, uint16_t port);
    // Lines of "key: value" about the last call that failed.
    const std::string& LastErrorText() const { return m_lastError; }
    // The client never follows a redirect itself.
    bool WasRedirected() const { return false; }

    // From any thread: the running transfer ends without an answer. Cleared when the next one starts.
    void Cancel() { m_cancel = true; }

    struct Transfer;

private:
    std::unique_ptr<HttpKitResponse> Perform(const std::string& url, const HttpKitRequest& request);
    void SetError(const std::string& component, const std::string& host, long port, const std::string& error);

    void* m_handle = nullptr;
    HttpKitSettings m_settings;
    HttpKitProgress* m_progress = nullptr;
    std::atomic<bool> m_cancel{false};
    std::string m_lastError;
};

// The library's end-of-run clean-up of the kit.
void HttpKitGlobalCleanup();

}  // namespace Platform
