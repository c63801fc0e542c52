// Loading a DICOM series into one volume: a 512x512x300 int16 CT phantom (explicit LE, RLE by dcmcrle, JPEG
// lossless SV1 by dcmcjpeg +e1). Ours: DicomSeries::Load, then every slice by DicomSliceIO::ReadSlice (one Clone
// per thread, 8 threads) into its slice of one 157.3 MB volume, rescale applied. Peers: GDCM's gdcm::ImageReader
// (and DCMTK's DcmFileFormat where libdcmtk-dev is installed) reading the same files on 8 threads into one
// buffer, rescale applied. Goal: at most 0.7x the faster peer per syntax; our peak memory (a child process's
// ru_maxrss) at most 1.3x the volume.
#include "DicomPhantom.h"

#include "Medical/Dicom/DicomSeries.h"
#include "Medical/Dicom/DicomSliceIO.h"
#include "Tools/NullProgressManager.h"

#include <benchmark/benchmark.h>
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
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kColumns = 512;
constexpr int kRows = 512;
constexpr int kSlices = 300;
constexpr int kThreads = 8;
constexpr size_t kSliceBytes = size_t(kColumns) * kRows * 2;
constexpr size_t kVolumeBytes = kSliceBytes * kSlices;

using Syntax = LumivaneBench::DicomSyntax;
using LumivaneBench::kDicomSyntaxes;
using LumivaneBench::Median;
using LumivaneBench::MinorFaults;

LumivaneBench::ScratchFolder& Scratch()
{
    static LumivaneBench::ScratchFolder folder;
    return folder;
}

bool PrepareSeries()
{
    static const bool ready = [] {
        auto& folder = Scratch();
        uint32_t noise = 12345;
        for (int z = 0; z < kSlices; ++z) {
            std::string file = LumivaneBench::MakeCtSliceFile(z, kSlices, noise);
            folder.Write("plain/" + LumivaneBench::DicomSliceName(z), file.data(), file.size());
        }
        return LumivaneBench::EncodeDicomSyntaxes(folder);
    }();
    return ready;
}

std::vector<std::string> Files(const Syntax& syntax)
{
    std::vector<std::string> files;
    for (int z = 0; z < kSlices; ++z)
        files.push_back(Scratch().File(std::string(syntax.folder) + "/" + LumivaneBench::DicomSliceName(z)));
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
    int16_t* Slice(size_t z) const { return data + z * kColumns * kRows; }
    int16_t* data = nullptr;
};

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

bool OurLoad(const Syntax& syntax, Volume& volume)
{
    using namespace Tessarin;
    std::vector<Tools::FilePath> paths;
    for (const std::string& file : Files(syntax))
        paths.emplace_back(file);
    Medical::DicomSeries series;
    series.Load(paths, Tools::NullProgressManager::GetInstance());
    if (series.size() != 1 || series[0].size() != size_t(kSlices))
        return false;
    const Medical::DicomContiguousGroup& group = series[0];
    Medical::DicomSliceIO reader;
    std::vector<std::unique_ptr<Medical::DicomSliceIO>> clones;
    for (int t = 0; t < kThreads; ++t)
        clones.emplace_back(reader.Clone());
    return OnThreads(kSlices, [&](int t, int z) {
        Medical::DicomSliceIO::Slice slice;
        slice.SetData(reinterpret_cast<Tools::Gray_Base<short>*>(volume.Slice(size_t(z))), kColumns, kRows);
        return clones[size_t(t)]->ReadSlice(group[size_t(z)]->GetFileName(), slice, z);
    });
}

void AddIntercept(int16_t* samples, int intercept)
{
    for (size_t i = 0; i < size_t(kColumns) * kRows; ++i)
        samples[i] = int16_t(std::clamp(int(uint16_t(samples[i])) + intercept, -32768, 32767));
}

bool GdcmLoad(const Syntax& syntax, Volume& volume)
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
bool DcmtkLoad(const Syntax& syntax, Volume& volume)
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
#endif

// Every repetition's time; the report takes the median of the run.
std::map<std::string, std::vector<double>> g_seconds;

using Loader = bool (*)(const Syntax&, Volume&);

void Measure(benchmark::State& state, const std::string& who, const Syntax& syntax, Loader load)
{
    if (!PrepareSeries()) {
        state.SkipWithError("the series could not be made with dcmcrle and dcmcjpeg");
        return;
    }
    for (auto _ : state) {
        long faults = MinorFaults();
        auto start = std::chrono::steady_clock::now();
        Volume volume;
        bool ok = volume.data != nullptr && load(syntax, volume);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["minor_faults"] = static_cast<double>(MinorFaults() - faults);
        g_seconds[who + "/" + syntax.name].push_back(seconds);
        if (!ok)
            state.SkipWithError("a slice did not load");
    }
}

// Our load alone in a child process: its peak resident set against the volume's bytes.
double PeakMemoryRatio(const Syntax& syntax)
{
    pid_t child = fork();
    if (child == 0) {
        Volume volume;
        _exit(volume.data != nullptr && OurLoad(syntax, volume) ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 0;
    return double(usage.ru_maxrss) * 1024.0 / double(kVolumeBytes);
}

void Register()
{
    struct Peer {
        const char* name;
        Loader load;
    };
    std::vector<Peer> peers = {{"ours", OurLoad}, {"GDCM", GdcmLoad}};
#ifdef LUMIVANE_WITH_DCMTK
    peers.push_back({"DCMTK", DcmtkLoad});
#endif
    for (const Syntax& syntax : kDicomSyntaxes)
        for (const Peer& peer : peers)
            benchmark::RegisterBenchmark((std::string(peer.name) + "/" + syntax.name).c_str(),
                                         [&syntax, peer](benchmark::State& s) { Measure(s, peer.name, syntax, peer.load); })
                ->Iterations(1)
                ->Repetitions(3)
                ->UseManualTime()
                ->Unit(benchmark::kSecond);
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef LUMIVANE_WITH_DCMTK
    DJDecoderRegistration::registerCodecs();
    DcmRLEDecoderRegistration::registerCodecs();
#endif
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const Syntax& syntax : kDicomSyntaxes) {
        double ours = Median(g_seconds["ours/" + std::string(syntax.name)]);
        for (const char* peer : {"GDCM", "DCMTK"}) {
            double theirs = Median(g_seconds[peer + std::string("/") + syntax.name]);
            if (ours > 0 && theirs > 0)
                std::printf("Series load, %s, 300 x 512x512 int16, 8 threads: ours %.3f s, %s %.3f s, ratio %.2f "
                            "(goal: at most 0.7 against the faster peer)\n",
                            syntax.name, ours, peer, theirs, ours / theirs);
        }
        if (PrepareSeries())
            std::printf("Series load, %s: our peak memory %.2fx the volume's 157.3 MB (goal: at most 1.3)\n",
                        syntax.name, PeakMemoryRatio(syntax));
    }
#ifdef LUMIVANE_WITH_DCMTK
    DJDecoderRegistration::cleanup();
    DcmRLEDecoderRegistration::cleanup();
#endif
    return 0;
}
