/*
 * Checks how the path classes take text apart, join it and compare it, and how they act on a real
 * disk. The earlier tests of each class work mostly on text: quotes, slashes, parents, extensions.
 * Those that need files make them inside a TempFolder, whose text ends in a slash so that names
 * can be appended directly. FolderListing is filled by List and then asked for files and folders
 * separately, and each getter also tells by its result whether there was anything to give.
 */
#include "Tools/FileFilter.h"
#include "Tools/FilePath.h"
#include "Tools/Folder.h"
#include "Tools/FolderListing.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Tessarin::Tools;
using LumivaneTest::TempFolder;

TEST(NormalizePath, DropsOuterQuotesAndTurnsBackslashes)
{
    // The outer quotes go before the slash is added, so the slash ends the path instead of
    // standing behind a quote.
    EXPECT_EQ(NormalizePath("\"/data/scan\"", true), "/data/scan/");
    EXPECT_EQ(NormalizePath("\"/data/scan\"", false), "/data/scan");
    // A quote inside the text stays, since only an enclosing pair is dropped.
    EXPECT_EQ(NormalizePath("C:\\Data\\a\"b", false), "C:/Data/a\"b");
    // Empty text gets no slash even when one is asked for; a lone slash would turn "no folder"
    // into the root.
    EXPECT_EQ(NormalizePath("", true), "");
}

TEST(Folder, SetAndParents)
{
    Folder absolute("/data/x");
    EXPECT_EQ(absolute.GetDrive(), "");
    EXPECT_EQ(absolute.GetDirectory(), "/data/x/");
    EXPECT_EQ(Folder("Data").GetDirectory(), "Data/");
    EXPECT_TRUE(Folder("").IsEmpty());
    EXPECT_EQ(Folder(Folder("/a/"), "b\\c").GetFullPath(), "/a/b/c/");

    // From "/a/b/" GetParent succeeds twice, giving "/a/" and "/", and fails at the root. That
    // failure is what ends the loop.
    Folder walk("/a/b/");
    Folder parent;
    std::vector<std::string> seen;
    while (walk.GetParent(parent)) {
        seen.push_back(parent.GetFullPath());
        walk = parent;
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"/a/", "/"}));

    // A relative folder of one component still has a parent, the empty folder, so success alone
    // does not mean that the parent holds text.
    Folder relative("Data/");
    ASSERT_TRUE(relative.GetParent(parent));
    EXPECT_TRUE(parent.IsEmpty());
    EXPECT_EQ(Folder("/a/b/").GetLastComponent(), "b/");
    EXPECT_EQ(Folder("/").GetLastComponent(), "");
}

TEST(Folder, CompareExactly)
{
    EXPECT_FALSE(Folder("/Data") == Folder("/data"));
    // The order follows character codes: 'D' (68) comes before 'd' (100).
    EXPECT_TRUE(Folder("/Data") < Folder("/data"));
    EXPECT_TRUE(Folder("/data") == Folder("\\data\\"));
}

TEST(Folder, CreateExistsAndCurrent)
{
    TempFolder temp;
    Folder nested(temp.Text() + "one/two/three");
    EXPECT_FALSE(nested.Exists());
    // Without the flag only the last component may be made, and "one/two" is not there yet. With
    // it the missing parents are made too, but a folder that already exists still gives false.
    EXPECT_FALSE(nested.Create(false));
    EXPECT_TRUE(nested.Create(true));
    EXPECT_TRUE(nested.Exists());
    EXPECT_FALSE(nested.Create(true));

    // A Folder built without arguments holds the current folder. It is kept here so that ChangeTo
    // can leave the temporary folder again; later tests would otherwise run inside it.
    Folder before;
    ASSERT_TRUE(nested.MakeCurrent());
    EXPECT_EQ(Folder().GetFullPath(), nested.GetFullPath());
    before.ChangeTo();
    EXPECT_FALSE(Folder(temp.Text() + "missing").MakeCurrent());
    EXPECT_NE(Folder(temp.Text()).GetDriveType(), DriveType::NoRootDirectory);
    EXPECT_EQ(Folder(temp.Text() + "missing").GetDriveType(), DriveType::NoRootDirectory);
}

TEST(FilePath, Splitting)
{
    struct Case {
        std::string text;
        std::string directory;
        std::string name;
        std::string extension;
    };
    // The extension starts at the last dot and includes it, so "archive.tar.gz" gives
    // "archive.tar" and ".gz". Closing dots never stay in the name: "scan.." gives "scan" and a
    // single ".".
    const Case cases[] = {
        {"/data/scan.nii", "/data/", "scan", ".nii"},
        {"/data/archive.tar.gz", "/data/", "archive.tar", ".gz"},
        {"/data/", "/data/", "", ""},
        {"scan.", "", "scan", "."},
        {"scan..", "", "scan", "."},
        {"C:\\Data\\scan.nii", "C:/Data/", "scan", ".nii"},
        {"\"/q/a.b\"", "/q/", "a", ".b"},
    };
    for (const Case& c : cases) {
        FilePath path(c.text);
        EXPECT_EQ(path.GetFolder().GetDirectory(), c.directory) << c.text;
        EXPECT_EQ(path.GetName(), c.name) << c.text;
        EXPECT_EQ(path.GetExtension(), c.extension) << c.text;
    }
    EXPECT_EQ(FilePath("/data/archive.tar.gz").GetFullPath(), "/data/archive.tar.gz");
    EXPECT_EQ(FilePath(Folder("/d"), "f.txt").GetFullPath(), "/d/f.txt");
}

TEST(FilePath, AComponentOverTheLimitFailsCleanly)
{
    FilePath path("/data/ok.txt");
    // The limit of 255 counts the whole last component: 256 + 4 characters are refused, 251 + 4
    // just fit.
    std::string longName(256, 'n');
    EXPECT_FALSE(path.Set("/data/" + longName + ".txt"));
    // A failed Set empties the path, so the earlier "/data/ok.txt" cannot be mistaken for the new
    // value.
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_TRUE(path.Set("/data/" + std::string(251, 'n') + ".txt"));
    EXPECT_FALSE(FilePath("/" + std::string(5000, 'd') + "/x").Exists());
}

TEST(FilePath, ExtensionsFiltersAndOrder)
{
    FilePath path("/d/scan");
    // The dot may be given or left out. Empty text does not remove the extension but leaves a lone
    // dot.
    path.SetExtension("ply");
    EXPECT_EQ(path.GetExtension(), ".ply");
    path.SetExtension(".ply");
    EXPECT_EQ(path.GetExtension(), ".ply");
    path.SetExtension("");
    EXPECT_EQ(path.GetExtension(), ".");

    // The first pattern of the filter supplies an extension only where the path has none; ".stl"
    // is kept although the filter does not list it.
    EXPECT_EQ(FilePath("/d/mesh", FileFilter("PLY (*.ply)", "*.ply;*.PLY")).GetExtension(), ".ply");
    EXPECT_EQ(FilePath("/d/mesh.stl", FileFilter("PLY (*.ply)", "*.ply")).GetExtension(), ".stl");

    EXPECT_FALSE(FilePath("/d/A.txt") == FilePath("/d/a.txt"));
    EXPECT_TRUE(FilePath("/d/A.txt") < FilePath("/d/a.txt"));
}

TEST(FilePath, ExistsAndDelete)
{
    TempFolder temp;
    FilePath file(temp.File("x.dat"));
    EXPECT_FALSE(file.Exists());
    // Deleting a file that is not there counts as success, because the wanted state is already
    // reached.
    EXPECT_TRUE(file.Delete());
    temp.Write("x.dat", "1");
    EXPECT_TRUE(file.Exists());
    EXPECT_TRUE(file.Delete());
    EXPECT_FALSE(file.Exists());
}

TEST(FileFilter, ItemsSkipEmptyPatterns)
{
    // The doubled and the closing semicolon make no items, which leaves indexes 0 and 1.
    FileFilter filter("JPEG (*.jpg;*.jpeg)", "*.jpg;;*.jpeg;");
    EXPECT_EQ(filter.Count(), 2);
    std::string item = "untouched";
    // The two ways out of range differ: a negative index leaves the caller's string alone, one
    // past the end clears it.
    EXPECT_FALSE(filter.GetItem(-1, item));
    EXPECT_EQ(item, "untouched");
    EXPECT_TRUE(filter.GetItem(1, item));
    EXPECT_EQ(item, "*.jpeg");
    EXPECT_FALSE(filter.GetItem(2, item));
    EXPECT_EQ(item, "");
}

TEST(FolderListing, ListsMatchesOncePatternAfterPattern)
{
    TempFolder temp;
    temp.Write("b.dcm", "");
    temp.Write("a.dcm", "");
    temp.Write("c.txt", "");
    Folder(temp.Text() + "sub").Create(false);

    FolderListing listing;
    // Results follow the order of the patterns and are sorted by name within each, so "c.txt"
    // comes first. The repeated "*.dcm" adds nothing.
    listing.List(Folder(temp.Text()), FileFilter("", "*.txt;*.dcm;*.dcm"), false);
    std::vector<FilePath> files;
    ASSERT_TRUE(listing.GetFiles(files));
    std::vector<std::string> names;
    for (const FilePath& file : files)
        names.push_back(file.GetNameAndExtension());
    EXPECT_EQ(names, (std::vector<std::string>{"c.txt", "a.dcm", "b.dcm"}));
    std::vector<Folder> folders;
    EXPECT_FALSE(listing.GetFolders(folders));

    listing.List(Folder(temp.Text()), "*", false);
    ASSERT_TRUE(listing.GetFolders(folders));
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].GetFullPath(), temp.Text() + "sub/");

    // With the last argument true the same folder gives three entries, two more than its one
    // subfolder.
    listing.List(Folder(temp.Text()), "*", true);
    listing.GetFolders(folders);
    EXPECT_EQ(folders.size(), 3u);

    listing.List(Folder(temp.Text() + "missing"), "*", false);
    EXPECT_FALSE(listing.GetFiles(files));
    listing.Clear();
    EXPECT_TRUE(listing.GetFolder().IsEmpty());
}

TEST(FolderListing, PatternsIgnoreLetterCaseAndNamesKeepTheirs)
{
    TempFolder temp;
    for (const char* name : {"IM0001.Dcm", "im0002.dcm", "IM0003.DCM", "notes.txt"})
        temp.Write(name, "");
    FolderListing listing;
    // Both patterns match all three files, yet each is listed once. Sorting does respect letter
    // case, which puts "IM0003.DCM" before "im0002.dcm".
    listing.List(Folder(temp.Text()), FileFilter("DICOM", "*.dcm;*.DCM"), false);
    std::vector<FilePath> files;
    ASSERT_TRUE(listing.GetFiles(files));
    std::vector<std::string> names;
    for (const FilePath& file : files)
        names.push_back(file.GetNameAndExtension());
    EXPECT_EQ(names, (std::vector<std::string>{"IM0001.Dcm", "IM0003.DCM", "im0002.dcm"}));
    listing.List(Folder(temp.Text()), "im000?.dCM", false);
    listing.GetFiles(files);
    EXPECT_EQ(files.size(), 3u);
}
