/*
 * Checks that LoadImageStackJPG turns a list of picture files into a stack of shorts, one slice
 * per file, holding the red channel. The tests write small pictures into a temporary folder, pass
 * their paths to the loader, and then look at slices, progress calls, result codes and messages.
 * The last test reads one picture through both this loader and the TIFF loader and compares the
 * two stacks pixel by pixel.
 */
#include "ImageFixtures.h"
#include "RecordingProgress.h"
#include "TempFolder.h"

#include "Tools/GrayScaleTiff.h"
#include "Tools/Image2DRgba.h"
#include "Tools/ImageStackJPG.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace Tessarin::Tools;
using Pixel = Image2DRgba::Pixel;

namespace {

// Gives the text of the last entry, or an empty string when the result carries none, so a
// comparison fails plainly instead of calling back() on an empty list.
std::string Message(const Tessarin::Type::Result& result)
{
    return result.GetMessageEntries().empty() ? std::string() : result.GetMessageEntries().back().second;
}

class JpegStack : public testing::Test {
protected:
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a path.
    FilePath Save(const std::string& name, int width, int height, Pixel colour)
    {
        Image2DRgba image;
        image.Allocate(width, height);
        image.Fill(colour);
        FilePath path(m_folder.File(name));
        EXPECT_TRUE(image.Save(path));
        return path;
    }

    // GoogleTest makes a new fixture object for each test, so tests share no files through this
    // folder.
    LumivaneTest::TempFolder m_folder;
};

}  // namespace

TEST_F(JpegStack, RedChannelFromEachFilesOwnReader)
{
    std::vector<FilePath> paths{Save("red.png", 3, 2, Pixel(255, 0, 0, 255)),
                                Save("green.png", 3, 2, Pixel(0, 255, 0, 255)),
                                Save("grey.jpg", 3, 2, Pixel(100, 100, 100, 255))};
    Array3DLarge<short> stack;
    RecordingProgress progress;
    ASSERT_TRUE(LoadImageStackJPG(paths, stack, &progress).IsTrue());
    ASSERT_EQ(stack.GetSize(), Point3D<int>(3, 2, 3));
    // Slices are indexed row first: [1][2] is the bottom right pixel of a picture 3 wide and 2
    // high.
    EXPECT_EQ(stack.GetSlice(0)[1][2], 255);
    EXPECT_EQ(stack.GetSlice(1)[0][0], 0);
    // JPEG is lossy, so the grey value may be off by up to 2; the PNG slices above must match
    // exactly.
    EXPECT_NEAR(stack.GetSlice(2)[1][1], 100, 2);
    EXPECT_EQ(progress.resets, std::vector<int32_t>{3});
    EXPECT_EQ(progress.texts, (std::vector<std::string>{"Loading image 1 of 3", "Loading image 2 of 3",
                                                        "Loading image 3 of 3", "Done loading image stack."}));

    // A stack that already has slices of the images' size keeps them.
    Array3DLarge<short> presized;
    ASSERT_TRUE(presized.Allocate(3, 2, 3));
    // Comparing this address after the load shows that the slice object itself was reused, not
    // replaced by one of equal size.
    Array2D<short>* first = &presized.GetSlice(0);
    ASSERT_TRUE(LoadImageStackJPG(paths, presized, nullptr).IsTrue());
    EXPECT_EQ(&presized.GetSlice(0), first);
    EXPECT_EQ(presized.GetSlice(0)[0][0], 255);
}

TEST_F(JpegStack, FailuresNameTheFile)
{
    // The first picture sets the size 3 by 2, and the second, one row taller, must be refused.
    std::vector<FilePath> paths{Save("a.png", 3, 2, Pixel(16, 0, 0, 255)), Save("b.png", 3, 3, Pixel(1, 0, 0, 255))};
    Array3DLarge<short> stack;
    Tessarin::Type::Result taller = LoadImageStackJPG(paths, stack, nullptr);
    EXPECT_FALSE(taller.IsTrue());
    EXPECT_EQ(taller.GetLastCode(), -3);
    EXPECT_EQ(Message(taller),
              "JPEG file has different size (3, 3) from previous (3, 2): " + paths[1].GetFullPath());
    EXPECT_NE(taller.GetDetails().find("[LoadImageStackJPG](-3)"), std::string::npos);
    // The slice read before the failure stays in the stack, with the first file's red value of 16.
    EXPECT_EQ(stack.GetSlice(0)[1][1], 16);

    Array3DLarge<short> other;
    FilePath missing(m_folder.File("missing.jpg"));
    EXPECT_EQ(Message(LoadImageStackJPG({missing}, other, nullptr)),
              "Could not load JPEG file: " + missing.GetFullPath());
    // One slice too few: the file beyond it is reported with the size the stack lacks.
    Array3DLarge<short> one;
    ASSERT_TRUE(one.Allocate(3, 2, 1));
    EXPECT_EQ(Message(LoadImageStackJPG({paths[0], paths[0]}, one, nullptr)),
              "JPEG file has different size (3, 2) from previous (0, 0): " + paths[0].GetFullPath());

    RecordingProgress progress;
    // An empty list is a failure with its own code, yet progress is still reset to 0 steps and
    // given the closing text.
    Tessarin::Type::Result empty = LoadImageStackJPG({}, other, &progress);
    EXPECT_FALSE(empty.IsTrue());
    EXPECT_EQ(empty.GetLastCode(), -1);
    EXPECT_EQ(progress.resets, std::vector<int32_t>{0});
    EXPECT_EQ(progress.texts, std::vector<std::string>{"Done loading image stack."});
}

// The same grey picture as a JPEG stack and as a TIFF stack: the two stacks agree within JPEG's loss, on the same
// 0 to 255 scale.
TEST_F(JpegStack, JpegSliceMatchesTheSamePictureAsTiff)
{
    Image2DRgba image;
    ASSERT_TRUE(image.Allocate(40, 24));
    for (int32_t y = 0; y < image.GetHeight(); ++y)
        for (int32_t x = 0; x < image.GetWidth(); ++x) {
            // The ramp is clamped because it passes 255 near the bottom right: x = 39, y = 23
            // gives 234 + 46 = 280. Without the clamp the cast would wrap that to 24.
            const auto grey = static_cast<unsigned char>(std::min(255, x * 6 + y * 2));
            image.GetRow(y)[x] = Pixel(grey, grey, grey, 255);
        }
    const FilePath jpeg(m_folder.File("slice.jpg"));
    const FilePath tiff(m_folder.File("slice.tif"));
    ASSERT_TRUE(image.SaveJPEG(jpeg, 100));
    ASSERT_TRUE(image.SaveTIFF(tiff));

    Array3DLarge<short> fromJpeg, fromTiff;
    ASSERT_TRUE(LoadImageStackJPG({jpeg}, fromJpeg, nullptr).IsTrue());
    // The vector is spelled out to pick the overload for a list of files; a bare {tiff} could also
    // initialise a single FilePath.
    ASSERT_TRUE(LoadGrayScaleTiff(std::vector<FilePath>{tiff}, fromTiff, nullptr).IsTrue());
    ASSERT_EQ(fromJpeg.GetSize(), fromTiff.GetSize());
    // Holds the largest difference over all pixels, so one bad pixel cannot be hidden by an
    // average.
    int worst = 0;
    for (int32_t y = 0; y < image.GetHeight(); ++y)
        for (int32_t x = 0; x < image.GetWidth(); ++x)
            worst = std::max(worst, std::abs(fromJpeg.GetSlice(0)[y][x] - fromTiff.GetSlice(0)[y][x]));
    EXPECT_LE(worst, 2);
    // The clamped corner must come back as 255, which also shows that the stack keeps the 0 to 255
    // scale and has no sign wrap in its shorts.
    EXPECT_EQ(fromTiff.GetSlice(0)[23][39], 255);
}
