#pragma once

#include "Tools/ColorRgba.h"
#include "Tools/FileFilter.h"
#include "Tools/FilePath.h"
#include "Tools/HugePages.h"
#include "Tools/Image2D.h"

#include <vector>

namespace Tessarin::Tools {

// The library's 8-bit RGBA picture (red, green, blue, alpha bytes; 255 alpha is opaque), which reads and writes
// itself as JPEG, PNG, PBM and TIFF files. Every file operation answers only true or false. Load, Save and the
// browse operations reach the format operations through the virtual table, so an override is honoured.
class Image2DRgba : public Image2D<ColorRgba<unsigned char>> {
public:
    using Pixel = ColorRgba<unsigned char>;

    Image2DRgba() = default;
    Image2DRgba(const Image2DRgba& other) : Image2D<Pixel>(other) {}
    Image2DRgba& operator=(const Image2DRgba& other)
    {
        Image2D<Pixel>::operator=(other);
        return *this;
    }
    ~Image2DRgba() override = default;

    void FreeMemory() override;
    // Sizes the picture for a reader that writes every pixel: a new picture of a huge page or more lies on huge
    // pages and is not cleared first (the reader clears what it leaves unwritten, see ClearRowsFrom); any other
    // is allocated as Allocate does. Whether the memory is fresh goes to fresh. False when no memory is left.
    bool AllocateForReading(int32_t w, int32_t h, bool& fresh);
    // Clears the rows from first to the last, for a reader that stopped there in fresh memory.
    void ClearRowsFrom(int32_t first);

    // Empties the list and fills it with the four formats, JPEG first.
    virtual void GetFileFilters(std::vector<FileFilter>& filters);
    virtual void GetImageFilesFilter(FileFilter& filter);

    // The format follows the extension alone (case ignored); an unknown one answers false and touches nothing.
    virtual bool Load(const FilePath& path);
    // A JPEG is written at quality 99.
    virtual bool Save(const FilePath& path);
    // The path receives the choice of the dialog; a cancel answers false and keeps it.
    virtual bool BrowseAndLoad(FilePath& path);
    virtual bool BrowseAndSave(FilePath& path);

    virtual bool LoadJPEG(const FilePath& path);
    // Quality is clamped to 0..100; alpha is not stored.
    virtual bool SaveJPEG(const FilePath& path, int quality);
    // BMP is not supported: both answer false at once.
    virtual bool LoadBMP(const FilePath& path);
    virtual bool SaveBMP(const FilePath& path);
    // Raw portable pixmap ("P6") in spite of the extension.
    virtual bool LoadPBM(const FilePath& path);
    virtual bool SavePBM(const FilePath& path);
    virtual bool LoadPNG(const FilePath& path);
    // 8-bit RGBA, nothing but the header, the image data and the end.
    virtual bool SavePNG(const FilePath& path);
    // The first page, 8 bits per sample, through the library's RGBA reader.
    virtual bool LoadTIFF(const FilePath& path);
    // Uncompressed 8-bit RGBA in strips.
    virtual bool SaveTIFF(const FilePath& path);

private:
    bool Browse(bool open, FilePath& path);

    HugePageBlock m_readBlock;
};

}  // namespace Tessarin::Tools
