// A version 0x010A OCT file of 200 frames of 1024 lines x 512 two-byte samples (200 MiB) in the page cache:
// FrameLoader::Load in a fresh process of its own against `dd` reading the whole file in one block into fresh
// memory, also a fresh process (one copy of the samples into fresh memory, the floor of any loader; goal at most
// 1.5x), seven interleaved pairs; beside it the warmed load in this process and `cat file > /dev/null` (the bytes
// read through one small reused buffer). FrameLoader::Save against `dd` writing as many bytes (goal at most 2.0x).

#include "FreshPairs.h"
#include "PeerTools.h"
#include "RatioReporter.h"

#include "Oct/FrameLoader.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <iostream>

using LumivaneBench::RunPeer;
using LumivaneBench::ScratchFolder;

namespace {

constexpr int32_t kFrames = 200;
constexpr int32_t kLines = 1024;
constexpr int32_t kSamples = 512;

const ScratchFolder& Folder()
{
    static ScratchFolder folder;
    return folder;
}

// The traces of the frame code would swamp the report.
struct QuietTraces {
    QuietTraces() { std::cout.setstate(std::ios::failbit); }
    ~QuietTraces() { std::cout.clear(); }
};

void FillRing(Frames& ring)
{
    QuietTraces quiet;
    ring.Init(kSamples, kLines, 2, false, kFrames);
    ring.SetScans(kFrames);
    for (int32_t i = 0; i < kFrames; ++i) {
        Frame* frame = ring.GetNextFrameForWrite();
        const std::vector<uint8_t> bytes = LumivaneBench::MakeVolumeBytes(frame->GetBufferSize());
        std::copy(bytes.begin(), bytes.end(), frame->GetBScanData());
        ring.FrameWriteComplete(i == kFrames - 1);
    }
}

const std::string& OctFile()
{
    static const std::string path = [] {
        Frames ring(false);
        FillRing(ring);
        QuietTraces quiet;
        FrameLoader(ring).Save(Folder().File("scan.oct"), 0, -1, -1);
        return Folder().File("scan.oct");
    }();
    return path;
}

uint64_t FileSize(const std::string& path)
{
    struct stat status {};
    stat(path.c_str(), &status);
    return uint64_t(status.st_size);
}

void BM_OctLoad(benchmark::State& state)
{
    const std::string& path = OctFile();
    QuietTraces quiet;
    for (auto _ : state) {
        Frames ring(false);
        int type = 0;
        bool ok = false;
        FrameLoader(ring).Load(path, type, ok, false);
        benchmark::DoNotOptimize(ring.GetFrame(kFrames - 1)->GetBScanData());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * FileSize(path)));
}
BENCHMARK(BM_OctLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_PeerCatRead(benchmark::State& state)
{
    OctFile();
    for (auto _ : state)
        RunPeer(Folder(), "cat scan.oct > /dev/null");
    state.SetBytesProcessed(int64_t(state.iterations() * FileSize(OctFile())));
}
BENCHMARK(BM_PeerCatRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

const LumivaneBench::FreshPair& FreshLoads()
{
    static const LumivaneBench::FreshPair pair = LumivaneBench::RunFreshPairs(
        Folder(), {LumivaneBench::OwnProgram(), "--load-oct", OctFile()},
        {"/usr/bin/dd", "if=" + OctFile(), "of=/dev/null", "bs=" + std::to_string(FileSize(OctFile())), "count=1",
         "status=none"});
    return pair;
}

void BM_OctLoadFreshProcess(benchmark::State& state)
{
    LumivaneBench::ReportFreshSide(state, FreshLoads().ours);
}
BENCHMARK(BM_OctLoadFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_PeerDdReadFreshProcess(benchmark::State& state)
{
    LumivaneBench::ReportFreshSide(state, FreshLoads().peer);
}
BENCHMARK(BM_PeerDdReadFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_OctSave(benchmark::State& state)
{
    Frames ring(false);
    FillRing(ring);
    QuietTraces quiet;
    const std::string path = Folder().File("saved.oct");
    for (auto _ : state) {
        std::remove(path.c_str());
        FrameLoader(ring).Save(path, 0, -1, -1);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * FileSize(path)));
}
BENCHMARK(BM_OctSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_PeerDdWrite(benchmark::State& state)
{
    const uint64_t mib = (FileSize(OctFile()) + (1 << 20) - 1) >> 20;
    const std::string command = "dd if=/dev/zero of=dd.bin bs=1M count=" + std::to_string(mib);
    for (auto _ : state)
        RunPeer(Folder(), "rm -f dd.bin && " + command);
    state.SetBytesProcessed(int64_t(state.iterations() * (mib << 20)));
}
BENCHMARK(BM_PeerDdWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    // The fresh process of our load: one whole FrameLoader::Load into a fresh ring.
    if (argc == 3 && std::strcmp(argv[1], "--load-oct") == 0) {
        QuietTraces quiet;
        Frames ring(false);
        int type = 0;
        bool ok = false;
        FrameLoader(ring).Load(argv[2], type, ok, false);
        return ok && ring.GetFrameBuffers() == kFrames ? 0 : 1;
    }
    using LumivaneBench::FreshRun;
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"OCT Load of 200 MiB, fresh process", FreshRun("BM_OctLoadFreshProcess"),
          FreshRun("BM_PeerDdReadFreshProcess"), "dd into fresh memory, fresh process", "at most 1.5x"},
         {"OCT Load of 200 MiB, warmed in this process, beside", "BM_OctLoad/iterations:5/real_time",
          "BM_PeerCatRead/iterations:5/real_time", "cat > /dev/null"},
          {"OCT Save of 200 MiB", "BM_OctSave/iterations:5/real_time", "BM_PeerDdWrite/iterations:5/real_time",
          "dd", "at most 2.0x"}});
}
