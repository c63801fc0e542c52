// Arbitrary bytes as a ".nii" file and as a ".hdr" header whose ".img" holds the same bytes: the readers answer
// without reading past what they allocated, and a refused file leaves no voxels.
#include "FuzzTempFolder.h"
#include "Scan/NiftiVolume.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using Tessarin::Tools::FilePath;

namespace {

bool WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string folder = FuzzTempFolder();
    if (!WriteFuzzFile(folder + "v.nii", data, size) || !WriteFuzzFile(folder + "v.hdr", data, size) ||
        !WriteFuzzFile(folder + "v.img", data, size))
        return 0;
    for (bool pair : {false, true}) {
        Tessarin::Tools::Array3DLarge<short> volume;
        Tessarin::Tellarion::ImageStackInfo info;
        Tessarin::Type::Result read = pair ? LoadHdr(volume, FilePath(folder + "v.hdr"), info)
                                           : LoadNifti(volume, FilePath(folder + "v.nii"), info);
        // The voxels of a loaded volume all came from the file.
        if (read.IsTrue() && uint64_t(volume.GetSizeInBytes()) > uint64_t(size) * 2)
            std::abort();
    }
    return 0;
}
