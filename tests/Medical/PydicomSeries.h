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

// A Python prelude for the scripts that write slices: new_slice gives a data set with its file meta group, ready
// for the tags of its case.
inline constexpr const char* kPydicomPrelude = R"(
import numpy as np, pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import generate_uid
def new_slice(syntax, little=True, implicit=False, sop_class='1.2.840.10008.5.1.4.1.1.7'):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = sop_class
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = syntax
    ds = Dataset()
    ds.file_meta = meta
    ds.is_little_endian, ds.is_implicit_VR = little, implicit
    ds.SOPClassUID, ds.SOPInstanceUID = meta.MediaStorageSOPClassUID, meta.MediaStorageSOPInstanceUID
    return ds
)";

// Writes the script, the prelude first, into the folder as name.
inline void WritePydicomScript(const TempFolder& folder, const std::string& name, const char* script)
{
    folder.Write(name, std::string(kPydicomPrelude) + script);
}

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
