#pragma once

// scripts/local-service.py, the local account service of `make run`, started by a test on a folder of its own.
#include "SampleTools.h"
#include "WaitUntil.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>

namespace SampleRunTest {

// scripts/local-service.py on a folder, ended by its process id.
class LocalService {
public:
    explicit LocalService(const std::string& folder) : m_folder(folder)
    {
        // A line of an earlier run must not be taken for this one's.
        const std::string output = folder + ".out";
        unlink(output.c_str());
        m_pid = fork();
        if (m_pid == 0) {
            const int descriptor = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(descriptor, 1);
            execlp("python3", "python3", LOCAL_SERVICE_SCRIPT, folder.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        LumivaneTest::WaitUntil([&] {
            m_ready = ReadText(output);
            if (m_ready.find('\n') != std::string::npos)
                return true;
            // A service that ended before it was ready is reaped here, and not signalled later.
            if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == m_pid)
                m_pid = -1;
            return m_pid <= 0;
        });
        std::istringstream words(m_ready);
        std::string ready;
        words >> ready >> m_base >> m_ca >> m_user >> m_passwordFile;
    }
    LocalService(const LocalService&) = delete;
    LocalService& operator=(const LocalService&) = delete;
    ~LocalService() { Stop(SIGTERM); }

    // Ends the service with the signal, once.
    void Stop(int signal)
    {
        if (m_pid > 0) {
            kill(m_pid, signal);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }

    bool IsReady() const { return m_ready.rfind("READY https://127.0.0.1:", 0) == 0; }
    const std::string& Base() const { return m_base; }
    const std::string& CAFile() const { return m_ca; }
    const std::string& User() const { return m_user; }
    const std::string& PasswordFile() const { return m_passwordFile; }
    std::string Password() const
    {
        std::string text = ReadText(m_passwordFile);
        return text.substr(0, text.find('\n'));
    }
    std::string Requests() const { return ReadText(m_folder + "/requests.log"); }

private:
    std::string m_folder;
    pid_t m_pid = -1;
    std::string m_ready;
    std::string m_base;
    std::string m_ca;
    std::string m_user;
    std::string m_passwordFile;
};

}  // namespace SampleRunTest
