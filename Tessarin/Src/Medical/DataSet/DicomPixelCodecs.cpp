/*
 * Chooses the decoders for a transfer syntax, runs the one that suits the sample precision, and
 * brings 12-bit layouts into ordinary 16-bit words. SelectPixelCodecs fills a DicomPixelCodecs
 * with function pointers, and DecodePixelData calls its Probe first and picks the 8, 12 or 16
 * decoder by the answer. UnpackPixelBits is a separate step that works on uncompressed samples and
 * updates the description to match. Buffers are changed in place or swapped for new ones, with
 * length kept in step.
 */
#include "Medical/DataSet/DicomPixelCodecs.h"

#include "Medical/DataSet/DicomTransferSyntax.h"
#include "Tools/IFile.h"

#include <cstring>
#include <strings.h>

namespace Tessarin::Medical {

namespace {

constexpr int kMaximumCodecSyntaxRows = 5000;

// Leaves precision at the allocated bits that DecodePixelData put there.
bool KeepPrecision(int32_t&, const uint8_t*, uint64_t)
{
    return true;
}

bool PassThrough(const DicomPixelDescription&, Tools::MemoryBuffer&, uint64_t&, int32_t)
{
    return true;
}

uint16_t BigEndian16(const uint8_t* bytes)
{
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

// The gaps at C4, C8 and CC are deliberate: those codes lie among the frame markers but do not
// start a frame.
bool IsStartOfFrame(uint16_t marker)
{
    return (marker >= 0xFFC0 && marker <= 0xFFC3) || (marker >= 0xFFC5 && marker <= 0xFFC7) ||
           (marker >= 0xFFC9 && marker <= 0xFFCB) || (marker >= 0xFFCD && marker <= 0xFFCF);
}

// Markers followed by a two-byte length, which lets the probe step over their contents.
bool HasSegment(uint16_t marker)
{
    return marker == 0xFFC4 || marker == 0xFFC8 || marker == 0xFFCC || (marker >= 0xFFDA && marker <= 0xFFDF) ||
           (marker >= 0xFFE0 && marker <= 0xFFFE);
}

bool StandsAlone(uint16_t marker)
{
    return (marker >= 0xFFD0 && marker <= 0xFFD9) || marker == 0xFF01;
}

uint16_t LoadLittle16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Two samples share three bytes, low bits first: 12 34 56 (hex) gives 0x412 from the word at byte
// 0 and 0x563 from the word at byte 1.
bool UnpackPacked12(Tools::MemoryBuffer& bytes, uint64_t& length)
{
    // Rounds down, so bits left over after the last whole sample are dropped: 4 bytes give 2
    // samples.
    uint64_t count = (8 * length) / 12;
    Tools::MemoryBuffer out;
    if (!out.Allocate(std::max<uint64_t>(2 * count, 1)))
        return false;
    const uint8_t* in = bytes.GetData();
    for (uint64_t j = 0; j < count; ++j) {
        uint64_t at = (12 * j) / 8;
        uint16_t word = at + 1 < length ? LoadLittle16(in + at) : in[at];
        uint16_t sample = (j % 2 == 0) ? static_cast<uint16_t>(word & 0x0FFF) : static_cast<uint16_t>(word >> 4);
        std::memcpy(out.GetData() + 2 * j, &sample, 2);
    }
    bytes.Swap(out);
    length = 2 * count;
    return true;
}

// Moves samples from bits 4 to 15 down to bits 0 to 11, in place. 0x8000 becomes 0xF800 when
// signed and 0x0800 when unsigned; an odd last byte is left alone.
void ShiftHighTwelve(Tools::MemoryBuffer& bytes, uint64_t length, bool isSigned)
{
    uint8_t* data = bytes.GetData();
    for (uint64_t at = 0; at + 2 <= length; at += 2) {
        uint16_t sample;
        std::memcpy(&sample, data + at, 2);
        // Signed samples keep their sign: the stored sign bit is bit 15.
        if (isSigned)
            sample = static_cast<uint16_t>(static_cast<int16_t>(sample) >> 4);
        else
            sample = static_cast<uint16_t>(sample >> 4);
        std::memcpy(data + at, &sample, 2);
    }
}

}  // namespace

// Bits are rounded up to whole bytes, so 12 allocated bits count as 2 bytes per sample, the size
// after unpacking. A missing size gives 0, and a sample count of 0 or less is taken as 1.
uint64_t DicomPixelDescription::GetFrameBytes() const
{
    if (columns <= 0 || rows <= 0)
        return 0;
    uint64_t sampleBytes = bitsAllocated > 8 ? uint64_t((bitsAllocated + 7) / 8) : 1;
    return uint64_t(columns) * uint64_t(rows) * uint64_t(samplesPerPixel > 0 ? samplesPerPixel : 1) * sampleBytes;
}

DicomPixelCodecs::DicomPixelCodecs()
{
    Reset();
}

// The state for uncompressed data: the bytes pass unchanged, and the null DecodeInto pointers make
// DecodePixelData fall back to the plain decoders.
void DicomPixelCodecs::Reset()
{
    Probe = KeepPrecision;
    Decode8 = Decode12 = Decode16 = PassThrough;
    DecodeInto8 = DecodeInto12 = DecodeInto16 = nullptr;
}

// The choice rests on the row's position in kDicomTransferSyntaxes, so inserting or reordering
// rows there means changing the bounds below. On false, codecs is left in its pass-through state.
bool SelectPixelCodecs(const std::string& uid, DicomPixelCodecs& codecs)
{
    codecs.Reset();
    int row = -1;
    for (int i = 0; i < kMaximumCodecSyntaxRows && kDicomTransferSyntaxes[i].uid != nullptr; ++i) {
        if (strcasecmp(kDicomTransferSyntaxes[i].uid, uid.c_str()) == 0) {
            row = i;
            break;
        }
    }
    if (row < 0)
        return false;
    if (row <= 3)
        return true;
    if (row <= 23) {
        codecs.Probe = ProbeJpegPrecision;
        codecs.Decode8 = DecodeJpeg8;
        codecs.Decode12 = DecodeJpeg12;
        codecs.Decode16 = DecodeJpeg16;
        codecs.DecodeInto8 = DecodeJpeg8Into;
        codecs.DecodeInto12 = DecodeJpeg12Into;
        codecs.DecodeInto16 = DecodeJpeg16Into;
        return true;
    }
    // No DecodeInto is set for these rows, so a spare buffer goes unused.
    if (row <= 29) {
        codecs.Decode8 = codecs.Decode12 = codecs.Decode16 = DecodeJpeg2000;
        return true;
    }
    if (row == 31) {
        codecs.Decode8 = codecs.Decode12 = codecs.Decode16 = DecodeRle;
        codecs.DecodeInto8 = codecs.DecodeInto12 = codecs.DecodeInto16 = DecodeRleInto;
        return true;
    }
    // Row 30 and the rows after 31 have no decoder here.
    return false;
}

// Empty data and VRs other than OB and OW count as success and are not decoded. vr must point to
// at least two readable characters.
bool DecodePixelData(const DicomPixelCodecs& codecs, const char* vr, const DicomPixelDescription& description,
                     Tools::MemoryBuffer& bytes, uint64_t& length, int32_t byteOrder, Tools::MemoryBuffer* spare)
{
    if (bytes.GetData() == nullptr || length == 0) {
        length = 0;
        return true;
    }
    bool ob = (vr[0] == 'O' || vr[0] == 'o') && (vr[1] == 'B' || vr[1] == 'b');
    bool ow = (vr[0] == 'O' || vr[0] == 'o') && (vr[1] == 'W' || vr[1] == 'w');
    if (!ob && !ow)
        return true;
    // OW values were brought into machine order when they were read.
    if (ow)
        byteOrder = Tools::IFile::GetMachineByteOrder();
    int32_t precision = description.bitsAllocated;
    // The result is not checked: a failed probe leaves precision at the allocated bits. With 16
    // allocated and 12 found in the JPEG header the 12-bit decoder is taken; without a header
    // found, the 16-bit one.
    codecs.Probe(precision, bytes.GetData(), length);
    DicomPixelDecoder decode = codecs.Decode12;
    DicomPixelDecoderInto into = codecs.DecodeInto12;
    if (precision > 12) {
        decode = codecs.Decode16;
        into = codecs.DecodeInto16;
    } else if (precision < 9) {
        decode = codecs.Decode8;
        into = codecs.DecodeInto8;
    }
    if (spare != nullptr && into != nullptr)
        return into(description, bytes, length, byteOrder, *spare);
    return decode(description, bytes, length, byteOrder);
}

namespace {

bool IsStoredHighInSixteen(const DicomPixelDescription& d)
{
    return d.bitsAllocated == 16 && d.bitsStored == 12 && d.highBit == 15;
}

bool IsPackedTwelve(const DicomPixelDescription& d)
{
    return d.bitsAllocated == 12 && d.bitsStored == 12 && d.highBit == 11;
}

}  // namespace

// True when UnpackPixelBits would have nothing to change.
bool IsPixelLayoutAsStored(const DicomPixelDescription& description)
{
    return !IsStoredHighInSixteen(description) && !IsPackedTwelve(description);
}

// The description is changed along with the bytes, so a second call finds neither layout and does
// not shift or unpack again. If unpacking fails, both stay as they were.
bool UnpackPixelBits(Tools::MemoryBuffer& bytes, uint64_t& length, DicomPixelDescription& description)
{
    if (bytes.GetData() == nullptr || length == 0)
        return true;
    if (IsStoredHighInSixteen(description)) {
        ShiftHighTwelve(bytes, length, description.isSigned);
        description.highBit = 11;
        return true;
    }
    if (IsPackedTwelve(description)) {
        if (!UnpackPacked12(bytes, length))
            return false;
        // The high bit is already 11, so only the allocation changes.
        description.bitsAllocated = 16;
    }
    return true;
}

// Walks the markers from the start of the image to the first frame header; precision is written
// only when one is found.
bool ProbeJpegPrecision(int32_t& precision, const uint8_t* bytes, uint64_t length)
{
    uint64_t pos = 0;
    // Guarantees that the precision byte at pos + 4 can be read.
    while (pos + 4 < length) {
        uint16_t marker = BigEndian16(bytes + pos);
        if (IsStartOfFrame(marker)) {
            // The marker and the segment length take two bytes each, so FF C3 00 0B 0C gives 12.
            precision = bytes[pos + 4];
            return true;
        }
        if (HasSegment(marker)) {
            // The length counts its own two bytes but not the marker: FF E0 00 10 moves on by 18.
            pos += 2 + BigEndian16(bytes + pos + 2);
        } else if (StandsAlone(marker) || (bytes[pos] == 0xFF && bytes[pos + 1] >= 0x03 && bytes[pos + 1] <= 0xBF)) {
            pos += 2;
        } else {
            return false;
        }
    }
    return false;
}

}  // namespace Tessarin::Medical
