// The committed seeds of the image fuzz targets (fuzz/seeds/<target>/): small pictures made by the image tests'
// writers, from which mutation reaches the decoders' inner paths that a few random bytes never open. Each must
// stay a picture its target's reader reads whole; LUMIVANE_WRITE_FUZZ_SEEDS=1 writes them anew.
#include "ImageFixtures.h"
#include "TempFolder.h"

#include "Tools/GrayScaleTiff.h"
#include "Tools/Image2DRgba.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <png.h>
#include <string>
#include <tiffio.h>
#include <vector>

using namespace Tessarin::Tools;
using namespace ImageFixtures;

namespace {

// Each byte is i * step + i / 7, cut to its low eight bits, so the same arguments give the same
// picture on each run. With step 11, byte 7 is 77 + 1 = 78, and byte 24 is 264 + 3 = 267, which
// wraps to 11.
std::vector<uint8_t> Ramp(size_t count, int step)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(i * size_t(step) + i / 7);
    return bytes;
}

PngFixture Png(int width, int height, int depth, int colourType, int samples, bool interlaced)
{
    PngFixture png;
    png.width = width;
    png.height = height;
    png.depth = depth;
    png.colourType = colourType;
    png.interlaced = interlaced;
    // Samples narrower than a byte are packed, so the bit count is rounded up to whole bytes: 7
    // grey pixels of 2 bits are 14 bits, and (14 + 7) / 8 gives 2 bytes.
    const size_t rowBytes = (size_t(width) * size_t(samples) * size_t(depth) + 7) / 8;
    // The step grows with y, so rows differ from one another beyond their first byte.
    for (int y = 0; y < height; ++y)
        png.rows.push_back(Ramp(rowBytes, 11 + y));
    return png;
}

struct Seed {
    const char* target;
    const char* name;
    // Writes the seed at the path.
    std::function<void(const std::string&)> write;
    // The width and height its reader gives.
    int width;
    int height;
};

// Picks the reader from the target's name: the stack target goes through LoadGrayScaleTiff, every
// other one through Image2DRgba. Success and size decide the answer; pixel values are not
// compared.
bool ReadsWhole(const Seed& seed, const std::string& path)
{
    if (std::string(seed.target) == "TiffStackFuzz") {
        Array3DLarge<short> stack;
        // The depth test must stand before GetSlice(0), since && then skips the slice access on an
        // empty stack.
        return LoadGrayScaleTiff(FilePath(path), stack, nullptr).IsTrue() && stack.GetDepth() > 0 &&
               stack.GetSlice(0).GetWidth() == seed.width && stack.GetSlice(0).GetHeight() == seed.height;
    }
    Image2DRgba image;
    return image.Load(FilePath(path)) && image.GetWidth() == seed.width && image.GetHeight() == seed.height;
}

}  // namespace

TEST(ImageFuzzSeeds, EachIsASmallPictureItsReaderReads)
{
    PngFixture palette = Png(5, 3, 4, PNG_COLOR_TYPE_PALETTE, 1, false);
    // Six RGB entries, so the picture may use indices 0 to 5 only. The two transparency values
    // belong to entries 0 and 1; PNG takes the remaining entries as opaque.
    palette.palette = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 200, 100, 50, 9, 9, 9};
    palette.transparency = {0, 128};
    // Each byte holds two 4-bit indices. The mask 0x55 leaves bits 0 and 2 of each, so only 0, 1,
    // 4 and 5 can occur, all inside the palette: 0x16 becomes 0x14, the indices 1 and 4.
    for (auto& row : palette.rows)
        for (uint8_t& b : row)
            b &= 0x55;
    const Seed seeds[] = {
        {"ImageJpegFuzz", "grey-8x8.jpg", [](const std::string& p) { WriteJpeg(p, 8, 8, 1, 1, Ramp(64, 3), 75); },
         8, 8},
        {"ImageJpegFuzz", "colour-16x8.jpg",
         [](const std::string& p) { WriteJpeg(p, 16, 8, 3, 2, Ramp(16 * 8 * 3, 5), 60); }, 16, 8},
        {"ImagePngFuzz", "palette-transparent-5x3.png", [&](const std::string& p) { WritePng(p, palette); }, 5, 3},
        {"ImagePngFuzz", "rgba-interlaced-6x5.png",
         [](const std::string& p) { WritePng(p, Png(6, 5, 8, PNG_COLOR_TYPE_RGB_ALPHA, 4, true)); }, 6, 5},
        {"ImagePngFuzz", "grey2-7x3.png",
         [](const std::string& p) { WritePng(p, Png(7, 3, 2, PNG_COLOR_TYPE_GRAY, 1, false)); }, 7, 3},
        {"ImageTiffFuzz", "rgb-4x4.tif",
         [](const std::string& p) {
             WriteTiff(p, {TiffPage{4, 4, 3, 8, 1, PHOTOMETRIC_RGB, 0, 0, 0, 1, Ramp(48, 7)}});
         },
         4, 4},
        {"ImageTiffFuzz", "grey-tiled-16x16.tif",
         [](const std::string& p) {
             WriteTiff(p, {TiffPage{16, 16, 1, 8, 1, PHOTOMETRIC_MINISBLACK, 16, 16, 0, 1, Ramp(256, 3)}});
         },
         16, 16},
        {"ImagePbmFuzz", "colour-4x3.pbm",
         [](const std::string& p) {
             // The length 36 (4 * 3 * 3) must be given, because the first ramp byte is zero and a
             // string built from the pointer alone would end there.
             WriteBytes(p, "P6\n4 3 255\n" + std::string(reinterpret_cast<const char*>(Ramp(36, 9).data()), 36));
         },
         4, 3},
        {"TiffStackFuzz", "grey16-three-pages-4x3.tif",
         [](const std::string& p) {
             // 24 bytes are 4 * 3 samples of two bytes each; the same page is written three times.
             const TiffPage page{4, 3, 1, 16, 1, PHOTOMETRIC_MINISBLACK, 0, 0, 0, 1, Ramp(24, 13)};
             WriteTiff(p, {page, page, page});
         },
         4, 3},
        {"TiffStackFuzz", "signed16-4x3.tif",
         [](const std::string& p) {
             WriteTiff(p, {TiffPage{4, 3, 1, 16, SAMPLEFORMAT_INT, PHOTOMETRIC_MINISBLACK, 0, 0, 0, 1, Ramp(24, 17)}});
         },
         4, 3},
        {"TiffStackFuzz", "tiled-volume-4x3x2.tif",
         [](const std::string& p) {
             // The 24 bytes cover 4 * 3 * 2 samples of one byte. TIFF tile sides are multiples of
             // 16, so the picture is smaller than its tile.
             WriteTiff(p, {TiffPage{4, 3, 1, 8, 1, PHOTOMETRIC_MINISBLACK, 16, 16, 2, 1, Ramp(24, 19)}});
         },
         4, 3},
    };
    LumivaneTest::TempFolder folder;
    // Only the variable's presence counts, so setting it to 0 also rewrites the seeds.
    const bool rewrite = std::getenv("LUMIVANE_WRITE_FUZZ_SEEDS") != nullptr;
    for (const Seed& seed : seeds) {
        SCOPED_TRACE(std::string(seed.target) + "/" + seed.name);
        const std::string committed = std::string(LUMIVANE_FUZZ_SEEDS) + "/" + seed.target + "/" + seed.name;
        const std::string made = folder.File(seed.name);
        seed.write(made);
        EXPECT_TRUE(ReadsWhole(seed, made)) << "as made";
        if (rewrite) {
            std::filesystem::create_directories(std::filesystem::path(committed).parent_path());
            // Without overwrite_existing, copying onto a seed that is already there would be an
            // error.
            std::filesystem::copy_file(made, committed, std::filesystem::copy_options::overwrite_existing);
        }
        // This has to stop the test when the seed is absent, since file_size below throws for a
        // missing file.
        ASSERT_TRUE(std::filesystem::exists(committed));
        EXPECT_LE(std::filesystem::file_size(committed), 1024u);
        EXPECT_TRUE(ReadsWhole(seed, committed));
    }
}
