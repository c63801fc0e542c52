#pragma once

// Small DICOM slices with the tags a test names, written in explicit little endian.
#include "DicomWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace LumivaneTest {

struct SliceTag {
    uint16_t group;
    uint16_t element;
    std::string vr;
    // A text value; for US the number as text.
    std::string value;
};

// The elements in ascending order, then the pixel bytes (OW for two-byte samples, OB otherwise); no Pixel
// Data element when pixels is empty and noPixels is set. Written in explicit little endian, or with the meta group
// naming another transfer syntax (whose pixel data is then encapsulated: one fragment of the pixel bytes).
inline std::string MakeSlice(std::vector<SliceTag> tags, const std::string& pixels, bool wordPixels = true,
                             bool noPixels = false, const std::string& transferSyntax = "1.2.840.10008.1.2.1")
{
    std::stable_sort(tags.begin(), tags.end(), [](const SliceTag& a, const SliceTag& b) {
        return (uint32_t(a.group) << 16 | a.element) < (uint32_t(b.group) << 16 | b.element);
    });
    DicomWriter body;
    for (const SliceTag& tag : tags) {
        if (tag.vr == "US")
            body.UShort(tag.group, tag.element, static_cast<uint16_t>(std::atoi(tag.value.c_str())));
        else
            body.Text(tag.group, tag.element, tag.vr.c_str(), tag.value);
    }
    const bool encapsulated = transferSyntax != "1.2.840.10008.1.2.1";
    if (!noPixels && encapsulated) {
        body.Header(0x7FE0, 0x0010, "OB", 0xFFFFFFFFu).Item(0);
        body.Item(static_cast<uint32_t>(pixels.size())).Raw(pixels).SequenceEnd();
    } else if (!noPixels) {
        body.Bytes(0x7FE0, 0x0010, wordPixels ? "OW" : "OB", pixels);
    }
    return DicomWriter::Part10(transferSyntax, body.Data());
}

// The tags of an axial CT slice of columns x rows at the location z, 16-bit.
inline std::vector<SliceTag> CtTags(int columns, int rows, double z, int instance, const std::string& modality = "CT")
{
    return {{0x0008, 0x0060, "CS", modality},
            {0x0010, 0x0020, "LO", "P1"},
            {0x0020, 0x0013, "IS", std::to_string(instance)},
            {0x0020, 0x0032, "DS", "-10\\-20\\" + std::to_string(z)},
            {0x0020, 0x0037, "DS", "1\\0\\0\\0\\1\\0"},
            {0x0028, 0x0002, "US", "1"},
            {0x0028, 0x0010, "US", std::to_string(rows)},
            {0x0028, 0x0011, "US", std::to_string(columns)},
            {0x0028, 0x0030, "DS", "0.5\\0.5"},
            {0x0028, 0x0100, "US", "16"},
            {0x0028, 0x0101, "US", "16"},
            {0x0028, 0x0102, "US", "15"},
            {0x0028, 0x0103, "US", "1"}};
}

// Little-endian 16-bit samples.
inline std::string Words(const std::vector<int>& values)
{
    std::string bytes;
    for (int v : values) {
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>((v >> 8) & 0xFF);
    }
    return bytes;
}

}  // namespace LumivaneTest
