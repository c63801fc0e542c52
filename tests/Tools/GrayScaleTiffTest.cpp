/*
 * Checks reading and writing of grey TIFF stacks at two levels: the file class that moves through
 * directories and fills a slice buffer, and the load and save functions that turn whole files or
 * file lists into stacks. Input files come from the image fixtures, so that reading is tested
 * apart from saving, and saved files are read again with libtiff and outside tools. The tests pin
 * the sample values, the order of progress reports, the exact failure messages and what a failed
 * load leaves in the stack.
 */
#include "ImageFixtures.h"
#include "RecordingProgress.h"
#include "TempFolder.h"

#include "Tools/GrayScaleTiff.h"
#include "Tools/TiffStackFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <tiffio.h>

using namespace Tessarin::Tools;
using namespace ImageFixtures;
using Tessarin::Type::Result;

namespace {

// GoogleTest builds a new fixture for each test, so every test has its own folder object. Path and
// Name give the same file, once as the library's type and once as the string that libtiff and
// shell commands take.
class GreyTiff : public testing::Test {
protected:
    FilePath Path(const std::string& name) const { return FilePath(m_folder.File(name)); }
    std::string Name(const std::string& name) const { return m_folder.File(name); }

    LumivaneTest::TempFolder m_folder;
};

// The bytes wrap at 256. The i / 13 term breaks the period of 256 that i * 7 alone would have, so
// a row or tile put in the wrong place shows. The seed shifts the whole pattern: byte 0 is 0 for
// seed 0 and 62 for seed 2.
std::vector<uint8_t> Pattern(size_t bytes, int seed = 0)
{
    std::vector<uint8_t> values(bytes);
    for (size_t i = 0; i < bytes; ++i)
        values[i] = uint8_t(i * 7 + size_t(seed) * 31 + i / 13);
    return values;
}

TiffPage Grey8(int width, int height, int seed = 0)
{
    // The positional fields are width, height, samples per pixel, bits per sample, sample format,
    // photometric, tile width, tile length, image depth, planar configuration and the bytes. Tile
    // sizes of 0 make a stripped page.
    return TiffPage{width, height, 1, 8, 1, PHOTOMETRIC_MINISBLACK, 0, 0, 0, 1, Pattern(size_t(width) * height, seed)};
}

// Values run on through rows and slices in steps of 997 and wrap when narrowed to T: value 71
// gives 70787, which a short holds as 5251. A failed ASSERT leaves this helper but not the test
// that called it.
template <typename T>
void FillStack(Array3DLarge<T>& stack, int width, int height, int depth, int first)
{
    ASSERT_TRUE(stack.Allocate(width, height, depth));
    int value = first;
    for (int z = 0; z < depth; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                stack.GetSlice(z)[y][x] = T(value++ * 997);
}

// The failure's message and its detail line, which carries the function and the code.
void ExpectFailure(Result result, const std::string& function, const std::string& message)
{
    EXPECT_FALSE(result.IsTrue());
    EXPECT_EQ(result.GetLastCode(), -3);
    // This must be an ASSERT, since the next line indexes the first entry.
    ASSERT_EQ(result.GetMessageEntries().size(), 1u);
    EXPECT_EQ(result.GetMessageEntries()[0].second, message);
    EXPECT_NE(result.GetDetails().find("[" + function + "](-3) " + message), std::string::npos)
        << result.GetDetails();
}

}  // namespace

TEST_F(GreyTiff, StackFileReadsAStrippedDirectory)
{
    WriteTiff(Name("strip.tif"), {Grey8(10, 4)});
    TiffStackFile file;
    ASSERT_TRUE(file.OpenForRead(Path("strip.tif")));
    EXPECT_EQ(file.GetWidth(), 10u);
    EXPECT_EQ(file.GetHeight(), 4u);
    EXPECT_EQ(file.GetScanlineSize(), 10u);
    // Tile sizes of 0 are how a caller recognises a stripped directory.
    EXPECT_EQ(file.GetTileWidth(), 0u);
    EXPECT_EQ(file.GetTileLength(), 0u);
    EXPECT_EQ(file.GetImageDepth(), 0u);
    EXPECT_EQ(file.GetNumberOfDirectories(), 1u);
    ASSERT_TRUE(file.ReadSlice(0));
    ASSERT_EQ(file.GetBuffer().GetSize(), 40);
    EXPECT_EQ(std::vector<uint8_t>(file.GetBuffer().GetData(), file.GetBuffer().GetData() + 40), Pattern(40));
    // A file that was never opened refuses the read.
    EXPECT_FALSE(TiffStackFile().ReadSlice(0));
}

// A header that claims a slice of 20000 x 20000 bytes over a strip of 16 bytes: a file that cannot fill its slice
// is refused before the slice's buffer is made, stored plainly and compressed alike.
TEST_F(GreyTiff, StackFileRefusesASliceItsFileCannotFill)
{
    for (uint16_t compression : {uint16_t(COMPRESSION_NONE), uint16_t(COMPRESSION_ADOBE_DEFLATE)}) {
        SCOPED_TRACE(compression);
        const std::string name = Name("claims.tif");
        TIFF* tiff = TIFFOpen(name.c_str(), "w");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 20000u);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 20000u);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        // All rows go into one strip, so the header claims 400,000,000 bytes for it.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 20000u);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        unsigned char strip[16] = {};
        // The raw call stores the 16 bytes without encoding them, so the strip's byte count is 16
        // under either compression.
        ASSERT_EQ(TIFFWriteRawStrip(tiff, 0, strip, sizeof strip), tmsize_t(sizeof strip));
        TIFFClose(tiff);
        TiffStackFile file;
        // Opening still succeeds, because the header itself is readable; the refusal comes with
        // the slice.
        ASSERT_TRUE(file.OpenForRead(Path("claims.tif")));
        EXPECT_EQ(file.GetScanlineSize(), 20000u);
        EXPECT_FALSE(file.ReadSlice(0));
        EXPECT_EQ(file.GetBuffer().GetSize(), 0) << "nothing allocated for the slice";
    }
}

TEST_F(GreyTiff, StackFileStepsThroughDirectoriesAndStaysOnTheLast)
{
    WriteTiff(Name("three.tif"), {Grey8(4, 2, 0), Grey8(4, 2, 1), Grey8(4, 2, 2)});
    TiffStackFile file;
    ASSERT_TRUE(file.OpenForRead(Path("three.tif")));
    ASSERT_EQ(file.GetNumberOfDirectories(), 3u);
    // The third step has nowhere to go, yet it returns true and stays on directory 2. A loop over
    // the directories must therefore count them and not wait for false.
    for (uint32_t expected : {1u, 2u, 2u}) {
        EXPECT_TRUE(file.NextReadDirectory());
        EXPECT_EQ(file.GetCurrentDirectory(), expected);
    }
    // The argument counts planes within the current directory, not directories: the first byte is
    // 62, from the page with seed 2, where the first page has 0.
    ASSERT_TRUE(file.ReadSlice(0));
    EXPECT_EQ(file.GetBuffer()[0], Pattern(8, 2)[0]);
}

TEST_F(GreyTiff, StackFileFillsEveryByteOfPartlyCoveredTiles)
{
    TiffPage tiled = Grey8(300, 300);
    // The image takes four tiles, and those at the right and bottom cover only 44 of their 256
    // columns or rows. The buffer must hold 300 x 300 bytes without the tiles' padding.
    tiled.tileWidth = tiled.tileLength = 256;
    WriteTiff(Name("tiled.tif"), {tiled});
    TiffStackFile file;
    ASSERT_TRUE(file.OpenForRead(Path("tiled.tif")));
    ASSERT_TRUE(file.ReadSlice(0));
    ASSERT_EQ(file.GetBuffer().GetSize(), 300 * 300);
    EXPECT_EQ(std::vector<uint8_t>(file.GetBuffer().GetData(), file.GetBuffer().GetData() + 90000), tiled.bytes);
}

TEST_F(GreyTiff, StackFileWritesOneDirectoryPerSlice)
{
    {
        // The inner scope ends this object before libtiff opens the same file for reading.
        TiffStackFile file;
        ASSERT_TRUE(file.OpenForWrite(Path("out.tif"), Point3D<int>(5, 3, 3)));
        for (int i = 0; i < 3; ++i) {
            file.GetBuffer().Fill(uint8_t(i));
            EXPECT_TRUE(file.WriteSlice());
            // The step is also made after the last slice, and the count below shows that it adds
            // no empty fourth directory.
            EXPECT_TRUE(file.NextWriteDirectory());
        }
    }
    TIFF* tiff = TIFFOpen(Name("out.tif").c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    EXPECT_EQ(TIFFNumberOfDirectories(tiff), 3u);
    TIFFClose(tiff);
}

TEST_F(GreyTiff, SliceConversionFollowsTheSampleLayout)
{
    // For a layout that does not convert, the two expected values are unused. The colour pixel
    // gives its mean, 60, and the signed byte 0x80 is -128, which becomes 0 in an unsigned slice
    // through the offset of 128.
    struct Case {
        const char* name;
        TiffPage page;
        bool converts;
        short asSigned;
        unsigned short asUnsigned;
    } cases[] = {
        {"rgb.tif", {1, 1, 3, 8, 1, PHOTOMETRIC_RGB, 0, 0, 0, 1, {30, 60, 90}}, true, 60, 60},
        {"grey8.tif", {1, 1, 1, 8, 1, PHOTOMETRIC_MINISBLACK, 0, 0, 0, 1, {200}}, true, 200, 200},
        {"signed8.tif", {1, 1, 1, 8, 2, PHOTOMETRIC_MINISBLACK, 0, 0, 0, 1, {0x80}}, true, -128, 0},
        {"two.tif", {1, 1, 2, 8, 1, PHOTOMETRIC_MINISBLACK, 0, 0, 0, 1, {1, 2}}, false, 0, 0},
        {"rgb16.tif", {1, 1, 3, 16, 1, PHOTOMETRIC_RGB, 0, 0, 0, 1, {1, 0, 2, 0, 3, 0}}, false, 0, 0},
        {"grey32.tif", {1, 1, 1, 32, 1, PHOTOMETRIC_MINISBLACK, 0, 0, 0, 1, {1, 2, 3, 4}}, false, 0, 0},
        {"planes.tif", {1, 1, 3, 8, 1, PHOTOMETRIC_RGB, 0, 0, 0, 2, {30, 60, 90}}, false, 0, 0},
    };
    for (const Case& c : cases) {
        WriteTiff(Name(c.name), {c.page});
        TiffStackFile file;
        ASSERT_TRUE(file.OpenForRead(Path(c.name))) << c.name;
        // The read succeeds for all of these layouts; it is the conversion afterwards that accepts
        // or refuses them.
        ASSERT_TRUE(file.ReadSlice(0)) << c.name;
        Array2D<short> signedSlice;
        Array2D<unsigned short> unsignedSlice;
        signedSlice.Allocate(1, 1);
        unsignedSlice.Allocate(1, 1);
        // 999 is the result of no case, so it shows both a missing write and a write by a refused
        // conversion.
        signedSlice.Fill(999);
        unsignedSlice.Fill(999);
        EXPECT_EQ(TiffBufferToSlice(file, signedSlice), c.converts) << c.name;
        EXPECT_EQ(TiffBufferToSlice(file, unsignedSlice), c.converts) << c.name;
        EXPECT_EQ(signedSlice[0][0], c.converts ? c.asSigned : 999) << c.name;
        EXPECT_EQ(unsignedSlice[0][0], c.converts ? c.asUnsigned : 999) << c.name;
        Array2D<short> shorter;
        // A slice without rows does not match the one-row page, so even the layouts that convert
        // are refused.
        shorter.Allocate(1, 0);
        EXPECT_FALSE(TiffBufferToSlice(file, shorter));
    }
}

TEST_F(GreyTiff, SignedStacksRoundTripOffsetBy32768)
{
    Array3DLarge<short> stack;
    FillStack(stack, 6, 4, 3, 0);
    // The two ends of the signed range are set by hand, because the offset must map them to
    // exactly 0 and 65535.
    stack.GetSlice(0)[0][0] = -32768;
    stack.GetSlice(0)[0][1] = 32767;
    RecordingProgress saving;
    ASSERT_TRUE(SaveGrayScaleTiff(Path("signed.tif"), stack, &saving).IsTrue());
    // The progress range is set once, to the number of slices, and not again for each slice.
    EXPECT_EQ(saving.resets, std::vector<int32_t>{3});
    EXPECT_EQ(saving.texts, (std::vector<std::string>{"Saving image 1 of 3", "Saving image 2 of 3", "Saving image 3 of 3",
                                                      "Done saving image stack."}));
    EXPECT_TRUE(IsMultiDirectoryTiff(Path("signed.tif")));

    Array2DLarge<unsigned short> stored;
    // Reading the signed file into an unsigned image adds 32768, while reading it into a signed
    // stack below gives the saved values unchanged.
    ASSERT_TRUE(LoadGrayScaleTiff(Path("signed.tif"), stored).IsTrue());
    EXPECT_EQ(stored.GetRow(0)[0], 0);
    EXPECT_EQ(stored.GetRow(0)[1], 65535);

    Array3DLarge<short> back;
    RecordingProgress loading;
    ASSERT_TRUE(LoadGrayScaleTiff(Path("signed.tif"), back, &loading).IsTrue());
    ASSERT_EQ(back.GetSize(), stack.GetSize());
    for (int z = 0; z < 3; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(back.GetSlice(z)[y][x], stack.GetSlice(z)[y][x]);
    EXPECT_EQ(loading.resets, std::vector<int32_t>{3});
    EXPECT_EQ(loading.texts.front(), "Loading image 1 of 3");
    EXPECT_EQ(loading.texts.back(), "Done loading image stack.");
}

// Unsigned 16-bit stacks of other programs (micro-CT scanners write 24 to 2024) open with their values when all of
// them fit the signed range, and offset by 32768 (every value kept) when one does not; the stacks this library
// wrote without a PhotometricInterpretation held offset signed samples and keep the offset.
TEST_F(GreyTiff, Unsigned16BitFilesReadSignedKeepTheirValuesWhenTheyFit)
{
    // Samples are laid out low byte first: 1000 is 0x03E8 and becomes E8, 03.
    auto words = [](std::vector<uint16_t> values) {
        std::vector<uint8_t> bytes;
        for (uint16_t v : values) {
            bytes.push_back(uint8_t(v & 0xFF));
            bytes.push_back(uint8_t(v >> 8));
        }
        return bytes;
    };
    // The second pages sit at the edge of the rule: 32767 in the first case is the largest value
    // that still fits, and 32768 in the second is the smallest that does not. The third case has
    // no photometric tag, written here as -1, and so 24 becomes 24 - 32768 = -32744.
    const struct {
        const char* name;
        int photometric;
        std::vector<uint16_t> first, second;
        std::vector<short> expected;
    } cases[] = {
        {"microct.tif", PHOTOMETRIC_MINISBLACK, {24, 1000, 2024}, {24, 32767, 500}, {24, 1000, 2024, 24, 32767, 500}},
        {"full.tif", PHOTOMETRIC_MINISBLACK, {0, 1000, 65535}, {32768, 2, 3}, {-32768, -31768, 32767, 0, -32766, -32765}},
        {"earlier.tif", -1, {24, 1000, 2024}, {0, 32767, 32768}, {-32744, -31768, -30744, -32768, -1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TiffPage page{3, 1, 1, 16, 1, c.photometric, 0, 0, 0, 1, words(c.first)};
        TiffPage next = page;
        next.bytes = words(c.second);
        WriteTiff(Name(c.name), {page, next});
        for (bool apart : {false, true}) {
            Array3DLarge<short> stack;
            if (apart) {
                // The same values as two files of one page each.
                WriteTiff(Name(std::string("a") + c.name), {page});
                WriteTiff(Name(std::string("b") + c.name), {next});
                ASSERT_TRUE(LoadGrayScaleTiff(std::vector<FilePath>{Path(std::string("a") + c.name),
                                                                    Path(std::string("b") + c.name)},
                                              stack, nullptr)
                                .IsTrue());
            } else {
                ASSERT_TRUE(LoadGrayScaleTiff(Path(c.name), stack, nullptr).IsTrue());
            }
            // One file of two pages and two files of one page must give the same depth and the
            // same values.
            ASSERT_EQ(stack.GetSize(), Point3D<int>(3, 1, 2));
            std::vector<short> values;
            for (int z = 0; z < 2; ++z)
                for (int x = 0; x < 3; ++x)
                    values.push_back(stack.GetSlice(z)[0][x]);
            EXPECT_EQ(values, c.expected) << (apart ? "two files" : "one file");
        }
    }

    // The unsigned save's stack reads back unchanged either way; 8-bit files keep their 0 to 255.
    Array3DLarge<unsigned short> stack;
    // The twelve values run from 997 to 11964, so all of them fit a short and the signed load
    // below applies no offset.
    FillStack(stack, 3, 2, 2, 1);
    ASSERT_TRUE(SaveGrayScaleTiff(Path("unsigned.tif"), stack, nullptr).IsTrue());
    Array3DLarge<unsigned short> same;
    ASSERT_TRUE(LoadGrayScaleTiff(Path("unsigned.tif"), same, nullptr).IsTrue());
    Array3DLarge<short> fitting;
    ASSERT_TRUE(LoadGrayScaleTiff(Path("unsigned.tif"), fitting, nullptr).IsTrue());
    EXPECT_EQ(same.GetSlice(1)[1][2], stack.GetSlice(1)[1][2]);
    EXPECT_EQ(fitting.GetSlice(1)[1][2], int(stack.GetSlice(1)[1][2]));

    WriteTiff(Name("eight.tif"), {Grey8(3, 2)});
    Array3DLarge<short> eight;
    ASSERT_TRUE(LoadGrayScaleTiff(Path("eight.tif"), eight, nullptr).IsTrue());
    // The last byte of the pattern is 5 * 7 = 35 and arrives as 35, with no offset for 8-bit
    // samples.
    EXPECT_EQ(eight.GetSlice(0)[1][2], int(Pattern(6)[5]));
}

// A saved stack is baseline grey TIFF, page by page: libtiff's own checker and ImageMagick read it without a word
// of warning, and a signed stack's pages hold its signed values.
TEST_F(GreyTiff, SavedStacksAreBaselineTiffThatOtherProgramsRead)
{
    Array3DLarge<short> stack;
    // Starting at -20 makes the first value -19940, so the file must really hold negative samples;
    // an offset applied on saving would show in the rows read below.
    FillStack(stack, 7, 5, 3, -20);
    ASSERT_TRUE(SaveGrayScaleTiff(Path("fused.tif"), stack, nullptr).IsTrue());
    std::map<int, uint32_t> tags = TiffTags(Name("fused.tif"));
    EXPECT_EQ(tags[TIFFTAG_PHOTOMETRIC], uint32_t(PHOTOMETRIC_MINISBLACK));
    EXPECT_EQ(tags[TIFFTAG_SAMPLEFORMAT], uint32_t(SAMPLEFORMAT_INT));
    EXPECT_EQ(tags[TIFFTAG_COMPRESSION], uint32_t(COMPRESSION_NONE));
    // These are tags that baseline grey TIFF requires; only their presence is checked, not their
    // values.
    for (int tag : {TIFFTAG_ROWSPERSTRIP, TIFFTAG_STRIPOFFSETS, TIFFTAG_STRIPBYTECOUNTS, TIFFTAG_XRESOLUTION,
                    TIFFTAG_YRESOLUTION, TIFFTAG_RESOLUTIONUNIT})
        EXPECT_EQ(tags.count(tag), 1u) << tag;

    TIFF* tiff = TIFFOpen(Name("fused.tif").c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    int pages = 0;
    // TIFFOpen has already read the first directory, so the body runs before the first step.
    // TIFFReadDirectory returns 0 after the last page, which ends the loop.
    do {
        uint16_t photometric = 0;
        EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric), 1) << "page " << pages;
        std::vector<int16_t> row(7);
        // The last row can be read without the rows before it because the strips are not
        // compressed.
        ASSERT_EQ(TIFFReadScanline(tiff, row.data(), 4, 0), 1);
        EXPECT_EQ(row[6], stack.GetSlice(pages)[4][6]) << "page " << pages;
        ++pages;
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    EXPECT_EQ(pages, 3);

    const struct {
        const char* tool;
        std::string command;
    } readers[] = {{"tiffinfo", "/usr/bin/tiffinfo -D '" + Name("fused.tif") + "'"},
                   {"ImageMagick", "/usr/bin/identify '" + Name("fused.tif") + "'"}};
    for (const auto& reader : readers) {
        // The part of the command before its first space is the program's path. A missing program
        // counts as a failure, not as a skipped check, and the loop goes on to the next one.
        if (std::system(("test -x " + reader.command.substr(0, reader.command.find(' '))).c_str()) != 0) {
            ADD_FAILURE() << reader.tool << " is not installed";
            continue;
        }
        const std::string out = Name("out.txt"), err = Name("err.txt");
        // The exit status alone is not enough: a reader can print a warning and still return 0, so
        // its error output is kept and must be empty.
        EXPECT_EQ(std::system((reader.command + " > '" + out + "' 2> '" + err + "'").c_str()), 0) << reader.tool;
        std::ifstream errors(err);
        const std::string said((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
        EXPECT_EQ(said, "") << reader.tool;
        std::ifstream lines(out);
        const std::string listing((std::istreambuf_iterator<char>(lines)), std::istreambuf_iterator<char>());
        if (std::string(reader.tool) == "ImageMagick") {
            // identify prints one line for each page, so three line ends mean that it found all
            // three slices.
            EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 3) << listing;
        }
    }
}

TEST_F(GreyTiff, TiledVolumeGivesOneSlicePerPlane)
{
    // One directory of 16 x 16 tiles holds five planes of 4 x 3 samples, two bytes each, so the
    // stack's depth comes from the image depth and not from the number of directories.
    TiffPage volume{4, 3, 1, 16, 1, PHOTOMETRIC_MINISBLACK, 16, 16, 5, 1, Pattern(4 * 3 * 2 * 5)};
    WriteTiff(Name("volume.tif"), {volume});
    Array3DLarge<unsigned short> stack;
    ASSERT_TRUE(LoadGrayScaleTiff(Path("volume.tif"), stack, nullptr).IsTrue());
    ASSERT_EQ(stack.GetDepth(), 5);
    // The fifth plane starts after four planes of 4 * 3 * 2 = 24 bytes, at byte 96. Its second
    // sample is bytes 98 and 99, low byte first.
    const size_t plane4 = 4 * 4 * 3 * 2;
    EXPECT_EQ(stack.GetSlice(4)[0][1], uint16_t(volume.bytes[plane4 + 2] | volume.bytes[plane4 + 3] << 8));

    // A stripped directory holds one plane, whatever ImageDepth says.
    TiffPage stripped = Grey8(4, 3);
    stripped.imageDepth = 3;
    WriteTiff(Name("stripped.tif"), {stripped});
    ExpectFailure(LoadGrayScaleTiff(Path("stripped.tif"), stack, nullptr), "LoadGrayScaleTiff",
                  "[3] Could not load TIF directory 0 into buffer: " + Name("stripped.tif"));
}

TEST_F(GreyTiff, DirectoriesUnlikeTheFirstAreNotConverted)
{
    // The second page is one column wider than the first, which sets the size of the stack.
    WriteTiff(Name("mixed.tif"), {Grey8(4, 2), Grey8(5, 2)});
    Array3DLarge<short> stack;
    ExpectFailure(LoadGrayScaleTiff(Path("mixed.tif"), stack, nullptr), "LoadGrayScaleTiff",
                  "[2] Error converting TIF directory 1: " + Name("mixed.tif"));
    // The failure does not undo the slices already converted: the first one still holds its page,
    // here 7 * 7 = 49 in the last sample.
    EXPECT_EQ(stack.GetSlice(0)[1][3], int(Pattern(8)[7]));

    // Planar configuration 2 stores the three colours apart. The first page already fails to
    // convert, although both pages are alike.
    TiffPage planes{2, 2, 3, 8, 1, PHOTOMETRIC_RGB, 0, 0, 0, 2, Pattern(12)};
    WriteTiff(Name("planes.tif"), {planes, planes});
    ExpectFailure(LoadGrayScaleTiff(Path("planes.tif"), stack, nullptr), "LoadGrayScaleTiff",
                  "[2] Error converting TIF directory 0: " + Name("planes.tif"));
}

// The number in brackets at the start of a message tells the overloads apart. For saving, 1 is the
// signed stack and 2 the unsigned one; for loading, 1 is the single image, 2 the signed stack, 3
// the unsigned stack and 4 the list of files.
TEST_F(GreyTiff, SaveAndLoadFailuresCarryTheirMessages)
{
    Array3DLarge<short> empty;
    ExpectFailure(SaveGrayScaleTiff(Path("empty.tif"), empty, nullptr), "SaveGrayScaleTiff",
                  "[1] Number of TIF directories is zero: " + Name("empty.tif"));
    // The file is created before the missing slices are noticed, so a failed save of an empty
    // stack still leaves a file behind.
    EXPECT_TRUE(std::filesystem::exists(Name("empty.tif")));
    Array3DLarge<unsigned short> unsignedEmpty;
    // This stack is empty too, but the message is about opening, which comes first.
    ExpectFailure(SaveGrayScaleTiff(Path("no/such/folder.tif"), unsignedEmpty, nullptr), "SaveGrayScaleTiff",
                  "[2] Could not open TIF file: " + Name("no/such/folder.tif"));

    WriteBytes(Name("text.tif"), "plain text");
    Array3DLarge<short> stack;
    Array2DLarge<unsigned short> image;
    ExpectFailure(LoadGrayScaleTiff(Path("text.tif"), stack, nullptr), "LoadGrayScaleTiff",
                  "[2] Could not open TIF file: " + Name("text.tif"));
    ExpectFailure(LoadGrayScaleTiff(Path("text.tif"), image), "LoadGrayScaleTiff",
                  "[1] Could not open TIF file: " + Name("text.tif"));
    // Sample format 3 is floating point. The file opens, so the failure is reported as one of
    // conversion, unlike that of the text file above.
    WriteTiff(Name("float.tif"), {TiffPage{2, 1, 1, 32, 3, PHOTOMETRIC_MINISBLACK, 0, 0, 0, 1, Pattern(8)}});
    ExpectFailure(LoadGrayScaleTiff(Path("float.tif"), image), "LoadGrayScaleTiff",
                  "[1] Could not convert TIF file: " + Name("float.tif"));
}

TEST_F(GreyTiff, FileListHoldsEveryFileToTheFirstOnesSize)
{
    WriteTiff(Name("a.tif"), {Grey8(10, 4, 0)});
    WriteTiff(Name("b.tif"), {Grey8(11, 4, 1)});
    WriteTiff(Name("c.tif"), {Grey8(10, 4, 2)});
    Array3DLarge<short> stack;
    RecordingProgress progress;
    ExpectFailure(LoadGrayScaleTiff({Path("a.tif"), Path("b.tif")}, stack, &progress), "LoadGrayScaleTiff",
                  "[4] TIF file has different size (11, 4) from previous (10, 4): " + Name("b.tif"));
    // The slice of the first file stays in the stack after the second one is refused.
    EXPECT_EQ(stack.GetSlice(0)[3][9], int(Pattern(40)[39]));
    EXPECT_EQ(progress.resets, std::vector<int32_t>{2});
    // The text for an image is sent before its file is checked, so the refused file is still
    // announced, and the closing text is missing.
    EXPECT_EQ(progress.texts, (std::vector<std::string>{"Loading image 1 of 2", "Loading image 2 of 2"}));

    Array3DLarge<short> list;
    ASSERT_TRUE(LoadGrayScaleTiff({Path("a.tif"), Path("c.tif")}, list, nullptr).IsTrue());
    EXPECT_EQ(list.GetSlice(1)[0][1], int(Pattern(40, 2)[1]));

    // A stack passed in with fewer slices than files ends at the first slice it lacks.
    Array3DLarge<short> short1;
    // The loader keeps the single slice allocated here, whereas an empty stack, such as the one
    // above, is sized to the number of files.
    ASSERT_TRUE(short1.Allocate(10, 4, 1));
    ExpectFailure(LoadGrayScaleTiff({Path("a.tif"), Path("c.tif")}, short1, nullptr), "LoadGrayScaleTiff",
                  "[4] Error converting TIF file: " + Name("c.tif"));
    // The vector is spelled out because a single path in braces would also match the overload that
    // takes one file.
    ExpectFailure(LoadGrayScaleTiff(std::vector<FilePath>{Path("missing.tif")}, list, nullptr), "LoadGrayScaleTiff",
                  "[4] Could not open TIF file: " + Name("missing.tif"));

    Array3DLarge<short> untouched;
    RecordingProgress none;
    // An empty list is a success: progress is reset to 0, the closing text is still sent and the
    // stack is not allocated.
    EXPECT_TRUE(LoadGrayScaleTiff(std::vector<FilePath>{}, untouched, &none).IsTrue());
    EXPECT_EQ(none.resets, std::vector<int32_t>{0});
    EXPECT_EQ(none.texts, std::vector<std::string>{"Done loading image stack."});
    EXPECT_EQ(untouched.GetDepth(), 0);
}
