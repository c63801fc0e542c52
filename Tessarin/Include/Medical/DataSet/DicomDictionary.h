#pragma once

#include "Medical/DataSet/DicomTag.h"

#include <cstdint>
#include <string>

namespace Tessarin::Medical {

// One row of the dictionary's source table. Group and element are four characters, hexadecimal digits or x for
// any digit ("60xx"); the VR is one code or alternatives separated by commas ("US,SS"); a negative maximum
// multiplicity stands for the open forms n, 2n, 3n.
struct DicomDictionaryRow {
    const char* group;
    const char* element;
    const char* name;
    const char* vr;
    int32_t vmMinimum;
    int32_t vmMaximum;
};

// The source table, ended by a row whose group is null.
extern const DicomDictionaryRow kDicomDictionaryRows[];

// The process-wide data dictionary: the VR of a tag when the stream carries none, and the byte order and VR
// mode of a transfer syntax. Its indexes are built once on any thread: the transfer syntaxes' by the first
// construction, the tags' by the first look-up of a tag.
class DicomDictionary {
public:
    DicomDictionary();

    // "UL" for group lengths, "LO" for private creators, the first code of the row's VR for a known tag, and
    // "na" for anything else. Always two letters.
    static const char* GetImplicitVR(DicomTag tag);
    // The row the tag expands from, or null.
    static const DicomDictionaryRow* Find(DicomTag tag);
    // Little-endian (0) for a UID not in the transfer-syntax table.
    static int32_t GetByteOrder(const std::string& uid);
    // False for a UID not in the table: an unknown syntax reads as implicit little-endian.
    static bool IsExplicitVR(const std::string& uid);
    // The transfer-syntax table row of the UID, or -1.
    static int32_t FindTransferSyntax(const std::string& uid);
    // How many distinct tags the rows expand to.
    static size_t GetTagCount();
};

}  // namespace Tessarin::Medical
