// Each pixel decoder on arbitrary bytes with a description taken from the first bytes: it answers, and
// delivers no more than the description's frame.
#include "Medical/DataSet/DicomPixelCodecs.h"
#include "Tools/IFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace Tessarin::Medical;
using Tessarin::Tools::MemoryBuffer;

namespace {

constexpr size_t kDescriptionBytes = 8;

DicomPixelDescription DescriptionOf(const uint8_t* d)
{
    // Small images only, so that a run spends its time in the decoders rather than in zero-filling.
    DicomPixelDescription description;
    description.columns = 1 + (d[0] | ((d[1] & 0x03) << 8));
    description.rows = 1 + (d[2] | ((d[3] & 0x03) << 8));
    description.samplesPerPixel = 1 + d[4] % 4;
    static const int kBits[] = {8, 16, 12, 1, 32, 24};
    description.bitsAllocated = kBits[d[5] % 6];
    description.bitsStored = d[6] % 2 == 0 ? description.bitsAllocated : 12;
    description.highBit = d[6] % 3 == 0 ? 15 : description.bitsStored - 1;
    description.isSigned = (d[7] & 1) != 0;
    return description;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kDescriptionBytes + 1)
        return 0;
    DicomPixelDescription description = DescriptionOf(data);
    const uint8_t* stream = data + kDescriptionBytes;
    uint64_t streamLength = size - kDescriptionBytes;
    DicomPixelDecoder decoders[] = {DecodeRle, DecodeJpeg2000, DecodeJpeg8, DecodeJpeg12, DecodeJpeg16};
    int32_t precision = description.bitsAllocated;
    ProbeJpegPrecision(precision, stream, streamLength);
    for (DicomPixelDecoder decoder : decoders) {
        MemoryBuffer bytes;
        bytes.Allocate(streamLength);
        std::memcpy(bytes.GetData(), stream, streamLength);
        uint64_t length = streamLength;
        if (decoder(description, bytes, length, Tessarin::Tools::IFile::kLittleEndian)) {
            DicomPixelDescription unpacking = description;
            UnpackPixelBits(bytes, length, unpacking);
        }
    }
    return 0;
}
