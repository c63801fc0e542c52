// MD5 of 1 GiB read from a file through File in cache-sized pieces (each piece is digested while it is still in
// the cache, as md5sum does) against md5sum of the same file (goal: at most 1.1x); writing and reading one 64 MiB file through File against dd with one 64 MiB block. All files sit in the
// page cache, so the figures compare the code paths, not the disk.

#include "PeerTools.h"
#include "RatioReporter.h"

#include "Tools/File.h"
#include "Tools/MD5.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Tessarin::Tools;
using LumivaneBench::RunPeer;
using LumivaneBench::ScratchFolder;

namespace {

// Measures hashing, writing and reading files through File beside md5sum and dd working on files
// of the same size. Our code and the tools share one scratch folder, and a 1 GiB file made on
// first use serves both the hashing and the reading. Each benchmark reports bytes processed, and
// main pairs the runs by name.
constexpr uint64_t kMiB = 1024 * 1024;

const ScratchFolder& Folder()
{
    static ScratchFolder folder;
    return folder;
}

// Writes the file on the first call and afterwards only returns its path. The same 64 MiB piece
// goes out 16 times, which makes 1 GiB, and the File is destroyed before the path is handed out.
const std::string& BigFile()
{
    static const std::string path = [] {
        std::vector<uint8_t> piece = LumivaneBench::MakeVolumeBytes(64 * kMiB);
        File file;
        file.OpenForWrite(FilePath(Folder().File("big.bin")));
        for (int i = 0; i < 16; ++i)
            file.WriteRaw(piece.data(), piece.size());
        return Folder().File("big.bin");
    }();
    return path;
}

void BM_MD5OfOneGiB(benchmark::State& state)
{
    constexpr uint64_t kPiece = 128 * 1024;
    std::vector<uint8_t> piece(kPiece);
    for (auto _ : state) {
        File file;
        file.OpenForRead(FilePath(BigFile()));
        MD5 md5;
        // 1 GiB is exactly 8192 pieces of 128 KiB, so no shorter last piece has to be handled;
        // another piece size must also divide 1 GiB.
        for (uint64_t done = 0; done < 1024 * kMiB; done += kPiece) {
            file.ReadRaw(piece.data(), piece.size());
            md5.Update(piece.data(), piece.size());
        }
        // The digest is complete only after Finalize has added MD5's padding and length.
        md5.Finalize();
        benchmark::DoNotOptimize(md5.GetDigest());
    }
    state.SetBytesProcessed(state.iterations() * 1024 * kMiB);
}
// Wall time is used because a peer's work happens in another process, whose processor time this
// one's would not include.
BENCHMARK(BM_MD5OfOneGiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PeerMd5sumOfOneGiB(benchmark::State& state)
{
    // Called for its effect: md5sum needs the file to exist, even when this benchmark runs alone.
    BigFile();
    for (auto _ : state)
        RunPeer(Folder(), "md5sum big.bin");
    state.SetBytesProcessed(state.iterations() * 1024 * kMiB);
}
BENCHMARK(BM_PeerMd5sumOfOneGiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FileWrite64MiB(benchmark::State& state)
{
    // Zeros, to match what dd reads from /dev/zero; the buffer is filled once, outside the timing.
    std::vector<uint8_t> data(64 * kMiB, 0);
    for (auto _ : state) {
        // File is opened and destroyed within each iteration, so both are part of the measured
        // time, as they are for dd.
        File file;
        file.OpenForWrite(FilePath(Folder().File("ours.bin")));
        file.WriteRaw(data.data(), data.size());
    }
    state.SetBytesProcessed(state.iterations() * 64 * kMiB);
}
BENCHMARK(BM_FileWrite64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerDdWrite64MiB(benchmark::State& state)
{
    for (auto _ : state)
        RunPeer(Folder(), "dd if=/dev/zero of=dd.bin bs=64M count=1");
    state.SetBytesProcessed(state.iterations() * 64 * kMiB);
}
BENCHMARK(BM_PeerDdWrite64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileRead64MiB(benchmark::State& state)
{
    std::vector<uint8_t> data(64 * kMiB);
    BigFile();
    for (auto _ : state) {
        File file;
        file.OpenForRead(FilePath(BigFile()));
        // Reads only the first 64 MiB of the 1 GiB file, the same part that dd takes with one 64M
        // block.
        file.ReadRaw(data.data(), data.size());
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * 64 * kMiB);
}
BENCHMARK(BM_FileRead64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerDdRead64MiB(benchmark::State& state)
{
    BigFile();
    for (auto _ : state)
        RunPeer(Folder(), "dd if=big.bin of=/dev/null bs=64M count=1");
    state.SetBytesProcessed(state.iterations() * 64 * kMiB);
}
BENCHMARK(BM_PeerDdRead64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // The names must repeat the registered options: the MD5 runs fix their iterations and carry
    // that suffix, while the 64 MiB runs let the library choose the count and carry only
    // real_time.
    return LumivaneBench::RunWithRatios(argc, argv,
                                        {{"MD5 / md5sum", "BM_MD5OfOneGiB/iterations:3/real_time",
                                          "BM_PeerMd5sumOfOneGiB/iterations:3/real_time"},
                                         {"File write / dd", "BM_FileWrite64MiB/real_time", "BM_PeerDdWrite64MiB/real_time"},
                                         {"File read / dd", "BM_FileRead64MiB/real_time", "BM_PeerDdRead64MiB/real_time"}});
}
