// Whole-content compression of 256 MiB of CT-like data (16-bit slices of a phantom with a little noise) by
// MemoryFile::Compress at zlib's default level, and block compression of the same bytes in 32 MiB blocks, against
// gzip -6 on the same bytes written to a file; expansion by MemoryFile::Uncompress against gzip -d. Then the
// threaded block compression and expansion by MemoryFileLarge (32 MiB blocks, one thread per processor) of 1 GiB
// of CT slices that compress about 2:1 (a body phantom with the scanner's noise, no slice repeated) against
// pigz -6 -p N and pigz -d -p N, N the processor count. Goal: at most 1.0x pigz for the compression.

#include "PeerTools.h"
#include "RatioReporter.h"

#include "Tools/MemoryFile.h"
#include "Tools/MemoryFileLarge.h"

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <vector>

using namespace Tessarin::Tools;
using LumivaneBench::RunPeer;
using LumivaneBench::ScratchFolder;

namespace {

// Compares in-memory compression and expansion with command-line peers on the same bytes, at two
// sizes. Each size has a fixture, built on first use, that holds the bytes in memory, writes them
// to volume.raw for the peer, and prepares a compressed form for each side. The expansion
// benchmarks therefore need their fixture complete, and each side expands its own compressed data.
// Speeds count uncompressed bytes in both directions, so compression and expansion figures share
// one scale.
constexpr uint64_t kBytes = 256ull * 1024 * 1024;
constexpr uint64_t kLargeBytes = 1024ull * 1024 * 1024;

struct Fixture {
    ScratchFolder folder;
    MemoryFile volume;
    MemoryFile compressed;

    Fixture()
    {
        std::vector<uint8_t> bytes = LumivaneBench::MakeVolumeBytes(kBytes);
        volume.OpenForReadWrite("volume");
        volume.WriteRaw(bytes.data(), bytes.size());
        volume.Compress(compressed);
        folder.Write("volume.raw", bytes.data(), bytes.size());
        RunPeer(folder, "gzip -6 -c volume.raw > volume.raw.gz");
    }
};

// The static is built at the first call, so a run filtered to the large benchmarks never pays for
// this data. It then lives until the program ends.
Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_MemoryFileCompress(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        // A new output for each pass, so no pass can reuse the memory of the one before; its
        // growth and its release are part of the time.
        MemoryFile out;
        f.volume.Compress(out);
        // Uncompressed over compressed, so larger is better: 256 MiB packed into 128 MiB would
        // show 2. Each pass overwrites the counter.
        state.counters["ratio"] = double(kBytes) / double(out.GetLength());
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
// Wall time is needed because the peers work in processes of their own, whose CPU time this
// process's clock doesn't count. The fixed iteration count and the real time both become part of
// the reported name.
BENCHMARK(BM_MemoryFileCompress)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_MemoryFileCompressByBlock(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        MemoryFile out;
        f.volume.CompressByBlock(out, nullptr, IMemoryFile::kDefaultBlockSize);
        benchmark::DoNotOptimize(out.GetData());
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_MemoryFileCompressByBlock)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_PeerGzip6(benchmark::State& state)
{
    Fixture& f = Shared();
    // Starting the process, reading volume.raw and writing out.gz all count towards the peer's
    // time; the redirection replaces out.gz on each pass.
    for (auto _ : state)
        RunPeer(f.folder, "gzip -6 -c volume.raw > out.gz");
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_PeerGzip6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_MemoryFileUncompress(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        MemoryFile out;
        // The uncompressed size is passed as a signed 32-bit number: 268,435,456 fits below the
        // limit of 2,147,483,647, but a kBytes of 2 GiB or more would not.
        f.compressed.Uncompress(out, static_cast<int32_t>(kBytes));
        benchmark::DoNotOptimize(out.GetData());
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_MemoryFileUncompress)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PeerGunzip(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
        RunPeer(f.folder, "gzip -d -c volume.raw.gz > /dev/null");
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_PeerGunzip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

struct LargeFixture {
    ScratchFolder folder;
    MemoryFileLarge volume;
    MemoryFileLarge packed;
    // Counts the processors online at the start. As a member initializer it is ready before the
    // constructor's body, which already needs it for pigz.
    std::string threads = std::to_string(sysconf(_SC_NPROCESSORS_ONLN));

    LargeFixture()
    {
        // One slice of 512 x 512 16-bit values is 524,288 bytes, so 1 GiB takes 2048 slices. They
        // pass one at a time through a single buffer, which spares a second full copy in memory. A
        // kLargeBytes that isn't a multiple of the slice size would be rounded down to whole
        // slices.
        constexpr size_t kSliceBytes = 512 * 512 * 2;
        std::vector<uint8_t> slice(kSliceBytes);
        std::ofstream raw(folder.File("volume.raw"), std::ios::binary | std::ios::trunc);
        volume.OpenForReadWrite("volume");
        uint32_t noise = 12345;
        for (int z = 0; z < int(kLargeBytes / kSliceBytes); ++z) {
            LumivaneBench::MakeCtSlice(z, noise, slice.data());
            volume.WriteRaw(slice.data(), slice.size());
            raw.write(reinterpret_cast<const char*>(slice.data()), static_cast<std::streamsize>(slice.size()));
        }
        // Closing flushes what the stream still buffers. Without it pigz, a separate process,
        // could read a file that lacks its end.
        raw.close();
        volume.CompressByBlock(packed, nullptr, 0);
        // Printed once, while the fixture is built, so that the speeds can be read against how
        // well the data packs.
        std::printf("CT volume: 1 GiB, compressed by block %.2f:1\n", double(kLargeBytes) / double(packed.GetLength()));
        RunPeer(folder, "pigz -6 -p " + threads + " -c volume.raw > volume.raw.gz");
    }
};

LargeFixture& SharedLarge()
{
    static LargeFixture fixture;
    return fixture;
}

void BM_MemoryFileLargeCompressByBlock(benchmark::State& state)
{
    LargeFixture& f = SharedLarge();
    for (auto _ : state) {
        MemoryFileLarge out;
        // The same call as in the fixture, so what is timed here is the making of the data that
        // the expansion benchmark reads.
        f.volume.CompressByBlock(out, nullptr, 0);
        benchmark::DoNotOptimize(out.GetLength());
    }
    state.SetBytesProcessed(state.iterations() * kLargeBytes);
}
BENCHMARK(BM_MemoryFileLargeCompressByBlock)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_PeerPigz(benchmark::State& state)
{
    LargeFixture& f = SharedLarge();
    for (auto _ : state)
        RunPeer(f.folder, "pigz -6 -p " + f.threads + " -c volume.raw > out.gz");
    state.SetBytesProcessed(state.iterations() * kLargeBytes);
}
BENCHMARK(BM_PeerPigz)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_MemoryFileLargeUncompressByBlock(benchmark::State& state)
{
    LargeFixture& f = SharedLarge();
    for (auto _ : state) {
        MemoryFileLarge out;
        // Starts from the packed copy made in the fixture, so no compression falls inside the
        // timed loop.
        f.packed.UncompressByBlock(out, -1, nullptr);
        benchmark::DoNotOptimize(out.GetLength());
    }
    state.SetBytesProcessed(state.iterations() * kLargeBytes);
}
BENCHMARK(BM_MemoryFileLargeUncompressByBlock)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_PeerPigzDecompress(benchmark::State& state)
{
    LargeFixture& f = SharedLarge();
    // A deflate stream can't be split among threads for expansion, so pigz gains far less from -p
    // here than when it compresses. Keep this in mind when reading the ratio.
    for (auto _ : state)
        RunPeer(f.folder, "pigz -d -p " + f.threads + " -c volume.raw.gz > /dev/null");
    state.SetBytesProcessed(state.iterations() * kLargeBytes);
}
BENCHMARK(BM_PeerPigzDecompress)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    // The names must match the reported ones in full, with suffixes: Iterations(2) adds
    // /iterations:2 and UseRealTime adds /real_time. A changed iteration count has to be changed
    // here as well. BM_PeerGzip6 serves two rows, as the peer of both whole and block compression.
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"MemoryFile::Compress / gzip -6", "BM_MemoryFileCompress/iterations:2/real_time",
          "BM_PeerGzip6/iterations:2/real_time"},
         {"MemoryFile::CompressByBlock / gzip -6", "BM_MemoryFileCompressByBlock/iterations:2/real_time",
          "BM_PeerGzip6/iterations:2/real_time"},
         {"MemoryFile::Uncompress / gzip -d", "BM_MemoryFileUncompress/iterations:3/real_time",
          "BM_PeerGunzip/iterations:3/real_time"},
         {"MemoryFileLarge::CompressByBlock / pigz", "BM_MemoryFileLargeCompressByBlock/iterations:2/real_time",
          "BM_PeerPigz/iterations:2/real_time"},
         {"MemoryFileLarge::UncompressByBlock / pigz -d", "BM_MemoryFileLargeUncompressByBlock/iterations:2/real_time",
          "BM_PeerPigzDecompress/iterations:2/real_time"}});
}
