/*
 * Holds a 16-byte GUID as one 32-bit, two 16-bit and eight 8-bit fields, filled from random bytes
 * or from the 36-character text that FormatGUID writes.
 */
#include "Tools/Guid.h"

#include "Tools/StringUtilities.h"

#include <sys/random.h>

#include <cstdlib>
#include <cstring>

namespace Tessarin::Tools {

void Guid::Clear()
{
    data1 = 0;
    data2 = 0;
    data3 = 0;
    std::memset(data4, 0, sizeof(data4));
}

bool Guid::Equals(const Guid& other) const
{
    return data1 == other.data1 && data2 == other.data2 && data3 == other.data3 &&
           std::memcmp(data4, other.data4, sizeof(data4)) == 0;
}

bool Guid::Generate()
{
    uint8_t bytes[16];
    // A short or failed read returns before any field is assigned, so the old value survives.
    if (getrandom(bytes, sizeof(bytes), 0) != static_cast<ssize_t>(sizeof(bytes)))
        return false;
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // The first three fields are put together high byte first, so the printed digits follow the
    // byte order; bytes[6] = 0xAB became 0x4B above and makes data3 print as 4B...
    data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(data4, bytes + 8, sizeof(data4));
    return true;
}

std::string Guid::FormatGUID() const
{
    return FormatToString("%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", data1, data2, data3, data4[0],
                          data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
}

bool Guid::Parse(const std::string& text)
{
    // 32 digits and four hyphens; a text of another length leaves the fields as they were.
    if (text.size() != 36)
        return false;
    auto hex = [&](size_t first, size_t count) {
        return std::strtoul(text.substr(first, count).c_str(), nullptr, 16);
    };
    data1 = static_cast<uint32_t>(hex(0, 8));
    data2 = static_cast<uint16_t>(hex(9, 4));
    data3 = static_cast<uint16_t>(hex(14, 4));
    // Offsets of the last eight digit pairs; the step from 21 to 24 passes over the hyphen at 23.
    const size_t pairs[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (size_t i = 0; i < 8; ++i)
        data4[i] = static_cast<uint8_t>(hex(pairs[i], 2));
    return true;
}

}  // namespace Tessarin::Tools
