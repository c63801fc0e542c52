#pragma once

// What the benchmarks that race an outside tool share: a scratch folder of their own and a way to run the tool.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../tests/Support/CtBodyPhantom.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace LumivaneBench {

// The peak resident memory, in MiB, of a child that does only the work (getrusage's ru_maxrss); -1 when it failed.
inline double PeakMiB(const std::function<bool()>& work)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
        _exit(work() ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return double(usage.ru_maxrss) / 1024.0;
}

// A fresh folder under the system's temporary folder, removed when the program ends.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumivane-bench-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr)
            m_path = buffer.data();
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string File(const std::string& name) const { return (m_path / name).string(); }
    const std::filesystem::path& Path() const { return m_path; }

    void Write(const std::string& name, const void* data, size_t n) const
    {
        std::filesystem::create_directories(std::filesystem::path(File(name)).parent_path());
        std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
    }

private:
    std::filesystem::path m_path;
};

// A file of the given size that no compression shrinks much: a repeating 1 MiB piece of bytes i * 131 mod 251.
inline void WriteUploadFile(const std::string& path, uint64_t bytes)
{
    std::vector<char> piece(1 << 20);
    for (size_t i = 0; i < piece.size(); ++i)
        piece[i] = static_cast<char>((i * 131) % 251);
    FILE* file = std::fopen(path.c_str(), "wb");
    for (uint64_t written = 0; file != nullptr && written < bytes; written += piece.size())
        std::fwrite(piece.data(), 1, piece.size(), file);
    if (file != nullptr)
        std::fclose(file);
}

// Runs a peer tool inside folder; the command is ours, made of fixed words and our own file names.
inline bool RunPeer(const ScratchFolder& folder, const std::string& command)
{
    std::string line = "cd '" + folder.Path().string() + "' && (" + command + ") > /dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

// What a whole fresh process cost: wall time from its start to its end and its peak resident memory.
struct ProcessCost {
    bool ok = false;
    double seconds = 0;
    double peakMiB = 0;
};

// Runs argv (no shell) as a fresh process inside folder with its output discarded, as a user starts a tool. It
// is spawned without a copy of this process's memory, so its peak is its own.
inline ProcessCost RunFreshProcess(const ScratchFolder& folder, const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.Path().c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::fflush(nullptr);
    ProcessCost cost;
    const auto begin = std::chrono::steady_clock::now();
    pid_t child = -1;
    const int error = posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (error != 0 || wait4(child, &status, 0, &usage) != child)
        return cost;
    cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    cost.peakMiB = double(usage.ru_maxrss) / 1024.0;
    cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return cost;
}

// An X server of our own, for a program whose two sides draw on one: Xvfb writes its display number to the pipe
// once it is ready. The program then starts again on it, since the window layer reads the display when the program
// starts, and this process ends with its exit status; without Xvfb it returns and the program goes on as it is.
inline void RestartOnOwnXvfb(char** argv)
{
    int ready[2];
    if (pipe(ready) != 0)
        return;
    const std::string fd = std::to_string(ready[1]);
    const char* const arguments[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten",
                                     "tcp", nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "Xvfb", nullptr, nullptr, const_cast<char* const*>(arguments), environ) != 0) {
        close(ready[0]);
        close(ready[1]);
        return;
    }
    close(ready[1]);
    std::string number;
    char c = 0;
    while (read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        std::exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// This program's own file, for running one of its parts as a fresh process.
inline std::string OwnProgram()
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

// Slices of a phantom as a CT series holds them: 16-bit values varying smoothly, with a little noise.
inline std::vector<uint8_t> MakeVolumeBytes(size_t n)
{
    std::vector<uint8_t> bytes(n);
    uint32_t noise = 12345;
    for (size_t i = 0; i + 1 < n; i += 2) {
        noise = noise * 1103515245u + 12345u;
        size_t voxel = i / 2;
        int x = static_cast<int>(voxel % 512), y = static_cast<int>(voxel / 512 % 512);
        int dx = x - 256, dy = y - 256;
        uint16_t value = dx * dx + dy * dy < 200 * 200 ? uint16_t(1000 + (x ^ y) % 64 + ((noise >> 16) & 15)) : 0;
        bytes[i] = static_cast<uint8_t>(value);
        bytes[i + 1] = static_cast<uint8_t>(value >> 8);
    }
    return bytes;
}

// One 512 x 512 slice of the CT body phantom (stored HU + 1024, little endian) at slice z; noise carries the
// generator from one slice to the next.
using LumivaneTest::MakeCtSlice;

// The 512 x 512 x 300 CT body phantom of MakeCtSlice in Hounsfield units, as a load with the rescale applied
// holds it; made once per program.
inline const std::vector<int16_t>& CtPhantomHounsfield()
{
    static const std::vector<int16_t> voxels = [] {
        constexpr size_t kSlice = size_t(512) * 512;
        std::vector<int16_t> all(kSlice * 300);
        uint32_t noise = 77;
        std::vector<uint8_t> bytes(kSlice * 2);
        for (int z = 0; z < 300; ++z) {
            MakeCtSlice(z, noise, bytes.data());
            int16_t* slice = all.data() + size_t(z) * kSlice;
            for (size_t i = 0; i < kSlice; ++i)
                slice[i] = int16_t(int(bytes[2 * i] | (bytes[2 * i + 1] << 8)) - 1024);
        }
        return all;
    }();
    return voxels;
}

// Sets the iteration's time to the median of three runs of work, each after before (outside the clock).
inline void MedianOfThreeRuns(benchmark::State& state, const std::function<void()>& before,
                              const std::function<void()>& work)
{
    for (auto _ : state) {
        std::vector<double> runs;
        for (int i = 0; i < 3; ++i) {
            before();
            const auto start = std::chrono::steady_clock::now();
            work();
            runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(runs.begin(), runs.end());
        state.SetIterationTime(runs[1]);
    }
}

// The resident memory of this process at this moment, in MiB.
inline double ResidentMiB()
{
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The most resident memory this process has held so far (VmHWM), 0 where the kernel does not tell.
inline double HighWaterMiB()
{
    double kib = 0;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr)
            if (std::sscanf(line, "VmHWM: %lf kB", &kib) == 1)
                break;
        std::fclose(status);
    }
    return kib / 1024.0;
}

// Minor page faults of this process so far: first touches of fresh memory show here.
inline long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// What a user pays in a process of their own: the first run of a piece of work there, its minor page faults, and
// a second, warmed run beside it. All zero when the work failed.
struct FreshRun {
    double first = 0;
    double warmed = 0;
    long firstFaults = 0;
};

// Runs work twice in this process, the first run with its faults and then the warmed one.
inline FreshRun TimeTwice(const std::function<bool()>& work)
{
    FreshRun run;
    const long faults = MinorFaults();
    auto start = std::chrono::steady_clock::now();
    bool ok = work();
    run.first = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.firstFaults = MinorFaults() - faults;
    start = std::chrono::steady_clock::now();
    ok = work() && ok;
    run.warmed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return ok ? run : FreshRun{};
}

// Runs inChild in a forked child and answers what it answered there (a FreshRun of TimeTwice after setting up
// its work outside the clock, or any other plain value); a value-initialised result when the child failed. Fork
// before this process has done any of the work, so that the child starts with nothing of it in memory.
template <typename InChild>
auto RunForked(InChild inChild) -> decltype(inChild())
{
    using Result = decltype(inChild());
    static_assert(std::is_trivially_copyable_v<Result>, "the result crosses a pipe");
    int channel[2];
    if (pipe(channel) != 0)
        return Result{};
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const Result result = inChild();
        const bool sent = write(channel[1], &result, sizeof result) == ssize_t(sizeof result);
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    Result result{};
    if (child < 0 || read(channel[0], &result, sizeof result) != ssize_t(sizeof result))
        result = Result{};
    close(channel[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    return result;
}

// The medians of several fresh runs, each figure on its own.
inline FreshRun MedianRun(const std::vector<FreshRun>& runs)
{
    std::vector<double> first, warmed, faults;
    for (const FreshRun& run : runs) {
        first.push_back(run.first);
        warmed.push_back(run.warmed);
        faults.push_back(double(run.firstFaults));
    }
    return {Median(first), Median(warmed), long(Median(faults))};
}

// The transfer syntaxes the DICOM benchmarks race in: the same slices in one folder each.
struct DicomSyntax {
    const char* name;
    const char* folder;
};
inline constexpr DicomSyntax kDicomSyntaxes[] = {{"explicit LE", "plain"}, {"RLE", "rle"}, {"JPEG lossless SV1", "jpeg"}};

inline std::string DicomSliceName(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "s%03d.dcm", i);
    return name;
}

// Encodes the slices of plain/ into rle/ (dcmcrle) and jpeg/ (dcmcjpeg +e1), eight at a time.
inline bool EncodeDicomSyntaxes(const ScratchFolder& folder)
{
    return RunPeer(folder, "mkdir -p rle jpeg && cd plain && ls | xargs -P 8 -I{} dcmcrle {} ../rle/{}") &&
           RunPeer(folder, "cd plain && ls | xargs -P 8 -I{} dcmcjpeg +e1 {} ../jpeg/{}");
}

}  // namespace LumivaneBench
