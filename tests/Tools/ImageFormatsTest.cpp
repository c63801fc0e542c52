/*
 * Runs the image class's JPEG, PNG, PBM and TIFF readers and writers against real files in a
 * temporary folder. Most files come from the fixture writers or are bytes spelled out in the test;
 * the loaded pixels, or the bytes of a saved file, are then compared with worked-out values. What
 * a failed load leaves behind differs by format, and the tests pin it down: a refused PNG keeps
 * the old picture, while a JPEG or PBM that fails late keeps its new size. Pixel limits are
 * process or thread state, so each test that changes one puts it back.
 */
#include "ChildPeakMemory.h"
#include "ImageFixtures.h"
#include "TempFolder.h"

#include "Tools/ImagePixelLimit.h"
#include "Tools/Image2DRgba.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <thread>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

using namespace Tessarin::Tools;
using namespace ImageFixtures;
using Pixel = Image2DRgba::Pixel;

namespace {

// Path serves the image class, which takes a FilePath, and Name the fixture helpers, which take a
// string. Both lead to the same file for the same name.
class ImageFiles : public testing::Test {
protected:
    FilePath Path(const std::string& name) const { return FilePath(m_folder.File(name)); }
    std::string Name(const std::string& name) const { return m_folder.File(name); }

    LumivaneTest::TempFolder m_folder;
};

// Colours differ by position, so swapped rows or columns show up. Values wrap at 256: red at x =
// 39, y = 29 is 302, stored as 46. Green falls by 5 per row, which the JPEG test uses to work out
// a pixel.
Image2DRgba Gradient(int width, int height, unsigned char alpha)
{
    Image2DRgba image;
    image.Allocate(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.GetRow(y)[x] = Pixel(uint8_t(x * 7 + y), uint8_t(255 - y * 5), uint8_t((x * y) & 0xFF), alpha);
    return image;
}

bool SamePixels(const Image2DRgba& a, const Image2DRgba& b)
{
    // Sizes are compared first, since the loop takes its bounds from the first image and would
    // otherwise read outside a smaller second one.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.GetRow(y)[x] != b.GetRow(y)[x])
                return false;
    return true;
}

}  // namespace

// JPEG

TEST_F(ImageFiles, JpegGreyAndColourLoadOpaqueWithTheTopRowFirst)
{
    WriteJpeg(Name("grey.jpg"), 8, 8, 1, JCS_GRAYSCALE, std::vector<uint8_t>(64, 120), 100);
    Image2DRgba image;
    ASSERT_TRUE(image.LoadJPEG(Path("grey.jpg")));
    const Pixel grey = image.GetRow(3)[5];
    EXPECT_EQ(grey.red, grey.green);
    EXPECT_EQ(grey.red, grey.blue);
    EXPECT_NEAR(grey.red, 120, 1);
    EXPECT_EQ(grey.alpha, 255);

    // A light top row over a dark bottom row (brightness is not subsampled, colour is).
    std::vector<uint8_t> rgb = {250, 240, 230, 250, 240, 230, 250, 240, 230, 10, 20, 30, 10, 20, 30, 10, 20, 30};
    WriteJpeg(Name("colour.jpg"), 3, 2, 3, JCS_RGB, rgb, 100);
    ASSERT_TRUE(image.Load(Path("colour.jpg")));
    ASSERT_EQ(image.GetWidth(), 3);
    ASSERT_EQ(image.GetHeight(), 2);
    // Green is 240 in the top row and 20 in the bottom one. The wide margins allow for JPEG loss
    // but still catch rows loaded upside down.
    EXPECT_GT(image.GetRow(0)[1].green, 200);
    EXPECT_LT(image.GetRow(1)[1].green, 60);
    EXPECT_EQ(image.GetRow(1)[2].alpha, 255);
}

TEST_F(ImageFiles, JpegDropsAlphaOnSave)
{
    // Both pictures have the same colours and differ in alpha alone. Equal files show that alpha
    // neither gets stored nor darkens the colours on the way.
    ASSERT_TRUE(Gradient(16, 9, 0).SaveJPEG(Path("clear.jpg"), 90));
    ASSERT_TRUE(Gradient(16, 9, 255).SaveJPEG(Path("opaque.jpg"), 90));
    EXPECT_EQ(ReadBytes(Name("clear.jpg")), ReadBytes(Name("opaque.jpg")));
    Image2DRgba image;
    ASSERT_TRUE(image.LoadJPEG(Path("clear.jpg")));
    EXPECT_EQ(image.GetRow(8)[15].alpha, 255);
    // Green at row 8 is 255 - 8 * 5 = 215; the tolerance of 12 covers the loss at quality 90.
    EXPECT_NEAR(image.GetRow(8)[15].green, 255 - 40, 12);
}

TEST_F(ImageFiles, JpegCmykAndDamagedFilesAnswerFalse)
{
    WriteJpeg(Name("cmyk.jpg"), 4, 4, 4, JCS_CMYK, std::vector<uint8_t>(64, 80));
    Image2DRgba image;
    EXPECT_FALSE(image.LoadJPEG(Path("cmyk.jpg")));

    WriteBytes(Name("text.jpg"), "not a JPEG at all");
    EXPECT_FALSE(image.LoadJPEG(Path("text.jpg")));
    // Noise compresses badly, so the coded data is long enough to lose its last 500 bytes and
    // still begin properly.
    std::vector<uint8_t> noise(64 * 64 * 3);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = uint8_t((i * 2654435761u) >> 13);
    WriteJpeg(Name("good.jpg"), 64, 64, 3, JCS_RGB, noise);
    const std::string good = ReadBytes(Name("good.jpg"));
    // Twenty bytes hold the start marker and the JFIF segment, so the size of the picture is never
    // reached.
    WriteBytes(Name("header.jpg"), good.substr(0, 20));
    EXPECT_FALSE(image.LoadJPEG(Path("header.jpg")));
    EXPECT_FALSE(image.LoadJPEG(Path("missing.jpg")));
    // Cut inside the entropy-coded data: the library completes the picture and warns.
    WriteBytes(Name("cut.jpg"), good.substr(0, good.size() - 500));
    EXPECT_TRUE(image.LoadJPEG(Path("cut.jpg")));
    EXPECT_EQ(image.GetWidth(), 64);
}

TEST_F(ImageFiles, ALargePictureThatFailsToDecodeIsLeftCleared)
{
    // Large pictures are decoded into memory that is not cleared first; a bright one freed before leaves its
    // pixels in memory that the next may be given.
    constexpr int kWidth = 1024, kHeight = 512;
    // Twice the width and twice the height at 3 components make kWidth * kHeight * 12 samples.
    WriteJpeg(Name("bright.jpg"), 2 * kWidth, 2 * kHeight, 3, JCS_RGB,
              std::vector<uint8_t>(size_t(kWidth) * kHeight * 12, 240));
    WriteJpeg(Name("cmyk.jpg"), kWidth, kHeight, 4, JCS_CMYK, std::vector<uint8_t>(size_t(kWidth) * kHeight * 4, 80));
    // Twice, and larger than the picture that fails: the allocator then keeps the memory of the second and hands
    // it out again rather than fresh pages from the system.
    for (int i = 0; i < 2; ++i) {
        Image2DRgba bright;
        ASSERT_TRUE(bright.LoadJPEG(Path("bright.jpg")));
        EXPECT_NEAR(bright.GetRow(kHeight)[kWidth].red, 240, 2);
    }
    Image2DRgba image;
    EXPECT_FALSE(image.LoadJPEG(Path("cmyk.jpg")));
    // The size was already taken from the header when decoding failed, so the picture keeps 1024
    // by 512 and its pixels must all be default ones.
    ASSERT_EQ(image.GetWidth(), kWidth);
    ASSERT_EQ(image.GetHeight(), kHeight);
    // ASSERT_EQ stops at the first wrong pixel; EXPECT_EQ could report more than half a million.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(image.GetRow(y)[x], Pixel()) << x << ", " << y;
}

TEST_F(ImageFiles, JpegSizeBeyondThePixelLimitIsRefusedBeforeAllocating)
{
    WriteJpeg(Name("wide.jpg"), 64, 32, 1, JCS_GRAYSCALE, std::vector<uint8_t>(64 * 32, 10));
    // The picture has 2048 pixels. A limit of 2047 refuses it and 2048 lets it through, so the
    // limit itself is still allowed.
    const int64_t previous = SetImagePixelLimit(64 * 32 - 1);
    Image2DRgba image;
    // The checks up to the restore are EXPECT ones on purpose of order: an ASSERT that failed
    // would return early and leave the lowered limit to later tests.
    EXPECT_FALSE(image.LoadJPEG(Path("wide.jpg")));
    EXPECT_EQ(image.GetWidth(), 0);
    SetImagePixelLimit(64 * 32);
    EXPECT_TRUE(image.LoadJPEG(Path("wide.jpg")));
    SetImagePixelLimit(previous);
    Image2DRgba empty;
    EXPECT_FALSE(empty.SaveJPEG(Path("empty.jpg"), 90));
}

TEST_F(ImageFiles, AThreadsOwnLimitOnlyLowersItsOwnReadsWhileItLives)
{
    WriteJpeg(Name("small.jpg"), 64, 32, 1, JCS_GRAYSCALE, std::vector<uint8_t>(64 * 32, 10));
    Image2DRgba image;
    {
        const ThreadImagePixelLimit limit(64 * 32 - 1);
        EXPECT_FALSE(image.LoadJPEG(Path("small.jpg")));
        // Another thread reads under the shared limit.
        bool elsewhere = false;
        // The temporary thread is joined within the statement, so the flag is written before it is
        // read and the captured references stay valid.
        std::thread([&] { elsewhere = Image2DRgba().LoadJPEG(Path("small.jpg")); }).join();
        EXPECT_TRUE(elsewhere);
        // A nested scope never raises the limit.
        const ThreadImagePixelLimit higher(int64_t(1) << 40);
        // The inner scope asks for 2 to the power of 40, yet the outer 2047 still holds.
        EXPECT_FALSE(image.LoadJPEG(Path("small.jpg")));
    }
    // Both scopes have ended, so the same thread reads under the shared limit again.
    EXPECT_TRUE(image.LoadJPEG(Path("small.jpg")));
}

// PNG

TEST_F(ImageFiles, PngPackedGreyAndPaletteRows)
{
    Image2DRgba image;
    // 0x80 is 1000 0000 in binary: the first pixel is white and the other seven are black.
    PngFixture oneBit{8, 1, 1, PNG_COLOR_TYPE_GRAY, false, {{0x80}}, {}, {}};
    WritePng(Name("1.png"), oneBit);
    ASSERT_TRUE(image.LoadPNG(Path("1.png")));
    EXPECT_EQ(image.GetRow(0)[0], Pixel(255, 255, 255, 255));
    for (int x = 1; x < 8; ++x)
        EXPECT_EQ(image.GetRow(0)[x], Pixel(0, 0, 0, 255));

    // 0x1B is 00 01 10 11 in binary, so the four pixels are 0, 1, 2 and 3. Each step is worth 255
    // / 3 = 85.
    PngFixture twoBit{4, 1, 2, PNG_COLOR_TYPE_GRAY, false, {{0x1B}}, {}, {}};
    WritePng(Name("2.png"), twoBit);
    ASSERT_TRUE(image.LoadPNG(Path("2.png")));
    const uint8_t levels[] = {0, 85, 170, 255};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(image.GetRow(0)[x], Pixel(levels[x], levels[x], levels[x], 255));

    // Entries 2 and 1, a transparency chunk that is ignored, and index 5 past the three entries.
    PngFixture palette{3, 1, 4, PNG_COLOR_TYPE_PALETTE, false, {{0x21, 0x50}}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 0, 0}};
    WritePng(Name("4.png"), palette);
    ASSERT_TRUE(image.LoadPNG(Path("4.png")));
    // Each index takes half a byte, high half first: 0x21 gives 2 and 1, 0x50 gives 5 and an
    // unused half. Entry 2 is the third triple, 7, 8, 9. An index past the palette must load as
    // opaque black.
    EXPECT_EQ(image.GetRow(0)[0], Pixel(7, 8, 9, 255));
    EXPECT_EQ(image.GetRow(0)[1], Pixel(4, 5, 6, 255));
    EXPECT_EQ(image.GetRow(0)[2], Pixel(0, 0, 0, 255));
}

TEST_F(ImageFiles, PngByteDepthColourTypes)
{
    Image2DRgba image;
    WritePng(Name("ga.png"), PngFixture{1, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, false, {{100, 7}}, {}, {}});
    ASSERT_TRUE(image.LoadPNG(Path("ga.png")));
    EXPECT_EQ(image.GetRow(0)[0], Pixel(100, 100, 100, 7));
    WritePng(Name("rgb.png"), PngFixture{2, 1, 8, PNG_COLOR_TYPE_RGB, false, {{1, 2, 3, 4, 5, 6}}, {}, {}});
    ASSERT_TRUE(image.LoadPNG(Path("rgb.png")));
    EXPECT_EQ(image.GetRow(0)[1], Pixel(4, 5, 6, 255));
    WritePng(Name("pal.png"), PngFixture{2, 1, 8, PNG_COLOR_TYPE_PALETTE, false, {{1, 0}}, {10, 20, 30, 40, 50, 60}, {}});
    ASSERT_TRUE(image.LoadPNG(Path("pal.png")));
    EXPECT_EQ(image.GetRow(0)[0], Pixel(40, 50, 60, 255));

    // Starts with a picture in place, to show that a refused 16-bit file leaves its size alone.
    Image2DRgba kept = Gradient(5, 4, 255);
    WritePng(Name("16.png"), PngFixture{1, 1, 16, PNG_COLOR_TYPE_RGB, false, {{1, 2, 3, 4, 5, 6}}, {}, {}});
    EXPECT_FALSE(kept.LoadPNG(Path("16.png")));
    EXPECT_EQ(kept.GetWidth(), 5);
    EXPECT_EQ(kept.GetHeight(), 4);
}

TEST_F(ImageFiles, PngInterlacedEqualsItsTwinAndSavingKeepsEveryByte)
{
    // Neither 11 nor 9 is a multiple of 8, so the 8 by 8 interlace pattern is cut off at the right
    // and bottom edges.
    PngFixture plain{11, 9, 8, PNG_COLOR_TYPE_RGB, false, {}, {}, {}};
    for (int y = 0; y < 9; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < 11; ++x)
            row.insert(row.end(), {uint8_t(x * 20), uint8_t(y * 25), uint8_t(x ^ y)});
        plain.rows.push_back(row);
    }
    // The rows stay in normal order; libpng rearranges them while writing, so both files hold the
    // same picture.
    PngFixture interlaced = plain;
    interlaced.interlaced = true;
    WritePng(Name("plain.png"), plain);
    WritePng(Name("adam7.png"), interlaced);
    Image2DRgba a, b;
    ASSERT_TRUE(a.LoadPNG(Path("plain.png")));
    ASSERT_TRUE(b.LoadPNG(Path("adam7.png")));
    EXPECT_TRUE(SamePixels(a, b));

    // With alpha 0 nearly everywhere, the comparison also shows that colours under fully
    // transparent pixels are kept.
    Image2DRgba source = Gradient(13, 6, 0);
    source.GetRow(2)[3].alpha = 77;
    ASSERT_TRUE(source.Save(Path("saved.png")));
    Image2DRgba back;
    ASSERT_TRUE(back.Load(Path("saved.png")));
    EXPECT_TRUE(SamePixels(source, back));
    // The exact list also rules out additional chunks such as text, time or gamma.
    EXPECT_EQ(PngChunks(Name("saved.png")), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
}

TEST_F(ImageFiles, PngDamagedAndHostileFilesLeaveTheImage)
{
    Image2DRgba image = Gradient(3, 3, 255);
    // The copy has its own pixels, so it still shows the starting state if a failing load writes
    // into the image.
    const Image2DRgba before = image;
    WriteBytes(Name("sig.png"), "\x89PNX\r\n\x1a\n0000000000000");
    EXPECT_FALSE(image.LoadPNG(Path("sig.png")));
    WriteBytes(Name("short.png"), "\x89PN");
    EXPECT_FALSE(image.LoadPNG(Path("short.png")));
    Gradient(40, 30, 255).SavePNG(Path("good.png"));
    std::string good = ReadBytes(Name("good.png"));
    WriteBytes(Name("cut.png"), good.substr(0, good.size() / 2));
    EXPECT_FALSE(image.LoadPNG(Path("cut.png")));
    std::string flipped = good;
    // Changes one byte and keeps the length, so this file fails on its content and not for being
    // short.
    flipped[good.size() / 2] ^= 0x5A;
    WriteBytes(Name("crc.png"), flipped);
    EXPECT_FALSE(image.LoadPNG(Path("crc.png")));
    EXPECT_TRUE(SamePixels(image, before));

    // The intact file has 1200 pixels, one more than this limit, so the limit alone is what
    // refuses it.
    const int64_t previous = SetImagePixelLimit(40 * 30 - 1);
    EXPECT_FALSE(image.LoadPNG(Path("good.png")));
    SetImagePixelLimit(previous);
    EXPECT_TRUE(SamePixels(image, before));
    Image2DRgba empty;
    EXPECT_FALSE(empty.SavePNG(Path("empty.png")));
}

// PBM

TEST_F(ImageFiles, PbmSaveWritesTheExactHeaderAndReadsBack)
{
    Image2DRgba image;
    image.Allocate(2, 1);
    image.GetRow(0)[0] = Pixel(1, 2, 3, 0);
    image.GetRow(0)[1] = Pixel(4, 5, 6, 99);
    ASSERT_TRUE(image.Save(Path("two.pbm")));
    const std::string bytes = ReadBytes(Name("two.pbm"));
    // The header takes 47 bytes and the two pixels 3 each. Alpha has no place in the file, which
    // is why 0 and 99 both come back as 255.
    EXPECT_EQ(bytes.size(), 53u);
    EXPECT_EQ(bytes, std::string("P6\n# Created by Quorvalen Tessarin(TM)\n2 1 255\n\x01\x02\x03\x04\x05\x06"));
    Image2DRgba back;
    ASSERT_TRUE(back.LoadPBM(Path("two.pbm")));
    EXPECT_EQ(back.GetRow(0)[0], Pixel(1, 2, 3, 255));
    EXPECT_EQ(back.GetRow(0)[1], Pixel(4, 5, 6, 255));
}

TEST_F(ImageFiles, PbmHeaderForms)
{
    // 24 letters make 8 pixels, enough for the largest accepted case, 4 by 2. A refused case thus
    // fails on its header and not for lack of data.
    const std::string pixels = "abcdefghijklmnopqrstuvwx";
    // One header, whether it loads, and the size the image then has; 0 by 0 stands for an image
    // left empty.
    struct Case {
        const char* header;
        bool loads;
        int width;
        int height;
    } cases[] = {
        {"p6\n2 1 255\n", true, 2, 1},
        {"P6\r\n# one\n# two\n2 1\n255\n", true, 2, 1},
        {"P6\n4 2 65535\n", true, 4, 2},
        {"P6\nfour 2 255\n", false, 0, 0},
        {"P3\n2 1 255\n", false, 0, 0},
        {"P6 2 1 255\n", false, 0, 0},
        {"P6\n99999999999 1 255\n", false, 0, 0},
        {"P6\n2 -1 255\n", false, 0, 0},
        {"P6\n2 0 255\n", false, 0, 0},
        {"P6\n", false, 0, 0},
    };
    for (const Case& c : cases) {
        WriteBytes(Name("h.pbm"), std::string(c.header) + pixels);
        // A new image for each case, so that no size is carried over from the case before.
        Image2DRgba image;
        EXPECT_EQ(image.LoadPBM(Path("h.pbm")), c.loads) << c.header;
        EXPECT_EQ(image.GetWidth(), c.width) << c.header;
        EXPECT_EQ(image.GetHeight(), c.height) << c.header;
    }
    WriteBytes(Name("m.pbm"), "P6\n4 2 65535\n" + pixels);
    Image2DRgba image;
    ASSERT_TRUE(image.LoadPBM(Path("m.pbm")));
    // Samples are read as single bytes even under a stated maximum of 65535. Row 1, column 3 is
    // pixel 7, which starts at letter 21, counted from 0: 'v'.
    EXPECT_EQ(image.GetRow(1)[3], Pixel('v', 'w', 'x', 255));
}

TEST_F(ImageFiles, PbmShortFileKeepsThePixelsRead)
{
    // Four pixels need 12 bytes and 7 are there: two whole pixels and one byte of the third. The
    // load answers false but keeps the size and the pixels already read.
    WriteBytes(Name("short.pbm"), "P6\n2 2 255\nabcdefg");
    Image2DRgba image;
    EXPECT_FALSE(image.LoadPBM(Path("short.pbm")));
    ASSERT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetRow(0)[1], Pixel('d', 'e', 'f', 255));
    EXPECT_FALSE(image.LoadPBM(Path("absent.pbm")));

    // The header claims 4,000,000,000,000 pixels over three bytes of data.
    WriteBytes(Name("huge.pbm"), "P6\n2000000 2000000 255\nabc");
    EXPECT_FALSE(image.LoadPBM(Path("huge.pbm")));
}

// A header of no pixels once made a row of its whole width, and answered true.
TEST_F(ImageFiles, PbmHeaderOfNoRowsIsRefusedWithoutMakingItsRow)
{
    // At 3 bytes a pixel, one row of this width would take about 6 GB although the picture has no
    // rows.
    WriteBytes(Name("flat.pbm"), "P6\n2147483647 0 255\n");
    const int64_t bound = int64_t(64) << 20;
    // The load runs in a child process, so its memory growth is measured apart from that of the
    // test program.
    const LumivaneTest::ChildPeak peak =
        LumivaneTest::MeasureInChild([&] { return Image2DRgba().LoadPBM(Path("flat.pbm")); }, bound);
    // Checked first, because without an answer from the child the value of peak.answer means
    // nothing.
    ASSERT_TRUE(peak.answered) << peak.peakGrowth;
    EXPECT_FALSE(peak.answer);
    EXPECT_LT(peak.peakGrowth, bound);
    EXPECT_LT(peak.addressGrowth, bound);
}

// TIFF

TEST_F(ImageFiles, TiffLoadsTheFirstPageTopRowFirst)
{
    // The top row is red and the bottom row blue, which tells a flipped picture from a correct
    // one.
    TiffPage page{2, 2, 3, 8, 1, PHOTOMETRIC_RGB, 0, 0, 0, 1, {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255}};
    TiffPage second = page;
    // The later pages are filled with 9, so loading any page but the first would give other
    // pixels.
    second.bytes = std::vector<uint8_t>(12, 9);
    WriteTiff(Name("pages.tif"), {page, second, second});
    Image2DRgba image;
    ASSERT_TRUE(image.Load(Path("pages.tif")));
    ASSERT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetRow(0)[1], Pixel(255, 0, 0, 255));
    EXPECT_EQ(image.GetRow(1)[0], Pixel(0, 0, 255, 255));

    WriteTiff(Name("grey16.tif"), {TiffPage{2, 2, 1, 16, 1, PHOTOMETRIC_MINISBLACK, 0, 0, 0, 1, std::vector<uint8_t>(8, 1)}});
    EXPECT_FALSE(image.LoadTIFF(Path("grey16.tif")));
    EXPECT_FALSE(image.LoadTIFF(Path("none.tif")));
    WriteBytes(Name("text.tif"), "II*\0garbage");
    EXPECT_FALSE(image.LoadTIFF(Path("text.tif")));
}

// A little-endian TIFF of one directory of the given entries (tag, type 3 short or 4 long, one value each), then
// the given bytes, to which a StripOffsets entry of value 0 is pointed.
std::string BareTiff(std::vector<std::array<uint32_t, 3>> entries, const std::string& data)
{
    // TIFF wants the entries in ascending tag order; the tag is the first element of each array,
    // so it decides the sort.
    std::sort(entries.begin(), entries.end());
    // Header, entry count, 12 bytes per entry and the offset of the next directory. Nine entries
    // put the data at 8 + 2 + 108 + 4 = 122.
    const uint32_t dataOffset = uint32_t(8 + 2 + 12 * entries.size() + 4);
    // The length is given because the header contains zero bytes. Its last four say that the
    // directory starts at 8.
    std::string bytes("II*\0\x08\0\0\0", 8);
    auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes += char((value >> (8 * i)) & 0xFF);
    };
    put(uint32_t(entries.size()), 2);
    for (const auto& [tag, type, value] : entries) {
        put(tag, 2);
        put(type, 2);
        put(1, 4);
        // The value field has four bytes for either type. In little-endian order a short lands in
        // the first two, where a reader looks for it.
        put(tag == TIFFTAG_STRIPOFFSETS && value == 0 ? dataOffset : value, 4);
    }
    // A next-directory offset of 0 ends the chain.
    put(0, 4);
    return bytes + data;
}

// The directory's claims are held to what an RGBA picture can use before the library sizes its buffers: 1600
// samples a pixel once made it fill a strip of gigabytes from a few bytes of deflated zeros.
TEST_F(ImageFiles, TiffOfImpossibleSamplesPerPixelIsRefusedBeforeReading)
{
    const std::string deflatedZeros("\x78\x9C\x63\x60\x18\x05\xA3\x60\x14\x0C\x77\x00\x00\x03\xE8\x00\x01", 17);
    // One strip holds all 40 rows: 64016 * 1600 * 40 is about 4.1 GB of samples. The picture
    // itself has just 2,560,640 pixels, so its size alone does not give the file away.
    WriteBytes(Name("samples.tif"),
               BareTiff({{TIFFTAG_IMAGEWIDTH, 4, 64016},
                         {TIFFTAG_IMAGELENGTH, 4, 40},
                         {TIFFTAG_BITSPERSAMPLE, 3, 8},
                         {TIFFTAG_COMPRESSION, 3, COMPRESSION_ADOBE_DEFLATE},
                         {TIFFTAG_PHOTOMETRIC, 3, PHOTOMETRIC_MINISBLACK},
                         {TIFFTAG_STRIPOFFSETS, 4, 0},
                         {TIFFTAG_SAMPLESPERPIXEL, 3, 1600},
                         {TIFFTAG_ROWSPERSTRIP, 4, 40},
                         {TIFFTAG_STRIPBYTECOUNTS, 4, uint32_t(deflatedZeros.size())}},
                        deflatedZeros));
    // 96 MiB leaves room for the 10 MB that the RGBA pixels would need, but not for the strip.
    const int64_t bound = int64_t(96) << 20;
    const LumivaneTest::ChildPeak peak =
        LumivaneTest::MeasureInChild([&] { return Image2DRgba().LoadTIFF(Path("samples.tif")); }, bound);
    ASSERT_TRUE(peak.answered) << "grew by " << peak.peakGrowth;
    EXPECT_FALSE(peak.answer);
    EXPECT_LT(peak.peakGrowth, bound);
    EXPECT_LT(peak.addressGrowth, bound);
}

TEST_F(ImageFiles, TiffSaveWritesUncompressedRgbaStrips)
{
    Image2DRgba image = Gradient(3, 2, 0);
    image.GetRow(1)[2].alpha = 200;
    ASSERT_TRUE(image.Save(Path("saved.tif")));
    std::map<int, uint32_t> tags = TiffTags(Name("saved.tif"));
    // Tag numbers as they stand in the file: 256 and 257 are width and height, 277 samples per
    // pixel, 258 bits per sample, 274 orientation, 284 planar layout and 262 photometric. A
    // missing tag would read as 0 and fail its check.
    EXPECT_EQ(tags[256], 3u);
    EXPECT_EQ(tags[257], 2u);
    EXPECT_EQ(tags[277], 4u);
    EXPECT_EQ(tags[258], 8u);
    EXPECT_EQ(tags[274], 1u);
    EXPECT_EQ(tags[284], 1u);
    EXPECT_EQ(tags[262], 2u);
    // No compression is asked for; the library writes its default, none, into every directory.
    EXPECT_EQ(tags[259], 1u);
    // Uses count, since operator[] would add the ExtraSamples tag to the map and could not tell a
    // missing tag from a 0.
    EXPECT_EQ(tags.count(338), 0u);
    // The scratch file exists just to ask the linked libtiff for its strip size, so the expected
    // value is not fixed here. The 12 is one row: 3 pixels of 4 bytes.
    TIFF* scratch = TIFFOpen(Name("scratch.tif").c_str(), "w");
    ASSERT_NE(scratch, nullptr);
    TIFFSetField(scratch, TIFFTAG_IMAGEWIDTH, 3);
    EXPECT_EQ(tags[278], TIFFDefaultStripSize(scratch, 12));
    TIFFClose(scratch);
    // Without ExtraSamples the library's RGBA reader takes the fourth sample as it is.
    Image2DRgba back;
    ASSERT_TRUE(back.Load(Path("saved.tif")));
    EXPECT_TRUE(SamePixels(image, back));
}
