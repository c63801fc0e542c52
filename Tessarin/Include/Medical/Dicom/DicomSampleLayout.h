#pragma once

#include "Medical/Dicom/DicomFile.h"

#include <string>

namespace Tessarin::Medical {

// How the decoded samples of a header's image become one grey value per pixel.
struct DicomSampleLayout {
    enum class Kind {
        Grey,    // one sample per pixel of 8 or more bits
        Bits,    // one bit per pixel, packed from the lowest bit of each byte on
        Rgb,     // red, green and blue of 8 bits
        Ybr,     // YBR_FULL luminance and chrominance of 8 bits, made red, green and blue first
        Unread,  // a layout no conversion here reads
    };
    Kind kind = Kind::Grey;
    // Colour samples one plane after another rather than pixel after pixel.
    bool planar = false;
    // MONOCHROME1: the lowest value is the brightest.
    bool inverted = false;
    // The Photometric Interpretation as the header gives it, blanks trimmed.
    std::string photometric;

    bool IsColour() const { return kind == Kind::Rgb || kind == Kind::Ybr; }
};

// The layout of the samples as the decoder of the header's transfer syntax delivers them: the JPEG decoders give
// red, green and blue pixel after pixel whatever the file stored, the RLE decoder one plane after another, and
// uncompressed samples lie as their Planar Configuration says.
DicomSampleLayout GetSampleLayout(const DicomFile& header);

}  // namespace Tessarin::Medical
