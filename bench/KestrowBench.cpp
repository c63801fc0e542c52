// Writing and reading 1,000 items of 1 MiB each (1 GiB in all) through one block store file, against the peer a
// user would pick instead: one plain file per item in a folder, written and read with the same File class. The
// store runs without compression and digests (flags 0) and with digests (flag 4). The time ratios store / folder
// are printed at the end of the run.
#include "Tools/File.h"
#include "Tools/FilePath.h"
#include "Tools/Kestrow.h"
#include "Tools/MemoryFile.h"
#include "Tools/NullProgressManager.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace Tessarin::Tools;

namespace {

constexpr int kItems = 1000;
constexpr size_t kItemSize = 1 << 20;
// The same string goes to InitializeFile and to the Kestrow constructor, so the file is created
// and connected under one identification. Change it here and both follow.
const char* const kIdentification = "Quorvalen Tessarin Kestrow(TM)";

// The lambda runs on the first call only: it empties and recreates the folder, and later calls
// just return the path. Calling it again between benchmarks therefore does not wipe the files of
// the current run.
std::filesystem::path WorkFolder()
{
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / "lumivane-kestrow-bench";
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// One payload serves each write of both benchmarks. It is filled when its length is still 0 and
// rewound on every call. The read position belongs to the shared object, so a caller fetches
// Payload() anew for each item instead of keeping the reference.
MemoryFile& Payload()
{
    static MemoryFile payload;
    if (payload.GetLength() == 0) {
        std::vector<uint8_t> bytes(kItemSize);
        // The fixed seed gives the same bytes in every run, so runs stay comparable.
        std::mt19937 random(7);
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(random());
        payload.OpenForReadWrite("payload");
        payload.WriteBytes(bytes.data(), bytes.size());
    }
    payload.Rewind();
    return payload;
}

void CountBytes(benchmark::State& state)
{
    // Each payload byte counts once per iteration, although it is both written and read. Two
    // iterations give 2 x 1,000 x 1,048,576 = 2,097,152,000 bytes.
    state.SetBytesProcessed(state.iterations() * int64_t(kItems) * int64_t(kItemSize));
}

void BM_StoreWriteRead(benchmark::State& state)
{
    const uint32_t flags = static_cast<uint32_t>(state.range(0));
    const std::string path = (WorkFolder() / "bench.kes").string();
    for (auto _ : state) {
        File file;
        file.OpenForWrite(FilePath(path));
        Kestrow::InitializeFile(file, "bench", flags, kIdentification);
        file.Close();
        // InitializeFile went through a write-only handle. The store writes and then reads back
        // through one File, so the file is reopened in both directions before Connect.
        file.OpenForReadWrite(FilePath(path));
        Kestrow store(kIdentification);
        store.Connect(&file, &NullProgressManager::GetInstance(), 0);
        // WriteNewFileData fills handles[i], and the read loop below finds the items by these
        // handles, in the order of writing.
        std::vector<Kestrow::Handle> handles(kItems);
        for (int i = 0; i < kItems; ++i)
            store.WriteNewFileData(0, "item" + std::to_string(i), Payload(), handles[i],
                                   &NullProgressManager::GetInstance());
        MemoryFile back;
        for (Kestrow::Handle handle : handles)
            if (store.ReadFileData(handle, back, &NullProgressManager::GetInstance()) != Kestrow::Success)
                state.SkipWithError("read failed");
        // The store was given a pointer to file, so it lets go of it here, while file still
        // exists.
        store.Disconnect();
    }
    CountBytes(state);
}
// The argument and the iteration count become part of the run's name, such as
// BM_StoreWriteRead/4/iterations:2. main looks the runs up by these names, so a change here needs
// the same change there.
BENCHMARK(BM_StoreWriteRead)->Arg(0)->Arg(Kestrow::FlagMaintainMD5)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_FolderOfFiles(benchmark::State& state)
{
    const std::filesystem::path folder = WorkFolder() / "files";
    for (auto _ : state) {
        // Every iteration starts from an empty folder, so each file is created anew. The clearing
        // lies inside the timed loop.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (int i = 0; i < kItems; ++i) {
            File file;
            file.OpenForWrite(FilePath((folder / ("item" + std::to_string(i))).string()));
            file.WriteFrom(Payload());
        }
        MemoryFile back;
        for (int i = 0; i < kItems; ++i) {
            File file;
            file.OpenForRead(FilePath((folder / ("item" + std::to_string(i))).string()));
            back.OpenForReadWrite("back");
            back.ReadFrom(file, file.GetLength());
        }
    }
    CountBytes(state);
}
BENCHMARK(BM_FolderOfFiles)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = "BM_FolderOfFiles/iterations:2";
    int result = LumivaneBench::RunWithRatios(
        argc, argv,
        {{"store / folder of files", "BM_StoreWriteRead/0/iterations:2", folder},
         {"store with digests / folder of files", "BM_StoreWriteRead/4/iterations:2", folder}});
    std::filesystem::remove_all(WorkFolder());
    return result;
}
