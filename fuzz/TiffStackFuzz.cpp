// Arbitrary bytes as a grey TIFF stack: the signed multi-directory load and the one-file list load must end in
// their messages, never crash, leak or allocate beyond the pixel limit (width x height x depth), whatever the
// ImageDepth, directory count, tile size or strip lengths say.
#include "ImageFuzzFile.h"

#include "Tools/GrayScaleTiff.h"

#include <cstddef>
#include <cstdint>

using namespace Tessarin::Tools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ImageFuzzFile file(data, size, ".tif");
    Array3DLarge<short> stack;
    LoadGrayScaleTiff(file.Path(), stack, nullptr).IsTrue();
    Array3DLarge<short> list;
    LoadGrayScaleTiff(std::vector<FilePath>{file.Path()}, list, nullptr).IsTrue();
    return 0;
}
