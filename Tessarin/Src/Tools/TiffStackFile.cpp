#include "Tools/TiffStackFile.h"

#include "Tools/ImagePixelLimit.h"
#include "Tools/LowMemoryNotice.h"

#include <cstdarg>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include <sys/stat.h>

#include <tiffio.h>

namespace Tessarin::Tools {

namespace {

void IgnoreWarning(const char*, const char*, va_list) {}

// Process-wide, and always set to the same values, so records on other threads are not disturbed.
void SilenceWarnings()
{
    TIFFSetWarningHandler(IgnoreWarning);
    TIFFSetWarningHandlerExt(nullptr);
}

template <typename T>
void GetTag(TIFF* tiff, uint32_t tag, T& value)
{
    T read = value;
    if (TIFFGetField(tiff, tag, &read) == 1)
        value = read;
}

// The most bytes a slice stored in so many bytes of the file can decode to: no more than they are when stored
// plainly, and for the codecs the library reads no more than LZW's largest expansion, a 12-bit code for a string
// of 4096 bytes, 2,731 to 1 (deflate's is 1,032 to 1, PackBits' 64 to 1).
uint64_t MostDecodedBytes(uint64_t fileBytes, uint16_t compression)
{
    constexpr uint64_t kLargestExpansion = 2731;
    return compression == COMPRESSION_NONE ? fileBytes : fileBytes * kLargestExpansion;
}

}  // namespace

bool TiffStackFile::Layout::operator==(const Layout& o) const
{
    return width == o.width && height == o.height && imageDepth == o.imageDepth && tileWidth == o.tileWidth &&
           tileLength == o.tileLength && bitsPerSample == o.bitsPerSample && samplesPerPixel == o.samplesPerPixel &&
           sampleFormat == o.sampleFormat && planarConfig == o.planarConfig && scanlineSize == o.scanlineSize &&
           tiled == o.tiled;
}

TiffStackFile::TiffStackFile() = default;

TiffStackFile::~TiffStackFile()
{
    Close();
}

void TiffStackFile::Close()
{
    if (m_tiff)
        TIFFClose(m_tiff);
    m_tiff = nullptr;
}

TiffStackFile::Layout TiffStackFile::ReadLayout() const
{
    Layout layout;
    GetTag(m_tiff, TIFFTAG_IMAGEWIDTH, layout.width);
    GetTag(m_tiff, TIFFTAG_IMAGELENGTH, layout.height);
    GetTag(m_tiff, TIFFTAG_IMAGEDEPTH, layout.imageDepth);
    GetTag(m_tiff, TIFFTAG_TILEWIDTH, layout.tileWidth);
    GetTag(m_tiff, TIFFTAG_TILELENGTH, layout.tileLength);
    GetTag(m_tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samplesPerPixel);
    GetTag(m_tiff, TIFFTAG_BITSPERSAMPLE, layout.bitsPerSample);
    GetTag(m_tiff, TIFFTAG_SAMPLEFORMAT, layout.sampleFormat);
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_PLANARCONFIG, &layout.planarConfig);
    uint16_t photometric = 0;
    layout.photometric = TIFFGetField(m_tiff, TIFFTAG_PHOTOMETRIC, &photometric) == 1;
    const tmsize_t scanline = TIFFScanlineSize(m_tiff);
    layout.scanlineSize = scanline > 0 && scanline <= std::numeric_limits<int32_t>::max() ? uint32_t(scanline) : 0;
    layout.tiled = TIFFIsTiled(m_tiff) != 0;
    return layout;
}

bool TiffStackFile::OpenForRead(const FilePath& path)
{
    Close();
    SilenceWarnings();
    // Read through the file rather than mapping it: a stack's file is as large as the stack, and mapped pages
    // would count against the memory that holds the slices.
    m_tiff = TIFFOpen(path.GetFullPath().c_str(), "rm");
    if (!m_tiff)
        return false;
    struct stat info {};
    m_fileBytes = ::stat(path.GetFullPath().c_str(), &info) == 0 ? uint64_t(info.st_size) : 0;
    m_first = ReadLayout();
    m_current = m_first;
    m_numberOfDirectories = TIFFNumberOfDirectories(m_tiff);
    m_currentDirectory = 0;
    return true;
}

bool TiffStackFile::OpenForWrite(const FilePath& path, const Point3D<int>& size, bool signedSamples)
{
    Close();
    SilenceWarnings();
    m_tiff = TIFFOpen(path.GetFullPath().c_str(), "w");
    if (!m_tiff)
        return false;
    m_first = Layout();
    m_first.width = uint32_t(size.x < 0 ? 0 : size.x);
    m_first.height = uint32_t(size.y < 0 ? 0 : size.y);
    m_first.sampleFormat = signedSamples ? SAMPLEFORMAT_INT : SAMPLEFORMAT_UINT;
    m_first.photometric = true;
    m_numberOfDirectories = uint32_t(size.z < 0 ? 0 : size.z);
    m_currentDirectory = 0;
    SetWriteTags();
    const tmsize_t scanline = TIFFScanlineSize(m_tiff);
    m_first.scanlineSize = scanline > 0 && scanline <= std::numeric_limits<int32_t>::max() ? uint32_t(scanline) : 0;
    m_current = m_first;
    return AllocateBuffer(m_first);
}

// Scanline size x height bytes, held to the pixel limit and to the 32-bit count of the buffer.
bool TiffStackFile::AllocateBuffer(const Layout& layout)
{
    const uint64_t bytes = uint64_t(layout.scanlineSize) * layout.height;
    if (!FitsImagePixelLimit(layout.width, layout.height) || bytes > uint64_t(std::numeric_limits<int32_t>::max()))
        return false;
    return m_buffer.Allocate(int32_t(bytes));
}

bool TiffStackFile::ReadSlice(int z)
{
    const Layout layout = m_current;
    if (!m_tiff || layout.width == 0 || layout.height == 0 || layout.scanlineSize == 0)
        return false;
    // A damaged header can ask for a slice of gigabytes from a file of a few hundred bytes, which could never
    // fill it: it is refused before anything is allocated.
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_COMPRESSION, &compression);
    if (uint64_t(layout.scanlineSize) * layout.height > MostDecodedBytes(m_fileBytes, compression))
        return false;
    if (!AllocateBuffer(layout))
        return false;
    if (layout.tiled)
        return ReadTiles(layout, z);
    // A stripped directory holds one plane only, whatever its ImageDepth says.
    if (layout.imageDepth > 1)
        return false;
    return ReadStrips(layout);
}

bool TiffStackFile::ReadStrips(const Layout& layout)
{
    for (uint32_t row = 0; row < layout.height; ++row)
        if (TIFFReadScanline(m_tiff, m_buffer.GetItem(int32_t(size_t(row) * layout.scanlineSize)), row, 0) != 1)
            return false;
    return true;
}

// One tile at a time into a tile buffer, each of its rows copied to its place; the last tile of a row of the image
// gives only the bytes that the row still has.
bool TiffStackFile::ReadTiles(const Layout& layout, int z)
{
    if (layout.tileWidth == 0 || layout.tileLength == 0 || z < 0 ||
        !FitsImagePixelLimit(layout.tileWidth, layout.tileLength))
        return false;
    const tmsize_t tileSize = TIFFTileSize(m_tiff);
    const tmsize_t tileRowSize = TIFFTileRowSize(m_tiff);
    if (tileSize <= 0 || tileRowSize <= 0 || uint64_t(tileRowSize) * layout.tileLength > uint64_t(tileSize))
        return false;
    // A damaged header (thousands of samples of thousands of bits, a tile thousands of planes deep) can ask for a
    // tile of many gigabytes; no real stack's tile comes near this.
    constexpr uint64_t kLargestTileBytes = uint64_t(1) << 28;
    if (uint64_t(tileSize) > kLargestTileBytes)
        return false;
    std::unique_ptr<unsigned char[]> tile(new (std::nothrow) unsigned char[size_t(tileSize)]);
    if (!tile) {
        ShowLowMemoryNotice();
        return false;
    }
    const uint64_t scanline = layout.scanlineSize;
    for (uint32_t y = 0; y < layout.height; y += layout.tileLength) {
        for (uint32_t x = 0, column = 0; x < layout.width; x += layout.tileWidth, ++column) {
            if (TIFFReadTile(m_tiff, tile.get(), x, y, uint32_t(z), 0) == -1)
                return false;
            const uint64_t start = uint64_t(column) * uint64_t(tileRowSize);
            if (start >= scanline)
                continue;
            const uint64_t bytes = Min<uint64_t>(uint64_t(tileRowSize), scanline - start);
            for (uint32_t j = 0; j < layout.tileLength && y + j < layout.height; ++j)
                std::memcpy(m_buffer.GetItem(int32_t((y + j) * scanline + start)),
                            tile.get() + size_t(j) * size_t(tileRowSize), size_t(bytes));
        }
    }
    return true;
}

// Every directory written needs its size, sample layout and the rest of the baseline grey tags again, and says
// that it is one page of several.
void TiffStackFile::SetWriteTags()
{
    TIFFSetField(m_tiff, TIFFTAG_SUBFILETYPE, m_numberOfDirectories > 1 ? FILETYPE_PAGE : 0);
    TIFFSetField(m_tiff, TIFFTAG_IMAGEWIDTH, m_first.width);
    TIFFSetField(m_tiff, TIFFTAG_IMAGELENGTH, m_first.height);
    TIFFSetField(m_tiff, TIFFTAG_SAMPLESPERPIXEL, m_first.samplesPerPixel);
    TIFFSetField(m_tiff, TIFFTAG_BITSPERSAMPLE, m_first.bitsPerSample);
    TIFFSetField(m_tiff, TIFFTAG_SAMPLEFORMAT, m_first.sampleFormat);
    TIFFSetField(m_tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(m_tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(m_tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(m_tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(m_tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(m_tiff, 0));
    TIFFSetField(m_tiff, TIFFTAG_XRESOLUTION, 1.0f);
    TIFFSetField(m_tiff, TIFFTAG_YRESOLUTION, 1.0f);
    TIFFSetField(m_tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_NONE);
    if (m_numberOfDirectories > 1)
        TIFFSetField(m_tiff, TIFFTAG_PAGENUMBER, uint16_t(m_currentDirectory), uint16_t(m_numberOfDirectories));
}

bool TiffStackFile::WriteSlice()
{
    if (!m_tiff || m_first.width == 0 || m_first.height == 0 || m_first.scanlineSize == 0)
        return false;
    SetWriteTags();
    for (uint32_t row = 0; row < m_first.height; ++row)
        if (TIFFWriteScanline(m_tiff, m_buffer.GetItem(int32_t(size_t(row) * m_first.scanlineSize)), row, 0) != 1)
            return false;
    return true;
}

bool TiffStackFile::NextReadDirectory()
{
    if (!m_tiff)
        return false;
    if (m_currentDirectory + 1 >= m_numberOfDirectories)
        return true;
    ++m_currentDirectory;
    const bool moved = TIFFReadDirectory(m_tiff) == 1;
    m_current = ReadLayout();
    return moved;
}

bool TiffStackFile::NextWriteDirectory()
{
    if (!m_tiff)
        return false;
    if (m_currentDirectory + 1 >= m_numberOfDirectories)
        return true;
    ++m_currentDirectory;
    return TIFFWriteDirectory(m_tiff) == 1;
}

bool TiffStackFile::HoldsFloatingPointSamples() const
{
    return m_first.sampleFormat == SAMPLEFORMAT_IEEEFP || m_first.sampleFormat == SAMPLEFORMAT_COMPLEXIEEEFP;
}

bool TiffStackFile::IsConvertible() const
{
    return m_current == m_first && (m_first.samplesPerPixel == 1 || m_first.planarConfig == PLANARCONFIG_CONTIG);
}

}  // namespace Tessarin::Tools
