// Arbitrary bytes as a TIFF file: the reader must answer false or fill an image of the header's size, never crash,
// leak or allocate beyond the pixel limit.
#include "ImageFuzzFile.h"

#include "Tools/Image2DRgba.h"

#include <cstddef>
#include <cstdint>

using namespace Tessarin::Tools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ImageFuzzFile file(data, size, ".tif");
    Image2DRgba image;
    image.LoadTIFF(file.Path());
    return 0;
}
