/*
 * Picks the reader or writer of a picture file by its extension, offers file dialogs that end in a
 * load or save, and provides the memory that pictures are decoded into. The content of a file
 * plays no part in the choice; the format's own function then accepts or refuses it. Large
 * pictures may live in a block of huge pages that the image keeps beside its pixel data.
 */
#include "Tools/Image2DRgba.h"
#include "Tools/PictureSize.h"

#include <algorithm>
#include <cstring>

#include "Tools/BrowseForFileName.h"
#include "Tools/StringUtilities.h"

namespace Tessarin::Tools {

namespace {

constexpr int kSaveQualityJPEG = 99;

enum class Format { None, Jpeg, Bmp, Png, Pbm, Tiff };

Format FormatOf(const FilePath& path)
{
    static const struct {
        const char* extension;
        Format format;
    } table[] = {{".jpg", Format::Jpeg}, {".jpeg", Format::Jpeg}, {".bmp", Format::Bmp}, {".png", Format::Png},
                 {".pbm", Format::Pbm},  {".tif", Format::Tiff},  {".tiff", Format::Tiff}};
    // Letter case does not matter: ".JPG" gives Jpeg. An extension outside the table gives None,
    // which Load and Save answer with false.
    for (const auto& entry : table)
        if (EqualsIgnoreCase(path.GetExtension(), entry.extension))
            return entry.format;
    return Format::None;
}

}  // namespace

void Image2DRgba::GetFileFilters(std::vector<FileFilter>& filters)
{
    // Assigned as one list: g++ 12 takes the moved strings of emplace_back here for writes past their end
    // (a false -Warray-bounds) when the standard headers come precompiled.
    filters = {FileFilter("JPEG (*.jpg;*.jpeg)", "*.jpg;*.jpeg"),
               FileFilter("Portable Network Graphics (*.png)", "*.png"),
               FileFilter("Portable Bitmap (*.pbm)", "*.pbm"),
               FileFilter("Tag Image File Format (*.tif;*.tiff)", "*.tif;*.tiff")};
}

void Image2DRgba::GetImageFilesFilter(FileFilter& filter)
{
    // BMP is missing here and in GetFileFilters, in keeping with LoadBMP and SaveBMP, which answer
    // false.
    filter = FileFilter("Image Files (*.jpg;*.jpeg;*.png;*.pbm;*.tif;*.tiff)", "*.jpg;*.jpeg;*.png;*.pbm;*.tif;*.tiff");
}

bool Image2DRgba::Load(const FilePath& path)
{
    switch (FormatOf(path)) {
    case Format::Jpeg: return LoadJPEG(path);
    case Format::Bmp: return LoadBMP(path);
    case Format::Png: return LoadPNG(path);
    case Format::Pbm: return LoadPBM(path);
    case Format::Tiff: return LoadTIFF(path);
    case Format::None: break;
    }
    return false;
}

bool ReadPictureSize(const FilePath& path, int32_t& width, int32_t& height)
{
    switch (FormatOf(path)) {
    case Format::Jpeg: return ReadJPEGSize(path, width, height);
    case Format::Tiff: return ReadTIFFSize(path, width, height);
    // False for PNG, PBM and BMP does not mean a bad file: just JPEG and TIFF sizes can be asked
    // for without loading.
    default: return false;
    }
}

bool Image2DRgba::Save(const FilePath& path)
{
    switch (FormatOf(path)) {
    case Format::Jpeg: return SaveJPEG(path, kSaveQualityJPEG);
    case Format::Bmp: return SaveBMP(path);
    case Format::Png: return SavePNG(path);
    case Format::Pbm: return SavePBM(path);
    case Format::Tiff: return SaveTIFF(path);
    case Format::None: break;
    }
    return false;
}

bool Image2DRgba::Browse(bool open, FilePath& path)
{
    std::vector<FileFilter> filters;
    GetFileFilters(filters);
    filters.emplace_back("All Files (*.*)", "*.*");
    // A dialog that yields no name and a failed load or save both come back as false.
    if (!BrowseForFileName(open, filters, path, path, nullptr))
        return false;
    return open ? Load(path) : Save(path);
}

bool Image2DRgba::BrowseAndLoad(FilePath& path)
{
    return Browse(true, path);
}

bool Image2DRgba::BrowseAndSave(FilePath& path)
{
    return Browse(false, path);
}

bool Image2DRgba::LoadBMP(const FilePath&)
{
    return false;
}

bool Image2DRgba::SaveBMP(const FilePath&)
{
    return false;
}

void Image2DRgba::FreeMemory()
{
    // The base lets go of the pixels first, as they may lie in the block freed next.
    Image2D<Pixel>::FreeMemory();
    m_readBlock.reset();
}

bool Image2DRgba::AllocateForReading(int32_t w, int32_t h, bool& fresh)
{
    // Tells the caller that the size changed and the rows may hold leftovers; the JPEG reader then
    // clears what a failed decode did not write.
    fresh = w != GetWidth() || h != GetHeight();
    // Counted in 64 bits, as 40000 x 40000 pixels of 4 bytes are 6.4 billion bytes; negative sides
    // count as 0.
    const int64_t bytes = int64_t(std::max(0, w)) * int64_t(std::max(0, h)) * int64_t(sizeof(Pixel));
    if (!fresh || bytes < int64_t(kHugePageBytes) || !ArrayBlock::FitsCount(bytes / int64_t(sizeof(Pixel))))
        return Allocate(w, h);
    // Rounds up to whole pages: with pages of 2 MiB, 5 MiB would become 6 MiB.
    const size_t whole = (size_t(bytes) + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    HugePageBlock block = AllocateHugePageBlock(whole);
    if (!block || !SetData(reinterpret_cast<Pixel*>(block.get()), w, h))
        return Allocate(w, h);
    // Moved in only after SetData has switched the image to the new block, since this frees an
    // older one that the rows may have used.
    m_readBlock = std::move(block);
    return true;
}

void Image2DRgba::ClearRowsFrom(int32_t first)
{
    // A decode that stops at row 40 of 100 has rows 40 to 99 zeroed, alpha included; a start at or
    // past the height clears nothing.
    for (int32_t y = std::max(0, first); y < GetHeight(); ++y)
        std::memset(static_cast<void*>(GetRow(y)), 0, size_t(GetWidth()) * sizeof(Pixel));
}

}  // namespace Tessarin::Tools
