// Arbitrary bytes as a PNG file: the reader must answer false or fill an image of the header's size, never crash,
// leak or allocate beyond the pixel limit.
#include "ImageFuzzFile.h"

#include "Tools/Image2DRgba.h"

#include <cstddef>
#include <cstdint>

using namespace Tessarin::Tools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ImageFuzzFile file(data, size, ".png");
    Image2DRgba image;
    image.LoadPNG(file.Path());
    return 0;
}
