/*
 * Names, parses and converts the units of six quantities, each described by a constant table whose
 * first row stands for the unknown unit. Templates do the work on whichever table they are given,
 * and a macro builds the public functions of each quantity on top of them. A conversion goes from
 * the source unit to the table's base unit and from there to the target, so no pair of units needs
 * a figure of its own. The base units are metre, square metre, cubic metre, litre, gram and
 * radian.
 */
#include "Tools/UnitsOfMeasure.h"

#include "Tools/StringUtilities.h"

#include <array>

namespace Tessarin::Tools {

namespace {

using Step = double (*)(double);

// One row of a unit table; the row's index is the unit's code. Most units convert by one factor (base units per
// unit). Those whose figure is given in a smaller unit convert in exactly two steps, in the order written below,
// so that results agree to the last bit with the figures users see elsewhere.
struct Unit {
    const char* name;
    const char* abbreviation;
    // Base units per unit; 0 in rows that set both steps, where Convert does not read it.
    double factor;
    // A row sets both steps or neither: Convert tests each on its own and falls back on the
    // factor, which is 0 in the rows with steps.
    Step toBase = nullptr;
    Step fromBase = nullptr;
};

// The factor of 1 makes a conversion treat a value of unknown unit as if it were in the base unit.
constexpr Unit kUnknown{"Unknown", "?", 1.0};

constexpr double kInch = 0.0254;
// Double products, not the rounded figures 0.3048 and so on: stored measurements were made with these.
constexpr double kFoot = kInch * 12;
constexpr double kYard = kFoot * 3;
constexpr double kMile = kFoot * 5280;
// Shared by the length, area and volume tables, so a square pixel is exactly its square and a
// voxel its cube.
constexpr double kPixel = 7.62;
constexpr double kPi = 3.141592653589793;

// These figures are not in the base unit of their table; the steps that use them also scale by
// 1000.
constexpr double kDramMillilitres = 3.6966911953125;
constexpr double kFluidOunceMillilitres = 29.5735295625;
constexpr double kPintMillilitres = 473.176473;
constexpr double kGrainMilligrams = 64.79891;
constexpr double kPoundKilograms = 0.45359237;
constexpr double kTonKilograms = 907.18474;

// Inserting or moving a row shifts the codes of the rows after it, so a table and its enum must
// change together.
const std::array kLengthUnits{
    kUnknown,
    Unit{"Micrometers", "um", 1e-6},
    Unit{"Millimeters", "mm", 0.001},
    Unit{"Centimeters", "cm", 0.01},
    Unit{"Decimeters", "dm", 0.1},
    Unit{"Meters", "m", 1},
    Unit{"Decameters", "dam", 10},
    Unit{"Hectometers", "hm", 100},
    Unit{"Kilometers", "km", 1000},
    Unit{"Inches", "in", kInch},
    Unit{"Feet", "ft", kFoot},
    Unit{"Yards", "yd", kYard},
    Unit{"Miles", "mi", kMile},
    Unit{"Pixels", "px", kPixel},
};

// Feet, yards, miles and pixels square the length constants, which keeps both tables in step.
const std::array kAreaUnits{
    kUnknown,
    Unit{"Square centimeters", "sq cm", 1e-4},
    Unit{"Square meters", "sq m", 1},
    Unit{"Are", "a", 100},
    Unit{"Hectare", "ha", 10000},
    Unit{"Square kilometer", "sq km", 1000000},
    Unit{"Square inches", "sq in", 6.4516e-4},
    Unit{"Square feet", "sq ft", kFoot * kFoot},
    Unit{"Square yards", "sq yd", kYard * kYard},
    Unit{"Acres", "acre", 4046.8564224},
    Unit{"Square miles", "sq mi", kMile * kMile},
    Unit{"Square pixels", "sq px", kPixel * kPixel},
};

// The base here is the cubic metre, while capacity counts in litres: the same amount of space has
// a base value 1000 times larger there.
const std::array kVolumeUnits{
    kUnknown,
    Unit{"Cubic centimeters", "cc", 1e-6},
    Unit{"Cubic decimeters", "cu dm", 0.001},
    Unit{"Cubic meters", "cu m", 1},
    Unit{"Cubic inches", "cu in", 1.6387064e-5},
    Unit{"Cubic feet", "cu ft", kFoot * kFoot * kFoot},
    Unit{"Cubic yards", "cu yd", kYard * kYard * kYard},
    Unit{"Voxels", "vx", kPixel * kPixel * kPixel},
};

const std::array kCapacityUnits{
    kUnknown,
    Unit{"Microliter", "ul", 1e-6},
    Unit{"Milliliter", "ml", 0.001},
    Unit{"Centiliter", "cl", 0.01},
    Unit{"Deciliter", "dl", 0.1},
    Unit{"Liter", "l", 1},
    Unit{"Decaliter", "dal", 10},
    Unit{"Hectoliter", "hl", 100},
    Unit{"Kiloliter", "kl", 1000},
    Unit{"Pints (dry)", "pt (dry)", 0.5506104713575},
    Unit{"Quarts (dry)", "qt (dry)", 1.101220942715},
    Unit{"Pecks", "peck", 8.80976754172},
    Unit{"Bushels", "bushel", 35.23907016688},
    Unit{"Drams", "dram", 0, [](double v) { return v * kDramMillilitres * 0.001; },
         [](double v) { return v / kDramMillilitres * 1000; }},
    Unit{"Fluid ounces", "fl oz", 0, [](double v) { return v * kFluidOunceMillilitres * 0.001; },
         [](double v) { return v / kFluidOunceMillilitres * 1000; }},
    Unit{"Pints (liquid)", "pt (liquid)", 0, [](double v) { return v * kPintMillilitres * 0.001; },
         [](double v) { return v / kPintMillilitres * 1000; }},
    Unit{"Quarts (liquid)", "qt (liquid)", 0.946352946},
    Unit{"Gallons", "gl", 3.785411784},
};

// The way back is not written alike for all: grains multiply by 1000 before dividing, pounds and
// tons divide by 1000 first. Regrouping these can change the last bit of a result.
const std::array kMassUnits{
    kUnknown,
    Unit{"Micrograms", "ug", 1e-6},
    Unit{"Milligrams", "mg", 0.001},
    Unit{"Centigrams", "cg", 0.01},
    Unit{"Decigrams", "dg", 0.1},
    Unit{"Grams", "g", 1},
    Unit{"Decagrams", "dag", 10},
    Unit{"Hectograms", "hg", 100},
    Unit{"Kilograms", "kg", 1000},
    Unit{"MetricTon", "t", 1000000},
    Unit{"Grains", "grain", 0, [](double v) { return v * kGrainMilligrams * 0.001; },
         [](double v) { return v * 1000 / kGrainMilligrams; }},
    Unit{"Ounces", "oz", 28.349523125},
    Unit{"Pounds", "lb", 0, [](double v) { return v * kPoundKilograms * 1000; },
         [](double v) { return v / 1000 / kPoundKilograms; }},
    Unit{"Tons", "ton", 0, [](double v) { return v * kTonKilograms * 1000; },
         [](double v) { return v / 1000 / kTonKilograms; }},
};

// 90 degrees become 90 / 180 = 0.5, then 0.5 * kPi, about 1.5708 radians.
const std::array kAngleUnits{
    kUnknown,
    Unit{"Radians", "rad", 1},
    Unit{"Degrees", "deg", 0, [](double v) { return v / 180 * kPi; }, [](double v) { return v * 180 / kPi; }},
};

// Zero, negative codes and codes past the end all give row 0, so callers get a valid row even for
// a number cast to the enum.
template <size_t N, typename Code>
const Unit& Find(const std::array<Unit, N>& table, Code code)
{
    auto index = static_cast<int32_t>(code);
    return index > 0 && static_cast<size_t>(index) < N ? table[static_cast<size_t>(index)] : table[0];
}

template <size_t N, typename Code>
std::string Name(const std::array<Unit, N>& table, Code code, bool capitalised)
{
    std::string name = Find(table, code).name;
    // Lowers the first byte only: "MetricTon" becomes "metricTon".
    if (!capitalised)
        name = ToLower(name.substr(0, 1)) + name.substr(1);
    return name;
}

template <size_t N, typename Code>
std::string Abbreviation(const std::array<Unit, N>& table, Code code)
{
    return Find(table, code).abbreviation;
}

// The first code whose name or abbreviation matches wins, so the order of the table decides ties.
template <typename Code, size_t N>
Code Parse(const std::array<Unit, N>& table, const std::string& text)
{
    // Row 0 takes part, so "unknown" and "?" match it. Case is ignored but spaces are not: "MM" is
    // read as millimeters, " mm" matches nothing. An empty text also ends as Unknown.
    for (size_t i = 0; i < N; ++i) {
        auto code = static_cast<Code>(i);
        if (EqualsIgnoreCase(text, Name(table, code, false)) || EqualsIgnoreCase(text, table[i].abbreviation))
            return code;
    }
    return Code::Unknown;
}

// Converting a unit to itself still multiplies and divides, so the last bit of the value may
// change.
template <size_t N, typename Code>
double Convert(const std::array<Unit, N>& table, double value, Code from, Code to)
{
    const Unit& source = Find(table, from);
    const Unit& target = Find(table, to);
    // Each side picks steps or factor for itself, so the two kinds mix: 1 pound is 0.45359237 *
    // 1000 = 453.59237 g, and divided by 28.349523125 that is 16 ounces.
    double base = source.toBase ? source.toBase(value) : value * source.factor;
    return target.fromBase ? target.fromBase(base) : base / target.factor;
}

}  // namespace

// The four functions of one quantity are the same for all six; only the table and the code type differ.
#define TESSARIN_UNIT_FUNCTIONS(Quantity, table)                                                                  \
    std::string Get##Quantity##UnitName(Quantity##Unit unit, bool capitalised)                                   \
    {                                                                                                             \
        return Name(table, unit, capitalised);                                                                    \
    }                                                                                                             \
    std::string Get##Quantity##UnitAbbreviation(Quantity##Unit unit) { return Abbreviation(table, unit); }       \
    Quantity##Unit Parse##Quantity##Unit(const std::string& text) { return Parse<Quantity##Unit>(table, text); } \
    double Convert##Quantity(double value, Quantity##Unit from, Quantity##Unit to)                               \
    {                                                                                                             \
        return Convert(table, value, from, to);                                                                   \
    }

// The first argument is pasted into the names: Length yields GetLengthUnitName, ParseLengthUnit
// and ConvertLength, and expects a type LengthUnit with a value Unknown.
TESSARIN_UNIT_FUNCTIONS(Length, kLengthUnits)
TESSARIN_UNIT_FUNCTIONS(Area, kAreaUnits)
TESSARIN_UNIT_FUNCTIONS(Volume, kVolumeUnits)
TESSARIN_UNIT_FUNCTIONS(Capacity, kCapacityUnits)
TESSARIN_UNIT_FUNCTIONS(Mass, kMassUnits)
TESSARIN_UNIT_FUNCTIONS(Angle, kAngleUnits)

#undef TESSARIN_UNIT_FUNCTIONS

}  // namespace Tessarin::Tools
