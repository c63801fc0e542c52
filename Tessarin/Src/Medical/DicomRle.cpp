/*
 * Expands a run-length-coded DICOM frame in which each byte plane of the samples is a segment of
 * its own. DecodeRle reads the 64-byte header, checks the segment count against the pixel
 * description, unpacks one segment at a time into a scratch plane and spreads its bytes into an
 * output that holds one component after the other. The caller's buffer and length change only
 * after the last segment is placed, so a false return leaves both as they were.
 */
#include "Medical/DicomPixelCodecs.h"

#include "Tools/IFile.h"

#include <algorithm>
#include <cstring>

namespace Tessarin::Medical {

namespace {

constexpr uint64_t kHeaderBytes = 64;
constexpr uint32_t kMaximumSegments = 15;
// A run of 128 equal bytes costs 2 bytes: no segment comes out more than 64 times the size it takes in.
constexpr uint64_t kLargestExpansion = 64;

uint32_t LoadHeaderNumber(const uint8_t* bytes, bool swap)
{
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    if (swap)
        value = __builtin_bswap32(value);
    return value;
}

// Unpacks one segment into out (count bytes, already zero): what the data lacks stays zero.
void DecodeSegment(const uint8_t* in, uint64_t inLength, uint8_t* out, uint64_t count)
{
    uint64_t at = 0;
    uint64_t made = 0;
    while (made < count && at < inLength) {
        int8_t control = static_cast<int8_t>(in[at++]);
        // A control c from 0 up copies the next c + 1 bytes, so 2 copies three. n is cut to what
        // the input still holds and kept to what the plane can still take, so neither side is
        // overrun.
        if (control >= 0) {
            uint64_t n = std::min<uint64_t>(uint64_t(control) + 1, inLength - at);
            uint64_t kept = std::min(n, count - made);
            std::memcpy(out + made, in + at, kept);
            made += kept;
            at += n;
        } else if (control != -128) {
            if (at >= inLength)
                break;
            // A control of -3 repeats the next byte 1 - (-3) = 4 times. -128 matches neither
            // branch and uses up only itself.
            uint64_t n = std::min<uint64_t>(uint64_t(1 - control), count - made);
            std::memset(out + made, in[at++], n);
            made += n;
        }
    }
}

}  // namespace

bool DecodeRle(const DicomPixelDescription& description, Tools::MemoryBuffer& bytes, uint64_t& length,
               int32_t byteOrder)
{
    if (bytes.GetData() == nullptr || length < kHeaderBytes)
        return false;
    bool swap = byteOrder != Tools::IFile::GetMachineByteOrder();
    const uint8_t* in = bytes.GetData();
    uint32_t segments = LoadHeaderNumber(in, swap);
    int64_t sampleBytes = description.bitsAllocated / 8;
    int64_t samples = std::max(description.samplesPerPixel, 1);
    // Three samples of 16 bits need 3 * 2 = 6 segments. Fewer than 8 allocated bits make
    // sampleBytes 0 and fail here too, which keeps the divisions by sampleBytes in the loop from
    // dividing by zero.
    if (segments < 1 || segments > kMaximumSegments || int64_t(segments) != samples * sampleBytes)
        return false;
    if (description.columns <= 0 || description.rows <= 0)
        return false;
    uint64_t plane = uint64_t(description.columns) * uint64_t(description.rows);
    uint64_t total = plane * uint64_t(segments);
    // An image far larger than the data could ever expand to is refused before its room is reserved.
    if (total > kMaximumDecodedBytes || total > kLargestExpansion * length)
        return false;
    Tools::MemoryBuffer out;
    Tools::MemoryBuffer segment;
    if (!out.Allocate(total) || !segment.Allocate(plane))
        return false;
    uint8_t* planes = out.GetData();
    bool littleOut = Tools::IFile::GetMachineByteOrder() == Tools::IFile::kLittleEndian;
    for (uint32_t s = 0; s < segments; ++s) {
        uint64_t offset = LoadHeaderNumber(in + 4 + 4 * s, swap);
        // The scratch plane still holds the previous segment, and DecodeSegment writes only what
        // it decodes.
        std::memset(segment.GetData(), 0, plane);
        // An offset outside the data stands for an empty segment.
        if (offset >= kHeaderBytes && offset < length)
            DecodeSegment(in + offset, length - offset, segment.GetData(), plane);
        uint64_t component = s / uint64_t(sampleBytes);
        uint64_t significance = s % uint64_t(sampleBytes);
        // Segments run from the most significant byte down: for 16-bit samples on a little-endian
        // machine segment 0 fills byte 1 of each sample and segment 1 fills byte 0.
        uint64_t byteInSample = littleOut ? uint64_t(sampleBytes) - 1 - significance : significance;
        uint8_t* target = planes + component * plane * uint64_t(sampleBytes) + byteInSample;
        const uint8_t* source = segment.GetData();
        if (sampleBytes == 1) {
            std::memcpy(target, source, plane);
            continue;
        }
        for (uint64_t i = 0; i < plane; ++i)
            target[i * uint64_t(sampleBytes)] = source[i];
    }
    bytes.Swap(out);
    length = total;
    return true;
}

}  // namespace Tessarin::Medical
