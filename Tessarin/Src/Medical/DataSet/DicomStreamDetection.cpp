/*
 * Decides whether a stream looks like DICOM data and names the transfer syntax to read it with.
 * The magic word after the preamble settles it at once; without it, the first element's group and
 * length have to be plausible. DetectDicomStream may turn the stream's byte order, and
 * GuessTransferSyntax goes by that order, so it has to be called second.
 */
#include "Medical/DataSet/DicomDataSet.h"

#include "Medical/DataSet/DicomTransferSyntax.h"
#include "Medical/DataSet/DicomVRTable.h"

#include <cstring>

namespace Tessarin::Medical {

namespace {

constexpr int64_t kPreambleLength = 128;
constexpr uint16_t kHighestFirstGroup = 0x0010;
constexpr uint32_t kLongestFirstValue = 1024;

uint16_t SwapGroup16(uint16_t value)
{
    return static_cast<uint16_t>((value << 8) | (value >> 8));
}

}  // namespace

bool DetectDicomStream(Tools::IFile& stream, bool& explicitVR)
{
    explicitVR = true;
    uint16_t group = 0;
    uint16_t element = 0;
    uint8_t header[6];
    char magic[4];
    if (!stream.ReadUShort(group) || !stream.ReadUShort(element) || !stream.ReadUCharArray(header, sizeof header) ||
        !stream.SeekTo(kPreambleLength) || !stream.ReadCharArray(magic, sizeof magic))
        return false;
    if (std::memcmp(magic, "DICM", 4) == 0)
        return true;
    // The smaller of the two readings wins: group 0x0008 read in the wrong order is 0x0800, which
    // swapped is lower, so the stream's order is turned.
    bool swap = SwapGroup16(group) < group;
    if (swap) {
        stream.SetByteOrder(stream.GetByteOrder() == Tools::IFile::kBigEndian ? Tools::IFile::kLittleEndian
                                                                              : Tools::IFile::kBigEndian);
        group = SwapGroup16(group);
    }
    const char vr[2] = {static_cast<char>(header[0]), static_cast<char>(header[1])};
    // An implicit length under 1024 cannot pass for a code here: its second byte is at most 3, far
    // below any letter.
    explicitVR = DicomVRTable::IsValidVR(vr);
    // The length bytes are taken in the order the stream is now read in.
    bool turn = stream.GetByteOrder() != Tools::IFile::GetMachineByteOrder();
    uint32_t length = 0;
    if (explicitVR) {
        uint16_t shortLength;
        std::memcpy(&shortLength, header + 2, 2);
        length = turn ? SwapGroup16(shortLength) : shortLength;
    } else {
        std::memcpy(&length, header, 4);
        if (turn)
            length = __builtin_bswap32(length);
    }
    if (group > kHighestFirstGroup || length >= kLongestFirstValue)
        return false;
    return stream.Rewind();
}

std::string GuessTransferSyntax(Tools::IFile& stream, bool explicitVR)
{
    if (stream.GetByteOrder() == Tools::IFile::kBigEndian)
        return kExplicitBigEndianUID;
    return explicitVR ? kExplicitLittleEndianUID : kImplicitLittleEndianUID;
}

}  // namespace Tessarin::Medical
