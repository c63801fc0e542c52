#pragma once

#include "Tools/FilePath.h"

#include <cstdint>

namespace Tessarin::Tools {

// The size of the picture in a JPEG or TIFF file (its first page), by the file's extension, read from its header
// alone; false, with the sizes untouched, for another kind or a file that does not read as one.
bool ReadPictureSize(const FilePath& path, int32_t& width, int32_t& height);
bool ReadJPEGSize(const FilePath& path, int32_t& width, int32_t& height);
bool ReadTIFFSize(const FilePath& path, int32_t& width, int32_t& height);

}  // namespace Tessarin::Tools
