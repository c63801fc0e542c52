#pragma once

#include "Tools/Array1D.h"
#include "Tools/Array2D.h"
#include "Tools/ConvertSamples.h"
#include "Tools/FilePath.h"
#include "Tools/Point3D.h"

#include <cstdint>

typedef struct tiff TIFF;

namespace Tessarin::Tools {

// A TIFF file read or written one slice at a time through a byte buffer of one slice: one directory per slice, or
// the depth planes of a tiled volume directory. The layout fields are those of the first directory; every later
// directory is read with its own layout into the buffer, and a directory unlike the first is not convertible, so
// nothing is ever read or converted past the buffer. Writing stores 1 sample of 16 bits, unsigned or signed, as
// baseline grey TIFF (BlackIsZero, uncompressed strips), so that other programs read the values as they are.
class TiffStackFile {
public:
    TiffStackFile();
    // Closes the file; for a file being written this completes its last directory.
    ~TiffStackFile();
    TiffStackFile(const TiffStackFile&) = delete;
    TiffStackFile& operator=(const TiffStackFile&) = delete;

    bool OpenForRead(const FilePath& path);
    // The size is width, height and the number of slices to be written; signed samples are written as such.
    bool OpenForWrite(const FilePath& path, const Point3D<int>& size, bool signedSamples = false);
    // The current directory, or depth plane z of a tiled volume, into the buffer.
    bool ReadSlice(int z);
    // The buffer as the current directory's image.
    bool WriteSlice();
    // Move to the next directory when one remains; on the last one they answer true and stay.
    bool NextReadDirectory();
    bool NextWriteDirectory();

    uint32_t GetWidth() const { return m_first.width; }
    uint32_t GetHeight() const { return m_first.height; }
    uint32_t GetImageDepth() const { return m_first.imageDepth; }
    uint32_t GetTileWidth() const { return m_first.tileWidth; }
    uint32_t GetTileLength() const { return m_first.tileLength; }
    uint16_t GetBitsPerSample() const { return m_first.bitsPerSample; }
    uint16_t GetSamplesPerPixel() const { return m_first.samplesPerPixel; }
    uint16_t GetSampleFormat() const { return m_first.sampleFormat; }
    uint32_t GetScanlineSize() const { return m_first.scanlineSize; }
    uint32_t GetNumberOfDirectories() const { return m_numberOfDirectories; }
    uint32_t GetCurrentDirectory() const { return m_currentDirectory; }
    // Whether the first directory names its PhotometricInterpretation, as every baseline TIFF does. The stacks
    // this library wrote before it named one held signed samples offset by 32768 as unsigned ones.
    bool HasPhotometric() const { return m_first.photometric; }
    // Whether the first directory holds floating-point samples (real or complex), which no stack reads.
    bool HoldsFloatingPointSamples() const;

    // Rows one after another, scanline size bytes each (byte i of row r at r x scanline size + i).
    Array1D<unsigned char>& GetBuffer() { return m_buffer; }
    const Array1D<unsigned char>& GetBuffer() const { return m_buffer; }
    // Whether the buffer holds the current directory in the first directory's layout, samples side by side, so
    // that it can be seen as an array of the first directory's size.
    bool IsConvertible() const;

private:
    struct Layout {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t imageDepth = 0;
        uint32_t tileWidth = 0;
        uint32_t tileLength = 0;
        uint16_t bitsPerSample = 16;
        uint16_t samplesPerPixel = 1;
        uint16_t sampleFormat = 1;
        uint16_t planarConfig = 1;
        uint32_t scanlineSize = 0;
        bool tiled = false;
        // Not part of the comparison: it says how the samples are meant, not where they lie.
        bool photometric = false;

        bool operator==(const Layout& other) const;
    };

    Layout ReadLayout() const;
    bool AllocateBuffer(const Layout& layout);
    bool ReadTiles(const Layout& layout, int z);
    bool ReadStrips(const Layout& layout);
    void SetWriteTags();
    void Close();

    Layout m_first;
    Layout m_current;
    uint32_t m_numberOfDirectories = 0;
    uint32_t m_currentDirectory = 0;
    // The size of the file opened for reading: no slice of it decodes to more than its bytes can give.
    uint64_t m_fileBytes = 0;
    Array1D<unsigned char> m_buffer;
    TIFF* m_tiff = nullptr;
};

// Converts a whole array into one of the same size, row by row with ConvertSamples; false, nothing written, when
// the sizes differ.
template <typename S, typename D>
bool ConvertArray2D(const Array2D<S>& source, Array2D<D>& destination)
{
    if (source.GetWidth() != destination.GetWidth() || source.GetHeight() != destination.GetHeight())
        return false;
    for (int32_t y = 0; y < source.GetHeight(); ++y)
        ConvertSamples(source.GetRow(y), destination.GetRow(y), source.GetWidth());
    return true;
}

// A slice into the buffer of a file opened for writing: unchanged into a file of its own signedness, else offset
// by 32768.
bool SliceToTiffBuffer(const Array2D<short>& slice, TiffStackFile& file);
bool SliceToTiffBuffer(const Array2D<unsigned short>& slice, TiffStackFile& file);
// The buffer of a file read into a slice of the record's size: 1 sample of 8 or 16 bits, signed or unsigned, or 3
// or 4 samples of 8 bits averaged to grey. False, the slice unchanged, for any other layout or size.
bool TiffBufferToSlice(const TiffStackFile& file, Array2D<unsigned short>& slice);
bool TiffBufferToSlice(const TiffStackFile& file, Array2D<short>& slice);

}  // namespace Tessarin::Tools
