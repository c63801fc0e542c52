/*
 * Turns the built-in pictures, stored as hex text of compressed pixels, into images. Each named
 * loader hands its record to LoadStoredImage, which sizes the image and has Decode fill it: the
 * chunks become bytes in a memory stream, the stream is inflated and the result is assigned to the
 * image. A failure after the sizing returns false and leaves a fully transparent picture.
 */
#include "Pivra/BuiltInImages.h"

#include "BuiltInImageData.h"
#include "Tools/IFile.h"
#include "Tools/Image2DRgba.h"
#include "Tools/MemoryFile.h"
#include "Tools/StringUtilities.h"

#include <vector>

namespace Tessarin::Pivra {

namespace {

// Decodes one stored picture into the image, which already has the picture's size. The inflation is bounded
// by the picture's byte count, and a stream giving any other count is refused, so the pixels are never taken
// from bytes the stream did not give.
bool Decode(const BuiltInImageData::StoredImage& stored, Tools::Image2DRgba& image)
{
    // The casts come before the products, so these are formed in 64 bits; a 16 x 16 picture gives
    // 1024 bytes.
    const uint64_t bytes = uint64_t(stored.width) * uint64_t(stored.height) * 4;
    Tools::MemoryFile stream;
    Tools::MemoryFile pixels;
    if (!stream.OpenForReadWrite(std::string()))
        return false;
    bool ok = true;
    // Each chunk is turned into bytes on its own, so the two digits of a byte must not be split
    // between chunks; 256 digits give 128 bytes.
    for (int32_t i = 0; ok && i < stored.chunkCount; ++i)
        ok = HexTextToMemoryFile(stream, stored.chunks[i]);
    // The chunks were written one after the other, so the position goes back to the first byte
    // before inflating.
    ok = stream.Seek(0, Tools::IFile::kFromBeginning) && ok;
    ok = ok && stream.Uncompress(pixels, -1, bytes) && pixels.GetLength() == bytes;
    if (!ok)
        return false;
    Tools::Image2DRgba view;
    if (!view.SetData(reinterpret_cast<Tools::Image2DRgba::Pixel*>(pixels.GetData()), stored.width, stored.height))
        return false;
    image = view;
    return true;
}

}  // namespace

bool BuiltInImageData::LoadStoredImage(const StoredImage& stored, Tools::Image2DRgba& image)
{
    if (!image.Allocate(stored.width, stored.height))
        return false;
    if (Decode(stored, image))
        return true;
    // The image already has its size here, so a caller that ignores the result gets a picture that
    // shows nothing.
    image.Fill(Tools::Image2DRgba::Pixel(0, 0, 0, 0));
    return false;
}

// Writes the bytes of a hex text to the file: "1020" gives 16 and 32. The bytes are gathered
// first, so a null text or a character that is not a hex digit returns false with nothing written.
bool HexTextToMemoryFile(Tools::IFile& file, const char* text)
{
    if (!text)
        return false;
    std::vector<uint8_t> bytes;
    bytes.reserve(128);
    // p[1] is looked at only when p[0] is not the end, so the walk does not read past the
    // terminator.
    for (const char* p = text; p[0] != '\0' && p[1] != '\0'; p += 2) {
        const int high = Tools::HexDigitValue(p[0]);
        const int low = Tools::HexDigitValue(p[1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(uint8_t(high * 16 + low));
    }
    // A last single digit stops the walk above; it is not a byte and is left out.
    for (const char* p = text + bytes.size() * 2; *p != '\0'; ++p)
        if (Tools::HexDigitValue(*p) < 0)
            return false;
    return file.WriteUCharArray(bytes.data(), bytes.size(), "");
}

bool LoadIncreaseFontIcon16(Tools::Image2DRgba& image)
{
    return BuiltInImageData::LoadStoredImage(BuiltInImageData::kIncreaseFontIcon16, image);
}

bool LoadIncreaseFontIcon24(Tools::Image2DRgba& image)
{
    return BuiltInImageData::LoadStoredImage(BuiltInImageData::kIncreaseFontIcon24, image);
}

bool LoadDecreaseFontIcon16(Tools::Image2DRgba& image)
{
    return BuiltInImageData::LoadStoredImage(BuiltInImageData::kDecreaseFontIcon16, image);
}

bool LoadDecreaseFontIcon24(Tools::Image2DRgba& image)
{
    return BuiltInImageData::LoadStoredImage(BuiltInImageData::kDecreaseFontIcon24, image);
}

bool LoadDefaultFontIcon16(Tools::Image2DRgba& image)
{
    return BuiltInImageData::LoadStoredImage(BuiltInImageData::kDefaultFontIcon16, image);
}

bool LoadDefaultFontIcon24(Tools::Image2DRgba& image)
{
    return BuiltInImageData::LoadStoredImage(BuiltInImageData::kDefaultFontIcon24, image);
}

bool LoadAboutPivraIcon16(Tools::Image2DRgba& image)
{
    return BuiltInImageData::LoadStoredImage(BuiltInImageData::kAboutPivraIcon16, image);
}

bool LoadAboutPivraIcon24(Tools::Image2DRgba& image)
{
    return BuiltInImageData::LoadStoredImage(BuiltInImageData::kAboutPivraIcon24, image);
}

bool LoadDecreaseFontOverlayImage(Tools::Image2DRgba& image)
{
    return BuiltInImageData::LoadStoredImage(BuiltInImageData::kDecreaseFontOverlayImage, image);
}

bool LoadIncreaseFontOverlayImage(Tools::Image2DRgba& image)
{
    return BuiltInImageData::LoadStoredImage(BuiltInImageData::kIncreaseFontOverlayImage, image);
}

bool LoadResizeGripIcon(Tools::Image2DRgba& image)
{
    return BuiltInImageData::LoadStoredImage(BuiltInImageData::kResizeGripIcon, image);
}

}  // namespace Tessarin::Pivra
