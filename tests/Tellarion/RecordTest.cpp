/*
 * Checks the patient, study and series records of the local database, from the text clean-up
 * behind their keys to the list rows and info texts built from them. Set fills a record and its
 * key together, and the formatters then turn the record into tab-separated or labelled text. A
 * series also carries a map of files, which merging, setting and assigning each treat differently.
 */
#include "Tellarion/Database/LocalDatabase.h"
#include "Tellarion/Database/PatientRecord.h"

#include <gtest/gtest.h>

using namespace Tessarin::Tellarion;
using Tessarin::Tools::FilePath;

namespace {

PersonName Name(const std::string& value)
{
    PersonName name;
    name.Parse(value);
    return name;
}

// Everything but the UID and the protocol is fixed, so two results differ only in fields that the
// series key leaves out.
LocalDatabase::Series SeriesOf(const std::string& uid, const std::string& protocol)
{
    LocalDatabase::Series series;
    series.Set(FilePath("/data/a/img1.dcm"), "k1", uid, "3", "20240101", "101500.5", "CT", protocol, "HEAD",
               "CT HEAD / NECK", Name("SMITH^ANN"), Name(""));
    return series;
}

}  // namespace

TEST(LocalDatabaseRecords, KeyText)
{
    EXPECT_EQ(SanitizeKeyText("CT HEAD / NECK"), "CT_HEAD_NECK");
    // A run of replaced characters becomes one underscore and none remains at either end, while
    // dots and commas survive.
    EXPECT_EQ(SanitizeKeyText("  a^^b.c,d--"), "a_b.c,d");
    // Both bytes of each accented letter are dropped as separators, leaving only the plain "t".
    EXPECT_EQ(SanitizeKeyText("\xC3\xA9t\xC3\xA9"), "t");
    EXPECT_EQ(SanitizeKeyText(" - "), "");
    EXPECT_EQ(FormatListColumn("", 5), "-----");
    // Only an empty value gets dashes, as many as the given width. Blanks are not empty, so they
    // end up as no text at all.
    EXPECT_EQ(FormatListColumn("   ", 10), "");
}

TEST(LocalDatabaseRecords, Keys)
{
    LocalDatabase::Patient patient;
    EXPECT_EQ(patient.GetKey(), "");
    patient.Set(Name("DOE^JOHN"), "12345", "19700101", "M");
    EXPECT_EQ(patient.GetKey(), "doe, john.19700101.m.12345");
    patient.Clear();
    // Clear rebuilds the key from four empty fields, leaving three dots, whereas a new record has
    // no key yet.
    EXPECT_EQ(patient.GetKey(), "...");

    LocalDatabase::Study study;
    study.Set("7", "1.2.3", "20240101", "1015", "CT HEAD / NECK", Name("WHO^DR"), Name(""));
    EXPECT_EQ(study.GetKey(), "20240101.1015.7.ct_head_neck.who, dr.");
    LocalDatabase::Study other;
    other.Set("7", "9.9.9", "20240101", "1015", "CT HEAD / NECK", Name("WHO^DR"), Name(""));
    // The study UIDs differ but the keys agree, so equal keys do not prove the same study.
    EXPECT_EQ(other.GetKey(), study.GetKey());
    study.Clear();
    EXPECT_EQ(study.GetKey(), ".....");

    LocalDatabase::Series series = SeriesOf("1.1", "axial");
    // The time brings its own dot, so splitting a key at dots does not give back its fields. The
    // final dot precedes the empty last name.
    EXPECT_EQ(series.GetKey(), "20240101.101500.5.3.ct.head.ct_head_neck.smith, ann.");
    EXPECT_EQ(SeriesOf("2.2", "coronal").GetKey(), series.GetKey());
    series.Clear();
    EXPECT_EQ(series.GetKey(), ".......");
}

TEST(LocalDatabaseRecords, SeriesFiles)
{
    LocalDatabase::Series series = SeriesOf("1.1", "axial");
    series.MergeFiles({{"k0", FilePath("/data/b/img0.dcm")}, {"k2", FilePath("/data/a/img2.dcm")}});
    ASSERT_EQ(series.GetFileMap().size(), 3u);
    series.MergeFiles({{"k2", FilePath("/data/a/other.dcm")}});
    // "k2" is already in the map, so its path is replaced and the count stays at 3.
    EXPECT_EQ(series.GetFileMap().size(), 3u);
    std::vector<FilePath> sorted = series.GetSortedFiles();
    ASSERT_EQ(sorted.size(), 3u);
    // Files are ordered by key, not by path: "k0" in /data/b comes before "k1" and "k2" in
    // /data/a.
    EXPECT_EQ(sorted[0].GetFullPath(), "/data/b/img0.dcm");
    EXPECT_EQ(sorted[2].GetFullPath(), "/data/a/other.dcm");

    series.Set(FilePath("/data/c/x.dcm"), "z", "1.1", "3", "", "", "MR", "", "", "", Name(""), Name(""));
    // Set starts the file map afresh with its one file, discarding the three merged before.
    EXPECT_EQ(series.GetFileMap().size(), 1u);

    LocalDatabase::Series target = SeriesOf("1.1", "axial");
    target.SetFolder(Tessarin::Tools::Folder("/kept/"));
    LocalDatabase::Series source;
    source.Set(FilePath("/s/1.dcm"), "s", "5.5", "9", "d", "t", "MR", "p", "KNEE", "", Name(""), Name(""));
    source.SetFolder(Tessarin::Tools::Folder("/source/"));
    // Assign takes over the fields, the folder and the key, but not the source's file map.
    target.Assign(source);
    EXPECT_EQ(target.GetModality(), "MR");
    EXPECT_EQ(target.GetFolder().GetFullPath(), "/source/");
    EXPECT_EQ(target.GetFileMap().begin()->second.GetFullPath(), "/data/a/img1.dcm") << "the files stay";
    EXPECT_EQ(target.GetKey(), source.GetKey());
}

TEST(LocalDatabaseRecords, Formatters)
{
    LocalDatabase database;
    std::string text;
    LocalDatabase::Patient patient;
    patient.Set(Name("DOE^JOHN"), "", "19700101", "");
    ASSERT_TRUE(database.FormatPatientListItem(patient, true, text));
    // The name fills five columns even when parts are empty, so the birth date stays in the sixth.
    // The missing sex and ID show one and five dashes.
    EXPECT_EQ(text, "Doe\tJohn\t\t\t\t19700101\t-\t-----");
    database.FormatPatientInfo(patient, false, text);
    EXPECT_EQ(text, "Name:\t\tDoe, John\r\nBirthdate:\t\t19700101\r\nSex:\t\t-\r\nID:\t\t-----");

    LocalDatabase::Study study;
    study.Set("", "1.2", "20240101", "1015", "   ", Name("WHO^DR"), Name(""));
    database.FormatStudyListItem(study, text);
    EXPECT_EQ(text, "20240101\t-----\tWho\tDr\t\t\t\t\t\t\t\t\t");
    database.FormatStudyInfo(study, text);
    EXPECT_EQ(text, "Date:\t\t20240101\r\nID:\t\t-----\r\nRef. Phys.:\tWho, Dr\r\nRead. Phys.:\t\r\nDescription:\r\n");

    LocalDatabase::Series series = SeriesOf("1.1", "axial");
    series.MergeFiles({{"k0", FilePath("/data/b/img0.dcm")}});
    database.FormatSeriesListItem(series, text);
    EXPECT_EQ(text, "20240101\t101500.5\t3\tCT\tHEAD\tSmith\tAnn\t\t\t\t\t\t\t\t\tCT_HEAD_NECK");
    // The folder shown is that of the merged "k0" file, which sorts first, not the /data/a/ of the
    // file given to Set.
    database.FormatSeriesInfo(series, text);
    EXPECT_EQ(text,
              "Number of files:\t2\r\nDate:\t\t20240101\r\nTime:\t\t101500.5\r\nNumber:\t\t3\r\nModality:\t\tCT\r\n"
              "Body Part:\tHEAD\r\n\r\nPerf. Phys.:\tSmith, Ann\r\nOperator:\t\r\nDescription:\r\nCT_HEAD_NECK\r\n\r\n"
              "Folder:\r\n/data/b/");
    series.Clear();
    database.FormatSeriesInfo(series, text);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // It also covers formatting a series without files.
    EXPECT_EQ(text.rfind("Number of files:\t0\r\n", 0), 0u);
}

TEST(LocalDatabaseRecords, PatientRecordDefaults)
{
    PatientRecord record;
    PatientRecord::SurfaceEntry surface;
    EXPECT_EQ(surface.id, -1);
    EXPECT_EQ(surface.isoValue, -1);
    record.surfaces.push_back({3, 900, "bone", 200, 200, 200});
    record.imageStack.SetUnits("mm");
    PatientRecord copy = record;
    EXPECT_EQ(copy.surfaces[0].name, "bone");
    EXPECT_EQ(copy.imageStack.GetUnits(), "mm");
    EXPECT_EQ(copy.imageStack.GetReservedTriple().x, 0.0f);
}
