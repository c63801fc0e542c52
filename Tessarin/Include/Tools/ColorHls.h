#pragma once

namespace Tessarin::Tools {

// A colour as hue (degrees, 0 to 360), lightness and saturation (0 to 1 each) and alpha.
struct ColorHls {
    float hue = 0.0f;
    float lightness = 0.0f;
    float saturation = 0.0f;
    float alpha = 1.0f;
};

// The conversions behind ColorRgba<float>::ToHls and FromHls.
ColorHls RgbToHls(float red, float green, float blue, float alpha);
void HlsToRgb(const ColorHls& hls, float& red, float& green, float& blue, float& alpha);

}  // namespace Tessarin::Tools
