#pragma once

#include <cstdint>
#include <string>

namespace Tessarin::Medical {

// One transfer syntax the system knows: byte order (0 little-, 1 big-endian), explicit VR (1) or implicit (0),
// UID and description. The table ends with a row whose UID is null.
struct DicomTransferSyntax {
    int32_t byteOrder;
    int32_t explicitVR;
    const char* uid;
    const char* description;
};

extern const DicomTransferSyntax kDicomTransferSyntaxes[];

inline constexpr const char* kImplicitLittleEndianUID = "1.2.840.10008.1.2";
inline constexpr const char* kExplicitLittleEndianUID = "1.2.840.10008.1.2.1";
inline constexpr const char* kDeflatedExplicitLittleEndianUID = "1.2.840.10008.1.2.1.99";
inline constexpr const char* kExplicitBigEndianUID = "1.2.840.10008.1.2.2";

// The name of the compression of a transfer syntax whose pixel data the decoders here cannot read ("JPEG-LS"
// for the two JPEG-LS syntaxes, which the JPEG builds refuse); empty for the syntaxes that are read and for an
// empty UID (a file without a meta group).
std::string UndecodedCompressionName(const std::string& uid);

}  // namespace Tessarin::Medical
