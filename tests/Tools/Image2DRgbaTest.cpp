/*
 * Checks how an RGBA image picks a file format from a name's extension, what it offers to a file
 * dialog and who owns its pixels. A counting subclass answers in place of the real format
 * operations, so the choice of format is tested without touching the disk, while other tests save
 * real files into a temporary folder. Browsing is answered either by a hook or by a queued
 * platform answer. Both outlast a single call, so the fixture clears them after each of its tests.
 */
#include "ImageFixtures.h"
#include "TempFolder.h"

#include "Platform/Testing.h"
#include "Tools/BrowseForFileName.h"
#include "Tools/Image2DRgba.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace Tessarin::Tools;

namespace {

// Counts the format operations that the dispatch reaches, without touching any file.
class CountingImage : public Image2DRgba {
public:
    // Keyed by operation name, with the quality appended for SaveJPEG. Looking up a missing key
    // through operator[] inserts it with 0, so the map must be cleared after such lookups before
    // empty() means anything.
    std::map<std::string, int> calls;

    bool LoadJPEG(const FilePath&) override { return Count("LoadJPEG"); }
    bool LoadPNG(const FilePath&) override { return Count("LoadPNG"); }
    bool LoadPBM(const FilePath&) override { return Count("LoadPBM"); }
    bool LoadTIFF(const FilePath&) override { return Count("LoadTIFF"); }
    bool SaveJPEG(const FilePath&, int quality) override { return Count("SaveJPEG" + std::to_string(quality)); }
    bool SavePNG(const FilePath&) override { return Count("SavePNG"); }
    bool SavePBM(const FilePath&) override { return Count("SavePBM"); }
    bool SaveTIFF(const FilePath&) override { return Count("SaveTIFF"); }

private:
    // Answers true each time, so a false from Load or Save comes from the dispatch itself.
    bool Count(const std::string& name)
    {
        ++calls[name];
        return true;
    }
};

// Red wraps beyond 255: at x = 8, y = 6 it is 326, stored as 70. Green stays in range while y is
// at most 6.
Image2DRgba MakeImage(int width, int height, unsigned char alpha = 255)
{
    Image2DRgba image;
    image.Allocate(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.GetRow(y)[x] = Image2DRgba::Pixel(uint8_t(x * 40 + y), uint8_t(200 - y * 30), uint8_t(x * y), alpha);
    return image;
}

class ImageDispatch : public testing::Test {
protected:
    void TearDown() override
    {
        // A test's hook may capture that test's locals by reference, so it must be gone before
        // another test browses.
        SetBrowseForFileNameHook(nullptr);
        Platform::Testing::ClearAnswers();
    }
    LumivaneTest::TempFolder m_folder;
};

}  // namespace

TEST_F(ImageDispatch, ExtensionsChooseTheFormatWhateverTheirCase)
{
    CountingImage image;
    for (const char* name : {"a.JPG", "b.Jpeg", "c.jpg"})
        EXPECT_TRUE(image.Load(FilePath(m_folder.File(name))));
    EXPECT_EQ(image.calls["LoadJPEG"], 3);
    EXPECT_TRUE(image.Load(FilePath(m_folder.File("d.PNG"))));
    EXPECT_TRUE(image.Load(FilePath(m_folder.File("e.pbm"))));
    EXPECT_TRUE(image.Load(FilePath(m_folder.File("f.tiff"))));
    EXPECT_TRUE(image.Save(FilePath(m_folder.File("g.Tif"))));
    EXPECT_TRUE(image.Save(FilePath(m_folder.File("h.jpeg"))));
    EXPECT_EQ(image.calls["LoadPNG"] + image.calls["LoadPBM"] + image.calls["LoadTIFF"], 3);
    EXPECT_EQ(image.calls["SaveTIFF"], 1);
    EXPECT_EQ(image.calls["SaveJPEG99"], 1);

    image.calls.clear();
    // "x.jpe" shows that the mere beginning of a known extension is not enough.
    for (const char* name : {"x.jpe", "noextension", "y.bmp"})
        EXPECT_FALSE(image.Load(FilePath(m_folder.File(name)))) << name;
    EXPECT_FALSE(image.Save(FilePath(m_folder.File("z.bmp"))));
    EXPECT_TRUE(image.calls.empty());
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.Path()));
}

TEST_F(ImageDispatch, SaveWritesJpegAtQuality99AndClampsQuality)
{
    Image2DRgba image = MakeImage(9, 7);
    // Each quality gets its own file, such as q150.jpg. The lambda returns a string, so it uses
    // EXPECT_TRUE: the ASSERT macros need a function returning void.
    auto saved = [&](int quality) {
        const std::string name = m_folder.File("q" + std::to_string(quality) + ".jpg");
        EXPECT_TRUE(image.SaveJPEG(FilePath(name), quality));
        return ImageFixtures::ReadBytes(name);
    };
    ASSERT_TRUE(image.Save(FilePath(m_folder.File("dispatched.jpeg"))));
    EXPECT_EQ(ImageFixtures::ReadBytes(m_folder.File("dispatched.jpeg")), saved(99));
    EXPECT_EQ(saved(150), saved(100));
    EXPECT_EQ(saved(-5), saved(0));
    // Guards the equalities above, which would also hold if the quality had no effect.
    EXPECT_NE(saved(100), saved(99));
}

TEST_F(ImageDispatch, FileFiltersReplaceTheListInOrder)
{
    Image2DRgba image;
    // Starts with one entry, so appending the four formats would give five instead of the expected
    // four.
    std::vector<FileFilter> filters{FileFilter("old", "*.old")};
    image.GetFileFilters(filters);
    ASSERT_EQ(filters.size(), 4u);
    EXPECT_EQ(filters[0].GetDescription(), "JPEG (*.jpg;*.jpeg)");
    EXPECT_EQ(filters[0].GetPatterns(), "*.jpg;*.jpeg");
    EXPECT_EQ(filters[1].GetDescription(), "Portable Network Graphics (*.png)");
    EXPECT_EQ(filters[2].GetDescription(), "Portable Bitmap (*.pbm)");
    EXPECT_EQ(filters[3].GetDescription(), "Tag Image File Format (*.tif;*.tiff)");
    EXPECT_EQ(filters[3].GetPatterns(), "*.tif;*.tiff");
    FileFilter all;
    image.GetImageFilesFilter(all);
    EXPECT_EQ(all.GetDescription(), "Image Files (*.jpg;*.jpeg;*.png;*.pbm;*.tif;*.tiff)");
    EXPECT_EQ(all.GetPatterns(), "*.jpg;*.jpeg;*.png;*.pbm;*.tif;*.tiff");
}

TEST_F(ImageDispatch, BrowseAndSaveOffersAllFilesAndSavesTheChoice)
{
    std::vector<FileFilter> offered;
    bool offeredOpen = true;
    // Plays a user who accepts: it notes what was offered, overwrites the path and returns true.
    auto recorder = [&](bool open, const std::vector<FileFilter>& filters, FilePath& path, const FilePath&, void*) {
        offered = filters;
        offeredOpen = open;
        path = FilePath(m_folder.File("chosen.png"));
        return true;
    };
    EXPECT_FALSE(SetBrowseForFileNameHook(recorder));
    Image2DRgba image = MakeImage(3, 2);
    FilePath path(m_folder.File("start.png"));
    ASSERT_TRUE(image.BrowseAndSave(path));
    EXPECT_FALSE(offeredOpen);
    ASSERT_EQ(offered.size(), 5u);
    EXPECT_EQ(offered[4].GetDescription(), "All Files (*.*)");
    EXPECT_EQ(offered[4].GetPatterns(), "*.*");
    EXPECT_EQ(path.GetFullPath(), m_folder.File("chosen.png"));
    EXPECT_TRUE(std::filesystem::exists(m_folder.File("chosen.png")));
}

TEST_F(ImageDispatch, PlatformDialogAnswersTheBrowse)
{
    Image2DRgba saved = MakeImage(4, 3);
    ASSERT_TRUE(saved.SavePNG(FilePath(m_folder.File("there.png"))));
    Image2DRgba image;
    FilePath path(m_folder.File("before.png"));
    // No hook is set in this test, so the browse reaches the platform's queued answers.
    Platform::Testing::QueueFileAnswer({m_folder.File("there.png")});
    ASSERT_TRUE(image.BrowseAndLoad(path));
    EXPECT_EQ(path.GetFullPath(), m_folder.File("there.png"));
    EXPECT_EQ(image.GetWidth(), 4);

    // A cancelled browse must return false, keep the caller's path and write no file.
    Platform::Testing::QueueCancelAnswer();
    FilePath kept(m_folder.File("kept.png"));
    EXPECT_FALSE(image.BrowseAndSave(kept));
    EXPECT_EQ(kept.GetFullPath(), m_folder.File("kept.png"));
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("kept.png")));
}

TEST(Image2DRgba, CopyOwnsItsPixelsAndAViewLeavesTheCallersBuffer)
{
    Image2DRgba source = MakeImage(3, 2);
    Image2DRgba copy(source);
    ASSERT_TRUE(copy.IsOwner());
    // The source holds (81, 170, 2, 255) here; shared pixels would change along with the copy.
    copy.GetRow(1)[2] = Image2DRgba::Pixel(1, 2, 3, 4);
    EXPECT_NE(source.GetRow(1)[2], copy.GetRow(1)[2]);

    std::vector<Image2DRgba::Pixel> buffer(6, Image2DRgba::Pixel(9, 9, 9, 9));
    {
        // The inner scope destroys the view before the buffer is read again. A view that freed its
        // data would release memory that the vector still owns.
        Image2DRgba view;
        view.SetData(buffer.data(), 3, 2);
        EXPECT_FALSE(view.IsOwner());
        EXPECT_EQ(view.GetSizeInBytes(), 24);
    }
    EXPECT_EQ(buffer[5], Image2DRgba::Pixel(9, 9, 9, 9));
}
