#pragma once

// A program started by a test as a user would start it: its own argument vector, the test's environment with HOME
// replaced and LUMIVANE_HEADLESS dropped (so that it opens its windows on the test's X server), its standard output
// in a file. A child still running at the end is killed.
#include "WaitUntil.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace LumivaneTest {

class ChildProgram {
public:
    ChildProgram() = default;
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;
    ~ChildProgram()
    {
        if (m_child > 0) {
            kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
        }
    }

    // The program placed in a folder of the test's own, where the settings it saves at its end go: a hard link to
    // it, or a copy where the folder lies on another file system. Answers the placed program's path.
    static std::string PlaceProgram(const std::string& program, const std::filesystem::path& folder)
    {
        const std::filesystem::path placed = folder / std::filesystem::path(program).filename();
        std::error_code linked;
        std::filesystem::create_hard_link(program, placed, linked);
        if (linked)
            std::filesystem::copy_file(program, placed);
        return placed.string();
    }

    // False when the program could not be started.
    bool Start(const std::string& program, const std::vector<std::string>& options, const std::string& home,
               const std::string& output)
    {
        std::vector<std::string> arguments = {program};
        arguments.insert(arguments.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables = {"HOME=" + home};
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string text = *variable;
            if (text.rfind("HOME=", 0) != 0 && text.rfind("LUMIVANE_HEADLESS=", 0) != 0)
                variables.push_back(text);
        }
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int error = posix_spawn(&m_child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0)
            m_child = -1;
        return error == 0;
    }

    // The exit code once the child ended within the time, else -1000; -2000 when a signal ended it.
    int WaitForExit(std::chrono::milliseconds limit)
    {
        int status = 0;
        if (m_child <= 0 || !WaitUntil([&] { return waitpid(m_child, &status, WNOHANG) == m_child; }, limit))
            return -1000;
        m_child = -1;
        return WIFEXITED(status) ? static_cast<int8_t>(WEXITSTATUS(status)) : -2000;
    }

    // While it runs; -1 before the start and once it has ended.
    pid_t Pid() const { return m_child; }

private:
    pid_t m_child = -1;
};

}  // namespace LumivaneTest
