/*
 * Holds the table of transfer syntaxes, with two flags and a full name for each UID, and gives
 * short names for a few compressions. UndecodedCompressionName searches a small list of its own
 * and never looks at the table, so a UID added to one is not known to the other.
 */
#include "Medical/DataSet/DicomTransferSyntax.h"

namespace Tessarin::Medical {

// The first number is 1 in the big endian row alone, and the second is 1 where the VR is written
// out, so among the named rows only Implicit VR has {0, 0}. The numbers do not tell compression:
// plain, deflated and JPEG explicit little endian rows all carry {0, 1} and differ only by UID.
// The row of null pointers marks the end, so new rows belong before it.
const DicomTransferSyntax kDicomTransferSyntaxes[] = {
    {0, 0, "1.2.840.10008.1.2", "Implicit VR Little Endian: Default Transfer Syntax for DICOM Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.1", "Explicit VR Little Endian Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.1.99", "Deflated Explicit VR Little Endian Transfer Syntax PS 3.5"},
    {1, 1, "1.2.840.10008.1.2.2", "Explicit VR Big Endian Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.50",
     "JPEG Baseline (Process 1): Default Transfer Syntax for Lossy JPEG 8 Bit Image Compression Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.51",
     "JPEG Extended (Process 2 & 4): Default Transfer Syntax for Lossy JPEG 12 Bit Image Compression (Process 4 only) "
     "Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.52", "JPEG Extended (Process 3 & 5) (Retired) Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.53",
     "JPEG Spectral Selection, Non-Hierarchical (Process 6 & 8) (Retired) Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.54",
     "JPEG Spectral Selection, Non-Hierarchical (Process 7 & 9) (Retired) Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.55",
     "JPEG Full Progression, Non-Hierarchical (Process 10 & 12) (Retired) Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.56",
     "JPEG Full Progression, Non-Hierarchical (Process 11 & 13) (Retired) Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.57", "JPEG Lossless, Non-Hierarchical (Process 14) Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.58", "JPEG Lossless, Non-Hierarchical (Process 15) (Retired) Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.59", "JPEG Extended, Hierarchical (Process 16 & 18) (Retired) Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.60", "JPEG Extended, Hierarchical (Process 17 & 19) (Retired) Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.61",
     "JPEG Spectral Selection, Hierarchical (Process 20 & 22) (Retired) Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.62",
     "JPEG Spectral Selection, Hierarchical (Process 21 & 23) (Retired) Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.63",
     "JPEG Full Progression, Hierarchical (Process 24 & 26) (Retired) Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.64",
     "JPEG Full Progression, Hierarchical (Process 25 & 27) (Retired) Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.65", "JPEG Lossless, Hierarchical (Process 28) (Retired) Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.66", "JPEG Lossless, Hierarchical (Process 29) (Retired) Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.70",
     "JPEG Lossless, Non-Hierarchical, First-Order Prediction (Process 14 [Selection Value 1]): Default Transfer "
     "Syntax for Lossless JPEG Image Compression Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.80", "JPEG-LS Lossless Image Compression Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.81", "JPEG-LS Lossy (Near-Lossless) Image Compression Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.90", "JPEG 2000 Image Compression (Lossless Only) Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.91", "JPEG 2000 Image Compression Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.92",
     "JPEG 2000 Part 2 Multi-component Image Compression (Lossless Only) Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.93", "JPEG 2000 Part 2 Multi-component Image Compression Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.94", "JPIP Referenced Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.95", "JPIP Referenced Deflate Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.4.100", "MPEG2 Main Profile @ Main Level Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.5", "RLE Lossless Transfer Syntax PS 3.5"},
    {0, 1, "1.2.840.10008.1.2.6.1", "RFC 2557 MIME encapsulation Transfer Syntax PS 3.10"},
    {0, 1, "1.2.840.10008.1.2.6.2", "XML Encoding Transfer Syntax PS 3.10"},
    {0, 0, nullptr, nullptr},
};

// Returns an empty string for a UID that is not in the list, which covers uncompressed syntaxes as
// well as unknown or empty values. An empty result therefore means "not one of these", not that
// the UID is a valid one.
std::string UndecodedCompressionName(const std::string& uid)
{
    // Two UIDs may share one name, as both JPEG-LS rows do, so the result suits a message but does
    // not identify the syntax.
    static const struct {
        const char* uid;
        const char* name;
    } kUndecoded[] = {
        {"1.2.840.10008.1.2.4.80", "JPEG-LS"}, {"1.2.840.10008.1.2.4.81", "JPEG-LS"},
        {"1.2.840.10008.1.2.4.94", "JPIP"},    {"1.2.840.10008.1.2.4.95", "JPIP"},
        {"1.2.840.10008.1.2.4.100", "MPEG2"},
    };
    // The value may keep the blank or NUL that pads it to an even length.
    const std::string bare = uid.substr(0, uid.find_last_not_of(std::string(" \0", 2)) + 1);
    // The whole UID has to match, not just its beginning. The MPEG2 UID has 23 characters and may
    // arrive with a NUL as its 24th, which is cut off above. A value of nothing but padding has
    // become empty by now, because npos + 1 wraps to 0.
    for (const auto& entry : kUndecoded)
        if (bare == entry.uid)
            return entry.name;
    return std::string();
}

}  // namespace Tessarin::Medical
