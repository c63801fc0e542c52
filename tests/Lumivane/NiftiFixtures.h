#pragma once

// NIfTI-1 and ANALYZE 7.5 files made byte by byte, in either byte order, for the tests of the volume readers.

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace NiftiFixtures {

struct NiftiFile {
    int16_t dims[4] = {3, 4, 3, 2};
    int16_t datatype = 4;
    float pixdim[3] = {0.5f, 0.75f, 2.0f};
    float voxOffset = 352.0f;
    uint8_t units = 2;
    bool bigEndian = false;
    // "n+1" for a single file, "ni1" for a header beside its image file.
    const char* magic = "n+1";
    // 0 (and NaN) stand for no scaling; any other slope scales the samples to stored x slope + intercept.
    float sclSlope = 0.0f;
    float sclInter = 0.0f;
    // Samples x fastest, then y, then z: bytes for datatype 2, 16-bit values otherwise.
    std::vector<int16_t> samples;

    // Width x height x depth samples counting up from first.
    NiftiFile& Counting(int16_t first)
    {
        samples.clear();
        for (int i = 0; i < dims[1] * dims[2] * dims[3]; ++i)
            samples.push_back(int16_t(first + i));
        return *this;
    }

    std::string Ordered(const void* value, size_t width) const
    {
        std::string bytes(static_cast<const char*>(value), width);
        if (bigEndian)
            return std::string(bytes.rbegin(), bytes.rend());
        return bytes;
    }
    template <typename T>
    void Put(std::string& header, size_t offset, T value) const
    {
        header.replace(offset, sizeof(T), Ordered(&value, sizeof(T)));
    }

    std::string Header() const
    {
        std::string header(348, '\0');
        Put(header, 0, int32_t(348));
        for (int i = 0; i < 4; ++i)
            Put(header, 40 + 2 * size_t(i), dims[i]);
        for (int i = 4; i < 8; ++i)
            Put(header, 40 + 2 * size_t(i), int16_t(1));
        Put(header, 70, datatype);
        Put(header, 72, int16_t(datatype == 2 ? 8 : 16));
        Put(header, 76, 1.0f);
        for (int i = 0; i < 3; ++i)
            Put(header, 80 + 4 * size_t(i), pixdim[i]);
        Put(header, 108, voxOffset);
        Put(header, 112, sclSlope);
        Put(header, 116, sclInter);
        header[123] = char(units);
        Put(header, 252, int16_t(1));  // qform_code
        header.replace(344, 4, std::string(magic, 3) + '\0');
        return header;
    }

    std::string Voxels() const
    {
        std::string bytes;
        bytes.reserve(samples.size() * 2);
        for (int16_t sample : samples) {
            const uint16_t value = uint16_t(sample);
            if (datatype == 2) {
                bytes.push_back(char(value & 0xFF));
            } else {
                bytes.push_back(char(bigEndian ? value >> 8 : value & 0xFF));
                bytes.push_back(char(bigEndian ? value & 0xFF : value >> 8));
            }
        }
        return bytes;
    }

    // A single file: the header, zeros up to the offset, the voxels.
    std::string Single() const
    {
        std::string bytes = Header();
        const size_t offset = voxOffset >= 0.0f && voxOffset < 1e6f ? size_t(voxOffset) : 352;
        bytes.resize(std::max(bytes.size(), offset), '\0');
        return bytes + Voxels();
    }
};

}  // namespace NiftiFixtures
