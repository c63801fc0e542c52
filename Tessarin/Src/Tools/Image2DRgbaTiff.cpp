// The TIFF operations of Image2DRgba over libtiff: the first page through the library's RGBA reader, and
// uncompressed 8-bit RGBA strips written a scanline at a time.
#include "Tools/Image2DRgba.h"
#include "Tools/PictureSize.h"
#include "Tools/ImagePixelLimit.h"
#include "Tools/LowMemoryNotice.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include <tiffio.h>

namespace Tessarin::Tools {

namespace {

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// A working buffer of n values, or null after the low-memory notice.
template <typename T>
std::unique_ptr<T[]> AllocateBuffer(size_t n)
{
    std::unique_ptr<T[]> buffer(new (std::nothrow) T[n]);
    if (!buffer)
        ShowLowMemoryNotice();
    return buffer;
}

// Raster value v packs red in bits 0-7, green 8-15, blue 16-23 and alpha 24-31: on a little-endian machine
// exactly the bytes of the pixel.
void UnpackRow(const uint32_t* in, Image2DRgba::Pixel* out, uint32_t width)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(static_cast<void*>(out), in, size_t(width) * sizeof(uint32_t));
    } else {
        for (uint32_t x = 0; x < width; ++x)
            out[x] = Image2DRgba::Pixel(TIFFGetR(in[x]), TIFFGetG(in[x]), TIFFGetB(in[x]), TIFFGetA(in[x]));
    }
}

// The most samples a pixel of the library's RGBA reader can use (red, green, blue and alpha, or four inks).
constexpr uint16_t kLargestSamplesPerPixel = 4;
// Room for one strip or tile beyond the picture itself: small pictures are often stored in tiles of 256 x 256 or
// 512 x 512 pixels.
constexpr uint64_t kSmallestBlockRoom = uint64_t(1) << 20;

// Whether what the library's RGBA reader allocates for the page (one strip or tile of the file's own samples)
// stays within what an RGBA picture of its size can use, checked before anything is read: a directory may claim
// hundreds of samples per pixel, or tiles far larger than the picture.
bool FitsRgbaReading(TIFF* tiff, uint32_t width, uint32_t height)
{
    uint16_t samples = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (samples == 0 || samples > kLargestSamplesPerPixel)
        return false;
    const uint64_t picture = uint64_t(width) * height * kLargestSamplesPerPixel;
    const uint64_t block = TIFFIsTiled(tiff) ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff);
    return block > 0 && block <= std::max(picture, kSmallestBlockRoom);
}

}  // namespace

bool Image2DRgba::LoadTIFF(const FilePath& path)
{
    TiffHandle tiff(TIFFOpen(path.GetFullPath().c_str(), "r"));
    if (!tiff)
        return false;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bitsPerSample = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    if (uint64_t(width) * height == 0 || bitsPerSample != 8 || !FitsImagePixelLimit(width, height) ||
        !FitsRgbaReading(tiff.get(), width, height))
        return false;
    std::unique_ptr<uint32_t[]> raster = AllocateBuffer<uint32_t>(size_t(width) * height);
    if (!raster || TIFFReadRGBAImage(tiff.get(), width, height, raster.get(), 0) != 1)
        return false;
    if (!Allocate(int32_t(width), int32_t(height)))
        return false;
    // The raster holds the bottom row first.
    for (uint32_t i = 0; i < height; ++i)
        UnpackRow(raster.get() + size_t(i) * width, GetRow(int32_t(height - 1 - i)), width);
    return true;
}

bool ReadTIFFSize(const FilePath& path, int32_t& width, int32_t& height)
{
    TiffHandle tiff(TIFFOpen(path.GetFullPath().c_str(), "r"));
    if (!tiff)
        return false;
    uint32_t pageWidth = 0;
    uint32_t pageHeight = 0;
    if (TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &pageWidth) != 1 ||
        TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &pageHeight) != 1)
        return false;
    constexpr uint32_t kLargestSide = static_cast<uint32_t>(INT32_MAX);
    if (pageWidth == 0 || pageHeight == 0 || pageWidth > kLargestSide || pageHeight > kLargestSide)
        return false;
    width = static_cast<int32_t>(pageWidth);
    height = static_cast<int32_t>(pageHeight);
    return true;
}

bool Image2DRgba::SaveTIFF(const FilePath& path)
{
    TiffHandle tiff(TIFFOpen(path.GetFullPath().c_str(), "w"));
    if (!tiff)
        return false;
    const uint32_t width = uint32_t(GetWidth());
    const uint32_t height = uint32_t(GetHeight());
    TIFFSetField(tiff.get(), TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff.get(), TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff.get(), TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff.get(), 4 * width));
    std::unique_ptr<Pixel[]> row = AllocateBuffer<Pixel>(size_t(width) + 1);
    if (!row)
        return false;
    // The library may work in the buffer it is given, so each row is written from a copy.
    for (uint32_t y = 0; y < height; ++y) {
        std::memcpy(row.get(), GetRow(int32_t(y)), size_t(width) * sizeof(Pixel));
        if (TIFFWriteScanline(tiff.get(), row.get(), y, 0) == -1)
            return false;
    }
    // Writes the directory now, so that a failure to write it is seen.
    return TIFFFlush(tiff.get()) == 1;
}

}  // namespace Tessarin::Tools
