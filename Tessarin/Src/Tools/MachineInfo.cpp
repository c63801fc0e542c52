#include "Tools/MachineInfo.h"

#include <pwd.h>
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace Tessarin::Tools {

// The processors this process may run on: a process bound to a subset (taskset, a container's cpuset) gets that
// many workers, not one per processor of the machine, which would only contend for the same cores.
int GetProcessorCount()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
        int count = CPU_COUNT(&allowed);
        if (count > 0)
            return count;
    }
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    if (count > 0)
        return static_cast<int>(count);
    unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? static_cast<int>(hardware) : 1;
}

std::string GetUserOrComputerName(int which)
{
    if (which == 0) {
        long size = sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
        passwd entry{};
        passwd* found = nullptr;
        if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
            return {};
        return found->pw_name;
    }
    if (which == 1) {
        char name[256] = {};
        if (gethostname(name, sizeof(name) - 1) != 0)
            return {};
        return name;
    }
    return {};
}

int GetOperatingSystemBits()
{
    utsname info{};
    if (uname(&info) != 0)
        return static_cast<int>(sizeof(void*) * 8);
    std::string machine = info.machine;
    bool is64 = machine == "x86_64" || machine == "aarch64" || machine == "ppc64le" || machine == "s390x" ||
                machine == "riscv64";
    return is64 ? 64 : 32;
}

uint32_t NextPowerOfTwo(uint32_t n)
{
    constexpr uint32_t kLargest = 1U << 31;
    uint32_t value = 2;
    while (value < n && value < kLargest)
        value <<= 1;
    return value;
}

}  // namespace Tessarin::Tools
