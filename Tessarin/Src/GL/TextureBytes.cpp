/*
 * Estimates the graphics memory a texture needs from the size of its host data. Two lookups give
 * the bits of a stored texel and of a host element, and EstimateTextureBytes scales the host count
 * by their ratio.
 */
#include <GL/glew.h>

#include "GL/TextureBytes.h"

#include <algorithm>
#include <limits>

namespace Tessarin::GL {

int GetBitsPerTexel(int internalFormat)
{
    switch (internalFormat) {
    case GL_ALPHA4:
    case GL_LUMINANCE4:
    case GL_INTENSITY4:
        return 4;
    case GL_ALPHA12:
    case GL_LUMINANCE12:
    case GL_INTENSITY12:
    case GL_RGB4:
        return 12;
    case GL_LUMINANCE_ALPHA:
    case GL_ALPHA16:
    case GL_LUMINANCE16:
    case GL_LUMINANCE8_ALPHA8:
    case GL_LUMINANCE12_ALPHA4:
    case GL_INTENSITY16:
    case GL_RGB5:
    case GL_RGBA4:
    case GL_RGB5_A1:
        return 16;
    case GL_RGB:
    case GL_RGB8:
    case GL_LUMINANCE12_ALPHA12:
        return 24;
    // RGB12 is counted as 32 bits, as the adapters store it.
    case GL_RGBA:
    case GL_RGBA8:
    case GL_RGB10:
    case GL_RGB12:
    case GL_RGB10_A2:
    case GL_LUMINANCE16_ALPHA16:
        return 32;
    case GL_RGB16:
    case GL_RGBA12:
        return 48;
    case GL_RGBA16:
        return 64;
    // One-byte formats such as GL_LUMINANCE end up here, together with any format not listed.
    default:
        return 8;
    }
}

int GetBitsPerComponent(int pixelType)
{
    // A packed type gives the size of its whole value, so GL_UNSIGNED_SHORT_5_6_5 counts as 16.
    switch (pixelType) {
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_5_5_1:
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_5_6_5_REV:
    case GL_UNSIGNED_SHORT_4_4_4_4_REV:
    case GL_UNSIGNED_SHORT_1_5_5_5_REV:
        return 16;
    case GL_INT:
    case GL_UNSIGNED_INT:
    case GL_FLOAT:
    case GL_UNSIGNED_INT_8_8_8_8:
    case GL_UNSIGNED_INT_10_10_10_2:
    case GL_UNSIGNED_INT_8_8_8_8_REV:
    case GL_UNSIGNED_INT_2_10_10_10_REV:
        return 32;
    default:
        return 8;
    }
}

// The host count is of elements of the pixel type, so wider components mean fewer texels for the same count.
int EstimateTextureBytes(int pixelType, int internalFormat, uint32_t texelCount)
{
    // Counted in units of 4 bits, so 4-bit formats do not become 0; the divisor is at least 2.
    const uint64_t perComponent = static_cast<uint64_t>(GetBitsPerComponent(pixelType) / 4);
    const uint64_t perTexel = static_cast<uint64_t>(GetBitsPerTexel(internalFormat) / 4);
    // For a count of 1000 and GL_RGBA8, unsigned bytes give 1000 * 8 / 2 = 4000 and floats give
    // 1000 * 8 / 8 = 1000. The 64-bit product cannot overflow.
    const uint64_t bytes = static_cast<uint64_t>(texelCount) * perTexel / perComponent;
    return static_cast<int>(std::min<uint64_t>(bytes, std::numeric_limits<int32_t>::max()));
}

}  // namespace Tessarin::GL
