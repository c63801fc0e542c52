/*
 * Converts colours between RGB and hue, lightness and saturation, with the hue in degrees and the
 * other values as fractions of 1. RgbToHls takes its channels as they come, while HlsToRgb clamps
 * all but the hue, which HueToChannel wraps.
 */
#include "Tools/ColorHls.h"

#include "Tools/Templates.h"

#include <cmath>

namespace Tessarin::Tools {

namespace {

// One channel from the two lightness bounds and the hue as a fraction of the circle.
float HueToChannel(float low, float high, float hue)
{
    // Keeps only the fraction, so the hues shifted by a third wrap round: -1/3 becomes 2/3.
    hue -= std::floor(hue);
    if (hue < 1.0f / 6.0f)
        return low + (high - low) * 6.0f * hue;
    if (hue < 0.5f)
        return high;
    if (hue < 2.0f / 3.0f)
        return low + (high - low) * (2.0f / 3.0f - hue) * 6.0f;
    return low;
}

}  // namespace

ColorHls RgbToHls(float red, float green, float blue, float alpha)
{
    ColorHls hls;
    hls.alpha = alpha;
    const float largest = Max(red, green, blue);
    const float smallest = Min(red, green, blue);
    hls.lightness = (largest + smallest) / 2.0f;
    const float range = largest - smallest;
    // A grey has no hue, and the divisions by range below would be by zero; a NaN range leaves
    // here too.
    if (!(range > 0.0f))
        return hls;
    hls.saturation = hls.lightness < 0.5f ? range / (largest + smallest) : range / (2.0f - largest - smallest);
    // Counted in sixths of the circle from red at 0, green at 2 and blue at 4. For (1, 0, 0.5) it
    // is -0.5, thus -30 degrees, stored as 330.
    float hue;
    if (red == largest)
        hue = (green - blue) / range;
    else if (green == largest)
        hue = 2.0f + (blue - red) / range;
    else
        hue = 4.0f + (red - green) / range;
    hue *= 60.0f;
    if (hue < 0.0f)
        hue += 360.0f;
    hls.hue = hue;
    return hls;
}

void HlsToRgb(const ColorHls& hls, float& red, float& green, float& blue, float& alpha)
{
    alpha = Clamp(hls.alpha, 0.0f, 1.0f);
    const float lightness = Clamp(hls.lightness, 0.0f, 1.0f);
    const float saturation = Clamp(hls.saturation, 0.0f, 1.0f);
    if (!(saturation > 0.0f)) {
        red = green = blue = lightness;
        return;
    }
    const float high =
        lightness < 0.5f ? lightness * (1.0f + saturation) : lightness + saturation - lightness * saturation;
    const float low = 2.0f * lightness - high;
    const float hue = hls.hue / 360.0f;
    red = HueToChannel(low, high, hue + 1.0f / 3.0f);
    green = HueToChannel(low, high, hue);
    blue = HueToChannel(low, high, hue - 1.0f / 3.0f);
}

}  // namespace Tessarin::Tools
