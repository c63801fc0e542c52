#pragma once

#include <cstdint>
#include <string>

namespace Tessarin::Tools {

// A 16-byte GUID value, compared byte by byte.
class Guid {
public:
    Guid() { Clear(); }

    void Clear();
    bool Equals(const Guid& other) const;
    bool operator==(const Guid& other) const { return Equals(other); }
    // A random (version 4) GUID; the value stays as it was when no random bytes can be had.
    bool Generate();
    // "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", upper-case.
    std::string FormatGUID() const;
    // False, with the value unchanged, unless the text is 36 characters long.
    bool Parse(const std::string& text);

    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

}  // namespace Tessarin::Tools
