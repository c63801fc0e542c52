/*
 * Runs a Python script as a child process that serves on loopback ports. The same script first
 * makes certificates, once per test process, in a folder the servers share. Each server then reads
 * its routes from a file, names its ports on standard output and logs requests to a file that is
 * read back on demand. A failed start throws nothing here; the constructor just ends without
 * assigning ports.
 */
#include "LoopbackHttps.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

extern char** environ;

namespace LumivaneTest {

namespace {

constexpr const char* kPython = "/usr/bin/python3";
// A loaded machine starts Python slowly: the server has this long to name its ports.
constexpr int kStartMilliseconds = 120000;

pid_t StartScript(const std::vector<std::string>& arguments, int outputFd)
{
    std::vector<std::string> argv{kPython, LUMIVANE_LOOPBACK_HTTPS_SCRIPT};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate on descriptor 1 stays open across the exec, while the O_CLOEXEC pipe ends
    // close. A negative outputFd leaves the child the test's own output.
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    pid_t pid = -1;
    if (posix_spawn(&pid, kPython, &actions, nullptr, pointers.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

struct Certificates {
    TempFolder folder;
    bool made = false;
};

Certificates& MadeCertificates()
{
    static Certificates certificates;
    static std::once_flag once;
    // Concurrent first callers wait here for the one run; a failure is kept, not retried.
    std::call_once(once, [] {
        pid_t pid = StartScript({"certs", certificates.folder.Path().string()}, -1);
        int status = 0;
        // The pid is checked first because waitpid(-1) would reap any child of the test.
        certificates.made = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    });
    return certificates;
}

}  // namespace

std::string LoopbackHttps::CertificateFolder()
{
    return MadeCertificates().folder.Text();
}

std::string LoopbackHttps::CAFile()
{
    return CertificateFolder() + "ca.pem";
}

LoopbackHttps::LoopbackHttps(const std::string& routesJson, const std::string& certificate)
{
    if (!MadeCertificates().made)
        return;
    m_folder.Write("routes.json", routesJson);
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return;
    const std::string certificates = CertificateFolder();
    m_pid = StartScript({"serve", certificates + certificate + ".pem", certificates + certificate + ".key",
                         m_folder.File("routes.json"), m_folder.File("log.jsonl")},
                        pipeEnds[1]);
    // While this copy of the write end stayed open, a server that died early would never show as
    // end of file below.
    close(pipeEnds[1]);
    std::string line;
    pollfd wait{pipeEnds[0], POLLIN, 0};
    // Output may come in pieces: "PORTS 4433 80" followed by "80" and a newline must be read as
    // 8080, not 80.
    while (m_pid > 0 && line.find('\n') == std::string::npos && poll(&wait, 1, kStartMilliseconds) == 1) {
        char buffer[256];
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        line.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    unsigned https = 0;
    unsigned plain = 0;
    if (std::sscanf(line.c_str(), "PORTS %u %u", &https, &plain) == 2) {
        m_port = static_cast<uint16_t>(https);
        m_plainPort = static_cast<uint16_t>(plain);
    }
}

LoopbackHttps::~LoopbackHttps()
{
    // After a failed spawn m_pid is -1, which kill would take as every process it may signal.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
}

std::string LoopbackHttps::Url(const std::string& pathAndQuery) const
{
    return "https://127.0.0.1:" + std::to_string(m_port) + pathAndQuery;
}

std::vector<std::string> LoopbackHttps::Requests() const
{
    std::vector<std::string> lines;
    std::ifstream log(m_folder.File("log.jsonl"));
    for (std::string line; std::getline(log, line);) {
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

}  // namespace LumivaneTest
