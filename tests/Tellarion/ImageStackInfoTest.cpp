/*
 * Checks how an image-stack description is written to text and read back, and which texts the
 * reader refuses. The round trip moves the written file to another folder to show that image names
 * are kept relative to it. The refusal cases overwrite one small file again and again and read it
 * into an object that already holds data, which separates failures that empty the file list from
 * those that leave the object alone.
 */
#include "TempFolder.h"

#include "Tellarion/ImageStackInfo.h"

#include <gtest/gtest.h>

#include <filesystem>

using Tessarin::Tellarion::ImageStackInfo;
using Tessarin::Tools::FilePath;

namespace {

ImageStackInfo Stack(const std::string& folder)
{
    ImageStackInfo info;
    info.SetSpacing({0.5f, 0.5f, 1.25f});
    info.SetUnits("mm");
    info.SetFiles({FilePath(folder + "a001.tif"), FilePath(folder + "a002.tif")});
    return info;
}

}  // namespace

TEST(ImageStackInfo, WritesAndReadsBesideItsImages)
{
    LumivaneTest::TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "Stack");
    std::filesystem::create_directories(folder.Path() / "Copy");
    FilePath path(folder.File("Stack/stack.txt"));
    ASSERT_TRUE(Stack(folder.File("Stack/")).Write(path));
    // Write changes the caller's path: it went in as stack.txt and now names the file really
    // written.
    EXPECT_EQ(path.GetNameAndExtension(), "stack.isi");
    EXPECT_EQ(folder.Read("Stack/stack.isi"), "1\r\n0.500000 0.500000 1.250000\r\nmm\r\n2\r\na001.tif\r\na002.tif\r\n");

    // The names must come back under Copy, the folder the file is read from, and not under Stack,
    // where it was written. No image exists in either folder, so neither writing nor reading
    // depends on the images being there.
    std::filesystem::copy_file(folder.Path() / "Stack/stack.isi", folder.Path() / "Copy/stack.isi");
    ImageStackInfo read;
    ASSERT_TRUE(read.Read(FilePath(folder.File("Copy/stack.isi"))));
    EXPECT_EQ(read.GetSpacing().z, 1.25f);
    EXPECT_EQ(read.GetUnits(), "mm");
    ASSERT_EQ(read.GetFiles().size(), 2u);
    EXPECT_EQ(read.GetFiles()[0].GetFullPath(), folder.File("Copy/a001.tif"));
    EXPECT_EQ(read.GetFiles()[1].GetFullPath(), folder.File("Copy/a002.tif"));

    ImageStackInfo empty;
    FilePath nothing(folder.File("none.txt"));
    EXPECT_FALSE(empty.Write(nothing));
    // Looks for the .isi name, since that is where a write to none.txt would have ended up.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "none.isi"));
}

TEST(ImageStackInfo, RefusesWhatItCannotTrust)
{
    LumivaneTest::TempFolder folder;
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        // The number of files held after the read. A refused text must leave 0, not the two files
        // the object started with.
        size_t files;
    } cases[] = {
        {"empty units", "1\r\n1 1 1\r\n\r\n1\r\nx.tif\r\n", true, 1},
        {"no line feed at the end", "1\r\n1 1 1\r\nmm\r\n2\r\na.tif\r\nb.tif", false, 0},
        {"fewer names than counted", "1\r\n1 1 1\r\nmm\r\n3\r\na.tif\r\n", false, 0},
        {"negative count", "1\r\n1 1 1\r\nmm\r\n-5\r\n", false, 0},
        {"huge count", "1\r\n1 1 1\r\nmm\r\n2000000000\r\na.tif\r\n", false, 0},
        {"parent folder", "1\r\n1 1 1\r\nmm\r\n2\r\na.tif\r\n../secret.tif\r\n", false, 0},
        {"parent inside", "1\r\n1 1 1\r\nmm\r\n1\r\nsub/../../x.tif\r\n", false, 0},
        {"backslash parent", "1\r\n1 1 1\r\nmm\r\n1\r\n..\\x.tif\r\n", false, 0},
        {"absolute", "1\r\n1 1 1\r\nmm\r\n1\r\n/etc/passwd\r\n", false, 0},
        {"drive", "1\r\n1 1 1\r\nmm\r\n1\r\nC:\\x.tif\r\n", false, 0},
        {"sub-folder", "1\r\n1 1 1\r\nmm\r\n1\r\nsub/x.tif\r\n", true, 1},
        {"dots in a name", "1\r\n1 1 1\r\nmm\r\n1\r\na..b.tif\r\n", true, 1},
    };
    for (const Case& c : cases) {
        folder.Write("s.isi", c.text);
        // Refilled for each case, so an empty list afterwards is the work of Read.
        ImageStackInfo info = Stack("/old/");
        EXPECT_EQ(info.Read(FilePath(folder.File("s.isi"))), c.ok) << c.name;
        EXPECT_EQ(info.GetFiles().size(), c.files) << c.name;
    }

    // A name that can be no file of the folder fails the read, saying which line holds it.
    const struct {
        // Kept as a std::string with an explicit length, so the name with the NUL keeps all 7
        // characters. A plain C string would end after the first one.
        std::string name;
        const char* error;
    } names[] = {
        {std::string(300, 'n') + ".tif", "Line 6: the file name is longer than a path can be."},
        {std::string("a\0b.tif", 7), "Line 6: the file name holds a NUL character."},
        {"../b.tif", "Line 6: the file name leads outside the folder of the stack."},
    };
    for (const auto& c : names) {
        folder.Write("n.isi", "1\r\n1 1 1\r\nmm\r\n2\r\na.tif\r\n" + c.name + "\r\n");
        ImageStackInfo named;
        EXPECT_FALSE(named.Read(FilePath(folder.File("n.isi")))) << c.error;
        EXPECT_TRUE(named.GetFiles().empty()) << c.error;
        EXPECT_EQ(named.GetReadError(), c.error);
    }

    // A first line of 2 is refused before anything is stored: units and files stay as they were,
    // unlike in the cases above, where the file list is emptied. A missing file leaves the object
    // alone in the same way.
    folder.Write("v2.isi", "2\r\n9 9 9\r\ncm\r\n1\r\nx.tif\r\n");
    ImageStackInfo info = Stack("/old/");
    EXPECT_FALSE(info.Read(FilePath(folder.File("v2.isi"))));
    EXPECT_EQ(info.GetUnits(), "mm");
    EXPECT_EQ(info.GetFiles().size(), 2u) << "left unchanged";
    EXPECT_FALSE(info.Read(FilePath(folder.File("missing.isi"))));
    EXPECT_EQ(info.GetFiles().size(), 2u);
}
