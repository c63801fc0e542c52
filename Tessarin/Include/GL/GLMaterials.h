#pragma once

#include "Tools/ColorRgb.h"
#include "Tools/ColorRgba.h"

namespace Tessarin::GL {

// Material of both faces: ambient and diffuse the colour, specular a grey of the given level, no emission. The
// channels and the level are clamped to 0..1, the shininess to 0..128.
void SetMaterial(float red, float green, float blue, float alpha, float specular, float shininess);
void SetMaterial(const Tools::ColorRgb<float>& color, float alpha, float specular, float shininess);
void SetMaterialColor(const Tools::ColorRgba<float>& color, float specular, float shininess);
void SetMaterial(const Tools::ColorRgb<unsigned char>& color, float alpha, float specular, float shininess);
void SetMaterial(const Tools::ColorRgba<unsigned char>& color, float specular, float shininess);

}  // namespace Tessarin::GL
