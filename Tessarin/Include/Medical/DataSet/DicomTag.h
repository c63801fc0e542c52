/*
 * Identifies data elements by one 32-bit number that both comparisons go through, and names the
 * tags with a special role in parsing.
 */
#pragma once

#include <compare>
#include <cstdint>

namespace Tessarin::Medical {

// The key of a DICOM data element, ordered by group, then element.
struct DicomTag {
    uint16_t group = 0;
    uint16_t element = 0;

    constexpr DicomTag() = default;
    constexpr DicomTag(uint16_t g, uint16_t e) : group(g), element(e) {}

    // The cast keeps a group such as 0xFFFE from overflowing a signed int; (0002,0010) gives
    // 0x00020010.
    constexpr uint32_t Key() const { return (uint32_t(group) << 16) | element; }
    constexpr auto operator<=>(const DicomTag& other) const { return Key() <=> other.Key(); }
    // Needed because a hand-written <=> supplies no ==.
    constexpr bool operator==(const DicomTag& other) const { return Key() == other.Key(); }
};

inline constexpr DicomTag kPixelDataTag{0x7FE0, 0x0010};
inline constexpr DicomTag kTransferSyntaxTag{0x0002, 0x0010};
inline constexpr DicomTag kItemTag{0xFFFE, 0xE000};
inline constexpr DicomTag kItemDelimitationTag{0xFFFE, 0xE00D};
inline constexpr DicomTag kSequenceDelimitationTag{0xFFFE, 0xE0DD};
// The highest possible key, so no tag compares greater.
inline constexpr DicomTag kLastTag{0xFFFF, 0xFFFF};

}  // namespace Tessarin::Medical
