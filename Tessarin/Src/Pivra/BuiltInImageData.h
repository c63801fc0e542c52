#pragma once

#include <cstdint>

namespace Tessarin::Tools {
class Image2DRgba;
}

// The stored form of the built-in pictures: per picture its size and the hex text of one zlib stream of its
// W x H x 4 RGBA bytes (row 0 first), cut into chunks of 256 digits with a shorter last one. The definitions
// are made by tools/builtinimages from the PNG drawings in data/builtin-images; do not edit them by hand.
namespace Tessarin::Pivra::BuiltInImageData {

struct StoredImage {
    const char* name;
    int32_t width;
    int32_t height;
    const char* const* chunks;
    int32_t chunkCount;
};

extern const StoredImage kIncreaseFontIcon16;
extern const StoredImage kIncreaseFontIcon24;
extern const StoredImage kDecreaseFontIcon16;
extern const StoredImage kDecreaseFontIcon24;
extern const StoredImage kDefaultFontIcon16;
extern const StoredImage kDefaultFontIcon24;
extern const StoredImage kAboutPivraIcon16;
extern const StoredImage kAboutPivraIcon24;
extern const StoredImage kDecreaseFontOverlayImage;
extern const StoredImage kIncreaseFontOverlayImage;
extern const StoredImage kResizeGripIcon;
// The tab strip's close crosses (UI/BuiltInIcons.h).
extern const StoredImage kTabCloseIcon;
extern const StoredImage kTabCloseIconDisabled;

// Every picture above, in that order.
extern const StoredImage* const kAll[];
extern const int32_t kAllCount;

// What every loader does with its picture.
bool LoadStoredImage(const StoredImage& stored, Tools::Image2DRgba& image);

}  // namespace Tessarin::Pivra::BuiltInImageData
