#pragma once

#include <cstdint>
#include <string>

namespace Tessarin::Medical {

// What the parser needs to know of a two-letter value representation: whether its explicit length is the long
// form, how its value reads as text and how its bytes come into machine order. Upper- and lower-case codes are
// one code; any two bytes that lower-case to 'a' (0x61) or above are a valid code, known or not.
class DicomVRTable {
public:
    // Makes sure the registrations of the known codes have run (once per process).
    DicomVRTable();

    static bool IsValidVR(const char* code);
    static bool HasLongLength(const char* code);
    // The value's text: numbers separated by backslashes, or the bytes as text with each value trimmed as its
    // code asks; NUL bytes never reach the text.
    static std::string ValueToText(const char* code, const uint8_t* bytes, uint64_t length);
    // Brings every whole 2-, 4- or 8-byte unit from the stream's byte order into the machine's.
    static void SwapValue(const char* code, uint8_t* bytes, uint64_t length, int32_t byteOrder);
};

}  // namespace Tessarin::Medical
