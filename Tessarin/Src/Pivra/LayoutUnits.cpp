/*
 * Supplies the default font sizes and turns screen density into the font scale that blends between
 * them.
 */
#include "Pivra/LayoutUnits.h"

#include "Platform/Gdi.h"

namespace Tessarin::Pivra {

float GetDefaultNormalFontSize()
{
    return 9.0f;
}

float GetDefaultBigFontSize()
{
    return 3.0f * GetDefaultNormalFontSize();
}

float Lerp(float t, float a, float b)
{
    return a * (1.0f - t) + b * t;
}

float GetFontScaleForDotsPerInch(int dotsPerInch)
{
    // 96 dots per inch gives 0, 144 gives 0.25 and 288 gives 1; below 96 the scale is negative.
    return static_cast<float>(dotsPerInch - 96) / 192.0f;
}

float GetScreenFontScale()
{
    HDC screen = GetDC(nullptr);
    const int dotsPerInch = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return GetFontScaleForDotsPerInch(dotsPerInch);
}

}  // namespace Tessarin::Pivra
