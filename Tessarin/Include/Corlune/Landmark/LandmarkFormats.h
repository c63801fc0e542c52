#pragma once

#include <string>

namespace Tessarin::Corlune {

// Labels of measured values: the value converted from one unit code to another, with 0 to 6 digits after the
// point in a field of digits + 4, a blank and the target unit's abbreviation. Areas end in a superscript two, the
// byte 0xB2 of code page 1252 as the label fonts draw it.
std::string FormatLength(double value, int from, int to, int digits);
std::string FormatArea(double value, int from, int to, int digits);
std::string FormatAngle(double value, int from, int to, int digits);

}  // namespace Tessarin::Corlune
