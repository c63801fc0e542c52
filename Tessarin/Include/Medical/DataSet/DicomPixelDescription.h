#pragma once

#include <cstdint>

namespace Tessarin::Medical {

// The image the pixel codecs work from, filled from a data set's own elements (DicomDataSet::GetPixelDescription).
struct DicomPixelDescription {
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t samplesPerPixel = 1;
    int32_t bitsAllocated = 8;
    int32_t bitsStored = 8;
    int32_t highBit = 7;
    bool isSigned = true;

    // rows x columns x samples x whole bytes per sample: what a decoder may at most deliver for one frame.
    uint64_t GetFrameBytes() const;
};

}  // namespace Tessarin::Medical
