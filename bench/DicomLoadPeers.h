#pragma once

// What the DICOM load benchmarks share: the 512x512x300 int16 CT phantom series in three transfer syntaxes
// (explicit LE, RLE by dcmcrle, JPEG lossless SV1 by dcmcjpeg +e1), one 157.3 MB volume block for the peers, the
// peers' loads into it on 8 threads (GDCM's gdcm::ImageReader, and DCMTK's DcmFileFormat where LUMIVANE_WITH_DCMTK
// is defined), timing with the minor page faults, and the peak memory of a load run in a child process.
#include "DicomPhantom.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gdcmImageReader.h>
#ifdef LUMIVANE_WITH_DCMTK
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace LumivaneBench::DicomLoad {

inline constexpr int kColumns = 512;
inline constexpr int kRows = 512;
inline constexpr int kSlices = 300;
inline constexpr int kThreads = 8;
inline constexpr size_t kSliceBytes = size_t(kColumns) * kRows * 2;
inline constexpr size_t kVolumeBytes = kSliceBytes * kSlices;

inline ScratchFolder& Scratch()
{
    static ScratchFolder folder;
    return folder;
}

// Writes the explicit-LE series once and encodes the other two syntaxes from it.
inline bool PrepareSeries()
{
    static const bool ready = [] {
        auto& folder = Scratch();
        uint32_t noise = 12345;
        for (int z = 0; z < kSlices; ++z) {
            std::string file = MakeCtSliceFile(z, kSlices, noise);
            folder.Write("plain/" + DicomSliceName(z), file.data(), file.size());
        }
        return EncodeDicomSyntaxes(folder);
    }();
    return ready;
}

inline std::vector<std::string> Files(const DicomSyntax& syntax)
{
    std::vector<std::string> files;
    for (int z = 0; z < kSlices; ++z)
        files.push_back(Scratch().File(std::string(syntax.folder) + "/" + DicomSliceName(z)));
    return files;
}

// One volume block on huge pages where the kernel gives them, touched first by the loading threads.
struct Volume {
    Volume()
    {
        void* block = mmap(nullptr, kVolumeBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        data = block == MAP_FAILED ? nullptr : static_cast<int16_t*>(block);
        if (data != nullptr)
            madvise(data, kVolumeBytes, MADV_HUGEPAGE);
    }
    ~Volume()
    {
        if (data != nullptr)
            munmap(data, kVolumeBytes);
    }
    Volume(const Volume&) = delete;
    Volume& operator=(const Volume&) = delete;
    int16_t* Slice(size_t z) const { return data + z * kColumns * kRows; }
    int16_t* data = nullptr;
};

// Thread t of kThreads takes every kThreads-th slice from t; work(thread, slice) answers whether it loaded.
template <typename Work>
bool OnThreads(int count, Work work)
{
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int z = t; z < count; z += kThreads)
                if (!work(t, z))
                    ++failures;
        });
    for (std::thread& thread : threads)
        thread.join();
    return failures == 0;
}

inline void AddIntercept(int16_t* samples, int intercept)
{
    for (size_t i = 0; i < size_t(kColumns) * kRows; ++i)
        samples[i] = int16_t(std::clamp(int(uint16_t(samples[i])) + intercept, -32768, 32767));
}

inline bool GdcmLoad(const DicomSyntax& syntax, Volume& volume)
{
    std::vector<std::string> files = Files(syntax);
    return OnThreads(kSlices, [&](int, int z) {
        gdcm::ImageReader reader;
        reader.SetFileName(files[size_t(z)].c_str());
        if (!reader.Read())
            return false;
        const gdcm::Image& image = reader.GetImage();
        if (image.GetBufferLength() != kSliceBytes ||
            !image.GetBuffer(reinterpret_cast<char*>(volume.Slice(size_t(z)))))
            return false;
        AddIntercept(volume.Slice(size_t(z)), int(image.GetIntercept()));
        return true;
    });
}

#ifdef LUMIVANE_WITH_DCMTK
inline bool DcmtkLoad(const DicomSyntax& syntax, Volume& volume)
{
    std::vector<std::string> files = Files(syntax);
    return OnThreads(kSlices, [&](int, int z) {
        DcmFileFormat format;
        if (format.loadFile(files[size_t(z)].c_str()).bad())
            return false;
        DcmDataset* dataset = format.getDataset();
        if (dataset->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad())
            return false;
        const Uint16* pixels = nullptr;
        unsigned long count = 0;
        Float64 intercept = 0;
        dataset->findAndGetFloat64(DCM_RescaleIntercept, intercept);
        if (dataset->findAndGetUint16Array(DCM_PixelData, pixels, &count).bad() || count != size_t(kColumns) * kRows)
            return false;
        std::memcpy(volume.Slice(size_t(z)), pixels, kSliceBytes);
        AddIntercept(volume.Slice(size_t(z)), int(intercept));
        return true;
    });
}

// The decoders the peers need, registered for the life of the program.
struct DcmtkCodecs {
    DcmtkCodecs()
    {
        DJDecoderRegistration::registerCodecs();
        DcmRLEDecoderRegistration::registerCodecs();
    }
    ~DcmtkCodecs()
    {
        DJDecoderRegistration::cleanup();
        DcmRLEDecoderRegistration::cleanup();
    }
};
#endif

// The peers that the installed libraries offer: GDCM always, DCMTK where it was found.
struct Peer {
    const char* name;
    bool (*load)(const DicomSyntax&, Volume&);
};
inline std::vector<Peer> Peers()
{
    std::vector<Peer> peers = {{"GDCM", GdcmLoad}};
#ifdef LUMIVANE_WITH_DCMTK
    peers.push_back({"DCMTK", DcmtkLoad});
#endif
    return peers;
}

// Every repetition's time by "who/syntax"; the report takes the median of the run.
inline std::map<std::string, std::vector<double>>& Seconds()
{
    static std::map<std::string, std::vector<double>> seconds;
    return seconds;
}

// Times one load per iteration with its minor page faults; load answers whether every slice loaded.
inline void Measure(benchmark::State& state, const std::string& who, const DicomSyntax& syntax,
                    const std::function<bool()>& load)
{
    if (!PrepareSeries()) {
        state.SkipWithError("the series could not be made with dcmcrle and dcmcjpeg");
        return;
    }
    for (auto _ : state) {
        const long faults = MinorFaults();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = load();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["minor_faults"] = static_cast<double>(MinorFaults() - faults);
        Seconds()[who + "/" + syntax.name].push_back(seconds);
        if (!ok)
            state.SkipWithError("a slice did not load");
    }
}

// A peer's load into a fresh volume block, which it touches first.
inline void MeasurePeer(benchmark::State& state, const Peer& peer, const DicomSyntax& syntax)
{
    Measure(state, peer.name, syntax, [&] {
        Volume volume;
        return volume.data != nullptr && peer.load(syntax, volume);
    });
}

// Registers, per syntax, our load (ours(state, syntax) times it) and then each peer's, three repetitions each.
inline void RegisterLoads(const std::function<void(benchmark::State&, const DicomSyntax&)>& ours)
{
    for (const DicomSyntax& syntax : kDicomSyntaxes) {
        benchmark::RegisterBenchmark((std::string("ours/") + syntax.name).c_str(),
                                     [&syntax, ours](benchmark::State& s) { ours(s, syntax); })
            ->Iterations(1)
            ->Repetitions(3)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
        for (const Peer& peer : Peers())
            benchmark::RegisterBenchmark((std::string(peer.name) + "/" + syntax.name).c_str(),
                                         [&syntax, peer](benchmark::State& s) { MeasurePeer(s, peer, syntax); })
                ->Iterations(1)
                ->Repetitions(3)
                ->UseManualTime()
                ->Unit(benchmark::kSecond);
    }
}

// Runs load alone in a child process: its peak resident set against the volume's bytes, 0 when it failed.
inline double PeakMemoryRatio(const std::function<bool()>& load)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(load() ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 0;
    return double(usage.ru_maxrss) * 1024.0 / double(kVolumeBytes);
}

// What a user pays: the first load in a process of its own (forked before this one has loaded anything), and a
// second, warmed load in the same process beside it. A peer's process gets malloc tuned so its per-file buffers
// are served again from memory it already touched (no trimming, nothing mapped apart), as a peer's best setup
// would have it; ours runs as it comes.
inline FreshRun RunFresh(const std::function<bool()>& load, bool tuneMalloc)
{
    return RunForked([&] {
        if (tuneMalloc) {
            mallopt(M_MMAP_THRESHOLD, 64 << 20);
            mallopt(M_TRIM_THRESHOLD, 1 << 30);
            mallopt(M_TOP_PAD, 64 << 20);
        }
        return TimeTwice(load);
    });
}

// The fresh-process figures by "who/syntax", medians of a few processes each, taken before the in-process runs.
inline std::map<std::string, FreshRun>& FreshLoads()
{
    static std::map<std::string, FreshRun> loads;
    return loads;
}

// Runs our load and each peer's in fresh processes, interleaved, `rounds` times per syntax; keeps the medians.
inline void MeasureFresh(const std::function<bool(const DicomSyntax&)>& ours, int rounds = 5)
{
    if (!PrepareSeries())
        return;
    for (const DicomSyntax& syntax : kDicomSyntaxes) {
        std::map<std::string, std::vector<FreshRun>> runs;
        for (int round = 0; round < rounds; ++round) {
            runs["ours"].push_back(RunFresh([&] { return ours(syntax); }, false));
            for (const Peer& peer : Peers())
                runs[peer.name].push_back(RunFresh(
                    [&] {
                        Volume volume;
                        return volume.data != nullptr && peer.load(syntax, volume);
                    },
                    true));
        }
        for (auto& [who, loads] : runs)
            FreshLoads()[who + "/" + syntax.name] = MedianRun(loads);
    }
}

// For a profiler: with the arguments --first-load <folder> (plain, rle or jpeg) the program prepares the series,
// then runs only our first load of that syntax in a process of its own (forked, as MeasureFresh runs it) and
// answers the exit status; true when it did so.
inline bool RunFirstLoadOnly(int argc, char** argv, const std::function<bool(const DicomSyntax&)>& ours, int& status)
{
    if (argc != 3 || std::strcmp(argv[1], "--first-load") != 0)
        return false;
    status = 1;
    for (const DicomSyntax& syntax : kDicomSyntaxes)
        if (std::strcmp(argv[2], syntax.folder) == 0 && PrepareSeries())
            status = RunForked([&] { return ours(syntax) ? 0 : 1; });
    return true;
}

// Per syntax, the fresh-process first load of ours against each peer's (warmed repetitions beside them), with the
// goal against the faster peer.
inline void PrintFreshRatios(const char* title, const std::map<std::string, double>& goals)
{
    for (const DicomSyntax& syntax : kDicomSyntaxes) {
        const FreshRun ours = FreshLoads()["ours/" + std::string(syntax.name)];
        const auto goal = goals.find(syntax.name);
        for (const Peer& peer : Peers()) {
            const FreshRun theirs = FreshLoads()[peer.name + std::string("/") + syntax.name];
            if (ours.first > 0 && theirs.first > 0)
                std::printf("%s, %s, fresh process, first load: ours %.3f s (%ld faults; warmed %.3f s), %s %.3f s "
                            "(malloc tuned, %ld faults; warmed %.3f s), ratio %.2f (goal: at most %.1f against the "
                            "faster peer; warmed ratio %.2f)\n",
                            title, syntax.name, ours.first, ours.firstFaults, ours.warmed, peer.name, theirs.first,
                            theirs.firstFaults, theirs.warmed, ours.first / theirs.first,
                            goal != goals.end() ? goal->second : 0.7, ours.warmed / theirs.warmed);
        }
    }
}

// Per syntax, our median against each peer's, with the goal of at most 0.7x the faster peer.
inline void PrintRatios(const char* title)
{
    for (const DicomSyntax& syntax : kDicomSyntaxes) {
        const double ours = Median(Seconds()["ours/" + std::string(syntax.name)]);
        for (const Peer& peer : Peers()) {
            const double theirs = Median(Seconds()[peer.name + std::string("/") + syntax.name]);
            if (ours > 0 && theirs > 0)
                std::printf("%s, %s, 300 x 512x512 int16, 8 threads: ours %.3f s, %s %.3f s, ratio %.2f "
                            "(goal: at most 0.7 against the faster peer)\n",
                            title, syntax.name, ours, peer.name, theirs, ours / theirs);
        }
    }
}

}  // namespace LumivaneBench::DicomLoad
