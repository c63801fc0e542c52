#pragma once

// The 512 x 512 CT body phantom the DICOM and open benchmarks load, and its slices as DICOM files: axial slices
// 0.625 mm apart, stored HU + 1024 (unsigned, rescale intercept -1024), instance numbers running against the
// locations. Air is stored about 24 (-1000 HU); the scanner's noise never takes a value below 0, so no stored
// value wraps round to the top of the 16-bit range.
#include "DicomWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace LumivaneTest {

inline constexpr int kCtBodySize = 512;

// One slice of 16-bit little-endian stored values at slice z: an elliptic trunk whose outline drifts from slice to
// slice, a fat rim, two lungs, a spine and smooth soft-tissue texture, with the scanner's noise on every voxel.
// noise carries the generator from one slice to the next.
inline void MakeCtSlice(int z, uint32_t& noise, uint8_t* out)
{
    constexpr int kSize = kCtBodySize;
    double rx = 190 + 25 * std::sin(z * 0.004), ry = 140 + 15 * std::cos(z * 0.003);
    double lungX = 85 + 10 * std::sin(z * 0.006), lungRx = 55 + 12 * std::sin(z * 0.005), lungRy = 80 + 15 * std::cos(z * 0.004);
    std::vector<double> wx(kSize), wy(kSize);
    for (int i = 0; i < kSize; ++i) {
        wx[i] = 25 * std::sin(i * 0.045 + z * 0.011);
        wy[i] = std::cos(i * 0.037 - z * 0.007);
    }
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            double dx = (x - 256) / rx, dy = (y - 256) / ry;
            double r2 = dx * dx + dy * dy;
            double value = 24;
            if (r2 < 1) {
                value = r2 > 0.86 ? 930 : 1060 + wx[x] * wy[y];
                double lx = (std::abs(x - 256) - lungX) / lungRx, ly = (y - 240) / lungRy;
                if (lx * lx + ly * ly < 1)
                    value = 200 + 0.3 * wx[x] * wy[y];
                double sx = (x - 256) / 22.0, sy = (y - 330) / 26.0;
                if (sx * sx + sy * sy < 1)
                    value = 1500 + 200 * (1 - sx * sx - sy * sy);
            }
            noise = noise * 1103515245u + 12345u;
            int jitter = int((noise >> 16) & 31) + int((noise >> 21) & 31) - 31;
            uint16_t v = static_cast<uint16_t>(std::max(0.0, value + jitter));
            size_t i = (size_t(y) * kSize + x) * 2;
            out[i] = uint8_t(v);
            out[i + 1] = uint8_t(v >> 8);
        }
    }
}

// The DICOM file (explicit VR little endian) of slice z of a series of the given number of slices.
inline std::string MakeCtSliceFile(int z, int slices, uint32_t& noise)
{
    constexpr int kSize = kCtBodySize;
    std::string pixels(size_t(kSize) * kSize * 2, '\0');
    MakeCtSlice(z, noise, reinterpret_cast<uint8_t*>(pixels.data()));
    char position[64];
    std::snprintf(position, sizeof position, "-160\\-160\\%.3f", z * 0.625);
    DicomWriter body;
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
    return DicomWriter::Part10("1.2.840.10008.1.2.1", body.Data());
}

}  // namespace LumivaneTest
