#pragma once

#include "Tellarion/ImageStackInfo.h"
#include "Tools/Array3DLarge.h"
#include "Tools/FilePath.h"
#include "Type/Result.h"

#include <array>
#include <cstdint>
#include <string>

namespace Tessarin::Tools {
class IFile;
}

// The raw header of a NIfTI-1 or ANALYZE 7.5 file.
constexpr size_t kNiftiHeaderSize = 348;
using NiftiHeader = std::array<unsigned char, kNiftiHeaderSize>;

// Reads the first 348 bytes of the stream into the header. When dim[0] is not 1 to 4 in the machine's byte order
// the file was written in the other one: the header is converted field by field and the stream switched to that
// order, so the voxel reads that follow are swapped too. False when fewer than 348 bytes could be read.
bool ReadNiftiHeader(NiftiHeader& header, Tessarin::Tools::IFile& stream);

// A ".nii" file (header and voxels in one) of unsigned 8-bit or signed 16-bit samples into the volume, no
// reorientation. A scl_slope that is neither 0 nor NaN scales every sample to stored x scl_slope + scl_inter,
// rounded and limited to -32768..32767 as a DICOM rescale is; when some values had to be limited, notice (when
// given) receives one sentence that says so. The spacing, its unit and the file list (the path alone) go into
// info. Failures are Errors with code -3 naming the file; a header that asks for more voxels than the file holds
// is refused before anything is allocated.
Tessarin::Type::Result LoadNifti(Tessarin::Tools::Array3DLarge<short>& volume, const Tessarin::Tools::FilePath& path,
                                 Tessarin::Tellarion::ImageStackInfo& info, std::string* notice = nullptr);
// The same for a ".hdr" header whose voxels lie in the ".img" file of the same name, from its first byte. An
// ANALYZE 7.5 header holds the scale factor of SPM's files at the same place as scl_slope, and 0 there otherwise.
Tessarin::Type::Result LoadHdr(Tessarin::Tools::Array3DLarge<short>& volume, const Tessarin::Tools::FilePath& path,
                               Tessarin::Tellarion::ImageStackInfo& info, std::string* notice = nullptr);
