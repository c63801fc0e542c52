#pragma once

// The memory a piece of work takes, told apart from the test's own: the work runs in a fork of the test, whose
// resident peak is reset before it starts, and the growth of that peak is what it took; the growth of its
// address space's peak also counts what it asked for and never touched (which the peak the child inherits from
// the test can only overstate). The test watches the
// child as it runs and kills it once it has grown past the bound, so that a reader that asks for gigabytes fails
// its test without filling the machine first. The work must not use gtest's checks: the child's results stay in
// the child.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace LumivaneTest {

struct ChildPeak {
    // False when the child died (a crash, or killed past the bound) instead of answering.
    bool answered = false;
    bool answer = false;
    // Bytes; past the bound when the child was killed.
    int64_t peakGrowth = 0;
    // Bytes of address space, 0 when the child was killed.
    int64_t addressGrowth = 0;
};

// A "Vm...:" line of a process's status in bytes, 0 when missing.
inline int64_t StatusBytes(const std::string& process, const std::string& key)
{
    std::ifstream status("/proc/" + process + "/status");
    std::string word;
    while (status >> word)
        if (word == key) {
            int64_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    return 0;
}

namespace ChildPeakDetail {

inline bool ReadAll(int fd, int64_t* values, size_t count)
{
    return read(fd, values, count * sizeof(int64_t)) == ssize_t(count * sizeof(int64_t));
}

inline bool WriteAll(int fd, const int64_t* values, size_t count)
{
    return write(fd, values, count * sizeof(int64_t)) == ssize_t(count * sizeof(int64_t));
}

}  // namespace ChildPeakDetail

// Runs work (answering bool) in a child process, which is killed once its resident peak has grown by more than
// bound bytes.
template <typename Work>
ChildPeak MeasureInChild(Work work, int64_t bound)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // Writing 5 here resets the resident peak to what is resident now.
        std::ofstream("/proc/self/clear_refs") << "5";
        const int64_t before = StatusBytes("self", "VmRSS:");
        const int64_t mapped = StatusBytes("self", "VmSize:");
        if (!ChildPeakDetail::WriteAll(channel[1], &before, 1))
            _exit(1);
        const int64_t record[3] = {work() ? 1 : 0, StatusBytes("self", "VmHWM:") - before,
                                   StatusBytes("self", "VmPeak:") - mapped};
        _exit(ChildPeakDetail::WriteAll(channel[1], record, 3) ? 0 : 1);
    }
    close(channel[1]);
    ChildPeak result;
    int64_t before = 0;
    if (child > 0 && ChildPeakDetail::ReadAll(channel[0], &before, 1)) {
        pollfd answer{channel[0], POLLIN, 0};
        while (poll(&answer, 1, 2) == 0) {
            const int64_t peak = StatusBytes(std::to_string(child), "VmHWM:");
            if (peak > 0)
                result.peakGrowth = peak - before;
            if (result.peakGrowth > bound)
                kill(child, SIGKILL);
        }
        int64_t record[3] = {0, 0, 0};
        result.answered = ChildPeakDetail::ReadAll(channel[0], record, 3);
        if (result.answered) {
            result.answer = record[0] != 0;
            result.peakGrowth = record[1];
            result.addressGrowth = record[2];
        }
    }
    close(channel[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return result;
}

}  // namespace LumivaneTest
