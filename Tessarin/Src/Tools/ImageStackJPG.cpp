/*
 * Fills a stack of 16-bit slices from a list of JPEG files, one file per slice in list order. Each
 * picture is decoded into one reused RGBA image, checked against the stack's size, and its red
 * channel copied into the slice of the same index. The first failure ends the load with an error
 * naming the file, and slices copied before it stay filled.
 */
#include "Tools/ImageStackJPG.h"

#include "Tools/Image2DRgba.h"
#include "Tools/ImagePixelLimit.h"
#include "Tools/NullProgressManager.h"
#include "Tools/StringUtilities.h"

namespace Tessarin::Tools {

namespace {

const char* const kFunction = "LoadImageStackJPG";
const char* const kCouldNotLoad = "Could not load JPEG file: %s";
const char* const kJpegDifferentSize = "JPEG file has different size (%d, %d) from previous (%d, %d): %s";

template <typename... Values>
Type::Result JpegFailure(const char* format, Values... values)
{
    return Type::Error().Set("", kFunction, FormatToString(format, values...), -3);
}

// The red channel's 0 to 255 as they stand, the values an 8-bit grey TIFF or PNG of the same picture gives.
void CopyRed(const Image2DRgba& image, Array2D<short>& slice)
{
    // Loops over the image's size without checking the slice's, so the caller must have matched
    // the two first.
    for (int32_t y = 0; y < image.GetHeight(); ++y) {
        const Image2DRgba::Pixel* in = image.GetRow(y);
        short* out = slice.GetRow(y);
        for (int32_t x = 0; x < image.GetWidth(); ++x)
            out[x] = short(in[x].red);
    }
}

}  // namespace

Type::Result LoadImageStackJPG(const std::vector<FilePath>& paths, Array3DLarge<short>& stack,
                               ProgressManager* progressManager)
{
    ProgressManager& progress = progressManager ? *progressManager : NullProgressManager::GetInstance();
    Image2DRgba image;
    const int n = int(paths.size());
    progress.Reset(n);
    for (int i = 0; i < n; ++i) {
        progress.SetStatusText("Loading image %d of %d", i + 1, n);
        const std::string name = paths[size_t(i)].GetFullPath();
        if (!image.Load(paths[size_t(i)]))
            return JpegFailure(kCouldNotLoad, name.c_str());
        // Only a stack without slices is sized here, from the first picture; one that already has
        // slices is filled as it stands. The limit covers the whole stack: 800 files of 2000 x
        // 1500 make 2,400,000,000 pixels, above the default 2,147,483,647, so nothing is allocated
        // and the missing slice below ends the load.
        if (stack.GetDepth() == 0 && FitsImagePixelLimit(image.GetWidth(), image.GetHeight(), n) &&
            !stack.Allocate(image.GetWidth(), image.GetHeight(), n))
            stack.FreeMemory();
        if (image.GetWidth() != stack.GetWidth() || image.GetHeight() != stack.GetHeight())
            return JpegFailure(kJpegDifferentSize, image.GetWidth(), image.GetHeight(), stack.GetWidth(),
                               stack.GetHeight(), name.c_str());
        // A slice the stack lacks (too few slices, or an allocation that failed) is reported with its own size.
        Array2D<short>* slice = i < stack.GetDepth() ? &stack.GetSlice(i) : nullptr;
        if (!slice || slice->GetWidth() != image.GetWidth() || slice->GetHeight() != image.GetHeight())
            return JpegFailure(kJpegDifferentSize, image.GetWidth(), image.GetHeight(),
                               slice ? slice->GetWidth() : 0, slice ? slice->GetHeight() : 0, name.c_str());
        CopyRed(image, *slice);
    }
    progress.SetStatusText("%s", "Done loading image stack.");
    // Reached with no slices only when the list was empty, since any file would have failed above.
    if (stack.GetDepth() == 0)
        return Type::False();
    return Type::True();
}

}  // namespace Tessarin::Tools
