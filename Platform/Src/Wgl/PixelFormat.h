#pragma once

#include "Platform/Wgl.h"

#include <EGL/egl.h>

#include <vector>

namespace Platform::Detail {

// One pixel format: an EGL configuration that draws into pbuffers with OpenGL. Window buffers are pbuffers too,
// and buffer swaps are ours, so every format serves windows and pbuffers, single- or double-buffered.
struct PixelFormat {
    EGLConfig config = nullptr;
    int red = 0, green = 0, blue = 0, alpha = 0;
    int depth = 0, stencil = 0;
    int maxWidth = 0, maxHeight = 0, maxPixels = 0;

    int ColorBits() const { return red + green + blue; }
};

PIXELFORMATDESCRIPTOR DescribeFormat(const PixelFormat& format);
// The 1-based index of the format closest to the descriptor, 0 when none fits.
int ChooseFormat(const std::vector<PixelFormat>& formats, const PIXELFORMATDESCRIPTOR& wanted);
// The value of one WGL_ARB_pixel_format attribute; false for an attribute we do not know.
bool FormatAttribute(const std::vector<PixelFormat>& formats, int index, int attribute, int& value);
// The 1-based indices of the formats that meet every criterion of the attribute list, best first; false when the
// list holds an attribute we do not know.
bool MatchFormats(const std::vector<PixelFormat>& formats, const int* attributes, std::vector<int>& matches);

}  // namespace Platform::Detail
