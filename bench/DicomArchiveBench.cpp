// The study archive: DicomArchive::Write of 300 DICOM files of 512 x 512 int16 CT-like slices (157 MB), then
// ReadSections and ExtractEntry of every listed name, against Info-ZIP's `zip -q -6` of the same files and
// `unzip -p ... > /dev/null` of its archive in the same run (mean of three runs each). Goal: at most 1.2x each
// peer's time; Write's peak RSS growth (measured in a child process) within 3x the largest file.
#include "DicomPhantom.h"
#include "RatioReporter.h"

#include "Medical/Dicom/DicomArchive.h"
#include "Tools/MemoryFile.h"
#include "Tools/NullProgressManager.h"
#include "Tools/ZipArchive.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace Tessarin;

// Makes 300 CT slice files in a scratch folder, then times writing them into one archive and
// reading them back against the zip and unzip programs. main first runs ReportWriteGrowth, which
// prepares the files, so their making falls outside the timed loops. ours.zip and peer.zip pass
// from the write benchmarks to the read ones, which make a missing archive themselves, as when a
// filter leaves the writer out.
constexpr int kSlices = 300;

LumivaneBench::ScratchFolder& Scratch()
{
    static LumivaneBench::ScratchFolder folder;
    return folder;
}

std::string SliceName(int z)
{
    char name[32];
    std::snprintf(name, sizeof name, "study/CT/s%03d.dcm", z);
    return name;
}

struct Study {
    std::vector<Tools::FilePath> files;
    Medical::DicomSeries groups;
    size_t largest = 0;
};

// The lambda runs once, at the first call, and fills the static study directly, which needs no
// capture. The series is loaded only after all the files are on disk.
Study& Prepared()
{
    static Study study;
    static const bool made = [] {
        uint32_t noise = 12345;
        for (int z = 0; z < kSlices; ++z) {
            std::string file = LumivaneBench::MakeCtSliceFile(z, kSlices, noise);
            Scratch().Write(SliceName(z), file.data(), file.size());
            study.files.emplace_back(Scratch().File(SliceName(z)));
            study.largest = std::max(study.largest, file.size());
        }
        study.groups.Load(study.files, Tools::NullProgressManager::GetInstance());
        return true;
    }();
    (void)made;
    return study;
}

// Removes the result of an earlier run so that each write starts without an archive. The path
// handed to Write ends in .dcm while the result is looked for under .zip, so the two names have to
// be kept in step.
bool OurWrite(const std::string& name)
{
    Study& study = Prepared();
    std::filesystem::remove(Scratch().File(name + ".zip"));
    Tools::FilePath path(Scratch().File(name + ".dcm"));
    Medical::DicomArchive archive;
    Tellarion::LocalDatabase::Patient patient;
    Tellarion::LocalDatabase::Study record;
    Tellarion::LocalDatabase::Series series;
    return archive.Write(path, patient, record, series, study.groups, Tools::NullProgressManager::GetInstance());
}

void BM_OursWrite(benchmark::State& state)
{
    for (auto _ : state)
        if (!OurWrite("ours"))
            state.SkipWithError("Write failed");
}

void BM_ZipWrite(benchmark::State& state)
{
    Prepared();
    for (auto _ : state) {
        // zip updates an archive that is already there, so without this the second iteration would
        // do different work from the first.
        std::filesystem::remove(Scratch().File("peer.zip"));
        if (!LumivaneBench::RunPeer(Scratch(), "cd study && zip -q -6 ../peer.zip CT/*"))
            state.SkipWithError("zip failed");
    }
}

void BM_OursRead(benchmark::State& state)
{
    if (!std::filesystem::exists(Scratch().File("ours.zip")) && !OurWrite("ours"))
        state.SkipWithError("Write failed");
    for (auto _ : state) {
        Tools::ZipArchive zip;
        Medical::DicomArchive archive;
        std::vector<std::vector<Tools::FilePath>> files;
        std::vector<Medical::DicomArchive::SectionInfo> sections;
        if (!zip.Open(Tools::FilePath(Scratch().File("ours.zip"))) || !archive.ReadSections(zip, files, sections)) {
            state.SkipWithError("ReadSections failed");
            break;
        }
        Tools::MemoryFile out;
        for (const auto& section : files)
            for (const Tools::FilePath& name : section)
                if (!zip.ExtractEntry(zip.FindEntry(name), out))
                    state.SkipWithError("an entry did not extract");
    }
}

void BM_UnzipRead(benchmark::State& state)
{
    if (!std::filesystem::exists(Scratch().File("peer.zip")))
        LumivaneBench::RunPeer(Scratch(), "cd study && zip -q -6 ../peer.zip CT/*");
    for (auto _ : state)
        if (!LumivaneBench::RunPeer(Scratch(), "unzip -p peer.zip > /dev/null"))
            state.SkipWithError("unzip failed");
}

// Real time is used because the peers work in child processes, whose processor time would not be
// counted here.
BENCHMARK(BM_OursWrite)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ZipWrite)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OursRead)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_UnzipRead)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

// Write alone in a child: how far its peak resident set grows above where it stood, against the largest file.
void ReportWriteGrowth()
{
    const size_t largest = Prepared().largest;
    // Text still in the buffer at the fork would be copied into the child and printed twice.
    std::fflush(stdout);
    pid_t child = fork();
    if (child != 0) {
        int status = 0;
        if (child > 0)
            waitpid(child, &status, 0);
        return;
    }
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const bool ok = OurWrite("memory");
    getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is a peak in KiB on Linux, so the factor 1024 gives bytes: a growth of 1,024
    // becomes 1,048,576 bytes and prints as 1.0 MiB.
    const double growth = double(after.ru_maxrss - before.ru_maxrss) * 1024.0;
    std::printf("DicomArchive::Write peak RSS growth: %.1f MiB, %.2fx the largest file%s (goal: within 3x)\n",
                growth / 1048576.0, growth / double(largest), ok ? "" : " (the write failed)");
    std::fflush(stdout);
    // _exit runs no static destructors, so the child does not destroy its copy of the scratch
    // folder object while the parent still needs the folder.
    _exit(ok ? 0 : 1);
}

// The library adds these parts to a name for Iterations(3) and UseRealTime, so the suffix has to
// follow any change in the registrations.
std::string Run(const std::string& name)
{
    return name + "/iterations:3/real_time";
}

}  // namespace

int main(int argc, char** argv)
{
    ReportWriteGrowth();
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"DicomArchive::Write, 300 x 512x512 int16 (157 MB)", Run("BM_OursWrite"), Run("BM_ZipWrite"), "zip -q -6",
          "at most 1.2"},
         {"ReadSections + ExtractEntry of every name", Run("BM_OursRead"), Run("BM_UnzipRead"),
          "unzip -p > /dev/null", "at most 1.2"}});
}
