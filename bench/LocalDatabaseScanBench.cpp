// The local DICOM database's background scan: a tree of 40 patients x 2 studies x 3 series x 50 files of
// 128 x 128 int16 (12,000 files, about 400 MB) plus 200 other files, page cache warm. Ours is StartSearch until
// the done text with every series complete; the peers are GDCM's `gdcmscanner -r -d <root>` asked for the same
// 21 tags, and pydicom's dcmread(stop_before_pixels=True) over os.walk, in the same run. All three must find
// 12,000 files. Goal: at most 1.0x the faster peer.
#include "../tests/Support/DicomWriter.h"
#include "PeerTools.h"
#include "RatioReporter.h"

#include "Tellarion/Database/LocalDatabaseDICOM.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Workflow/SelectionContext.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using namespace Tessarin;

constexpr int kPatients = 40;
constexpr int kStudies = 2;
constexpr int kSeries = 3;
constexpr int kFiles = 50;
// 40 x 2 x 3 x 50 = 12,000. The row titles in main spell this number and the 200 out as text, so
// they must be edited by hand when a count here changes.
constexpr int kDicomFiles = kPatients * kStudies * kSeries * kFiles;
// Root() gives even numbers a ".txt" name and odd ones no extension, so exactly half is
// kOtherFiles / 2 only while this count is even. BM_OursScan's check relies on that half.
constexpr int kOtherFiles = 200;
constexpr int kSide = 128;

// The tags are written as gdcmscanner takes them after -t. Fifteen of the 21 are in the files
// MakeScanFile builds; the other six, such as 0008,0090 and 0018,1030, are looked up and found
// absent.
const char* const kScanTags[] = {"0010,0010", "0010,0020", "0010,0030", "0010,0040", "0008,0090", "0008,1060",
                                 "0020,0010", "0020,000d", "0008,0020", "0008,0030", "0008,1030", "0008,1050",
                                 "0008,1070", "0020,000e", "0020,0011", "0008,0021", "0008,0031", "0008,0060",
                                 "0018,1030", "0018,0015", "0008,103e"};

// One folder serves the whole program: it is made on first use, and Root() fills it before a peer
// command runs in it.
LumivaneBench::ScratchFolder& Scratch()
{
    static LumivaneBench::ScratchFolder folder;
    return folder;
}

// Builds one complete file in memory. The UIDs are made from the indices, so the files group as
// their folders do: patient 3, study 1, series 2 gives study 1.2.3.3.1 and series 1.2.3.3.1.2 for
// all 50 instances. Elements are added in ascending tag order, as a DICOM data set requires.
std::string MakeScanFile(int patient, int study, int series, int instance)
{
    // Study 0 is dated 20100101 and study 1 20100102; plain addition stays a valid date up to 31
    // studies.
    std::string date = std::to_string(20100101 + study);
    LumivaneTest::DicomWriter body;
    body.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.2")
        .Text(0x0008, 0x0020, "DA", date)
        .Text(0x0008, 0x0021, "DA", date)
        .Text(0x0008, 0x0030, "TM", "101500")
        .Text(0x0008, 0x0031, "TM", "1020" + std::to_string(10 + series))
        .Text(0x0008, 0x0060, "CS", "CT")
        .Text(0x0008, 0x1030, "LO", "CT HEAD")
        .Text(0x0008, 0x103E, "LO", "SERIES " + std::to_string(series))
        .Text(0x0010, 0x0010, "PN", "PATIENT" + std::to_string(patient) + "^TEST")
        .Text(0x0010, 0x0020, "LO", "ID" + std::to_string(patient))
        .Text(0x0010, 0x0030, "DA", "19700101")
        .Text(0x0010, 0x0040, "CS", patient % 2 == 0 ? "M" : "F")
        .Text(0x0018, 0x0015, "CS", "HEAD")
        .Text(0x0020, 0x000D, "UI", "1.2.3." + std::to_string(patient) + "." + std::to_string(study))
        .Text(0x0020, 0x000E, "UI",
              "1.2.3." + std::to_string(patient) + "." + std::to_string(study) + "." + std::to_string(series))
        .Text(0x0020, 0x0011, "IS", std::to_string(series + 1))
        .Text(0x0020, 0x0013, "IS", std::to_string(instance + 1))
        .Text(0x0020, 0x0032, "DS", "0\\0\\" + std::to_string(instance))
        .Text(0x0020, 0x0037, "DS", "1\\0\\0\\0\\1\\0")
        .UShort(0x0028, 0x0002, 1)
        .Text(0x0028, 0x0004, "CS", "MONOCHROME2")
        .UShort(0x0028, 0x0010, kSide)
        .UShort(0x0028, 0x0011, kSide)
        .UShort(0x0028, 0x0100, 16)
        .UShort(0x0028, 0x0101, 16)
        .UShort(0x0028, 0x0102, 15)
        .UShort(0x0028, 0x0103, 1);
    // Two bytes per pixel, to agree with the 16 bits allocated above: 128 x 128 x 2 = 32,768
    // bytes.
    std::string pixels(size_t(kSide) * kSide * 2, '\0');
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<char>((i * 7 + size_t(instance)) & 0xFF);
    // The OW data and the UID below, Explicit VR Little Endian, go together: the pixels are stored
    // uncompressed.
    body.Bytes(0x7FE0, 0x0010, "OW", pixels);
    return LumivaneTest::DicomWriter::Part10("1.2.840.10008.1.2.1", body.Data());
}

// Builds the tree on the first call and returns the same path afterwards. Each benchmark calls it
// ahead of its timed loop, so writing the files is never measured, whichever benchmark runs first.
const std::string& Root()
{
    static const std::string root = [] {
        for (int p = 0; p < kPatients; ++p)
            for (int s = 0; s < kStudies; ++s)
                for (int r = 0; r < kSeries; ++r)
                    for (int f = 0; f < kFiles; ++f) {
                        std::string file = MakeScanFile(p, s, r, f);
                        char name[96];
                        // The "IM" and digit in the name are what BM_GdcmScanner's grep counts by,
                        // so the two must change together.
                        std::snprintf(name, sizeof name, "root/P%02d/S%d/R%d/IM%03d", p, s, r, f);
                        Scratch().Write(name, file.data(), file.size());
                    }
        for (int i = 0; i < kOtherFiles; ++i) {
            const std::string text = "a note that is not an image\n";
            char name[64];
            // With 40 patients each gets five of these: i = 0 gives P00/notes0.txt, i = 41 gives
            // P01/other41. The number i keeps the names distinct within a folder.
            std::snprintf(name, sizeof name, i % 2 == 0 ? "root/P%02d/notes%d.txt" : "root/P%02d/other%d",
                          i % kPatients, i);
            Scratch().Write(name, text.data(), text.size());
        }
        // A file pydicom can't parse raises and is passed over uncounted. The count is the only
        // thing printed, since BM_Pydicom reads it back as a number.
        const std::string script =
            "import os, sys\n"
            "import pydicom\n"
            "count = 0\n"
            "for folder, _, files in os.walk(sys.argv[1]):\n"
            "    for name in files:\n"
            "        try:\n"
            "            pydicom.dcmread(os.path.join(folder, name), stop_before_pixels=True)\n"
            "            count += 1\n"
            "        except Exception:\n"
            "            pass\n"
            "print(count)\n";
        // The script lies beside the tree, not inside it, so no scan meets it as an extra file.
        Scratch().Write("walk.py", script.data(), script.size());
        return Scratch().File("root");
    }();
    return root;
}

int CountPatients(Tellarion::LocalDatabase& database)
{
    Workflow::SelectionContext state;
    std::vector<std::pair<int, std::string>> rows;
    database.GetSelectionItems(state, SelectionSet_LocalDatabase::PatientList(), rows);
    return static_cast<int>(rows.size());
}

// Polls until the scan has ended, or returns false after ten minutes. The done text alone is not
// enough: the folder queue must also be empty and idle.
bool WaitForDone(Tellarion::LocalDatabase& database)
{
    Workflow::SelectionContext state;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    for (;;) {
        std::string status;
        database.Get(state, Datum_LocalDatabase::DatabaseStatus(), status);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the text begins with "DONE: ".
        if (status.rfind("DONE: ", 0) == 0 && database.GetFolderQueue().GetQueueSize() == 0 &&
            !database.GetFolderQueue().IsBusy())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        // The wait is part of the measured time, so the pause is kept tiny beside a scan reported
        // in seconds.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void BM_OursScan(benchmark::State& state)
{
    Root();
    Tellarion::LocalDatabaseDICOM database;
    Workflow::SelectionContext selection;
    database.Set(selection, Datum_LocalDatabase::PatientFolder(), Root());
    // Work set off by choosing the folder is waited for here, outside the timing.
    WaitForDone(database);
    for (auto _ : state) {
        database.StartSearch();
        if (!WaitForDone(database)) {
            state.SkipWithError("the scan did not end");
            break;
        }
    }
    // Every series complete: the done text comes only once every file is read; the ".txt" half of the other
    // files is skipped by extension, the rest is read and gives nothing.
    std::string status;
    database.Get(selection, Datum_LocalDatabase::DatabaseStatus(), status);
    // Expected is 12,000 + 100 = 12,100, the count of one scan although several have run, so the
    // check needs a counter that starts over with each search.
    int read = database.GetFolderQueue().GetScanProgress().filesProcessed.load();
    std::printf("ours: %s, %d DICOM files, %d patients\n", status.c_str(), read - kOtherFiles / 2,
                CountPatients(database));
    if (read != kDicomFiles + kOtherFiles / 2 || CountPatients(database) != kPatients)
        state.SkipWithError("ours did not read every file");
}

void BM_GdcmScanner(benchmark::State& state)
{
    Root();
    std::string command = "gdcmscanner -r -d root";
    for (const char* tag : kScanTags)
        command += std::string(" -t ") + tag;
    for (auto _ : state)
        if (!LumivaneBench::RunPeer(Scratch(), command))
            state.SkipWithError("gdcmscanner failed");
    // It prints one "Filename:" line per DICOM file it read when asked to print.
    std::string count = "cd '" + Scratch().Path().string() + "' && " + command +
                        " -p 2>/dev/null | grep -c '^Filename: .*IM[0-9]'";
    // This extra run is untimed, as printing would add to the cost. grep prints 0 when nothing
    // matches, so -1 means no number came back at all.
    if (FILE* pipe = popen(count.c_str(), "r")) {
        int found = 0;
        if (std::fscanf(pipe, "%d", &found) != 1)
            found = -1;
        pclose(pipe);
        std::printf("gdcmscanner: %d files\n", found);
    }
}

// The measured time includes starting Python and importing pydicom, as each iteration is a new
// process.
void BM_Pydicom(benchmark::State& state)
{
    Root();
    for (auto _ : state)
        if (!LumivaneBench::RunPeer(Scratch(), "/usr/bin/python3 walk.py root"))
            state.SkipWithError("pydicom failed");
    std::string count = "cd '" + Scratch().Path().string() + "' && /usr/bin/python3 walk.py root";
    if (FILE* pipe = popen(count.c_str(), "r")) {
        int found = 0;
        if (std::fscanf(pipe, "%d", &found) != 1)
            found = -1;
        pclose(pipe);
        std::printf("pydicom: %d files\n", found);
    }
}

// Wall time is needed because the work is done on other threads or in child processes, which this
// thread's CPU time would miss.
BENCHMARK(BM_OursScan)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GdcmScanner)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Pydicom)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

// Rebuilds the name Google Benchmark reports, such as "BM_OursScan/iterations:3/real_time". It
// must follow the Iterations and UseRealTime settings above, or the ratio rows no longer match a
// result.
std::string Run(const std::string& name)
{
    return name + "/iterations:3/real_time";
}

}  // namespace

int main(int argc, char** argv)
{
    // The goal concerns the faster peer, so ours is set against each one and the higher ratio
    // decides.
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"Scan of 12,000 DICOM files + 200 others", Run("BM_OursScan"), Run("BM_GdcmScanner"),
          "gdcmscanner -r (21 tags)", "at most 1.0 of the faster peer"},
         {"Scan of 12,000 DICOM files + 200 others", Run("BM_OursScan"), Run("BM_Pydicom"),
          "pydicom dcmread(stop_before_pixels) over os.walk", "at most 1.0 of the faster peer"}});
}
