// Adding 5,000 small files (1 to 4 KiB of DICOM-header-like text, read from disk) to a new archive with
// ZipArchive::AddEntry, and extracting all of them into a folder, against Info-ZIP's zip -q and unzip -q on the
// same files in the same run. Both extract into a fresh folder each time. Then the peak memory (a forked child's
// ru_maxrss) of extracting one entry of 96 MiB into a folder, ours against unzip -q, as a ratio to the entry's
// bytes: ours streams the entry through pieces, so it stays far below the entry's size (goal: under 0.25x).

#include "PeerTools.h"
#include "RatioReporter.h"

#include "Tools/File.h"
#include "Tools/MemoryFile.h"
#include "Tools/ZipArchive.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <string>
#include <vector>

using namespace Tessarin::Tools;
using LumivaneBench::PeakMiB;
using LumivaneBench::RunPeer;
using LumivaneBench::ScratchFolder;

namespace {

constexpr int kFiles = 5000;

struct Fixture {
    ScratchFolder folder;
    std::vector<std::string> names;

    Fixture()
    {
        for (int i = 0; i < kFiles; ++i) {
            std::string text;
            // Sizes run from 1024 to 4095 bytes in a scattered but repeatable order: file 0 gets
            // 1024, file 1 gets 1637 and file 5 gets 4089.
            size_t size = 1024 + (i * 613) % 3072;
            for (int line = 0; text.size() < size; ++line)
                text += "(0020," + std::to_string(1000 + line) + ") DS [" + std::to_string(i * 0.37 + line) + "]\n";
            // The loop stops at or past the wanted size, so this cuts the last line short to hit
            // it exactly.
            text.resize(size);
            // Each series folder holds 500 files; file 1234 becomes study/series2/image1234.txt.
            std::string name = "study/series" + std::to_string(i / 500) + "/image" + std::to_string(i) + ".txt";
            folder.Write(name, text.data(), text.size());
            names.push_back(name);
        }
        // Made here so that extraction has its archive even when a benchmark filter leaves
        // BM_PeerZip out.
        RunPeer(folder, "zip -q -r peer.zip study");
    }
};

// Built on the first call and kept until the process ends. The benchmarks call it ahead of their
// loops, so the setup is not timed.
Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_ZipArchiveAdd(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        FilePath archive(f.folder.File("ours.zip"));
        // Each iteration must start without the archive of the one before, or it would not measure
        // adding to a new one.
        archive.Delete();
        ZipArchive zip;
        zip.Open(archive);
        for (const std::string& name : f.names) {
            File file;
            MemoryFile data;
            file.OpenForRead(FilePath(f.folder.File(name)));
            data.OpenForReadWrite("entry");
            data.ReadFrom(file, file.GetLength());
            zip.AddEntry(data, FilePath(name), 32);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ZipArchiveAdd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PeerZip(benchmark::State& state)
{
    Fixture& f = Shared();
    // zip updates an archive that already exists, so the old one is removed first; that removal is
    // inside the timed part, as the Delete is on our side.
    for (auto _ : state)
        RunPeer(f.folder, "rm -f peer.zip && zip -q -r peer.zip study");
    state.SetItemsProcessed(state.iterations() * kFiles);
}
// Wall-clock time is used because the peer's work is done in other processes, whose CPU time is
// not counted as this one's.
BENCHMARK(BM_PeerZip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ZipArchiveExtract(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        // Clearing the previous output is kept out of the measured time.
        state.PauseTiming();
        RunPeer(f.folder, "rm -rf ours-out");
        state.ResumeTiming();
        ZipArchive zip;
        // Reads the archive zip made rather than ours.zip, so both extractors get the same input
        // and this does not depend on BM_ZipArchiveAdd having run.
        zip.Open(FilePath(f.folder.File("peer.zip")));
        Folder out(f.folder.File("ours-out") + "/");
        for (int32_t i = 0; i < zip.GetEntryCount(); ++i)
            zip.ExtractEntryToFolder(i, out);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ZipArchiveExtract)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PeerUnzip(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        RunPeer(f.folder, "rm -rf peer-out");
        state.ResumeTiming();
        RunPeer(f.folder, "unzip -q -o peer.zip -d peer-out");
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_PeerUnzip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

constexpr size_t kLargeEntryBytes = size_t(96) << 20;

void ReportLargeEntryPeaks()
{
    ScratchFolder folder;
    const std::string archive = folder.File("large.zip");
    {
        // This block ends before the measurements so that the 96 MiB buffers are released: a
        // forked child starts with its parent's memory, which could otherwise count towards its
        // peak.
        ZipArchive zip;
        MemoryFile data;
        std::string zeros(kLargeEntryBytes, '\0');
        // The chain stops at the first failure, and the report is then skipped without a message
        // while the benchmarks still run.
        if (!zip.Open(FilePath(archive)) || !data.OpenForReadWrite("large") ||
            !data.WriteRaw(zeros.data(), zeros.size()) || !zip.AddEntry(data, FilePath("large.bin"), 0))
            return;
    }
    const double ours = PeakMiB([&] {
        ZipArchive zip;
        return zip.Open(FilePath(archive)) && zip.ExtractEntryToFolder(0, Folder(folder.File("ours") + "/"));
    });
    const std::string peerOut = folder.File("peer");
    const double peer = PeakMiB([&] {
        // On success unzip replaces the child and execlp does not return, so the line after it is
        // reached only when unzip could not be started. The cast gives the variadic call a null of
        // pointer type to end its list.
        execlp("unzip", "unzip", "-q", "-o", archive.c_str(), "-d", peerOut.c_str(), static_cast<char*>(nullptr));
        return false;
    });
    const double entryMiB = double(kLargeEntryBytes) / (1024.0 * 1024.0);
    // A peak of 24 MiB would print as 0.25x of the 96 MiB entry. The last ratio falls back to 0
    // when the peer has no positive peak to divide by.
    std::printf("ZipArchive extract of a %.0f MiB entry, peak memory: ours %.1f MiB (%.2fx the entry), unzip %.1f MiB "
                "(%.2fx), ratio %.2f (goal: ours under 0.25x the entry)\n",
                entryMiB, ours, ours / entryMiB, peer, peer / entryMiB, peer > 0 ? ours / peer : 0.0);
}

}  // namespace

int main(int argc, char** argv)
{
    // Runs first, so the children are forked before the benchmarks have grown this process.
    ReportLargeEntryPeaks();
    // Iterations(3) and UseRealTime() add the suffixes to the registered names, so changing either
    // means changing these strings as well.
    return LumivaneBench::RunWithRatios(argc, argv,
                                        {{"ZipArchive add / zip", "BM_ZipArchiveAdd/iterations:3/real_time",
                                          "BM_PeerZip/iterations:3/real_time"},
                                         {"ZipArchive extract / unzip", "BM_ZipArchiveExtract/iterations:3/real_time",
                                          "BM_PeerUnzip/iterations:3/real_time"}});
}
