// The PNG operations of Image2DRgba over libpng 1.6. Library errors long-jump back to png_jmpbuf; the functions
// that set that recovery point keep everything they own in a state record of their caller, so the jump skips no
// destructor and the caller releases what was made.
#include "Tools/FileStdioStream.h"
#include "Tools/Image2DRgba.h"
#include "Tools/ImagePixelLimit.h"
#include "Tools/LowMemoryNotice.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <png.h>

namespace Tessarin::Tools {

namespace {

constexpr size_t kSignatureBytes = 8;

// What a read makes: the records, the file's rows as stored and a copy of its palette.
struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep pixels = nullptr;
    png_bytepp rows = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colorType = 0;
    int paletteCount = 0;
    png_color palette[PNG_MAX_PALETTE_LENGTH] = {};

    ~PngRead()
    {
        std::free(rows);
        std::free(pixels);
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// One block for all rows and a table pointing into it; false, after the low-memory notice, when either fails.
bool AllocateRows(size_t rowBytes, png_uint_32 height, png_bytep& pixels, png_bytepp& rows)
{
    pixels = static_cast<png_bytep>(std::malloc(rowBytes * height + 1));
    rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * (height + 1)));
    if (!pixels || !rows) {
        ShowLowMemoryNotice();
        return false;
    }
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels + rowBytes * y;
    return true;
}

// 16-bit files and sizes beyond the pixel limit are refused before any row is allocated.
bool IsConvertible(const PngRead& read)
{
    if (!FitsImagePixelLimit(read.width, read.height))
        return false;
    if (read.depth == 8)
        return true;
    const bool packed = read.depth == 1 || read.depth == 2 || read.depth == 4;
    return packed && (read.colorType == PNG_COLOR_TYPE_GRAY || read.colorType == PNG_COLOR_TYPE_PALETTE);
}

bool ReadPng(FILE* stream, PngRead& read)
{
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!read.png)
        return false;
    read.info = png_create_info_struct(read.png);
    if (!read.info)
        return false;
    if (setjmp(png_jmpbuf(read.png)))
        return false;
    png_init_io(read.png, stream);
    png_set_sig_bytes(read.png, int(kSignatureBytes));
    png_read_info(read.png, read.info);
    read.width = png_get_image_width(read.png, read.info);
    read.height = png_get_image_height(read.png, read.info);
    read.depth = png_get_bit_depth(read.png, read.info);
    read.colorType = png_get_color_type(read.png, read.info);
    if (!IsConvertible(read))
        return false;
    png_set_interlace_handling(read.png);
    png_read_update_info(read.png, read.info);
    if (!AllocateRows(png_get_rowbytes(read.png, read.info), read.height, read.pixels, read.rows))
        return false;
    png_read_image(read.png, read.rows);
    png_colorp palette = nullptr;
    if (png_get_PLTE(read.png, read.info, &palette, &read.paletteCount) != 0 && palette) {
        read.paletteCount = read.paletteCount < 0 ? 0 : read.paletteCount;
        read.paletteCount = read.paletteCount > PNG_MAX_PALETTE_LENGTH ? PNG_MAX_PALETTE_LENGTH : read.paletteCount;
        std::memcpy(read.palette, palette, sizeof(png_color) * size_t(read.paletteCount));
    } else {
        read.paletteCount = 0;
    }
    return true;
}

// An index past the palette's entries reads as opaque black.
Image2DRgba::Pixel PaletteColour(const PngRead& read, unsigned index)
{
    if (index >= unsigned(read.paletteCount))
        return Image2DRgba::Pixel(0, 0, 0, 255);
    const png_color& entry = read.palette[index];
    return Image2DRgba::Pixel(entry.red, entry.green, entry.blue, 255);
}

// Pixel i of a packed row sits in byte i / k, the first pixel of a byte in its most significant bits.
void ConvertPackedRow(const PngRead& read, png_const_bytep row, Image2DRgba::Pixel* out, int32_t width)
{
    const int depth = read.depth;
    const int perByte = 8 / depth;
    const unsigned mask = (1u << depth) - 1;
    const unsigned scale = depth == 1 ? 255 : depth == 2 ? 85 : 17;
    for (int32_t i = 0; i < width; ++i) {
        const int shift = 8 - depth * (1 + i % perByte);
        const unsigned value = (row[i / perByte] >> shift) & mask;
        if (read.colorType == PNG_COLOR_TYPE_PALETTE) {
            out[i] = PaletteColour(read, value);
        } else {
            const unsigned char g = static_cast<unsigned char>(value * scale);
            out[i] = Image2DRgba::Pixel(g, g, g, 255);
        }
    }
}

bool ConvertByteRow(const PngRead& read, png_const_bytep row, Image2DRgba::Pixel* out, int32_t width)
{
    switch (read.colorType) {
    case PNG_COLOR_TYPE_GRAY:
        for (int32_t i = 0; i < width; ++i)
            out[i] = Image2DRgba::Pixel(row[i], row[i], row[i], 255);
        return true;
    case PNG_COLOR_TYPE_RGB:
        for (int32_t i = 0; i < width; ++i, row += 3)
            out[i] = Image2DRgba::Pixel(row[0], row[1], row[2], 255);
        return true;
    case PNG_COLOR_TYPE_PALETTE:
        for (int32_t i = 0; i < width; ++i)
            out[i] = PaletteColour(read, row[i]);
        return true;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        for (int32_t i = 0; i < width; ++i, row += 2)
            out[i] = Image2DRgba::Pixel(row[0], row[0], row[0], row[1]);
        return true;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        std::memcpy(out, row, size_t(width) * 4);
        return true;
    default: return false;
    }
}

bool ConvertInto(const PngRead& read, Image2DRgba& image)
{
    if (!image.Allocate(int32_t(read.width), int32_t(read.height)))
        return false;
    for (int32_t y = 0; y < image.GetHeight(); ++y) {
        if (read.depth < 8)
            ConvertPackedRow(read, read.rows[y], image.GetRow(y), image.GetWidth());
        else if (!ConvertByteRow(read, read.rows[y], image.GetRow(y), image.GetWidth()))
            return false;
    }
    return true;
}

struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;

    ~PngWrite()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

bool WritePng(FILE* stream, const Image2DRgba& image, PngWrite& write)
{
    write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!write.png)
        return false;
    write.info = png_create_info_struct(write.png);
    if (!write.info)
        return false;
    if (setjmp(png_jmpbuf(write.png)))
        return false;
    png_init_io(write.png, stream);
    png_set_IHDR(write.png, write.info, png_uint_32(image.GetWidth()), png_uint_32(image.GetHeight()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(write.png, write.info);
    // The image's rows are already red, green, blue and alpha bytes; the library copies each row it takes.
    for (int32_t y = 0; y < image.GetHeight(); ++y)
        png_write_row(write.png, reinterpret_cast<png_const_bytep>(image.GetRow(y)));
    png_write_end(write.png, nullptr);
    return true;
}

bool HasPngSignature(FileStdioStream& stream)
{
    png_byte signature[kSignatureBytes];
    if (std::fread(signature, 1, kSignatureBytes, stream.GetStream()) != kSignatureBytes)
        return false;
    return png_sig_cmp(signature, 0, kSignatureBytes) == 0;
}

}  // namespace

bool Image2DRgba::LoadPNG(const FilePath& path)
{
    FileStdioStream stream;
    if (!stream.OpenForRead(path) || !HasPngSignature(stream))
        return false;
    PngRead read;
    return ReadPng(stream.GetStream(), read) && ConvertInto(read, *this);
}

bool Image2DRgba::SavePNG(const FilePath& path)
{
    FileStdioStream stream;
    if (!stream.OpenForWrite(path))
        return false;
    bool written = false;
    {
        PngWrite write;
        written = WritePng(stream.GetStream(), *this, write);
    }
    return stream.Close() && written;
}

}  // namespace Tessarin::Tools
