// The study archive and its information text: what Write puts in and in which order, what other ZIP tools make
// of it, the text's lines, and what the readers refuse.
#include "DicomSliceFiles.h"
#include "TempFolder.h"

#include "Medical/Dicom/DicomArchive.h"
#include "Medical/Dicom/DicomSliceIO.h"
#include "Tools/MemoryFile.h"
#include "Tools/ProgressManager.h"
#include "Tools/ZipArchive.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

using namespace Tessarin::Medical;
using LumivaneTest::CtTags;
using LumivaneTest::MakeSlice;
using LumivaneTest::TempFolder;
using Tessarin::Tellarion::LocalDatabase;
using Tessarin::Tellarion::PersonName;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::Folder;
using Tessarin::Tools::MemoryFile;
using Tessarin::Tools::ZipArchive;

namespace {

// Turns the progress calls of a Write into a list of strings, so a test can compare their order
// with one EXPECT_EQ. It can also play a user who cancels: Increment returns false at the chosen
// step.
class RecordingProgress : public Tessarin::Tools::ProgressManager {
public:
    explicit RecordingProgress(int cancelAtStep = -1) : ProgressManager(3, false, 1000), m_cancelAt(cancelAtStep) {}
    void OnStatusText(const std::vector<std::string>& lines) override
    {
        // Other status texts are dropped, so the expected event list doesn't depend on their
        // wording; an empty list of lines has no front and is skipped first.
        if (!lines.empty() && lines.front() == "Done.")
            events.push_back("Done.");
    }
    bool SetPosition(int32_t) override { return true; }
    void Reset(int32_t total) override
    {
        events.push_back("Reset " + std::to_string(total));
        ProgressManager::Reset(total);
    }
    bool Increment() override
    {
        events.push_back("step");
        // Steps count from 1 because of the pre-increment. With cancelAtStep 2 the first call
        // returns true and the second false; the default -1 is never reached, so such a run isn't
        // cancelled.
        return ++m_steps != m_cancelAt;
    }
    std::vector<std::string> events;

private:
    int m_cancelAt;
    int m_steps = 0;
};

// Reads a whole file as bytes for comparison with an archive entry. A file that can't be opened
// gives an empty string, not a failure, so the mismatch shows up in the caller's EXPECT.
std::string Slurp(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::string bytes;
    if (file == nullptr)
        return bytes;
    char buffer[4096];
    size_t n;
    // Appending exactly n bytes keeps zero bytes and a short last block intact; DICOM files hold
    // many zeros, so a C-string append would cut them.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

// EXPECT rather than ASSERT, since gtest's fatal assertions return without a value and can't be
// used in a function that returns a string.
std::string Extract(ZipArchive& zip, int32_t index)
{
    MemoryFile out;
    EXPECT_TRUE(zip.ExtractEntry(index, out));
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetLength());
}

// Builds one small series on disk, loads it into groups and fills the patient, study and series
// records, so each test starts from the same five files and an empty "out" folder.
class DicomArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three slices in Study1/A, two at a gap in Study1/B: two sections.
        const double locations[] = {0, 1, 2, 10, 11};
        // Slice i is 4 x 4 16-bit samples, 32 bytes all equal to i, so every sample reads as i *
        // 257 (slice 3: 0x0303 = 771). A slice read back from an archive can thus be told from the
        // others by one sample.
        for (int i = 0; i < 5; ++i) {
            std::string name = std::string(i < 3 ? "Study1/A/IM" : "Study1/B/IM") + std::to_string(i);
            std::filesystem::create_directories(std::filesystem::path(m_folder.File(name)).parent_path());
            m_folder.Write(name, MakeSlice(CtTags(4, 4, locations[i], i + 1), std::string(32, char(i))));
            m_files.emplace_back(m_folder.File(name));
        }
        RecordingProgress progress;
        m_groups.Load(m_files, progress);
        // The later tests index two sections and count on three plus two files, so a different
        // grouping stops here instead of failing in less clear ways further on.
        ASSERT_EQ(m_groups.size(), 2u);
        PersonName name;
        name.Set("Doe", "John", "", "Dr", "");
        m_patient.Set(name, "P1", "19700101", "M");
        // The two leading blanks in the description are deliberate: the round trip must keep them,
        // while blanks around a name part are trimmed.
        m_study.Set("S1", "1.2.3", "20260101", "120000", "  CT", {}, {});
        PersonName physician, op;
        physician.Set("House", "Greg", "", "", "");
        m_series.Set(FilePath(), "", "1.2.3.4", "7", "20260101", "120100", "CT", "HEAD", "HEAD NECK", "CT HEAD",
                     physician, op);
        std::filesystem::create_directories(m_folder.Path() / "out");
    }

    // The path goes by reference because Write changes it: a caller passing "study.dcm" finds
    // "study.zip" in it afterwards.
    bool Write(FilePath& path, Tessarin::Tools::ProgressManager& progress)
    {
        DicomArchive archive;
        return archive.Write(path, m_patient, m_study, m_series, m_groups, progress);
    }

    // Runs a shell command inside the test folder and returns the status of std::system, 0 for
    // success. The steps are joined with &&, so a failing cd or an earlier command also gives a
    // nonzero status.
    int Run(const std::string& command) const
    {
        return std::system(("cd '" + m_folder.Path().string() + "' && " + command + " > tool.log 2>&1").c_str());
    }

    // Directory iteration has no fixed order, so the result suits comparisons with an empty list
    // or a single name, as the tests here make, but not with several names.
    std::vector<std::string> OutFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path() / "out"))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TempFolder m_folder;
    std::vector<FilePath> m_files;
    DicomSeries m_groups;
    LocalDatabase::Patient m_patient;
    LocalDatabase::Study m_study;
    LocalDatabase::Series m_series;
};

std::string InfoOf(DicomArchive& archive)
{
    MemoryFile text;
    EXPECT_TRUE(text.OpenForReadWrite("info"));
    EXPECT_TRUE(archive.WriteInfo(text));
    return std::string(reinterpret_cast<const char*>(text.GetData()), text.GetLength());
}

// The text is written and then rewound, because writing leaves the position at the end and
// ReadInfo would find nothing to read there.
bool ReadText(DicomArchive& archive, const std::string& text)
{
    MemoryFile file;
    file.OpenForReadWrite("info");
    file.WriteRaw(text.data(), text.size());
    file.Rewind();
    return archive.ReadInfo(file);
}

// The information text of a written archive with one line replaced (1-based).
std::string WithLine(const std::string& text, int number, const std::string& line)
{
    // Splits at each CRLF and joins again with CRLF after every line, so text behind the last CRLF
    // would be lost. The number must lie between 1 and the count of lines; it isn't checked.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    lines[size_t(number - 1)] = line;
    std::string joined;
    for (const std::string& l : lines)
        joined += l + "\r\n";
    return joined;
}

}  // namespace

// Covers the first Write, entry by entry, and then a second Write to the same name, which must
// leave the finished archive untouched.
TEST_F(DicomArchiveTest, WriteMakesTheArchiveOnceWithEveryFileInOrder)
{
    FilePath path(m_folder.File("out/study.dcm"));
    RecordingProgress progress;
    ASSERT_TRUE(Write(path, progress));
    EXPECT_EQ(path.GetFullPath(), m_folder.File("out/study.zip"));
    // The archive must be the sole file in the folder, so no temporary file may stay behind after
    // a successful Write.
    EXPECT_EQ(OutFolder(), std::vector<std::string>{"study.zip"});
    // Progress is counted in slices: five for the five files. The information text is a sixth
    // entry but takes no step of its own.
    EXPECT_EQ(progress.events, (std::vector<std::string>{"Reset 5", "step", "step", "step", "step", "step", "Done."}));

    ZipArchive zip;
    ASSERT_TRUE(zip.Open(path));
    ASSERT_EQ(zip.GetEntryCount(), 6);
    const char* names[] = {"ArchiveInfo.txt", "A/IM0", "A/IM1", "A/IM2", "B/IM3", "B/IM4"};
    std::string info = Extract(zip, 0);
    for (int32_t i = 0; i < 6; ++i) {
        FilePath name;
        uint32_t attributes = 0;
        ASSERT_TRUE(zip.GetEntryName(i, name));
        EXPECT_EQ(name.GetFullPath(), names[i]);
        ASSERT_TRUE(zip.GetExternalAttributes(i, attributes));
        EXPECT_EQ(attributes, 32u);
        if (i > 0) {
            // Entry 0 is the information text, so entry i holds file i - 1, byte for byte as it is
            // on disk.
            EXPECT_EQ(Extract(zip, i), Slurp(m_files[size_t(i - 1)].GetFullPath())) << names[i];
            // The CRLF on both sides makes the name match a whole line; a bare search would also
            // accept it as part of a longer one.
            EXPECT_NE(info.find(std::string("\r\n") + names[i] + "\r\n"), std::string::npos) << names[i];
        }
    }
    zip.Close();

    // An archive rewritten in place would change its modification time, and one replaced by a new
    // file its inode. Both are compared, and the empty event list shows that the second call
    // didn't even reset the progress.
    struct stat before {}, after {};
    ASSERT_EQ(stat(path.GetFullPath().c_str(), &before), 0);
    FilePath again(m_folder.File("out/study.dcm"));
    RecordingProgress second;
    EXPECT_TRUE(Write(again, second));
    ASSERT_EQ(stat(path.GetFullPath().c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_TRUE(second.events.empty());
}

// Needs unzip, zip and python3 on the machine. First the tools check an archive made by Write,
// then the readers take one packed by zip from the same slices and text.
TEST_F(DicomArchiveTest, OtherToolsReadOurArchivesAndWeReadTheirs)
{
    FilePath path(m_folder.File("out/study.dcm"));
    RecordingProgress progress;
    ASSERT_TRUE(Write(path, progress));
    EXPECT_EQ(Run("unzip -t out/study.zip"), 0);
    // testzip returns None when every checksum holds, so the script exits with 0 only if the data
    // is intact and the names come in exactly the written order.
    EXPECT_EQ(Run("python3 -c \"import zipfile,sys; z=zipfile.ZipFile('out/study.zip'); "
                  "sys.exit(z.testzip() is not None or z.namelist() != "
                  "['ArchiveInfo.txt','A/IM0','A/IM1','A/IM2','B/IM3','B/IM4'])\""),
              0);

    ZipArchive ours;
    ASSERT_TRUE(ours.Open(path));
    std::string info = Extract(ours, 0);
    ours.Close();
    std::filesystem::create_directories(m_folder.Path() / "theirs");
    // The name is in lower case and, through the second zip call below, the entry comes last. The
    // readers must therefore find the text without regard to case or position.
    m_folder.Write("theirs/archiveinfo.txt", info);
    // zip runs from inside Study1 so that the stored names are relative to it, "A/IM0" and so on,
    // which is how the information text lists them.
    ASSERT_EQ(Run("cd Study1 && zip -q ../theirs/t.zip A/IM0 A/IM1 A/IM2 B/IM3 B/IM4 && cd ../theirs && "
                  "zip -q t.zip archiveinfo.txt"),
              0);
    FilePath theirs(m_folder.File("theirs/t.zip"));
    LocalDatabase::Patient patient;
    LocalDatabase::Study study;
    LocalDatabase::Series series;
    DicomArchive records;
    ASSERT_TRUE(records.ReadRecords(theirs, patient, study, series)) << records.GetErrorText();
    EXPECT_EQ(patient.GetID(), "P1");
    EXPECT_EQ(series.GetFileMap().size(), 5u);

    ZipArchive zip;
    ASSERT_TRUE(zip.Open(theirs));
    DicomArchive sections;
    std::vector<std::vector<FilePath>> files;
    std::vector<DicomArchive::SectionInfo> shapes;
    ASSERT_TRUE(sections.ReadSections(zip, files, shapes));
    ASSERT_EQ(files.size(), 2u);
    // Given the open archive, the reader resolves the names as entries in it rather than as files
    // on disk, so zip must stay open while slices are read.
    DicomSliceIO reader(&zip, nullptr);
    DicomSliceIO::Slice slice;
    int read = 0;
    for (const auto& section : files)
        for (const FilePath& name : section) {
            EXPECT_TRUE(reader.ReadSlice(name, slice, read)) << name.GetFullPath();
            // The counter runs on across both sections, so this also checks that the sections and
            // their files come in order: values 0, 257, 514, 771, 1028.
            EXPECT_EQ(slice[0][0].gray, 257 * read++);
        }
    EXPECT_EQ(read, 5);
}

TEST_F(DicomArchiveTest, InfoTextLinesAndRoundTrip)
{
    DicomArchive archive;
    archive.Patient = m_patient;
    archive.Study = m_study;
    // SetSeries also works out the root folder, here Study1, against which the entry names in the
    // text are made relative.
    archive.SetSeries(m_series, m_groups);
    const std::string text = InfoOf(archive);
    const std::string root = m_folder.Text() + "Study1/";
    EXPECT_EQ(archive.RootFolder.GetFullPath(), root);
    // The box reaches from the first slice position to the last without adding a slice thickness:
    // 0 to 2 gives 2.0 for three slices, 10 to 11 gives 1.0 for two. Empty fields keep their line,
    // so the line numbers stay fixed.
    const char* expected =
        "Version 256\r\n__DATABASE_ZIP_ARCHIVE__\r\nStudy InstanceUID: 1.2.3\r\nStudy ID: S1\r\n"
        "Study Date: 20260101\r\nStudy Time: 120000\r\nStudy Description:   CT\r\nPatient Last: Doe\r\n"
        "Patient First: John\r\nPatient Middle: \r\nPatient Prefix: Dr\r\nPatient Suffix: \r\nPatient ID: P1\r\n"
        "Patient Birthdate: 19700101\r\nPatient Sex: M\r\nSeries InstanceUID: 1.2.3.4\r\nSeries Number: 7\r\n"
        "Series Date: 20260101\r\nSeries Time: 120100\r\nSeries Modality: CT\r\nSeries Protocol: HEAD\r\n"
        "Series Body Part: HEAD NECK\r\nSeries Description: CT HEAD\r\nPhysician Last: House\r\n"
        "Physician First: Greg\r\nPhysician Middle: \r\nPhysician Prefix: \r\nPhysician Suffix: \r\n"
        "Operator Last: \r\nOperator First: \r\nOperator Middle: \r\nOperator Prefix: \r\nOperator Suffix: \r\n"
        "Sections: 2\r\nFiles: 3\r\nDimensions: 4 4 3\r\n"
        "Bounding Box Position: -10.000000 -20.000000 0.000000\r\n"
        "Bounding Box Dimensions: 1.500000 1.500000 2.000000\r\nA/IM0\r\nA/IM1\r\nA/IM2\r\nFiles: 2\r\n"
        "Dimensions: 4 4 2\r\nBounding Box Position: -10.000000 -20.000000 10.000000\r\n"
        "Bounding Box Dimensions: 1.500000 1.500000 1.000000\r\nB/IM3\r\nB/IM4\r\n";
    EXPECT_EQ(text, expected);

    DicomArchive back;
    ASSERT_TRUE(ReadText(back, text)) << back.GetErrorText();
    EXPECT_EQ(back.Study.GetDescription(), "  CT");
    EXPECT_EQ(back.Study.GetInstanceUID(), "1.2.3");
    EXPECT_EQ(back.Patient.GetName().GetPrefix(), "Dr");
    EXPECT_EQ(back.Series.BodyPart, "HEAD NECK");
    EXPECT_EQ(back.Series.PerformingPhysician.GetFirst(), "Greg");
    ASSERT_EQ(back.SectionFiles.size(), 2u);
    EXPECT_EQ(back.SectionFiles[1][1].GetFullPath(), "B/IM4");
    EXPECT_EQ(back.Sections[0].Dimensions.z, 3);
    EXPECT_FLOAT_EQ(back.Sections[1].Bounds.position.z, 10);
    EXPECT_FLOAT_EQ(back.Sections[0].Bounds.size.x, 1.5f);

    DicomArchive trimmed;
    ASSERT_TRUE(ReadText(trimmed, WithLine(text, 8, "Patient Last:   Doe  ")));
    EXPECT_EQ(trimmed.Patient.GetName().GetLast(), "Doe");

    for (const char* version : {"Version 1", "Version 256"}) {
        DicomArchive read;
        EXPECT_TRUE(ReadText(read, WithLine(text, 1, version))) << version;
    }
    DicomArchive newer;
    // 256 is the version Write puts in, and older ones are accepted; one above it must be refused
    // with both numbers in the message.
    EXPECT_FALSE(ReadText(newer, WithLine(text, 1, "Version 257")));
    EXPECT_EQ(newer.GetErrorText(), "version 257 is newer than 256");
    DicomArchive foreign;
    // The marker lacks just its last underscore, so a comparison of its beginning would wrongly
    // accept it.
    EXPECT_FALSE(ReadText(foreign, WithLine(text, 2, "__DATABASE_ZIP_ARCHIVE_")));
}

// Each case changes one line of a valid text, so the refusal can be put down to that line. Patient
// and study are left unset, but their lines are still written and the numbering stays that of the
// full text.
TEST_F(DicomArchiveTest, ReadInfoRefusesWhatTheTextCannotBe)
{
    DicomArchive archive;
    archive.SetSeries(m_series, m_groups);
    const std::string text = InfoOf(archive);
    // An empty error string means the wording is left open; some error text must still be set.
    // "Dimensions: 4 4 2" is well formed but contradicts "Files: 3", so the fields are also
    // checked against each other.
    struct Case {
        int line;
        std::string replacement;
        std::string error;
    } cases[] = {
        {40, "../x", "line 40: unsafe entry name \"../x\""},
        {39, "/abs", "line 39: unsafe entry name \"/abs\""},
        {41, "..\\x", "line 41: unsafe entry name \"..\\x\""},
        {46, "C:/x", "line 46: unsafe entry name \"C:/x\""},
        {34, "Sections: -1", ""},
        {34, "Sections: 1000000", ""},
        {35, "Files: -2", ""},
        {35, "Files: 99999", ""},
        {36, "Dimensions: 4 4 2", ""},
        {36, "Dimensions: 0 4 3", ""},
        {36, "Dimensions: 4 70000 3", ""},
        {37, "Bounding Box Position: nan 0 0", ""},
        {38, "Bounding Box Dimensions: 1 inf 1", ""},
    };
    for (const Case& c : cases) {
        DicomArchive read;
        EXPECT_FALSE(ReadText(read, WithLine(text, c.line, c.replacement))) << c.replacement;
        EXPECT_FALSE(read.GetErrorText().empty()) << c.replacement;
        if (!c.error.empty()) {
            EXPECT_EQ(read.GetErrorText(), c.error);
        }
    }
    // The cuts fall inside the first line, halfway, and three characters before the end, where the
    // last name "B/IM4" has become "B/IM" without its line end.
    for (size_t cut : {size_t(5), text.size() / 2, text.size() - 3}) {
        DicomArchive read;
        EXPECT_FALSE(ReadText(read, text.substr(0, cut))) << cut;
    }
    // A text with zero sections is well formed up to its end, so it needs its own refusal and
    // message.
    std::string noFiles = text.substr(0, text.find("Sections: 2")) + "Sections: 0\r\n";
    DicomArchive empty;
    EXPECT_FALSE(ReadText(empty, noFiles));
    EXPECT_EQ(empty.GetErrorText(), "the information lists no file");
}

TEST_F(DicomArchiveTest, ReadRecordsKeysTagsAndLeavesRecordsOnFailure)
{
    FilePath path(m_folder.File("out/study.dcm"));
    RecordingProgress progress;
    ASSERT_TRUE(Write(path, progress));
    LocalDatabase::Patient patient;
    LocalDatabase::Study study;
    LocalDatabase::Series series;
    DicomArchive archive;
    ASSERT_TRUE(archive.ReadRecords(path, patient, study, series));
    // The reader appends "[ZIP]" to the description; the text in the archive doesn't hold it.
    EXPECT_EQ(series.GetDescription(), "CT HEAD[ZIP]");
    EXPECT_EQ(patient.GetName().GetLast(), "Doe");
    EXPECT_EQ(study.GetID(), "S1");
    std::vector<std::string> keys;
    // The ten digits with leading zeros make text order equal to number order. A free number parts
    // the sections: the first ends at 2, the second starts at 4.
    for (const auto& [key, file] : series.GetFileMap())
        keys.push_back(key + "=" + file.GetFullPath());
    EXPECT_EQ(keys, (std::vector<std::string>{"0000000000=A/IM0", "0000000001=A/IM1", "0000000002=A/IM2",
                                              "0000000004=B/IM3", "0000000005=B/IM4"}));

    // The tag stands in the middle of this description, so the check for an existing one must look
    // at the whole text or a second would be appended.
    m_series.Set(FilePath(), "", "1.2.3.4", "7", "", "", "CT", "", "", "KEEP [ZIP] AS IS", {}, {});
    FilePath tagged(m_folder.File("out/tagged.dcm"));
    ASSERT_TRUE(Write(tagged, progress));
    ASSERT_TRUE(archive.ReadRecords(tagged, patient, study, series));
    EXPECT_EQ(series.GetDescription(), "KEEP [ZIP] AS IS");

    ZipArchive plain;
    // Opening a path that doesn't exist yet creates a new archive here, which is why the reader is
    // later checked not to leave a "missing.zip" behind.
    ASSERT_TRUE(plain.Open(FilePath(m_folder.File("out/plain.zip"))));
    MemoryFile data;
    data.OpenForReadWrite("d");
    data.WriteRaw("x", 1);
    ASSERT_TRUE(plain.AddEntry(data, FilePath("IM0001"), 32));
    plain.Close();
    LocalDatabase::Series before = series;
    EXPECT_FALSE(archive.ReadRecords(FilePath(m_folder.File("out/plain.zip")), patient, study, series));
    EXPECT_EQ(archive.GetErrorText(), "ArchiveInfo.txt not found");
    EXPECT_EQ(series.GetDescription(), before.GetDescription());
    EXPECT_EQ(series.GetFileMap().size(), before.GetFileMap().size());
    EXPECT_FALSE(archive.ReadRecords(FilePath(m_folder.File("out/missing.zip")), patient, study, series));
    EXPECT_FALSE(FilePath(m_folder.File("out/missing.zip")).Exists());

    ZipArchive opened;
    ASSERT_TRUE(opened.Open(FilePath(m_folder.File("out/plain.zip"))));
    // The sizes 1 and 3 match nothing the reader would produce, so outputs that were cleared or
    // partly filled on failure can be told from untouched ones.
    std::vector<std::vector<FilePath>> files(1, std::vector<FilePath>(1));
    std::vector<DicomArchive::SectionInfo> shapes(3);
    EXPECT_FALSE(archive.ReadSections(opened, files, shapes));
    EXPECT_EQ(files.size(), 1u);
    EXPECT_EQ(shapes.size(), 3u);
    ZipArchive written;
    ASSERT_TRUE(written.Open(path));
    // Success replaces the old contents: appending would give 3 and 5 instead of 2 and 2.
    ASSERT_TRUE(archive.ReadSections(written, files, shapes));
    EXPECT_EQ(files.size(), 2u);
    EXPECT_EQ(shapes.size(), 2u);
}

TEST_F(DicomArchiveTest, AFailedOrCancelledWriteLeavesNothing)
{
    // The first slice passes and the cancel arrives at the second, so there is already output to
    // clean up when Write gives up.
    RecordingProgress cancelling(2);
    FilePath cancelled(m_folder.File("out/cancelled.dcm"));
    EXPECT_FALSE(Write(cancelled, cancelling));
    EXPECT_TRUE(OutFolder().empty());

    // The groups were loaded in SetUp and still name this file, so Write finds out that it is gone
    // while it is packing, after three slices have been read.
    std::filesystem::remove(m_files[3].GetFullPath());
    RecordingProgress progress;
    FilePath failed(m_folder.File("out/failed.dcm"));
    EXPECT_FALSE(Write(failed, progress));
    EXPECT_TRUE(OutFolder().empty());

    DicomSeries none;
    DicomArchive archive;
    FilePath empty(m_folder.File("out/empty.dcm"));
    EXPECT_FALSE(archive.Write(empty, m_patient, m_study, m_series, none, progress));
    EXPECT_TRUE(OutFolder().empty());
}

// Entry names keep at least the last folder: two files that share CT2 get Study1 as root and stay
// "CT2/IM0001". Folders are compared by whole names, so A and AB meet in /S/, not in "/S/A".
TEST(DicomArchiveRoot, DeepestFolderThatHoldsEveryFolder)
{
    struct Case {
        std::vector<std::string> files;
        std::string root;
        std::string firstName;
    } cases[] = {
        {{"/data/Study1/CT2/IM0001", "/data/Study1/CT2/IM0002"}, "/data/Study1/", "CT2/IM0001"},
        {{"/S/A/IM1", "/S/B/IM2"}, "/S/", "A/IM1"},
        {{"/IM1", "/IM2"}, "", "IM1"},
        {{"/data/IM1"}, "/", "data/IM1"},
        {{"/S/A/IM1", "/S/AB/IM2"}, "/S/", "A/IM1"},
    };
    for (const Case& c : cases) {
        DicomArchive archive;
        archive.SectionFiles.emplace_back();
        for (const std::string& file : c.files)
            archive.SectionFiles.back().emplace_back(file);
        // GetEntryName cuts the root off the path, so the root must be computed first, from the
        // section files set above.
        archive.ComputeRootFolder();
        EXPECT_EQ(archive.RootFolder.GetFullPath(), c.root) << c.files[0];
        EXPECT_EQ(archive.GetEntryName(archive.SectionFiles[0][0]), c.firstName) << c.files[0];
    }
}
