// The product's database over a fixture folder made here: which files become specimens, what such a specimen
// holds, and the texts the specimen browser shows of it.
#include "DicomSliceFiles.h"
#include "LocalDatabaseFixture.h"

#include "Product/OrbelleLocalDatabase.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Database = OrbelleDialogApp::MyTellarionWorkflow::OrbelleLocalDatabase;
using DatabaseTest::BrowserScreen;
using DatabaseTest::WaitForScanEnd;
using LumivaneTest::TempFolder;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::Folder;
namespace fs = std::filesystem;

using Items = std::vector<std::pair<int, std::string>>;

// Creates missing parent folders first, so the fixture can name files in subfolders directly. The
// stream is a temporary that closes at the end of its statement, so the file is complete on
// return; the bytes go out by the string's length, zero bytes included.
void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string PlyText()
{
    return "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
           "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
}

// A 1024-byte mesh file: the text, padded with blanks (the reader stops at the face).
std::string Ply1024()
{
    std::string text = PlyText();
    // The mesh text is shorter than 1024 bytes, so this pads it and cuts nothing off. The round
    // length is what the information text is later checked against.
    text.resize(1024, ' ');
    return text;
}

// The product file's patient, as the scan files it.
Database::Patient PatientOf(const std::string& path)
{
    Database::FileEntry entry;
    // Works from the path alone, without a scan or a database object, so the tests can also ask
    // for the patient of a file that does not exist.
    Database::FillProductEntry(FilePath(path), entry);
    return entry.patient;
}

// Answers the information text of a product file. The false says that the patient is not a DICOM
// one; with true the database gives the base's text instead.
std::string Info(const Database& database, const std::string& path)
{
    std::string text;
    EXPECT_TRUE(database.FormatPatientInfo(PatientOf(path), false, text));
    return text;
}

// The counterpart of Info for the patient list: one line with its columns separated by tabs.
std::string Line(const Database& database, const std::string& path)
{
    std::string text;
    EXPECT_TRUE(database.FormatPatientListItem(PatientOf(path), false, text));
    return text;
}

// Asks for a text with a fresh selection context, so the answer cannot depend on a chosen
// specimen.
std::string TextOf(Database& database, const Tessarin::Type::BaseID& id)
{
    Tessarin::Workflow::SelectionContext state;
    std::string text;
    EXPECT_TRUE(database.Get(state, id, text)) << id.GetName();
    return text;
}

// The fixture: a mesh in the root and one in a subfolder, the first again in capitals, two project files with
// and without a stack, a damaged one, a stack file, a DICOM slice, a name without extension and a text file.
class ProductDatabase : public testing::Test {
protected:
    void SetUp() override
    {
        // The path ends with a slash, so the tests append file names to it directly.
        m_root = m_temp.Text();
        WriteFile(m_temp.Path() / "skull.ply", Ply1024());
        WriteFile(m_temp.Path() / "Skulls" / "SKULL.PLY", PlyText());
        // Four lines of 8 bytes each, line ends included, give the 32 bytes that the information
        // text must show.
        WriteFile(m_temp.Path() / "Skulls" / "jaw.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        WriteFile(m_temp.Path() / "stacked.qlmr", "Quillomere 1\r\n[Specimen]\r\n[Image Stack]\r\n");
        // Lacks the [Image Stack] line of the file above, and that difference alone keeps it off
        // the list.
        WriteFile(m_temp.Path() / "bare.qlmr", "Quillomere 1\r\n[Specimen]\r\n");
        // The length is given because the text holds a zero byte, at which a plain literal would
        // end: 5 letters, the zero and one more byte make 7.
        WriteFile(m_temp.Path() / "cut.qlmr", std::string("Quill\0\xff", 7));
        // An empty file is enough here: it is listed all the same.
        WriteFile(m_temp.Path() / "slices.isi", "");
        WriteFile(m_temp.Path() / "ct" / "slice1.dcm",
                  LumivaneTest::MakeSlice(LumivaneTest::CtTags(2, 2, 0.0, 1), LumivaneTest::Words({1, 2, 3, 4})));
        // These two are left out at different steps. A name without extension passes the skip
        // test, as it could be a DICOM slice, and is turned down when the file is processed; the
        // .txt file is skipped by its name.
        WriteFile(m_temp.Path() / "README", "not an image");
        WriteFile(m_temp.Path() / "notes.txt", "not an image");
    }

    // Scans the fixture and answers the patient list's lines.
    Items Scan()
    {
        m_database.SetRootFolder(nullptr, Folder(m_root));
        // The scan must have ended before the list is read, or files could be missing from it.
        EXPECT_TRUE(WaitForScanEnd(m_database));
        Items items;
        EXPECT_TRUE(m_database.GetSelectionItems(m_screen, SelectionSet_LocalDatabase::PatientList(), items));
        return items;
    }
    // Answers the number of the first item whose line begins with the given text, or -1 when there
    // is none. That number is what BrowserScreen's Choose takes.
    int RowOf(const Items& items, const std::string& start)
    {
        auto found = std::find_if(items.begin(), items.end(),
                                  [&](const auto& item) { return item.second.rfind(start, 0) == 0; });
        return found == items.end() ? -1 : found->first;
    }

    // Members are destroyed in reverse order, so the database is gone before the folder it scans.
    TempFolder m_temp;
    std::string m_root;
    Database m_database;
    BrowserScreen m_screen;
};

}  // namespace

TEST_F(ProductDatabase, EachProductFileIsASpecimenOfItsOwnAndDicomGoesByTheDicomRules)
{
    const Items items = Scan();
    std::vector<std::string> lines;
    for (const auto& item : items)
        lines.push_back(item.second);
    // Sorting does not matter to the checks; it gives the printed list a fixed order when the
    // count is wrong.
    std::sort(lines.begin(), lines.end());
    // SKULL.PLY is a mesh like skull.ply, its extension taken in any case; a project file without a stack, a
    // damaged one, the name without extension and the text file are left out.
    ASSERT_EQ(lines.size(), 6u) << testing::PrintToString(lines);
    // The list shows names with a capital first letter and the rest small, so bare.qlmr would
    // appear as "Bare", just as SKULL.PLY appears as "Skull".
    EXPECT_EQ(RowOf(items, "Bare"), -1);
    EXPECT_EQ(RowOf(items, "Cut"), -1);
    EXPECT_NE(RowOf(items, "Stacked\t.qlmr\t"), -1);
    EXPECT_NE(RowOf(items, "Slices\t.isi\t"), -1);
    // The four tabs between extension and folder enclose three empty columns, since a product file
    // has no values for them.
    EXPECT_NE(RowOf(items, "Jaw\t.obj\t\t\t\t./Skulls/"), -1);
    EXPECT_NE(RowOf(items, "Skull\t.ply\t\t\t\t./Skulls/"), -1);

    const int skull = RowOf(items, "Skull\t.ply\t\t\t\t./");
    ASSERT_NE(skull, -1);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Skull\t.ply\t\t\t\t./"), lines.end()) << "the whole line";

    // The choice is kept in m_screen, and the calls below read the patient, study and series from
    // it.
    m_screen.Choose(skull, 0, 0);
    Database::Patient patient;
    // Starts as true so that the check below proves that GetPatient has set it.
    bool dicom = true;
    ASSERT_TRUE(m_database.GetPatient(&m_screen, patient, dicom));
    EXPECT_FALSE(dicom);
    // A product file is dressed up as a patient: the base name becomes the last name, the
    // extension the first name and the full path the ID.
    EXPECT_EQ(patient.GetName().GetLast(), "Skull");
    EXPECT_EQ(patient.GetName().GetFirst(), ".ply");
    EXPECT_EQ(patient.GetName().GetMiddle(), "");
    EXPECT_EQ(patient.GetID(), m_root + "skull.ply");
    EXPECT_EQ(patient.GetBirthDate(), "");
    EXPECT_EQ(patient.GetSex(), "");

    Items studies, series;
    EXPECT_TRUE(m_database.GetSelectionItems(m_screen, SelectionSet_LocalDatabase::PatientStudyList(), studies));
    EXPECT_TRUE(m_database.GetSelectionItems(m_screen, SelectionSet_LocalDatabase::PatientSeriesList(), series));
    EXPECT_EQ(studies.size(), 1u);
    EXPECT_EQ(series.size(), 1u);
    Database::Study study;
    ASSERT_TRUE(m_database.GetStudy(&m_screen, study));
    // The joined text is empty only if all three parts are, so one check covers them.
    EXPECT_EQ(study.GetID() + study.GetDate() + study.GetDescription(), "");
    Database::Series chosen;
    ASSERT_TRUE(m_database.GetSeries(&m_screen, chosen));
    ASSERT_EQ(chosen.GetFileMap().size(), 1u);
    // The key is the file's name without extension, in its own spelling and not with the list's
    // capital letter.
    EXPECT_EQ(chosen.GetFileMap().begin()->first, "skull");
    EXPECT_EQ(chosen.GetFileMap().begin()->second.GetFullPath(), m_root + "skull.ply");
    EXPECT_EQ(chosen.GetModality() + chosen.GetNumber() + chosen.GetDescription(), "");
    EXPECT_TRUE(m_database.IsSelectedSeriesOpenable(&m_screen)) << "the scan has finished the file's folder";

    bool foundDicom = false;
    // Each row must yield a patient, product file or DICOM; the slice is recognized by the flag
    // together with its patient ID.
    for (const auto& item : items) {
        m_screen.Choose(item.first);
        ASSERT_TRUE(m_database.GetPatient(&m_screen, patient, dicom));
        foundDicom = foundDicom || (dicom && patient.GetID() == "P1");
    }
    EXPECT_TRUE(foundDicom) << "the slice is listed as a DICOM patient";
}

TEST_F(ProductDatabase, OnlyTheProductExtensionsInAnyCasePassTheSkipTest)
{
    // The names in this table are not in the fixture folder, so both answers come from the name
    // alone. A name can be neither skipped nor a product file: "slice" and "a.nii.gz", whose last
    // extension is .gz, are left for the DICOM rules to decide.
    struct Case {
        const char* name;
        bool skipped;
        bool product;
    } cases[] = {
        {"a.ply", false, true},   {"a.obj", false, true},  {"a.stl", false, true},  {"a.qlmr", false, true},
        {"a.isi", false, true},   {"a.wrl", false, true},  {"a.nii", false, true},  {"a.hdr", false, true},
        {"a.oct", false, true},   {"a.PLY", false, true}, {"a.Nii", false, true}, {"a.txt", true, false},
        {"a.TXT", true, false},   {"DICOMDIR", true, false}, {"slice", false, false}, {"a.nii.gz", false, false},
        {"3DSMaxExport.STL", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FilePath path(m_root + c.name);
        EXPECT_EQ(m_database.ShouldSkipFile(path), c.skipped);
        EXPECT_EQ(m_database.IsProductFile(path), c.product);
    }
    // The mask lets all names through, which leaves the sorting out to ShouldSkipFile.
    EXPECT_EQ(m_database.GetFileMask().GetPatterns(), "*");

    Database::FileEntry entry;
    EXPECT_TRUE(m_database.ProcessFile(FilePath(m_root + "Skulls/SKULL.PLY"), entry));
    EXPECT_FALSE(entry.isDicom);
    EXPECT_FALSE(m_database.ProcessFile(FilePath(m_root + "README"), entry));
    // A project file has to be read to learn whether it holds a stack, so a missing one fails,
    // while the mesh below needs no look at its content.
    EXPECT_FALSE(m_database.ProcessFile(FilePath(m_root + "gone.qlmr"), entry)) << "a vanished project file";
    EXPECT_TRUE(m_database.ProcessFile(FilePath(m_root + "gone.ply"), entry)) << "a mesh is taken by its name";
    EXPECT_FALSE(entry.isDicom);
}

TEST_F(ProductDatabase, TheInformationTextNamesTheFileAndItsWholeLength)
{
    EXPECT_EQ(Info(m_database, m_root + "skull.ply"),
              "Filename:\t\tskull.ply\r\nFolder:\t\t" + m_root + "\r\nSize:\t\t1024 bytes");
    EXPECT_EQ(Info(m_database, m_root + "Skulls/jaw.obj"),
              "Filename:\t\tjaw.obj\r\nFolder:\t\t" + m_root + "Skulls/\r\nSize:\t\t32 bytes");
    // The line break belongs to the size line, so the text ends right after the folder when there
    // is no size.
    EXPECT_EQ(Info(m_database, m_root + "vanished.ply"), "Filename:\t\tvanished.ply\r\nFolder:\t\t" + m_root)
        << "a file that cannot be opened has no size line";
    EXPECT_EQ(Info(m_database, m_root + "Skulls"), "Filename:\t\tSkulls\r\nFolder:\t\t" + m_root)
        << "nor has a folder";
    const std::string pipe = m_root + "pipe.ply";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(Info(m_database, pipe), "Filename:\t\tpipe.ply\r\nFolder:\t\t" + m_root) << "a pipe is not waited on";

    const std::string big = m_root + "big.nii";
    {
        // Creates the file with a single byte, because truncate changes the length of an existing
        // file and does not make one.
        std::ofstream(big, std::ios::binary).put('\0');
    }
    // 5 * 1073741824 + 7 = 5368709127, which is more than 32 bits can hold; a length cut to 32
    // bits would show as 1073741831.
    const uint64_t length = (uint64_t(5) << 30) + 7;
    ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(length)), 0) << "a sparse file";
    EXPECT_EQ(Info(m_database, big), "Filename:\t\tbig.nii\r\nFolder:\t\t" + m_root + "\r\nSize:\t\t5368709127 bytes");

    std::string dicomText;
    ASSERT_TRUE(m_database.FormatPatientInfo(PatientOf(m_root + "skull.ply"), true, dicomText));
    EXPECT_EQ(dicomText.rfind("Name:\t\tSkull, .ply\r\n", 0), 0u) << "a DICOM patient gets the base's text";
}

TEST_F(ProductDatabase, TheListLineShowsTheFolderFromTheRootWhenItLiesInsideIt)
{
    // Has to come before SetRootFolder, as it checks the line of a database that has no root yet.
    EXPECT_EQ(Line(m_database, m_root + "skull.ply"), "Skull\t.ply\t\t\t\t" + m_root) << "no root: the full folder";
    m_database.SetRootFolder(nullptr, Folder(m_root));
    // The root in capitals must still count as the same folder, so the comparison has to ignore
    // case. No such file needs to exist, since the line is made from the path.
    std::string upper = m_root;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return static_cast<char>(toupper(c)); });
    struct Case {
        std::string path;
        std::string folder;
    } cases[] = {
        {m_root + "skull.ply", "./"},
        {m_root + "Skulls/jaw.obj", "./Skulls/"},
        {upper + "Skulls/jaw.obj", "./Skulls/"},
        {"/elsewhere/skull.ply", "/elsewhere/"},
        {m_root.substr(0, m_root.size() - 1) + "-other/skull.ply", m_root.substr(0, m_root.size() - 1) + "-other/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string line = Line(m_database, c.path);
        // The folder is the last column, so it is whatever follows the last tab.
        EXPECT_EQ(line.substr(line.rfind('\t') + 1), c.folder);
    }
    std::string dicomLine;
    ASSERT_TRUE(m_database.FormatPatientListItem(PatientOf(m_root + "skull.ply"), true, dicomLine));
    // Just the beginning is compared. The base's line has dashes in columns that the product's
    // line leaves empty.
    EXPECT_EQ(dicomLine.rfind("Skull\t.ply\t\t\t\t--------\t-\t", 0), 0u) << "a DICOM patient gets the base's line";
}

TEST_F(ProductDatabase, TheInterfaceSpeaksOfSpecimens)
{
    // Compared as a whole, so the order of the entries, the blank line between the two groups and
    // the CR LF line ends all count.
    const std::string supported = "Supported file types include:\r\n"
                                  "\r\n- DICOM image files (*; *.dcm)"
                                  "\r\n- NIfTI image files (*.nii)"
                                  "\r\n- ANALYZE image files (*.hdr)"
                                  "\r\n- Bioptigen OCT image files (*.oct)"
                                  "\r\n"
                                  "\r\n- 3D Systems stereolithography format ASCII and binary (*.stl)"
                                  "\r\n- Stanford triangle format (*.ply)"
                                  "\r\n- Wavefront object format (*.obj)"
                                  "\r\n- VRML format (*.wrl)"
                                  "\r\n- Quillomere format (*.qlmr)";
    const std::pair<Tessarin::Type::BaseID, std::string> texts[] = {
        {Datum_LocalDatabase::UIText_RootPatientFolder(), "Root specimen folder:"},
        {Datum_LocalDatabase::UIText_Search(), "Search (name, ID, birthdate, etc.):"},
        {Datum_LocalDatabase::UIText_OpenButton(), "Open Specimen"},
        {Datum_LocalDatabase::UIText_SupportedFileTypes(), supported},
        {Datum_LocalDatabase::UIText_Study(), "Study:"},
        {Datum_LocalDatabase::UIText_Series(), "Series:"},
        {Datum_LocalDatabase::UIText_BrowseButton(), "Browse"},
        {Datum_LocalDatabase::UIText_ImageStackButton(), "Image Stack"},
        {Datum_LocalDatabase::UIText_SupportedFileTypesButton(), "?"},
    };
    for (const auto& [id, text] : texts)
        EXPECT_EQ(TextOf(m_database, id), text) << id.GetName();
    // The folder is set first because this item answers the current root rather than a fixed text.
    m_database.SetRootFolder(nullptr, Folder(m_root));
    EXPECT_EQ(TextOf(m_database, Datum_LocalDatabase::PatientFolder()), m_root) << "other items are the base's";
}
