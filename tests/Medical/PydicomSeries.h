#pragma once

// What the tests that write their series with pydicom share: whether it is there, the files it wrote and the
// voxels it expects.
#include "TempFolder.h"

#include "Tools/FilePath.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace LumivaneTest {

inline bool HasPydicom()
{
    return std::system("/usr/bin/python3 -c 'import pydicom, numpy' > /dev/null 2>&1") == 0;
}

// The ".dcm" files of the folder, in no particular order.
inline std::vector<Tessarin::Tools::FilePath> DicomFilesIn(const TempFolder& folder)
{
    std::vector<Tessarin::Tools::FilePath> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Text()))
        if (entry.path().extension() == ".dcm")
            files.emplace_back(entry.path().string());
    return files;
}

// The little-endian int16 values of the folder's expected.raw.
inline std::vector<int16_t> ExpectedVoxels(const TempFolder& folder)
{
    const std::string bytes = folder.Read("expected.raw");
    std::vector<int16_t> values(bytes.size() / 2);
    std::memcpy(values.data(), bytes.data(), values.size() * 2);
    return values;
}

}  // namespace LumivaneTest
