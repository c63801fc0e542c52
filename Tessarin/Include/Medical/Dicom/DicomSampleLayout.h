#pragma once

#include "Medical/Dicom/DicomFile.h"
#include "Tools/PixelTypes.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace Tessarin::Medical {

// How the decoded samples of a header's image become one grey value per pixel.
struct DicomSampleLayout {
    enum class Kind {
        Grey,     // one sample per pixel of 8 or more bits
        Bits,     // one bit per pixel, packed from the lowest bit of each byte on
        Rgb,      // red, green and blue of 8 bits
        Ybr,      // YBR_FULL luminance and chrominance of 8 bits, made red, green and blue first
        Palette,  // PALETTE COLOR: one index of 8 or 16 bits per pixel into red, green and blue lookup tables
        Unread,   // a layout no conversion here reads
    };
    Kind kind = Kind::Grey;
    // Colour samples one plane after another rather than pixel after pixel.
    bool planar = false;
    // MONOCHROME1: the lowest value is the brightest.
    bool inverted = false;
    // The Photometric Interpretation as the header gives it, blanks trimmed.
    std::string photometric;

    bool IsColour() const { return kind == Kind::Rgb || kind == Kind::Ybr || kind == Kind::Palette; }
};

// The red, green and blue lookup tables of a PALETTE COLOR image, each entry cut to 8 bits: the index of a pixel
// below the first one mapped takes the first entry, one past the last the last.
struct DicomPaletteTables {
    int32_t firstMapped = 0;
    std::vector<Tools::RGB_Base<unsigned char>> entries;

    Tools::RGB_Base<unsigned char> Look(int32_t index) const
    {
        const int64_t at = std::clamp<int64_t>(int64_t(index) - firstMapped, 0, int64_t(entries.size()) - 1);
        return entries[size_t(at)];
    }
};

// The header's three tables, when each has its descriptor and data of 16-bit words (one entry a word, or two
// entries of 8 bits a word) and none is segmented; false otherwise.
bool ReadPaletteTables(const DicomFile& header, DicomPaletteTables& tables);

// The layout of the samples as the decoder of the header's transfer syntax delivers them: the JPEG decoders give
// red, green and blue pixel after pixel whatever the file stored, the RLE decoder one plane after another, and
// uncompressed samples lie as their Planar Configuration says.
DicomSampleLayout GetSampleLayout(const DicomFile& header);

}  // namespace Tessarin::Medical
