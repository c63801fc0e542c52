/*
 * Sets the fixed-function OpenGL material of both surface sides from a colour, a highlight
 * strength and a shininess. The overloads unpack their colour type, scaling byte channels to 0..1,
 * and end in the version that takes separate floats, which clamps the values and makes the GL
 * calls.
 */
#include <GL/glew.h>

#include "GL/GLMaterials.h"

#include <algorithm>

namespace Tessarin::GL {

namespace {

// GL rejects a larger exponent with GL_INVALID_VALUE and keeps the old one, so the value is
// clamped before the call.
constexpr float kMaxShininess = 128.0f;

float Unit(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

float FromByte(unsigned char value)
{
    return float(value) / 255.0f;
}

}  // namespace

void SetMaterial(float red, float green, float blue, float alpha, float specular, float shininess)
{
    const float color[4] = {Unit(red), Unit(green), Unit(blue), Unit(alpha)};
    const float level = Unit(specular);
    const float grey[4] = {level, level, level, 1.0f};
    const float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, color);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, color);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, grey);
    // Emission is written on each call because GL keeps material values, and a glow set earlier
    // would otherwise stay.
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(shininess, 0.0f, kMaxShininess));
}

void SetMaterial(const Tools::ColorRgb<float>& color, float alpha, float specular, float shininess)
{
    SetMaterial(color.red, color.green, color.blue, alpha, specular, shininess);
}

void SetMaterialColor(const Tools::ColorRgba<float>& color, float specular, float shininess)
{
    SetMaterial(color.red, color.green, color.blue, color.alpha, specular, shininess);
}

void SetMaterial(const Tools::ColorRgb<unsigned char>& color, float alpha, float specular, float shininess)
{
    SetMaterial(FromByte(color.red), FromByte(color.green), FromByte(color.blue), alpha, specular, shininess);
}

void SetMaterial(const Tools::ColorRgba<unsigned char>& color, float specular, float shininess)
{
    SetMaterial(FromByte(color.red), FromByte(color.green), FromByte(color.blue), FromByte(color.alpha), specular,
                shininess);
}

}  // namespace Tessarin::GL
