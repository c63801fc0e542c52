#pragma once

#include "TempFolder.h"

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace LumivaneTest {

// The loopback HTTPS server of loopback_https.py, on 127.0.0.1: the test hands it its routes as JSON text (see
// the script for what an answer may hold) and reads back every request it saw, one JSON line each. The
// certificates come from one test CA made with openssl once per test program.
class LoopbackHttps {
public:
    // The certificate kinds: "server", "clientonly", "otherhost", "selfsigned", "expired".
    explicit LoopbackHttps(const std::string& routesJson, const std::string& certificate = "server");
    LoopbackHttps(const LoopbackHttps&) = delete;
    LoopbackHttps& operator=(const LoopbackHttps&) = delete;
    // Stops the server by the process id it started.
    ~LoopbackHttps();

    bool IsRunning() const { return m_port != 0; }
    uint16_t Port() const { return m_port; }
    // A port that accepts connections and speaks no TLS.
    uint16_t PlainPort() const { return m_plainPort; }
    std::string Url(const std::string& pathAndQuery) const;
    std::vector<std::string> Requests() const;

    // The test CA's PEM file, to be trusted by the client.
    static std::string CAFile();
    // The folder of the certificates.
    static std::string CertificateFolder();

private:
    TempFolder m_folder;
    pid_t m_pid = -1;
    uint16_t m_port = 0;
    uint16_t m_plainPort = 0;
};

}  // namespace LumivaneTest
