/*
 * Checks the image work behind a logo: an in-place smoothing filter, a blurred shadow, a generated
 * background tile and the choice of a picture from a list of sources. Smoothing is held against a
 * plain double-precision version written here, while the shadow and the tile are checked by size,
 * colour range and the relation between chosen pixels. The loading test writes good and damaged
 * files to a temporary folder and expects the index of the first one that loads.
 */
#include "Kelvora/UI/LogoDrawing.h"
#include "TempFolder.h"
#include "Tools/FilePath.h"
#include "Tools/Folder.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

using Tessarin::Tools::Array2D;
using Tessarin::Tools::Image2DRgba;

namespace {

// The four passes of one smoothing step written out by index over a copy in double precision.
std::vector<double> ReferenceSmooth(std::vector<double> v, int width, int height, int steps)
{
    // Rows lie one after another, so with a width of 13 the point (2, 1) is element 15.
    auto at = [&](int x, int y) -> double& { return v[size_t(y) * width + x]; };
    for (int s = 0; s < steps; ++s) {
        // This pass reads the right neighbour before that one is changed; the last column keeps
        // its value.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x <= width - 2; ++x)
                at(x, y) = 0.5 * at(x, y) + 0.5 * at(x + 1, y);
        // This pass reads the left neighbour after it has changed, so a value travels along the
        // whole row. For 0, 2, 4 the last element becomes 0.5 * 1 + 0.5 * 4 = 2.5; with the old
        // neighbour it would be 3. The direction of the loop is therefore part of the result.
        for (int y = 0; y < height; ++y)
            for (int x = 1; x <= width - 1; ++x)
                at(x, y) = 0.5 * at(x - 1, y) + 0.5 * at(x, y);
        // The same two passes down the columns; with a height of 1 neither loop runs.
        for (int y = 0; y <= height - 2; ++y)
            for (int x = 0; x < width; ++x)
                at(x, y) = 0.5 * at(x, y) + 0.5 * at(x, y + 1);
        for (int y = 1; y <= height - 1; ++y)
            for (int x = 0; x < width; ++x)
                at(x, y) = 0.5 * at(x, y - 1) + 0.5 * at(x, y);
    }
    return v;
}

// PNG stores its numbers with the highest byte first: 13 becomes 00 00 00 0D.
void AppendBigEndian(std::string& bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// A PNG signature, a well-formed header chunk claiming the size and the start of a data chunk that ends early: a
// reader gets as far as the size before anything fails.
std::string PngHeaderOnly(uint32_t width, uint32_t height)
{
    // The checksum covers the chunk's type and data but not its length, so these are gathered in a
    // string of their own. The data is 4 + 4 + 5 = 13 bytes, the length written below.
    std::string chunk = "IHDR";
    AppendBigEndian(chunk, width);
    AppendBigEndian(chunk, height);
    // The explicit count is needed because the literal contains zero bytes, at which a plain
    // conversion would stop.
    chunk += std::string("\x08\x06\x00\x00\x00", 5);
    std::string bytes = "\x89PNG\r\n\x1a\n";
    AppendBigEndian(bytes, 13);
    bytes += chunk;
    AppendBigEndian(bytes, static_cast<uint32_t>(
                               crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()))));
    // The chunk announces 64 bytes and only 8 follow, so the picture data cannot be complete.
    AppendBigEndian(bytes, 64);
    bytes += "IDAT";
    bytes += std::string(8, '\0');
    return bytes;
}

// ASSERT_TRUE needs a function that returns void; when it fails it leaves this helper, and the
// calling test goes on.
void WriteSolidPng(const std::string& path, int width, int height, Image2DRgba::Pixel colour)
{
    Image2DRgba picture;
    ASSERT_TRUE(picture.Allocate(width, height));
    picture.Fill(colour);
    ASSERT_TRUE(picture.Save(Tessarin::Tools::FilePath(path)));
}

TEST(LogoDrawing, SmoothingMatchesThePassesWrittenOut)
{
    // One step over a row: the first pass gives 0, 2, 4, the second 0, 1, 2.5; a single row has no column passes.
    Array2D<float> row;
    ASSERT_TRUE(row.Allocate(3, 1));
    row.GetRow(0)[0] = 0;
    row.GetRow(0)[1] = 0;
    row.GetRow(0)[2] = 4;
    Tessarin::Kelvora::SmoothInPlace(row, 1);
    EXPECT_FLOAT_EQ(row.GetRow(0)[0], 0.0f);
    EXPECT_FLOAT_EQ(row.GetRow(0)[1], 1.0f);
    EXPECT_FLOAT_EQ(row.GetRow(0)[2], 2.5f);

    // Unequal sides, so a mix-up of rows and columns shows in the result.
    const int width = 13;
    const int height = 9;
    // A fixed seed gives the same values on each run with the same C library.
    std::srand(7);
    std::vector<double> values(size_t(width) * height);
    Array2D<float> array;
    ASSERT_TRUE(array.Allocate(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Whole numbers from 0 to 255 are exact in float, so both versions start from equal
            // input and the tolerance below covers only rounding during the five steps.
            const float value = static_cast<float>(std::rand() % 256);
            array.GetRow(y)[x] = value;
            values[size_t(y) * width + x] = value;
        }
    Tessarin::Kelvora::SmoothInPlace(array, 5);
    const std::vector<double> expected = ReferenceSmooth(values, width, height, 5);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            EXPECT_NEAR(array.GetRow(y)[x], expected[size_t(y) * width + x], 1e-3) << x << ", " << y;
}

TEST(LogoDrawing, TheShadowIsBlackBlurredAlphaWithAMarginOnEverySide)
{
    Image2DRgba picture;
    ASSERT_TRUE(picture.Allocate(20, 10));
    // A strong red, so any colour carried over into the shadow would show.
    picture.Fill(Image2DRgba::Pixel(200, 30, 30, 255));
    Image2DRgba shadow;
    ASSERT_TRUE(Tessarin::Kelvora::BuildShadow(picture, 5, 5, shadow));
    // 20 + 5 + 5 = 30 across and 10 + 5 + 5 = 20 down.
    ASSERT_EQ(shadow.GetWidth(), 30);
    ASSERT_EQ(shadow.GetHeight(), 20);
    for (int y = 0; y < shadow.GetHeight(); ++y)
        for (int x = 0; x < shadow.GetWidth(); ++x) {
            const Image2DRgba::Pixel pixel = shadow.GetRow(y)[x];
            ASSERT_EQ(pixel.red + pixel.green + pixel.blue, 0) << x << ", " << y;
        }
    // The picture covers columns 5 to 24 and rows 5 to 14 of the shadow. (15, 10) lies well inside
    // it, (3, 10) two pixels left of its edge and (0, 0) in the far corner, so alpha has to fall
    // in that order.
    const int inside = shadow.GetRow(10)[15].alpha;
    EXPECT_GT(inside, 200);
    EXPECT_GT(shadow.GetRow(10)[3].alpha, 0) << "the blur reaches into the margin";
    EXPECT_LT(shadow.GetRow(10)[3].alpha, inside);
    EXPECT_LT(shadow.GetRow(0)[0].alpha, shadow.GetRow(10)[3].alpha);
}

TEST(LogoDrawing, TheTileIsOpaqueGroutAndTilesOfTheFourPairs)
{
    Image2DRgba tile;
    ASSERT_TRUE(Tessarin::Kelvora::GenerateBackgroundTile(tile));
    ASSERT_EQ(tile.GetWidth(), 200);
    ASSERT_EQ(tile.GetHeight(), 200);
    // ASSERT ends the test at the first bad pixel; EXPECT could report 40,000 of them.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(tile.GetRow(y)[x].alpha, 255);
    // Grout lies between its dark and its light colour, channel by channel.
    for (const auto& [x, y] : {std::pair{0, 0}, {1, 9}, {5, 1}, {190, 190}}) {
        const Image2DRgba::Pixel grout = tile.GetRow(y)[x];
        EXPECT_TRUE(grout.red >= 104 && grout.red <= 184) << x << ", " << y;
        EXPECT_TRUE(grout.green >= 95 && grout.green <= 178) << x << ", " << y;
        EXPECT_TRUE(grout.blue >= 93 && grout.blue <= 175) << x << ", " << y;
    }
    // Inside a cell every pixel comes from one pair: the darkest pair reaches below 160, the others stay above 200.
    const Image2DRgba::Pixel first = tile.GetRow(5)[5];
    // Which pair a cell gets is left open: the test asks only that each pixel from 2 to 9 falls on
    // the same side of 170 as (5, 5). The limit lies in the gap between 160 and 200.
    for (int y = 2; y < 10; ++y)
        for (int x = 2; x < 10; ++x)
            EXPECT_EQ(tile.GetRow(y)[x].red < 170, first.red < 170) << x << ", " << y;
}

TEST(LogoDrawing, ThePictureComesFromTheFirstSourceThatLoads)
{
    LumivaneTest::TempFolder folder;
    WriteSolidPng(folder.File("good.png"), 6, 4, Image2DRgba::Pixel(10, 200, 30, 255));
    WriteSolidPng(folder.File("second.png"), 3, 3, Image2DRgba::Pixel(1, 2, 3, 255));
    // At four bytes a pixel this size would need 1.6 billion bytes, claimed by a file of 49.
    const std::string header = PngHeaderOnly(20000, 20000);
    folder.Write("huge.png", header);
    // 20 bytes are the signature (8), the chunk length (4), its type (4) and the width (4), so the
    // file ends before the height.
    folder.Write("cut.png", header.substr(0, 20));
    folder.Write("text.jpg", "not a picture");
    const Tessarin::Tools::Folder where(folder.Text());

    Image2DRgba image;
    // No application runs, so a bundle entry gives nothing either.
    const std::vector<std::string> sources = {"//Resources/Images/splash.png", "missing.png", "cut.png", "huge.png",
                                              "text.jpg", "good.png", "second.png"};
    // Counting from 0, good.png is entry 5. The loadable second.png behind it has another size and
    // colour, so taking it by mistake would show.
    EXPECT_EQ(Tessarin::Kelvora::LoadFirstPicture(image, sources, where), 5);
    ASSERT_EQ(image.GetWidth(), 6);
    EXPECT_EQ(image.GetRow(3)[5], Image2DRgba::Pixel(10, 200, 30, 255));

    // The image still holds the 6 by 4 picture here, so a width of 0 afterwards proves that failed
    // sources clear it; -1 means that no source loaded.
    EXPECT_EQ(Tessarin::Kelvora::LoadFirstPicture(image, {"huge.png", "missing.png"}, where), -1);
    EXPECT_EQ(image.GetWidth(), 0) << "nothing is kept of a source that failed";
}

}  // namespace
