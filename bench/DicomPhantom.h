#pragma once

// A DICOM file of one slice of the CT body phantom, as the DICOM benchmarks load and pack them: axial slices
// 0.625 mm apart, stored HU + 1024 with the rescale intercept -1024, instance numbers running against the
// locations.
#include "PeerTools.h"
#include "../tests/Support/DicomWriter.h"

#include <cstdio>
#include <string>

namespace LumivaneBench {

inline std::string MakeCtSliceFile(int z, int slices, uint32_t& noise)
{
    constexpr int kSize = 512;
    std::string pixels(size_t(kSize) * kSize * 2, '\0');
    MakeCtSlice(z, noise, reinterpret_cast<uint8_t*>(pixels.data()));
    char position[64];
    std::snprintf(position, sizeof position, "-160\\-160\\%.3f", z * 0.625);
    LumivaneTest::DicomWriter body;
    body.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.2")
        .Text(0x0008, 0x0018, "UI", "1.2.826.0.1.3680043.2.1125.3." + std::to_string(z + 1))
        .Text(0x0008, 0x0060, "CS", "CT")
        .Text(0x0010, 0x0010, "PN", "PHANTOM^CT")
        .Text(0x0010, 0x0020, "LO", "PH1")
        .Text(0x0020, 0x000D, "UI", "1.2.826.0.1.3680043.2.1125.3.1")
        .Text(0x0020, 0x000E, "UI", "1.2.826.0.1.3680043.2.1125.3.2")
        .Text(0x0020, 0x0013, "IS", std::to_string(slices - z))
        .Text(0x0020, 0x0032, "DS", position)
        .Text(0x0020, 0x0037, "DS", "1\\0\\0\\0\\1\\0")
        .UShort(0x0028, 0x0002, 1)
        .Text(0x0028, 0x0004, "CS", "MONOCHROME2")
        .UShort(0x0028, 0x0010, kSize)
        .UShort(0x0028, 0x0011, kSize)
        .Text(0x0028, 0x0030, "DS", "0.625\\0.625")
        .UShort(0x0028, 0x0100, 16)
        .UShort(0x0028, 0x0101, 16)
        .UShort(0x0028, 0x0102, 15)
        .UShort(0x0028, 0x0103, 0)
        .Text(0x0028, 0x1052, "DS", "-1024")
        .Text(0x0028, 0x1053, "DS", "1");
    body.Bytes(0x7FE0, 0x0010, "OW", pixels);
    return LumivaneTest::DicomWriter::Part10("1.2.840.10008.1.2.1", body.Data());
}

}  // namespace LumivaneBench
