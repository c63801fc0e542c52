// The DICOM database over fixture files we write: which files it looks at, what a header and a study archive
// become, and the browser's lists, texts and selection over a scanned tree.
#include "DicomSliceFiles.h"
#include "LocalDatabaseFixture.h"

#include "Medical/Dicom/DicomArchive.h"
#include "Medical/Dicom/DicomSeries.h"
#include "Tellarion/Database/LocalDatabaseDICOM.h"
#include "Tools/MemoryFile.h"
#include "Tools/NullProgressManager.h"
#include "Tools/ProgressManager.h"
#include "Tools/ZipArchive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

using namespace DatabaseTest;
using LumivaneTest::DicomWriter;
using LumivaneTest::RecordingListener;
using LumivaneTest::TempFolder;
using Tessarin::Tellarion::LocalDatabaseDICOM;
namespace fs = std::filesystem;

namespace {

// The identifying fields of a fixture file; empty ones are left out of the file.
struct DicomFields {
    // With the defaults, files share one patient, study and series, so a test changes just the
    // fields that should set a file apart.
    std::string name = "DOE^JOHN";
    std::string id = "12345";
    std::string birth = "19700101";
    std::string sex = "M";
    std::string studyDate = "20100101";
    std::string studyTime = "101500";
    std::string studyDescription = "CT HEAD/NECK";
    std::string seriesDate = "20100101";
    std::string seriesTime = "101500";
    std::string seriesNumber = "10";
    std::string seriesDescription = "AXIAL";
    std::string instance = "1";
};

// A Part-10 file in explicit VR little endian: the fields, a 2 x 2 16-bit image, and pixel data whose length says
// 32 KiB when cutShort (the bytes stop after 8).
std::string MakeDicomFile(const DicomFields& f, bool cutShort = false)
{
    // The rows are in ascending tag order, which a DICOM data set requires. The study and series
    // UIDs are the same for every file made here, so tests that expect separate studies or series
    // get them from the dates, numbers and descriptions.
    struct Element {
        uint16_t group, element;
        const char* vr;
        std::string value;
    } elements[] = {
        {0x0008, 0x0020, "DA", f.studyDate},        {0x0008, 0x0021, "DA", f.seriesDate},
        {0x0008, 0x0030, "TM", f.studyTime},        {0x0008, 0x0031, "TM", f.seriesTime},
        {0x0008, 0x0060, "CS", "CT"},               {0x0008, 0x1030, "LO", f.studyDescription},
        {0x0008, 0x103E, "LO", f.seriesDescription}, {0x0010, 0x0010, "PN", f.name},
        {0x0010, 0x0020, "LO", f.id},               {0x0010, 0x0030, "DA", f.birth},
        {0x0010, 0x0040, "CS", f.sex},              {0x0018, 0x0015, "CS", "HEAD"},
        {0x0020, 0x000D, "UI", "1.2.3.4"},          {0x0020, 0x000E, "UI", "1.2.3.4.5"},
        {0x0020, 0x0011, "IS", f.seriesNumber},     {0x0020, 0x0013, "IS", f.instance},
    };
    DicomWriter body;
    for (const Element& e : elements)
        if (!e.value.empty())
            body.Text(e.group, e.element, e.vr, e.value);
    // Rows, columns and bits allocated: 2 x 2 pixels of 16 bits take 8 bytes, the length of the
    // pixel data written below.
    body.UShort(0x0028, 0x0010, 2).UShort(0x0028, 0x0011, 2).UShort(0x0028, 0x0100, 16);
    if (cutShort)
        body.Header(0x7FE0, 0x0010, "OW", 32768).Raw(std::string(8, '\1'));
    else
        body.Bytes(0x7FE0, 0x0010, "OW", std::string(8, '\1'));
    return DicomWriter::Part10("1.2.840.10008.1.2.1", body.Data());
}

void WriteBytes(const fs::path& file, const std::string& bytes)
{
    // An output stream does not create missing folders, so they are made first. The stream is a
    // temporary, so the file is flushed and closed by the end of its statement and can be read at
    // once.
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// What dcmtk's dcmdump reads at one tag of a file: the check that a fixture holds what the test says.
std::string DumpTag(const fs::path& file, const char* tag)
{
    // The quotes keep a path with spaces as one argument. Errors are discarded, so a tool that is
    // not installed or a file it cannot read gives an empty string, and the caller's search for a
    // value fails.
    std::string command = "dcmdump +P " + std::string(tag) + " '" + file.string() + "' 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        pclose(pipe);
    }
    return out;
}

}  // namespace

TEST(LocalDatabaseDICOMFiles, SkippedNamesAndExtensions)
{
    LocalDatabaseDICOM database;
    EXPECT_EQ(database.GetFileMask().GetPatterns(), "*");
    // The directory file is matched in any case, with or without an extension. The capital
    // extensions here and the kept names below show that the whole extension counts: DOC is
    // skipped but docx is not, and a name without an extension is kept.
    for (const char* skipped : {"REPORT.PDF", "DICOMDIR", "dicomdir", "DicomDir.dcm", "a.DOC", "a.PDF", "a.EXE",
                                "a.DLL", "a.COM", "a.SYS", "a.BAT", "a.BAK", "a.INI", "a.TXT", "a.INF", "a.TMP",
                                "a.JPG", "a.JPEG", "a.BMP", "a.GIF", "a.TIF", "a.TIFF", "a.MOV", "a.MPG", "a.MPEG",
                                "a.AVI"})
        EXPECT_TRUE(database.ShouldSkipFile(FilePath(std::string("/d/") + skipped))) << skipped;
    for (const char* kept : {"notes.docx", "IM1", "x.dcm", "x.ZIP"})
        EXPECT_FALSE(database.ShouldSkipFile(FilePath(std::string("/d/") + kept))) << kept;
}

TEST(LocalDatabaseDICOMFiles, AHeaderBecomesTheThreeRecords)
{
    TempFolder temp;
    fs::path file = temp.Path() / "series" / "IM1";
    WriteBytes(file, MakeDicomFile(DicomFields()));
    ASSERT_NE(DumpTag(file, "0010,0010").find("[DOE^JOHN]"), std::string::npos) << "dcmdump reads the fixture";
    ASSERT_NE(DumpTag(file, "0008,1030").find("[CT HEAD/NECK]"), std::string::npos);

    LocalDatabaseDICOM database;
    LocalDatabase::FileEntry entry;
    // Cleared first so that the later check proves ProcessFile set it.
    entry.isDicom = false;
    ASSERT_TRUE(database.ProcessFile(FilePath(file.string()), entry));
    EXPECT_TRUE(entry.isDicom);
    // The key is lower case: the name turned from DOE^JOHN into "doe, john", then birth date, sex
    // and ID, joined by dots. The search tests further down rely on this form.
    EXPECT_EQ(entry.patient.GetKey(), "doe, john.19700101.m.12345");
    // The space and the slash of "CT HEAD/NECK" both become underscores. Fields the fixture leaves
    // out stay as empty parts, which is why dots follow each other.
    EXPECT_EQ(entry.study.GetKey(), "20100101.101500..ct_head_neck..");
    EXPECT_EQ(entry.series.GetKey(), "20100101.101500.10.ct.head.axial..");
    ASSERT_EQ(entry.series.GetFileMap().size(), 1u);
    // Finding the text at position 0 means the key starts with it: patient ID, series description
    // and instance number. What follows in the key is left unchecked.
    EXPECT_EQ(entry.series.GetFileMap().begin()->first.rfind("[12345][AXIAL][1]", 0), 0u);
    EXPECT_EQ(entry.series.GetFileMap().begin()->second.GetFullPath(), file.string());
    EXPECT_EQ(entry.series.GetFolder().GetFullPath(), (temp.Path() / "series").string() + "/");

    DicomFields nameless;
    // An empty field is not written at all, so the file has no name element. The key keeps the
    // empty name part and therefore starts with the dot before the birth date.
    nameless.name.clear();
    WriteBytes(temp.Path() / "nameless", MakeDicomFile(nameless));
    LocalDatabase::FileEntry other;
    ASSERT_TRUE(database.ProcessFile(FilePath(temp.File("nameless")), other));
    EXPECT_EQ(other.patient.GetKey().front(), '.');

    WriteBytes(temp.Path() / "short", MakeDicomFile(DicomFields(), true));
    LocalDatabase::FileEntry cut;
    EXPECT_TRUE(database.ProcessFile(FilePath(temp.File("short")), cut)) << "the read stops before the pixels";
}

TEST(LocalDatabaseDICOMFiles, FilesThatGiveNothing)
{
    TempFolder temp;
    std::string good = MakeDicomFile(DicomFields());
    WriteBytes(temp.Path() / "text.dcm", "hello, not DICOM\n");
    WriteBytes(temp.Path() / "locked.dcm", good);
    chmod(temp.File("locked.dcm").c_str(), 0);
    // Mode 0 does not stop a privileged user from reading, so the real access is tested and the
    // loop below passes over this file when it is still readable.
    bool locked = access(temp.File("locked.dcm").c_str(), R_OK) != 0;
    // A ZIP without the information entry, and bytes that only claim to be one.
    {
        Tessarin::Tools::ZipArchive zip;
        ASSERT_TRUE(zip.Open(FilePath(temp.File("plain.zip"))));
        Tessarin::Tools::MemoryFile data;
        data.OpenForReadWrite("d");
        data.WriteRaw("abc", 3);
        ASSERT_TRUE(zip.AddEntry(data, FilePath("a.dcm"), 0));
        zip.Close();
    }
    WriteBytes(temp.Path() / "fake.ZIP", "PK\3\4 not really");
    // The preamble and the DICM marker of a Part-10 file fill 132 bytes, so this one passes as
    // DICOM at first sight but ends 68 bytes into its elements.
    WriteBytes(temp.Path() / "header.dcm", good.substr(0, 200));

    LocalDatabaseDICOM database;
    // missing.dcm is not created above, so it covers a path that does not exist.
    for (const char* name : {"text.dcm", "locked.dcm", "plain.zip", "fake.ZIP", "missing.dcm", "header.dcm"}) {
        if (std::string(name) == "locked.dcm" && !locked)
            continue;
        LocalDatabase::FileEntry entry;
        EXPECT_FALSE(database.ProcessFile(FilePath(temp.File(name)), entry)) << name;
    }
}

TEST(LocalDatabaseDICOMFiles, AStudyArchiveIsOneSeriesOfEntryNames)
{
    TempFolder temp;
    std::vector<FilePath> files;
    for (int i = 0; i < 3; ++i) {
        std::string name = "slices/IM" + std::to_string(i);
        WriteBytes(temp.Path() / name, LumivaneTest::MakeSlice(LumivaneTest::CtTags(4, 4, i, i + 1), std::string(32, 'x')));
        files.emplace_back(temp.File(name));
    }
    Tessarin::Medical::DicomSeries groups;
    groups.Load(files, Tessarin::Tools::NullProgressManager::GetInstance());
    // The archive is written as one series, so the three slices must first have been grouped into
    // one.
    ASSERT_EQ(groups.size(), 1u);
    LocalDatabase::Patient patient;
    // The archive's patient comes from this record and not from the slices; the key read back is
    // compared with it below.
    patient.Set(NameOf("DOE^JOHN"), "12345", "19700101", "M");
    LocalDatabase::Study study;
    study.Set("S1", "1.2", "20100101", "101500", "HEAD", NameOf(""), NameOf(""));
    LocalDatabase::Series series;
    series.Set(FilePath(), "", "1.2.3", "10", "20100101", "101500", "CT", "", "HEAD", "AXIAL", NameOf(""), NameOf(""));
    fs::create_directories(temp.Path() / "archives");
    // The name has no extension, so it gives the database no hint that this is an archive.
    FilePath archivePath(temp.File("archives/study"));
    Tessarin::Medical::DicomArchive archive;
    ASSERT_TRUE(archive.Write(archivePath, patient, study, series, groups,
                              Tessarin::Tools::NullProgressManager::GetInstance()));

    LocalDatabaseDICOM database;
    LocalDatabase::FileEntry entry;
    ASSERT_TRUE(database.ProcessFile(archivePath, entry));
    EXPECT_TRUE(entry.isDicom);
    EXPECT_EQ(entry.patient.GetKey(), patient.GetKey());
    std::vector<FilePath> entries = entry.series.GetSortedFiles();
    ASSERT_EQ(entries.size(), 3u);
    for (const FilePath& name : entries)
        EXPECT_NE(name.GetFullPath().front(), '/') << "entry names, not paths on disk";
    // The series was given the description "AXIAL"; the database marks one that comes from an
    // archive with a closing "[ZIP]".
    const std::string& description = entry.series.GetDescription();
    EXPECT_EQ(description.substr(description.size() - 5), "[ZIP]");
    // The entries are names inside the archive, but the series folder is still the one on disk
    // that holds the archive file.
    EXPECT_EQ(entry.series.GetFolder().GetFullPath(), temp.File("archives") + "/");
}

namespace {

// A scanned tree: two patients, the first with a 2009 and a 2010 study, the 2010 one with series 9 and 10.
class ScannedTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One set of fields is changed step by step between the writes, so a change carries over:
        // the file of series 9 still has instance 2.
        DicomFields f;
        Write("doe/2010/s10/IM1", f);
        f.instance = "2";
        Write("doe/2010/s10/IM2", f);
        f.seriesNumber = "9";
        f.seriesDescription = "CORONAL";
        Write("doe/2010/s9/IM1", f);
        DicomFields old;
        // The series date moves along with the study date, so the older study does not hold a
        // series from 2010.
        old.studyDate = old.seriesDate = "20090505";
        Write("doe/2009/IM1", old);
        DicomFields smith;
        smith.name = "SMITH^ANN";
        smith.id = "777";
        smith.birth = "19800202";
        smith.sex = "F";
        Write("smith/IM1", smith);
        WriteBytes(temp.Path() / "root" / "notes.txt", "skipped");

        database.Set(screen, Datum_LocalDatabase::PatientFolder(), temp.File("root"));
        // The scan started by setting the folder runs in the background, so each test waits here
        // and then sees the complete tree.
        ASSERT_TRUE(WaitForScanEnd(database));
    }
    void Write(const std::string& name, const DicomFields& fields)
    {
        WriteBytes(temp.Path() / "root" / name, MakeDicomFile(fields));
    }
    // The underlying position of the patient whose row begins with the text.
    int PositionOf(const std::string& start)
    {
        // RowsOf fills the positions in step with the rows, so the index of the matching row gives
        // its position. A row number alone would not do for Choose, as lists can be filtered or
        // sorted. No match gives -1.
        std::vector<int> positions;
        std::vector<std::string> rows = RowsOf(database, screen, SelectionSet_LocalDatabase::PatientList(), &positions);
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].rfind(start, 0) == 0)
                return positions[i];
        return -1;
    }

    TempFolder temp;
    LocalDatabaseDICOM database;
    BrowserScreen screen;
};

}  // namespace

TEST_F(ScannedTree, ListsAndInformationTexts)
{
    // The files are the four of Doe and one of Smith; notes.txt is skipped and not counted. The
    // folders are root, doe, 2010, s10, s9, 2009 and smith.
    EXPECT_EQ(StatusOf(database), "DONE: [5 of 5 files] [7 of 7 folders]");
    std::vector<int> positions;
    std::vector<std::string> patients =
        RowsOf(database, screen, SelectionSet_LocalDatabase::PatientList(), &positions);
    ASSERT_EQ(patients.size(), 2u);
    EXPECT_EQ(patients[0], "Doe\tJohn\t\t\t\t19700101\tM\t12345");
    EXPECT_EQ(patients[1].rfind("Smith\tAnn", 0), 0u);

    // The information texts and the lower lists depend on the screen's choice, so the test goes
    // down level by level: patient, then study, then series, each chosen by a position from the
    // list above it.
    screen.Choose(PositionOf("Doe"));
    std::string info = "untouched";
    ASSERT_TRUE(database.Get(screen, Datum_LocalDatabase::PatientInfo(), info));
    EXPECT_EQ(info, "Name:\t\tDoe, John\r\nBirthdate:\t\t19700101\r\nSex:\t\tM\r\nID:\t\t12345");

    std::vector<int> studyPositions;
    std::vector<std::string> studies =
        RowsOf(database, screen, SelectionSet_LocalDatabase::PatientStudyList(), &studyPositions);
    ASSERT_EQ(studies.size(), 2u);
    EXPECT_EQ(studies[0].rfind("20100101", 0), 0u) << "the newest study first";
    EXPECT_EQ(studies[1].rfind("20090505", 0), 0u);

    screen.Choose(PositionOf("Doe"), studyPositions[0]);
    std::vector<int> seriesPositions;
    std::vector<std::string> series =
        RowsOf(database, screen, SelectionSet_LocalDatabase::PatientSeriesList(), &seriesPositions);
    ASSERT_EQ(series.size(), 2u);
    // Both series have the same date and time, so the number decides, and as text "10" sorts
    // before "9".
    EXPECT_NE(series[0].find("\t10\t"), std::string::npos) << "series 10 before 9: the number is text";
    EXPECT_NE(series[1].find("\t9\t"), std::string::npos);

    screen.Choose(PositionOf("Doe"), studyPositions[0], seriesPositions[0]);
    ASSERT_TRUE(database.Get(screen, Datum_LocalDatabase::PatientSeriesInfo(), info));
    EXPECT_EQ(info.rfind("Number of files:\t2\r\n", 0), 0u);
    EXPECT_NE(info.find("Folder:\r\n" + temp.File("root/doe/2010/s10") + "/"), std::string::npos);
    ASSERT_TRUE(database.Get(screen, Datum_LocalDatabase::PatientStudyInfo(), info));
    // The fixture writes no study ID, and the text shows dashes in its place.
    EXPECT_EQ(info.rfind("Date:\t\t20100101\r\nID:\t\t-----", 0), 0u);
}

TEST_F(ScannedTree, SearchFiltersThePatientsByKey)
{
    RecordingListener listener;
    listener.SetContext(&database);
    ASSERT_TRUE(listener.ListenTo(Datum_LocalDatabase::PatientList(), 0, false, false).IsTrue());
    // The search ignores case and looks anywhere in the patient key. A dot is in both keys because
    // it joins their parts, "19700101.m" matches across birth date and sex of Doe alone, and an
    // empty search lets both patients through.
    struct Case {
        std::string search;
        size_t rows;
    } cases[] = {{"SMITH", 1}, {".", 2}, {"19700101.m", 1}, {"nobody", 0}, {"", 2}};
    for (const Case& c : cases) {
        ASSERT_TRUE(database.Set(screen, Datum_LocalDatabase::PatientSearch(), c.search));
        EXPECT_EQ(RowsOf(database, screen, SelectionSet_LocalDatabase::PatientList()).size(), c.rows) << c.search;
    }
    // Drops what the loop announced. Its last search was empty, so the first "doe" below is a
    // change and the second is not.
    listener.Clear();
    database.Set(screen, Datum_LocalDatabase::PatientSearch(), "doe");
    database.Set(screen, Datum_LocalDatabase::PatientSearch(), "doe");
    EXPECT_EQ(listener.Count(), 1u) << "the same text twice announces once";
    std::string search;
    ASSERT_TRUE(database.Get(screen, Datum_LocalDatabase::PatientSearch(), search));
    EXPECT_EQ(search, "doe");
    // Detaches the listener from the database before the two are destroyed.
    listener.SetContext(nullptr);
}

TEST(LocalDatabaseDICOMLists, ASearchKeepsTheUnderlyingPositions)
{
    LocalDatabase database;
    const char* names[] = {"ALPHA^A", "SMITH^B", "GAMMA^C", "SMITHSON^D", "DELTA^E"};
    for (const char* name : names) {
        Record record;
        record.name = name;
        LocalDatabase::FileEntry entry;
        FillEntry(record, FilePath(std::string("/d/") + name), entry);
        database.AddPatient(entry);
    }
    BrowserScreen screen;
    // Patients keep the order in which they were added, ALPHA at 0 to DELTA at 4, so the matches
    // are 1 and 3. Positions counted within the filtered list would be 0 and 1, and positions in
    // name order 3 and 4.
    database.Set(screen, Datum_LocalDatabase::PatientSearch(), "smith");
    std::vector<int> positions;
    RowsOf(database, screen, SelectionSet_LocalDatabase::PatientList(), &positions);
    EXPECT_EQ(positions, (std::vector<int>{1, 3}));
}

TEST(LocalDatabaseDICOMLists, TextsAndWhatIsNotServed)
{
    LocalDatabase database;
    BrowserScreen screen;
    struct Case {
        Tessarin::Type::BaseID id;
        std::string text;
    } cases[] = {
        {Datum_LocalDatabase::UIText_RootPatientFolder(), "Root patient folder:"},
        {Datum_LocalDatabase::UIText_BrowseButton(), "Browse"},
        {Datum_LocalDatabase::UIText_ImageStackButton(), "Image Stack"},
        {Datum_LocalDatabase::UIText_Search(), "Search (name, ID, birthdate, etc.):"},
        {Datum_LocalDatabase::UIText_OpenButton(), "Open"},
        {Datum_LocalDatabase::UIText_SupportedFileTypesButton(), "?"},
        {Datum_LocalDatabase::UIText_SupportedFileTypes(),
         "Supported file types include:\r\n\r\n- DICOM image files (*; *.dcm)"},
        {Datum_LocalDatabase::UIText_Study(), "Study:"},
        {Datum_LocalDatabase::UIText_Series(), "Series:"},
    };
    for (const Case& c : cases) {
        std::string value;
        EXPECT_TRUE(database.Get(screen, c.id, value)) << c.id.GetName();
        EXPECT_EQ(value, c.text);
    }
    // Nothing is chosen and the database is empty, so the information texts have no subject, and
    // the list identifiers have no single text. A refused Get must leave the caller's string as it
    // was.
    for (const Tessarin::Type::BaseID& id :
         {Datum_LocalDatabase::PatientInfo(), Datum_LocalDatabase::PatientStudyInfo(),
          Datum_LocalDatabase::Database(), Datum_LocalDatabase::PatientList(), Datum_LocalDatabase::PatientStudyList(),
          Datum_LocalDatabase::PatientSeriesList()}) {
        std::string value = "unchanged";
        EXPECT_FALSE(database.Get(screen, id, value)) << id.GetName();
        EXPECT_EQ(value, "unchanged") << id.GetName();
    }
    EXPECT_FALSE(database.Set(screen, Datum_LocalDatabase::PatientList(), "x"));
    // The row put in beforehand tells two refusals apart: a set the database does not serve leaves
    // the rows alone, while a set it serves but cannot resolve clears them.
    std::vector<std::pair<int, std::string>> rows = {{7, "kept"}};
    EXPECT_FALSE(database.GetSelectionItems(screen, SelectionSet_Workflow::ApplicationTabs(), rows));
    EXPECT_EQ(rows.size(), 1u);
    // No patient was added, so position 0 points at nothing.
    screen.Choose(0);
    EXPECT_FALSE(database.GetSelectionItems(screen, SelectionSet_LocalDatabase::PatientStudyList(), rows));
    EXPECT_TRUE(rows.empty()) << "an unresolved patient leaves the rows empty";
}

namespace {

// Writes down the folder of each file it reads and holds the scan at a chosen file.
class HeldDICOMDatabase : public LocalDatabaseDICOM {
public:
    ~HeldDICOMDatabase() override
    {
        // The order matters. A scan held in the log has to be let go before it can stop, and it
        // must stop here, while the log and the ProcessFile override still exist for the scan to
        // use.
        log.Release();
        StopScanning();
    }
    bool ProcessFile(const FilePath& file, FileEntry& entry) override
    {
        // The last component of a folder ends in a slash, which is cut off, so "b/" is noted as
        // "b". The note comes before the actual read, so a held file has not yet become part of
        // the database.
        std::string folder = file.GetFolder().GetLastComponent();
        log.Note(folder.substr(0, folder.size() - 1), file.GetName() == holdAt);
        return LocalDatabaseDICOM::ProcessFile(file, entry);
    }
    std::string holdAt;
    ReadLog log;
};

}  // namespace

TEST(LocalDatabaseDICOMLists, OpeningWaitsForTheScanAndBumpingMovesTheSeriesAhead)
{
    TempFolder temp;
    DicomFields a;
    for (const char* name : {"A1", "A2", "A3"}) {
        // Skips the letter, so "A1" gives instance 1.
        a.instance = name + 1;
        WriteBytes(temp.Path() / "root" / "a" / name, MakeDicomFile(a));
    }
    // The copies keep patient and study, so a, b and c become series 10, 2 and 3 of a single
    // study.
    DicomFields b = a;
    b.seriesNumber = "2";
    for (const char* name : {"B1", "B2"})
        WriteBytes(temp.Path() / "root" / "b" / name, MakeDicomFile(b));
    DicomFields c = a;
    c.seriesNumber = "3";
    WriteBytes(temp.Path() / "root" / "a" / "c" / "C1", MakeDicomFile(c));

    HeldDICOMDatabase database;
    // Folders: root, a, b, c. Held at the first read of c: a and b wait in the low queue.
    database.holdAt = "C1";
    BrowserScreen screen;
    EXPECT_FALSE(database.OnBumpPriority(&screen)) << "no series chosen";
    database.Set(screen, Datum_LocalDatabase::PatientFolder(), temp.File("root"));
    // At this point the first file of each folder has been taken up, in the order a, b, c. Two
    // files of a and one of b are still pending, which is the state the checks below need.
    ASSERT_TRUE(database.log.WaitUntilHolding());

    // The series of folder b (number 2), whose folder has a file pending.
    screen.Choose(0, 0, -1);
    std::vector<int> positions;
    std::vector<std::string> rows = RowsOf(database, screen, SelectionSet_LocalDatabase::PatientSeriesList(), &positions);
    // The series is looked up by its number between tabs, since its position depends on how the
    // database stored it; -1 stands for not found.
    int seriesOfB = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].find("\t2\t") != std::string::npos)
            seriesOfB = positions[i];
    ASSERT_NE(seriesOfB, -1);
    screen.Choose(0, 0, seriesOfB);
    EXPECT_FALSE(database.CanOpenSelectedSeries(&screen)) << "its folder has a file pending";
    EXPECT_FALSE(database.IsSelectedSeriesOpenable(&screen));
    // The first bump takes effect and reports true; a second one for the same series has nothing
    // left to move and reports false.
    EXPECT_TRUE(database.BumpSelectedSeriesPriority(&screen));
    EXPECT_FALSE(database.OnBumpPriority(&screen)) << "bumped before";
    database.log.Release();
    ASSERT_TRUE(WaitForScanEnd(database));

    // After c's read, b's pending file comes before a's, which waited longer in the low queue.
    EXPECT_EQ(database.log.Read(), (std::vector<std::string>{"a", "b", "c", "b", "a", "a"}));
    EXPECT_TRUE(database.CanOpenSelectedSeries(&screen));
}

TEST(LocalDatabaseDICOMThreads, TheBrowserReadsThroughoutAScan)
{
    TempFolder temp;
    for (int p = 0; p < 6; ++p)
        for (int i = 0; i < 5; ++i) {
            DicomFields f;
            // The patients differ in name alone and share ID, birth date and sex, so it is the
            // name part of the key that keeps the six apart.
            f.name = "PATIENT" + std::to_string(p) + "^X";
            f.instance = std::to_string(i + 1);
            WriteBytes(temp.Path() / "root" / ("p" + std::to_string(p)) / ("IM" + std::to_string(i)),
                       MakeDicomFile(f));
        }
    LocalDatabaseDICOM database;
    BrowserScreen screen;
    database.Set(screen, Datum_LocalDatabase::PatientFolder(), temp.File("root"));
    std::atomic<bool> stop{false};
    std::thread browser([&] {
        // The thread has its own screen, so the database is the object both threads work on. The
        // choice of 0, 0, 0 may resolve to nothing early in the scan, so the results are ignored;
        // the calls just have to run alongside it.
        BrowserScreen own;
        own.Choose(0, 0, 0);
        std::vector<std::pair<int, std::string>> rows;
        std::string text;
        while (!stop.load()) {
            for (const auto& set : {SelectionSet_LocalDatabase::PatientList(),
                                    SelectionSet_LocalDatabase::PatientStudyList(),
                                    SelectionSet_LocalDatabase::PatientSeriesList()})
                database.GetSelectionItems(own, set, rows);
            for (const auto& id : {Datum_LocalDatabase::PatientInfo(), Datum_LocalDatabase::PatientSeriesInfo(),
                                   Datum_LocalDatabase::DatabaseStatus()})
                database.Get(own, id, text);
            database.CanOpenSelectedSeries(&own);
        }
    });
    // The result is kept and asserted after the join. A failing ASSERT returns from the test at
    // once, and destroying a thread that is still joinable would end the whole process.
    bool ended = WaitForScanEnd(database);
    stop = true;
    browser.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(RowsOf(database, screen, SelectionSet_LocalDatabase::PatientList()).size(), 6u);
}
