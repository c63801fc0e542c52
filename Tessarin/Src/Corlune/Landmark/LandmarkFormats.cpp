/*
 * Turns lengths, areas and angles into label text: the value is converted between units, then
 * printed through a number format built for the requested digits, with the unit's abbreviation
 * behind it.
 */
#include "Corlune/Landmark/LandmarkFormats.h"

#include "Tools/StringUtilities.h"
#include "Tools/Templates.h"
#include "Tools/UnitsOfMeasure.h"

namespace Tessarin::Corlune {

namespace {

// The number format of a label; the unit and its suffix follow as the second argument.
std::string NumberFormat(int digits, const char* suffix)
{
    const int clamped = digits < 0 ? 0 : (digits > 6 ? 6 : digits);
    // The doubled percent signs survive this first pass as the format of the second. Two digits
    // and no suffix give "%6.2f %s"; 9 digits are clamped to 6 and give "%10.6f %s".
    return Tools::FormatToString("%%%d.%df %%s%s", clamped + 4, clamped, suffix);
}

std::string Label(double value, int digits, const std::string& unit, const char* suffix)
{
    std::string text;
    Tools::FormatString(text, NumberFormat(digits, suffix).c_str(), float(value), unit.c_str());
    return text;
}

}  // namespace

std::string FormatLength(double value, int from, int to, int digits)
{
    using Tools::LengthUnit;
    const double converted = Tools::ConvertLength(value, LengthUnit(from), LengthUnit(to));
    return Label(converted, digits, Tools::GetLengthUnitAbbreviation(LengthUnit(to)), "");
}

std::string FormatArea(double value, int from, int to, int digits)
{
    using Tools::LengthUnit;
    // An area scales with the square of the length factor: if one source unit is 10 target units,
    // an area of 3 becomes 300.
    const double factor = Tools::ConvertLength(1.0, LengthUnit(from), LengthUnit(to));
    return Label(value * factor * factor, digits, Tools::GetLengthUnitAbbreviation(LengthUnit(to)), "\xB2");
}

std::string FormatAngle(double value, int from, int to, int digits)
{
    using Tools::AngleUnit;
    const double converted = Tools::ConvertAngle(value, AngleUnit(from), AngleUnit(to));
    return Label(converted, digits, Tools::GetAngleUnitAbbreviation(AngleUnit(to)), "");
}

}  // namespace Tessarin::Corlune
