/*
 * Ranks and describes pixel formats for two ways of choosing one: the nearest match to a
 * descriptor, and a filter over a WGL attribute list. Both work on the caller's vector and hand
 * out 1-based positions in it, so 0 is free to mean no format, and the vector's order must hold
 * for as long as an index is in use. The list filter gets its values from the same attribute query
 * that callers use, so support for a new attribute starts there. Nothing here keeps state or calls
 * EGL.
 */
#include "PixelFormat.h"

#include <algorithm>
#include <climits>

namespace Platform::Detail {

namespace {

// Bitmap, GDI and palette flags are left out, in step with ChooseFormat, which refuses a
// descriptor that asks for them.
constexpr DWORD FormatFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;

// How far a format is from what was asked: a missing bit costs far more than a spare one.
long Distance(int have, int want)
{
    // With 24 bits wanted, a 16-bit format costs 1000 * 8 = 8000 and a 32-bit one only 8, so one
    // missing bit outweighs hundreds of spare ones.
    if (have < want)
        return 1000L * (want - have);
    return have - want;
}

long DescriptorDistance(const PixelFormat& format, const PIXELFORMATDESCRIPTOR& wanted)
{
    // Colour is compared without alpha: a request for 32 colour bits adds the same 8000 to every
    // 24-bit format and leaves their order as it was.
    long distance = Distance(format.ColorBits(), wanted.cColorBits) + Distance(format.alpha, wanted.cAlphaBits) +
                    Distance(format.stencil, wanted.cStencilBits);
    // With the don't-care flag depth adds nothing at all, neither for missing nor for spare bits.
    if (!(wanted.dwFlags & PFD_DEPTH_DONTCARE))
        distance += Distance(format.depth, wanted.cDepthBits);
    return distance;
}

// Attributes compared as yes or no: any nonzero request counts as yes. Double buffering is not
// among them because MatchFormats decides it first.
bool IsFlagAttribute(int attribute)
{
    switch (attribute) {
    case WGL_DRAW_TO_WINDOW_ARB:
    case WGL_DRAW_TO_BITMAP_ARB:
    case WGL_DRAW_TO_PBUFFER_ARB:
    case WGL_NEED_PALETTE_ARB:
    case WGL_SUPPORT_GDI_ARB:
    case WGL_SUPPORT_OPENGL_ARB:
    case WGL_STEREO_ARB:
    case WGL_BIND_TO_TEXTURE_RGB_ARB:
    case WGL_BIND_TO_TEXTURE_RGBA_ARB:
        return true;
    default:
        return false;
    }
}

// These values are names, not amounts, so a larger one is no better: they must be equal and never
// count as spare.
bool IsExactAttribute(int attribute)
{
    return attribute == WGL_ACCELERATION_ARB || attribute == WGL_PIXEL_TYPE_ARB;
}

}  // namespace

PIXELFORMATDESCRIPTOR DescribeFormat(const PixelFormat& format)
{
    PIXELFORMATDESCRIPTOR descriptor{};
    descriptor.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    descriptor.nVersion = 1;
    descriptor.dwFlags = FormatFlags;
    descriptor.iPixelType = PFD_TYPE_RGBA;
    descriptor.cColorBits = static_cast<BYTE>(format.ColorBits());
    descriptor.cRedBits = static_cast<BYTE>(format.red);
    descriptor.cGreenBits = static_cast<BYTE>(format.green);
    descriptor.cBlueBits = static_cast<BYTE>(format.blue);
    descriptor.cAlphaBits = static_cast<BYTE>(format.alpha);
    // Blue sits lowest, then green, red and alpha. With 8 bits each the shifts are red 16, green
    // 8, alpha 24, and blue keeps the 0 of the initializer.
    descriptor.cRedShift = static_cast<BYTE>(format.green + format.blue);
    descriptor.cGreenShift = static_cast<BYTE>(format.blue);
    descriptor.cAlphaShift = static_cast<BYTE>(format.alpha ? format.ColorBits() : 0);
    descriptor.cDepthBits = static_cast<BYTE>(format.depth);
    descriptor.cStencilBits = static_cast<BYTE>(format.stencil);
    descriptor.iLayerType = PFD_MAIN_PLANE;
    return descriptor;
}

int ChooseFormat(const std::vector<PixelFormat>& formats, const PIXELFORMATDESCRIPTOR& wanted)
{
    // These requests are refused outright; everything else gets the nearest format, however many
    // bits it lacks.
    if (wanted.iPixelType != PFD_TYPE_RGBA || !(wanted.dwFlags & PFD_SUPPORT_OPENGL))
        return 0;
    if (wanted.dwFlags & (PFD_SUPPORT_GDI | PFD_DRAW_TO_BITMAP | PFD_NEED_PALETTE))
        return 0;
    // Stays 0 when the list is empty.
    int best = 0;
    long bestDistance = LONG_MAX;
    for (size_t i = 0; i < formats.size(); ++i) {
        long distance = DescriptorDistance(formats[i], wanted);
        // The strict comparison keeps the earlier of two equally distant formats, so the order of
        // the list settles ties.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i) + 1;
        }
    }
    return best;
}

bool FormatAttribute(const std::vector<PixelFormat>& formats, int index, int attribute, int& value)
{
    // The count belongs to no single format, so it is answered before the index is checked and
    // works with index 0 too.
    if (attribute == WGL_NUMBER_PIXEL_FORMATS_ARB) {
        value = static_cast<int>(formats.size());
        return true;
    }
    // On failure the value is left untouched.
    if (index < 1 || index > static_cast<int>(formats.size()))
        return false;
    const PixelFormat& format = formats[static_cast<size_t>(index - 1)];
    switch (attribute) {
    case WGL_DRAW_TO_WINDOW_ARB:
    case WGL_DRAW_TO_PBUFFER_ARB:
    case WGL_SUPPORT_OPENGL_ARB:
    case WGL_DOUBLE_BUFFER_ARB:
    case WGL_BIND_TO_TEXTURE_RGB_ARB:
    case WGL_BIND_TO_TEXTURE_RGBA_ARB: value = 1; return true;
    case WGL_DRAW_TO_BITMAP_ARB:
    case WGL_NEED_PALETTE_ARB:
    case WGL_SUPPORT_GDI_ARB:
    case WGL_STEREO_ARB:
    case WGL_AUX_BUFFERS_ARB:
    case WGL_ACCUM_BITS_ARB:
    case WGL_ACCUM_RED_BITS_ARB:
    case WGL_ACCUM_GREEN_BITS_ARB:
    case WGL_ACCUM_BLUE_BITS_ARB:
    case WGL_ACCUM_ALPHA_BITS_ARB:
    case WGL_PBUFFER_LOST_ARB: value = 0; return true;
    case WGL_ACCELERATION_ARB: value = WGL_FULL_ACCELERATION_ARB; return true;
    case WGL_PIXEL_TYPE_ARB: value = WGL_TYPE_RGBA_ARB; return true;
    case WGL_COLOR_BITS_ARB: value = format.ColorBits(); return true;
    case WGL_RED_BITS_ARB: value = format.red; return true;
    case WGL_GREEN_BITS_ARB: value = format.green; return true;
    case WGL_BLUE_BITS_ARB: value = format.blue; return true;
    case WGL_ALPHA_BITS_ARB: value = format.alpha; return true;
    // The shifts must agree with those DescribeFormat reports for the same format.
    case WGL_RED_SHIFT_ARB: value = format.green + format.blue; return true;
    case WGL_GREEN_SHIFT_ARB: value = format.blue; return true;
    case WGL_BLUE_SHIFT_ARB: value = 0; return true;
    case WGL_ALPHA_SHIFT_ARB: value = format.alpha ? format.ColorBits() : 0; return true;
    case WGL_DEPTH_BITS_ARB: value = format.depth; return true;
    case WGL_STENCIL_BITS_ARB: value = format.stencil; return true;
    case WGL_MAX_PBUFFER_WIDTH_ARB: value = format.maxWidth; return true;
    case WGL_MAX_PBUFFER_HEIGHT_ARB: value = format.maxHeight; return true;
    case WGL_MAX_PBUFFER_PIXELS_ARB: value = format.maxPixels; return true;
    default: return false;
    }
}

bool MatchFormats(const std::vector<PixelFormat>& formats, const int* attributes, std::vector<int>& matches)
{
    // An index of 0 marks a format that has been ruled out. It stays in the vector, so the loop
    // over the candidates never erases while it runs.
    struct Candidate {
        int index;
        long spare;
    };
    std::vector<Candidate> candidates;
    for (int index = 1; index <= static_cast<int>(formats.size()); ++index)
        candidates.push_back({index, 0});
    // The list is pairs of attribute and value, ended by a 0 attribute. A null or empty list rules
    // nothing out and returns all formats in their own order.
    for (const int* pair = attributes; pair && pair[0]; pair += 2) {
        int attribute = pair[0], wanted = pair[1];
        for (Candidate& candidate : candidates) {
            if (candidate.index == 0)
                continue;
            int have = 0;
            if (!FormatAttribute(formats, candidate.index, attribute, have))
                return false;
            // Every format can be drawn single- or double-buffered: the swap is ours.
            bool fits = attribute == WGL_DOUBLE_BUFFER_ARB ? true
                        : IsFlagAttribute(attribute)       ? (have != 0) == (wanted != 0)
                        : IsExactAttribute(attribute)      ? have == wanted
                                                           : have >= wanted;
            // Spare sums what exceeds the requested minimums. Double buffering lands here as well,
            // but adds the same amount to each candidate and so cannot change the order.
            if (!fits)
                candidate.index = 0;
            else if (!IsFlagAttribute(attribute) && !IsExactAttribute(attribute))
                candidate.spare += have - wanted;
        }
    }
    // For depth 16 and stencil 8, a 16/8 format has 0 spare and a 24/8 one has 8, so the tighter
    // fit comes first. The stable sort keeps list order among equals.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.spare < b.spare; });
    // Cleared only now, so a failed call leaves the caller's vector as it was.
    matches.clear();
    for (const Candidate& candidate : candidates)
        if (candidate.index)
            matches.push_back(candidate.index);
    return true;
}

}  // namespace Platform::Detail
