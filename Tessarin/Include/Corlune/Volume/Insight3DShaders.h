#pragma once

#include <string>

namespace Tessarin::Corlune {

// The GLSL 1.10 texts of the volume renderer's passes. The luminance texts window the sample s as
// clamp((s + fWindowLevel) / fWindowWidth, 0, 1) and colour it from the colour table "texCol"; the RGBA texts take
// the texel itself. Volume texts cube the alpha and discard what stays below 0.005.
extern const std::string Insight3DVertexSource;
extern const std::string Insight3DSliceSource;
extern const std::string Insight3DSliceSourceRgba;
extern const std::string Insight3DVolumeSource;
extern const std::string Insight3DVolumeSourceRgba;
extern const std::string Insight3DGradientSource;
extern const std::string Insight3DGradientSourceRgba;

}  // namespace Tessarin::Corlune
