/*
 * Writes small JPEG, PNG and TIFF files straight through the format libraries, and reads saved
 * files back as raw bytes, chunk names or tag values. The writers hand the caller's samples over
 * as they are, so a test can build files that an ordinary save would not produce. The two parsers
 * walk the bytes themselves instead of asking a library, and both start from ReadBytes. A failed
 * ASSERT or FAIL in a writer leaves just that writer; the calling test goes on.
 */
#include "ImageFixtures.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace ImageFixtures {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The length comes from the string, so zero bytes inside it are written too.
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The samples must hold width * height * components bytes; the size is not checked here.
void WriteJpeg(const std::string& path, int width, int height, int components, int colourSpace,
               const std::vector<uint8_t>& samples, int quality)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    jpeg_compress_struct record;
    jpeg_error_mgr error;
    // The error manager must be in place before the record is created, since creation already
    // reports through it. The standard one ends the process on a fatal error, so bad arguments
    // stop the whole test program.
    record.err = jpeg_std_error(&error);
    jpeg_create_compress(&record);
    jpeg_stdio_dest(&record, file);
    record.image_width = JDIMENSION(width);
    record.image_height = JDIMENSION(height);
    record.input_components = components;
    record.in_color_space = J_COLOR_SPACE(colourSpace);
    // Needs the input colour space set above, and resets the quality, so jpeg_set_quality has to
    // follow it.
    jpeg_set_defaults(&record);
    jpeg_set_quality(&record, quality, TRUE);
    jpeg_start_compress(&record, TRUE);
    for (int y = 0; y < height; ++y) {
        // For 3 pixels of 3 components, row 1 starts at byte 9. The cast is there because
        // libjpeg's row type is not const; the samples are just read.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(y) * width * components);
        jpeg_write_scanlines(&record, &row, 1);
    }
    jpeg_finish_compress(&record);
    jpeg_destroy_compress(&record);
    std::fclose(file);
}

void WritePng(const std::string& path, const PngFixture& fixture)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // An error in the libpng calls below jumps back here, where the writer and the file are
    // released. Both pointers are set before this point and not changed until the normal release,
    // so they are still valid after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        FAIL() << "libpng could not write the fixture";
    }
    png_init_io(png, file);
    // Fixtures may hold palette indices beyond the palette on purpose.
    png_set_check_for_invalid_index(png, 0);
    png_set_IHDR(png, info, png_uint_32(fixture.width), png_uint_32(fixture.height), fixture.depth,
                 fixture.colourType, fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    std::vector<png_color> palette;
    // Takes whole triples; leftover bytes are dropped, so 7 bytes give 2 entries.
    for (size_t i = 0; i + 2 < fixture.palette.size(); i += 3)
        palette.push_back(png_color{fixture.palette[i], fixture.palette[i + 1], fixture.palette[i + 2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!fixture.transparency.empty())
        png_set_tRNS(png, info, fixture.transparency.data(), int(fixture.transparency.size()), nullptr);
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    // These pointers lead into the fixture's own rows. There must be one row per line of the
    // height, since png_write_image reads that many pointers; it also makes the Adam7 passes
    // itself.
    for (const auto& row : fixture.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

std::vector<std::string> PngChunks(const std::string& path)
{
    const std::string bytes = ReadBytes(path);
    std::vector<std::string> chunks;
    // Skips the 8-byte signature without checking it.
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        const uint32_t length = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        chunks.push_back(bytes.substr(at + 4, 4));
        // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum. IHDR at 8
        // with 13 data bytes puts the next chunk at 33.
        at += 12 + size_t(length);
    }
    return chunks;
}

namespace {

void WriteTiffPage(TIFF* tiff, const TiffPage& page)
{
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(page.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(page.height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(page.samples));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(page.bits));
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, uint16_t(page.sampleFormat));
    if (page.photometric >= 0)
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(page.photometric));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(page.planar));
    if (page.samples == 4)
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, std::vector<uint16_t>{EXTRASAMPLE_ASSOCALPHA}.data());
    if (page.imageDepth > 0)
        TIFFSetField(tiff, TIFFTAG_IMAGEDEPTH, uint32_t(page.imageDepth));
    // Pixels must fill whole bytes: 3 samples of 8 bits give 3, 1 sample of 16 bits gives 2.
    const size_t pixelBytes = size_t(page.samples) * size_t(page.bits) / 8;
    const size_t rowBytes = size_t(page.width) * pixelBytes;
    // Untiled pages become one strip as high as the page.
    if (page.tileWidth == 0) {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(page.height));
        for (int y = 0; y < page.height; ++y)
            TIFFWriteScanline(tiff, const_cast<uint8_t*>(page.bytes.data() + y * rowBytes), uint32_t(y), 0);
        return;
    }
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, uint32_t(page.tileWidth));
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, uint32_t(page.tileLength));
    const int depth = page.imageDepth > 0 ? page.imageDepth : 1;
    // TIFFTileSize depends on the tile fields, so they are set first.
    std::vector<uint8_t> tile(size_t(TIFFTileSize(tiff)));
    for (int z = 0; z < depth; ++z)
        for (int ty = 0; ty < page.height; ty += page.tileLength)
            for (int tx = 0; tx < page.width; tx += page.tileWidth) {
                // Clears what the previous tile left. With width 20 and tiles 16 wide, the second
                // tile gets 4 columns of pixels and 12 of zeros.
                std::fill(tile.begin(), tile.end(), 0);
                for (int j = 0; j < page.tileLength && ty + j < page.height; ++j)
                    for (int i = 0; i < page.tileWidth && tx + i < page.width; ++i)
                        std::memcpy(tile.data() + (size_t(j) * page.tileWidth + i) * pixelBytes,
                                    page.bytes.data() + size_t(z) * rowBytes * page.height +
                                        size_t(ty + j) * rowBytes + size_t(tx + i) * pixelBytes,
                                    pixelBytes);
                TIFFWriteTile(tiff, tile.data(), uint32_t(tx), uint32_t(ty), uint32_t(z), 0);
            }
}

}  // namespace

void WriteTiff(const std::string& path, const std::vector<TiffPage>& pages)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    for (const TiffPage& page : pages) {
        WriteTiffPage(tiff, page);
        // Ends this page's directory and starts a fresh one, so WriteTiffPage sets all its tags
        // again for the next page.
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
}

std::map<int, uint32_t> TiffTags(const std::string& path)
{
    const std::string bytes = ReadBytes(path);
    std::map<int, uint32_t> tags;
    // The step through uint8_t keeps bytes from 0x80 up from turning negative where char is
    // signed.
    auto u16 = [&](size_t at) { return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    // Other byte orders and files shorter than the header give an empty map.
    if (bytes.size() < 8 || bytes.compare(0, 2, "II") != 0)
        return tags;
    const size_t directory = u32(4);
    const uint32_t count = u16(directory);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = directory + 2 + size_t(i) * 12;
        const uint32_t type = u16(entry + 2);
        const uint32_t values = u32(entry + 4);
        // A single short fills the first two bytes of the four-byte value field. Four shorts, such
        // as the bit depths of an RGBA picture, need 8 bytes, so the field then holds their
        // offset.
        uint32_t value = type == 3 ? u16(entry + 8) : u32(entry + 8);
        // A short array that does not fit the entry lies elsewhere: take its first value.
        if (type == 3 && values > 2)
            value = u16(u32(entry + 8));
        tags[int(u16(entry))] = value;
    }
    return tags;
}

}  // namespace ImageFixtures
