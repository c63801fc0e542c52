#pragma once

#include "Medical/DataSet/DicomPixelDescription.h"
#include "Tools/MemoryBuffer.h"

#include <cstdint>
#include <string>

namespace Tessarin::Medical {

// A pixel decoder: on success it replaces bytes by a block it allocated (the old one freed) and sets length to
// the decoded length; on failure it leaves both as they were.
using DicomPixelDecoder = bool (*)(const DicomPixelDescription& description, Tools::MemoryBuffer& bytes,
                                   uint64_t& length, int32_t byteOrder);
// A decoder that may decode into the caller's spare block instead of allocating one: when spare has exactly the
// decoded size, bytes takes spare's block and spare the old bytes'; else as a DicomPixelDecoder, spare untouched.
// A failure keeps both blocks where they were, though the spare's bytes may have been written.
using DicomPixelDecoderInto = bool (*)(const DicomPixelDescription& description, Tools::MemoryBuffer& bytes,
                                       uint64_t& length, int32_t byteOrder, Tools::MemoryBuffer& spare);
// Reads the sample precision from the compressed stream where it can; may leave it.
using DicomPrecisionProbe = bool (*)(int32_t& precision, const uint8_t* bytes, uint64_t length);

// The codecs a data set decodes its pixel data with, chosen by its transfer syntax. The defaults pass the bytes
// through unchanged.
struct DicomPixelCodecs {
    DicomPrecisionProbe Probe;
    DicomPixelDecoder Decode8;
    DicomPixelDecoder Decode12;
    DicomPixelDecoder Decode16;
    // The same decoders where they can use a spare block; null otherwise.
    DicomPixelDecoderInto DecodeInto8;
    DicomPixelDecoderInto DecodeInto12;
    DicomPixelDecoderInto DecodeInto16;

    DicomPixelCodecs();
    void Reset();
};

// Every decoder refuses to deliver more than this many bytes: the parser cannot address more.
inline constexpr uint64_t kMaximumDecodedBytes = uint64_t(1) << 31;

// Resets the codecs, then chooses them by the transfer-syntax table row of the UID (compared without regard to
// case): false for a UID not in the table and for the syntaxes whose pixel data passes unchanged (MPEG2, MIME,
// XML).
bool SelectPixelCodecs(const std::string& uid, DicomPixelCodecs& codecs);

// Decodes OB or OW pixel bytes with the codec for their precision; other VRs and empty data pass unchanged. A
// spare block of the decoded size, where the codec can use one, becomes the decoded bytes' block, and spare then
// holds the old bytes' block; a parser that reads slice after slice so takes no fresh memory for each.
bool DecodePixelData(const DicomPixelCodecs& codecs, const char* vr, const DicomPixelDescription& description,
                     Tools::MemoryBuffer& bytes, uint64_t& length, int32_t byteOrder,
                     Tools::MemoryBuffer* spare = nullptr);

// Unpacks 12-bit samples (packed, or stored high in 16 bits) into 16-bit numbers; the description follows.
bool UnpackPixelBits(Tools::MemoryBuffer& bytes, uint64_t& length, DicomPixelDescription& description);
// Whether UnpackPixelBits leaves the samples of this description as they were read.
bool IsPixelLayoutAsStored(const DicomPixelDescription& description);

bool ProbeJpegPrecision(int32_t& precision, const uint8_t* bytes, uint64_t length);

bool DecodeRle(const DicomPixelDescription& description, Tools::MemoryBuffer& bytes, uint64_t& length,
               int32_t byteOrder);
bool DecodeRleInto(const DicomPixelDescription& description, Tools::MemoryBuffer& bytes, uint64_t& length,
                   int32_t byteOrder, Tools::MemoryBuffer& spare);
bool DecodeJpeg2000(const DicomPixelDescription& description, Tools::MemoryBuffer& bytes, uint64_t& length,
                    int32_t byteOrder);
// One libjpeg build each: sample precisions up to 8, 9 to 12, 13 to 16 bits, lossless included.
bool DecodeJpeg8(const DicomPixelDescription& description, Tools::MemoryBuffer& bytes, uint64_t& length,
                 int32_t byteOrder);
bool DecodeJpeg12(const DicomPixelDescription& description, Tools::MemoryBuffer& bytes, uint64_t& length,
                  int32_t byteOrder);
bool DecodeJpeg16(const DicomPixelDescription& description, Tools::MemoryBuffer& bytes, uint64_t& length,
                  int32_t byteOrder);
bool DecodeJpeg8Into(const DicomPixelDescription& description, Tools::MemoryBuffer& bytes, uint64_t& length,
                     int32_t byteOrder, Tools::MemoryBuffer& spare);
bool DecodeJpeg12Into(const DicomPixelDescription& description, Tools::MemoryBuffer& bytes, uint64_t& length,
                      int32_t byteOrder, Tools::MemoryBuffer& spare);
bool DecodeJpeg16Into(const DicomPixelDescription& description, Tools::MemoryBuffer& bytes, uint64_t& length,
                      int32_t byteOrder, Tools::MemoryBuffer& spare);

}  // namespace Tessarin::Medical
