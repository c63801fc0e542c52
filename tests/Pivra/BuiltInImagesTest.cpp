/*
 * Checks the small pictures that are stored in the program as hex text. The chunks of a picture
 * together spell one compressed stream, which unpacks to four bytes a pixel. BuiltInPictures pairs
 * each loader with its stored data and size, and the tests walk that table to check the stored
 * form, compare the loaded pixels with PNG drawings and load into images of other sizes. The last
 * tests give the hex conversion and the loading step odd and damaged input.
 */
#include "BuiltInImageData.h"
#include "Pivra/BuiltInImages.h"
#include "Tools/FilePath.h"
#include "Tools/Image2DRgba.h"
#include "Tools/MemoryFile.h"
#include "UI/BuiltInIcons.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using Tessarin::Tools::FilePath;
using Tessarin::Tools::Image2DRgba;
using Tessarin::Tools::MemoryFile;
namespace Stored = Tessarin::Pivra::BuiltInImageData;

namespace {

using BuiltInLoader = bool (*)(Image2DRgba&);

// Holds the stored picture by reference, so a test can recognise a picture by the address of its
// data. One size serves for width and height, as the pictures are square.
struct BuiltInPicture {
    BuiltInLoader load;
    const Stored::StoredImage& stored;
    int size;
};

// The first test compares the number of entries with kAllCount, so a picture added to the stored
// data also needs an entry here.
const std::vector<BuiltInPicture>& BuiltInPictures()
{
    using namespace Tessarin::Pivra;
    static const std::vector<BuiltInPicture> pictures = {
        {&LoadIncreaseFontIcon16, Stored::kIncreaseFontIcon16, 16},
        {&LoadIncreaseFontIcon24, Stored::kIncreaseFontIcon24, 24},
        {&LoadDecreaseFontIcon16, Stored::kDecreaseFontIcon16, 16},
        {&LoadDecreaseFontIcon24, Stored::kDecreaseFontIcon24, 24},
        {&LoadDefaultFontIcon16, Stored::kDefaultFontIcon16, 16},
        {&LoadDefaultFontIcon24, Stored::kDefaultFontIcon24, 24},
        {&LoadAboutPivraIcon16, Stored::kAboutPivraIcon16, 16},
        {&LoadAboutPivraIcon24, Stored::kAboutPivraIcon24, 24},
        {&LoadDecreaseFontOverlayImage, Stored::kDecreaseFontOverlayImage, 60},
        {&LoadIncreaseFontOverlayImage, Stored::kIncreaseFontOverlayImage, 60},
        {&LoadResizeGripIcon, Stored::kResizeGripIcon, 12},
        {&Tessarin::UI::LoadTabCloseIcon, Stored::kTabCloseIcon, 8},
        {&Tessarin::UI::LoadTabCloseIconDisabled, Stored::kTabCloseIconDisabled, 8},
    };
    return pictures;
}

std::vector<uint8_t> PixelBytes(const Image2DRgba& image)
{
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < image.GetHeight(); ++y) {
        // Rows are fetched one at a time, so the result does not depend on how the image places
        // them in memory.
        const auto* row = reinterpret_cast<const uint8_t*>(image.GetRow(y));
        bytes.insert(bytes.end(), row, row + image.GetWidth() * 4);
    }
    return bytes;
}

// The bytes that HexTextToMemoryFile writes for one text, or false.
bool HexBytes(const char* text, std::vector<uint8_t>& bytes)
{
    MemoryFile file;
    EXPECT_TRUE(file.OpenForReadWrite(std::string()));
    const bool ok = Tessarin::Pivra::HexTextToMemoryFile(file, text);
    // Copied even after a failure, so that the caller can check that a refused text wrote nothing.
    bytes.assign(file.GetData(), file.GetData() + file.GetLength());
    return ok;
}

}  // namespace

TEST(BuiltInImages, EveryStoredPictureIsInFullChunksOfCapitalDigitsAndOneDefaultLevelStream)
{
    ASSERT_EQ(Stored::kAllCount, int32_t(BuiltInPictures().size()));
    for (const BuiltInPicture& picture : BuiltInPictures()) {
        const Stored::StoredImage& stored = picture.stored;
        SCOPED_TRACE(stored.name);
        EXPECT_EQ(stored.width, picture.size);
        EXPECT_EQ(stored.height, picture.size);
        ASSERT_GT(stored.chunkCount, 0);
        for (int32_t i = 0; i < stored.chunkCount; ++i) {
            const std::string chunk = stored.chunks[i];
            // 256 digits spell 128 bytes, and only the last chunk may be shorter. An even length
            // matters because each chunk is converted by itself and a single last digit would be
            // dropped, which would break the stream.
            if (i + 1 < stored.chunkCount)
                EXPECT_EQ(chunk.size(), 256u) << i;
            else
                EXPECT_TRUE(chunk.size() >= 2 && chunk.size() <= 256 && chunk.size() % 2 == 0) << chunk.size();
            EXPECT_EQ(chunk.find_first_not_of("0123456789ABCDEF"), std::string::npos) << i;
        }
        // The two header bytes of a zlib stream made at the default level.
        EXPECT_EQ(std::string(stored.chunks[0]).substr(0, 4), "789C");

        MemoryFile stream;
        MemoryFile pixels;
        ASSERT_TRUE(stream.OpenForReadWrite(std::string()));
        // Each call writes where the previous one ended, which joins the chunks into one stream.
        for (int32_t i = 0; i < stored.chunkCount; ++i)
            ASSERT_TRUE(Tessarin::Pivra::HexTextToMemoryFile(stream, stored.chunks[i]));
        // The writes left the position at the end of the stream, and the unpacking has to begin at
        // its start.
        ASSERT_TRUE(stream.Rewind());
        ASSERT_TRUE(stream.Uncompress(pixels, -1));
        // A picture of size 16 gives 16 x 16 x 4 = 1024 bytes.
        EXPECT_EQ(pixels.GetLength(), uint64_t(picture.size) * picture.size * 4);
    }
}

TEST(BuiltInImages, EachLoaderGivesItsDrawingWithTransparentSurroundings)
{
    for (const BuiltInPicture& picture : BuiltInPictures()) {
        SCOPED_TRACE(picture.stored.name);
        Image2DRgba image;
        // A size that no picture has, so the loader must set the size itself.
        image.Allocate(5, 1);
        ASSERT_TRUE(picture.load(image));
        ASSERT_EQ(image.GetWidth(), picture.size);
        ASSERT_EQ(image.GetHeight(), picture.size);

        Image2DRgba drawing;
        ASSERT_TRUE(drawing.LoadPNG(
            FilePath(std::string(LUMIVANE_BUILTIN_IMAGES_DIR) + "/" + picture.stored.name + ".png")));
        // Every byte counts, including the colour of fully transparent pixels, so a drawing saved
        // with other hidden colours would fail here.
        EXPECT_EQ(PixelBytes(image), PixelBytes(drawing));

        const int last = picture.size - 1;
        EXPECT_EQ(image[0][0].alpha, 0);
        if (&picture.stored == &Stored::kResizeGripIcon) {
            // The grip is a patch in the lower-right corner, white at its centre.
            EXPECT_EQ(image[last][last].red, 255);
            EXPECT_EQ(image[last][last].alpha, 255);
        } else {
            EXPECT_EQ(image[0][last].alpha, 0);
            EXPECT_EQ(image[last][0].alpha, 0);
            EXPECT_EQ(image[last][last].alpha, 0);
        }
    }
    // The overlay buttons' face is nearly opaque at its inner edge; the About icon is white in its middle.
    Image2DRgba image;
    ASSERT_TRUE(Tessarin::Pivra::LoadIncreaseFontOverlayImage(image));
    EXPECT_GT(image[30][5].alpha, 200);
    ASSERT_TRUE(Tessarin::Pivra::LoadAboutPivraIcon24(image));
    EXPECT_EQ(image[12][12].red, 255);
    EXPECT_EQ(image[12][12].alpha, 255);
}

TEST(BuiltInImages, LoadingKeepsStorageOfTheRightSizeAndRepeatsExactly)
{
    for (const BuiltInPicture& picture : BuiltInPictures()) {
        SCOPED_TRACE(picture.stored.name);
        Image2DRgba image;
        ASSERT_TRUE(image.Allocate(picture.size, picture.size));
        // Non-zero pixels, so any that the loader left alone would show.
        image.Fill(Image2DRgba::Pixel(1, 2, 3, 4));
        const auto* storage = image.GetData();
        ASSERT_TRUE(picture.load(image));
        // An image that already has the right size is filled in place, and pointers to its pixels
        // stay valid.
        EXPECT_EQ(image.GetData(), storage);
        EXPECT_EQ(image[0][0].alpha, 0);

        Image2DRgba again;
        // A wrong size must lead to the same pixels; a picture of size 16 starts here as 23 x 3.
        ASSERT_TRUE(again.Allocate(picture.size + 7, 3));
        ASSERT_TRUE(picture.load(again));
        EXPECT_EQ(again.GetWidth(), picture.size);
        EXPECT_EQ(again.GetHeight(), picture.size);
        EXPECT_EQ(PixelBytes(again), PixelBytes(image));
    }
}

TEST(BuiltInImages, HexTextSpellsBytesInEitherCase)
{
    struct Case {
        const char* text;
        bool ok;
        std::vector<uint8_t> bytes;
    };
    // One bad character refuses the whole text, wherever it stands: 123Z does not even write the
    // 12 before it.
    const std::vector<Case> cases = {
        {"7f", true, {0x7F}},
        {"7F", true, {0x7F}},
        {"00FFa0Bc", true, {0x00, 0xFF, 0xA0, 0xBC}},
        {"", true, {}},
        // A last single digit is no byte.
        {"7", true, {}},
        {"12A", true, {0x12}},
        // Anything but digits writes nothing.
        {"7G", false, {}},
        {"G7", false, {}},
        {"12 4", false, {}},
        {"-1", false, {}},
        {"0x12", false, {}},
        {"123Z", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(HexBytes(c.text, bytes), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(bytes, c.bytes) << '"' << c.text << '"';
    }

    // Texts append at the file's position, and an odd text is never read past its terminator.
    MemoryFile file;
    ASSERT_TRUE(file.OpenForReadWrite(std::string()));
    // AB makes a byte and C is left over. A conversion that stepped on by two characters would
    // jump the terminator and meet the D.
    const char odd[] = {'A', 'B', 'C', '\0', 'D', '\0'};
    ASSERT_TRUE(Tessarin::Pivra::HexTextToMemoryFile(file, odd));
    ASSERT_TRUE(Tessarin::Pivra::HexTextToMemoryFile(file, "0102"));
    // The left-over C is dropped and does not pair with the first digit of the next text.
    EXPECT_EQ(std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength()),
              (std::vector<uint8_t>{0xAB, 0x01, 0x02}));
    std::vector<uint8_t> bytes;
    // A null text is refused like a bad one.
    EXPECT_FALSE(HexBytes(nullptr, bytes));
}

TEST(BuiltInImages, ADamagedStoredPictureFailsAndLeavesATransparentImageOfItsSize)
{
    const Stored::StoredImage& grip = Stored::kResizeGripIcon;
    const Stored::StoredImage& icon = Stored::kIncreaseFontIcon24;
    // The cases below use the second chunk and also leave out the last one, so there must be at
    // least two.
    ASSERT_GE(icon.chunkCount, 2);
    // 100 digits, which is 50 whole bytes: the text is good hex and only the stream ends early.
    std::string cutText = std::string(icon.chunks[0]).substr(0, 100);
    std::string flipped = icon.chunks[0];
    // Always changes the digit, and to another valid one, so the hex conversion still passes and
    // the damage must be noticed in the unpacking.
    flipped[40] = flipped[40] == '0' ? '1' : '0';
    const char* const cut[] = {cutText.c_str()};
    const char* const damaged[] = {flipped.c_str(), icon.chunks[1]};
    const char* const nonHex[] = {icon.chunks[0], "78ZZ"};
    // Good hex again, but not a compressed stream.
    const char* const garbage[] = {"00112233445566778899"};
    struct Case {
        const char* what;
        Stored::StoredImage stored;
    };
    // The icon unpacks to 24 x 24 x 4 = 2304 bytes. At 30 x 30 the image needs 3600, so the data
    // runs out; at the grip's 12 x 12 it needs 576, so data is left over. Both must fail.
    const std::vector<Case> cases = {
        {"stream cut short", {"cut", icon.width, icon.height, cut, 1}},
        {"last chunks missing", {"missing", icon.width, icon.height, icon.chunks, icon.chunkCount - 1}},
        {"damaged byte", {"damaged", icon.width, icon.height, damaged, 2}},
        {"non-hex chunk", {"nonhex", icon.width, icon.height, nonHex, 2}},
        {"not a stream", {"garbage", icon.width, icon.height, garbage, 1}},
        {"no chunks", {"none", icon.width, icon.height, icon.chunks, 0}},
        // Whole streams of another picture's size: too few bytes, and too many (the inflation stops at the size).
        {"too few pixels", {"small", 30, 30, icon.chunks, icon.chunkCount}},
        {"too many pixels", {"large", grip.width, grip.height, icon.chunks, icon.chunkCount}},
    };
    for (const Case& c : cases) {
        Image2DRgba image;
        ASSERT_TRUE(image.Allocate(c.stored.width, c.stored.height));
        // The non-zero fill shows that a failed load clears the image instead of leaving the old
        // pixels or half a picture.
        image.Fill(Image2DRgba::Pixel(9, 9, 9, 9));
        EXPECT_FALSE(Stored::LoadStoredImage(c.stored, image)) << c.what;
        ASSERT_EQ(image.GetWidth(), c.stored.width) << c.what;
        ASSERT_EQ(image.GetHeight(), c.stored.height) << c.what;
        EXPECT_EQ(PixelBytes(image), std::vector<uint8_t>(size_t(c.stored.width) * c.stored.height * 4, 0)) << c.what;
    }
}
