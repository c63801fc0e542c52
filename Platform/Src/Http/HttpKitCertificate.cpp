/*
 * Fetches a server's TLS certificate and judges whether it can serve for that host.
 * GetServerSslCert opens its own non-blocking socket, apart from curl, drives the handshake with
 * poll, then reads the subject and checks chain, name and purpose. A failed check still yields the
 * certificate, with forServerAuthentication false; a failed connection or handshake yields no
 * value and an error text. The settings and m_lastError are shared with the client's HTTP
 * requests.
 */
#include "Platform/HttpKit.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace Platform {

namespace {

// Owns the descriptor, so that an early return closes it too; -1 stands for none.
struct SocketCloser {
    int fd = -1;
    ~SocketCloser()
    {
        if (fd >= 0)
            close(fd);
    }
};

// Connects within the time; sets the reason when it cannot.
int ConnectWithin(const std::string& host, uint16_t port, long seconds, std::string& reason)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int error = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); error != 0) {
        reason = gai_strerror(error);
        return -1;
    }
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, &freeaddrinfo);
    reason = "no address";
    // Addresses are tried in the resolver's order until one connects. The wait starts anew for
    // each address, and the last recorded failure gives the reason.
    for (addrinfo* address = found; address != nullptr; address = address->ai_next) {
        int fd = socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
        if (fd < 0)
            continue;
        int error = 0;
        if (connect(fd, address->ai_addr, address->ai_addrlen) != 0) {
            error = errno;
            pollfd wait{fd, POLLOUT, 0};
            if (error == EINPROGRESS) {
                // The timeout stands unless poll reports the socket ready. Ready means merely that
                // the attempt has ended, so SO_ERROR must tell how, with 0 for success.
                error = ETIMEDOUT;
                if (poll(&wait, 1, static_cast<int>(seconds * 1000)) == 1) {
                    socklen_t length = sizeof error;
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
                }
            }
        }
        if (error == 0)
            return fd;
        errno = error;
        reason = std::strerror(errno);
        close(fd);
    }
    return -1;
}

std::string SubjectText(X509* certificate)
{
    BIO* bio = BIO_new(BIO_s_mem());
    if (bio == nullptr)
        return {};
    // With the flag for spaces around "=" taken out, the text reads like "O=Example,
    // CN=host.example".
    X509_NAME_print_ex(bio, X509_get_subject_name(certificate), 0, XN_FLAG_ONELINE & ~XN_FLAG_SPC_EQ);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    // The bytes belong to the BIO, so they are copied before it is freed.
    std::string text(data, static_cast<size_t>(length > 0 ? length : 0));
    BIO_free(bio);
    return text;
}

std::string OpenSslReason()
{
    const unsigned long code = ERR_get_error();
    // The oldest error is the one reported; the rest are dropped so that a later call does not
    // pick them up.
    ERR_clear_error();
    if (code == 0)
        return "the server closed the connection or does not speak TLS";
    char text[256] = {};
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

bool IsAddressText(const std::string& host)
{
    unsigned char buffer[sizeof(in6_addr)];
    // Brackets are not accepted: "::1" counts as an address, "[::1]" does not.
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

}  // namespace

std::optional<HttpKitCertificate> HttpKitClient::GetServerSslCert(const std::string& host, uint16_t port)
{
    std::string reason;
    SocketCloser connection{ConnectWithin(host, port, m_settings.connectTimeoutSeconds, reason)};
    if (connection.fd < 0) {
        SetError("server certificate", host, port, "could not connect: " + reason);
        return std::nullopt;
    }
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()), &SSL_CTX_free);
    if (!context) {
        SetError("server certificate", host, port, OpenSslReason());
        return std::nullopt;
    }
    SSL_CTX_set_default_verify_paths(context.get());
    if (!m_settings.trustedCAFile.empty())
        SSL_CTX_load_verify_locations(context.get(), m_settings.trustedCAFile.c_str(), nullptr);
    // The handshake goes on whatever the chain says: the verdict is read afterwards, with the certificate.
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_NONE, nullptr);
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(context.get()), &SSL_free);
    if (!ssl) {
        SetError("server certificate", host, port, OpenSslReason());
        return std::nullopt;
    }
    // The server name extension is meant for host names, not literal addresses; a server with
    // several names uses it to choose the certificate.
    if (!IsAddressText(host))
        SSL_set_tlsext_host_name(ssl.get(), host.c_str());
    // The descriptor still belongs to "connection", which is declared earlier and so closes it
    // after the SSL object is freed.
    SSL_set_fd(ssl.get(), connection.fd);
    const int timeoutMs = static_cast<int>(m_settings.connectTimeoutSeconds * 1000);
    // On a non-blocking socket SSL_connect must be called again once the socket is ready in the
    // direction it asked for. Any other error leaves events at 0 and ends the attempt. The timeout
    // bounds each wait, not the handshake as a whole.
    for (;;) {
        const int answer = SSL_connect(ssl.get());
        if (answer == 1)
            break;
        const int error = SSL_get_error(ssl.get(), answer);
        short events = error == SSL_ERROR_WANT_READ ? POLLIN : error == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
        pollfd wait{connection.fd, events, 0};
        if (events == 0 || poll(&wait, 1, timeoutMs) != 1) {
            SetError("server certificate", host, port,
                     events == 0 ? "no TLS handshake: " + OpenSslReason() : "no TLS handshake within the time");
            return std::nullopt;
        }
    }
    std::unique_ptr<X509, decltype(&X509_free)> certificate(SSL_get1_peer_certificate(ssl.get()), &X509_free);
    SSL_shutdown(ssl.get());
    if (!certificate) {
        SetError("server certificate", host, port, "the server presented no certificate");
        return std::nullopt;
    }
    HttpKitCertificate found;
    found.subjectDN = SubjectText(certificate.get());
    // The chain was checked during the handshake and its result recorded, even though it could not
    // stop it. That result does not cover the host name, hence the separate check below.
    const bool chain = SSL_get_verify_result(ssl.get()) == X509_V_OK;
    const bool name = IsAddressText(host) ? X509_check_ip_asc(certificate.get(), host.c_str(), 0) == 1
                                          : X509_check_host(certificate.get(), host.c_str(), host.size(), 0, nullptr) == 1;
    const bool purpose = X509_check_purpose(certificate.get(), X509_PURPOSE_SSL_SERVER, 0) == 1;
    // All three must hold: a valid server certificate issued for another host passes chain and
    // purpose but fails on the name, giving false.
    found.forServerAuthentication = chain && name && purpose;
    m_lastError.clear();
    return found;
}

}  // namespace Platform
