#pragma once

namespace Tessarin::Pivra {

// The units of the layout technology. A control's font size at font scale s is Lerp(s, normal, big); with the
// defaults one font step of 1/18 is one point.
float GetDefaultNormalFontSize();
float GetDefaultBigFontSize();
// a × (1 − t) + b × t, with no clamping of t.
float Lerp(float t, float a, float b);
// (dots per inch of the screen − 96) / 192: 0 at 96, 1 at 288, negative below 96.
float GetScreenFontScale();
float GetFontScaleForDotsPerInch(int dotsPerInch);

}  // namespace Tessarin::Pivra
