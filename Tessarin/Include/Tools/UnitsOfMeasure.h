#pragma once

#include <cstdint>
#include <string>

namespace Tessarin::Tools {

// Units of six quantities. Codes are stored (project files keep the names, selections the codes), so they never
// change; 0 and any code outside a table are unknown. Conversions pass through one base unit per quantity:
// metre, square metre, cubic metre, litre, gram and radian. A value in an unknown unit is taken to be in the base
// unit already, and converting into an unknown unit gives the base-unit value.

enum class LengthUnit : int32_t {
    Unknown = 0,
    Micrometers = 1,
    Millimeters = 2,
    Centimeters = 3,
    Decimeters = 4,
    Meters = 5,
    Decameters = 6,
    Hectometers = 7,
    Kilometers = 8,
    Inches = 9,
    Feet = 10,
    Yards = 11,
    Miles = 12,
    Pixels = 13,
};

enum class AreaUnit : int32_t {
    Unknown = 0,
    SquareCentimeters = 1,
    SquareMeters = 2,
    Are = 3,
    Hectare = 4,
    SquareKilometer = 5,
    SquareInches = 6,
    SquareFeet = 7,
    SquareYards = 8,
    Acres = 9,
    SquareMiles = 10,
    SquarePixels = 11,
};

enum class VolumeUnit : int32_t {
    Unknown = 0,
    CubicCentimeters = 1,
    CubicDecimeters = 2,
    CubicMeters = 3,
    CubicInches = 4,
    CubicFeet = 5,
    CubicYards = 6,
    Voxels = 7,
};

enum class CapacityUnit : int32_t {
    Unknown = 0,
    Microliter = 1,
    Milliliter = 2,
    Centiliter = 3,
    Deciliter = 4,
    Liter = 5,
    Decaliter = 6,
    Hectoliter = 7,
    Kiloliter = 8,
    PintsDry = 9,
    QuartsDry = 10,
    Pecks = 11,
    Bushels = 12,
    Drams = 13,
    FluidOunces = 14,
    PintsLiquid = 15,
    QuartsLiquid = 16,
    Gallons = 17,
};

enum class MassUnit : int32_t {
    Unknown = 0,
    Micrograms = 1,
    Milligrams = 2,
    Centigrams = 3,
    Decigrams = 4,
    Grams = 5,
    Decagrams = 6,
    Hectograms = 7,
    Kilograms = 8,
    MetricTon = 9,
    Grains = 10,
    Ounces = 11,
    Pounds = 12,
    Tons = 13,
};

enum class AngleUnit : int32_t {
    Unknown = 0,
    Radians = 1,
    Degrees = 2,
};

// Name: capitalised as in "Millimeters", or with a small first letter when capitalised is false. Unknown codes
// are "Unknown" and "?". The parsers accept a name or an abbreviation in any letter case and answer Unknown for
// anything else.
std::string GetLengthUnitName(LengthUnit unit, bool capitalised);
std::string GetLengthUnitAbbreviation(LengthUnit unit);
LengthUnit ParseLengthUnit(const std::string& text);
double ConvertLength(double value, LengthUnit from, LengthUnit to);

std::string GetAreaUnitName(AreaUnit unit, bool capitalised);
std::string GetAreaUnitAbbreviation(AreaUnit unit);
AreaUnit ParseAreaUnit(const std::string& text);
double ConvertArea(double value, AreaUnit from, AreaUnit to);

std::string GetVolumeUnitName(VolumeUnit unit, bool capitalised);
std::string GetVolumeUnitAbbreviation(VolumeUnit unit);
VolumeUnit ParseVolumeUnit(const std::string& text);
double ConvertVolume(double value, VolumeUnit from, VolumeUnit to);

std::string GetCapacityUnitName(CapacityUnit unit, bool capitalised);
std::string GetCapacityUnitAbbreviation(CapacityUnit unit);
CapacityUnit ParseCapacityUnit(const std::string& text);
double ConvertCapacity(double value, CapacityUnit from, CapacityUnit to);

std::string GetMassUnitName(MassUnit unit, bool capitalised);
std::string GetMassUnitAbbreviation(MassUnit unit);
MassUnit ParseMassUnit(const std::string& text);
double ConvertMass(double value, MassUnit from, MassUnit to);

std::string GetAngleUnitName(AngleUnit unit, bool capitalised);
std::string GetAngleUnitAbbreviation(AngleUnit unit);
AngleUnit ParseAngleUnit(const std::string& text);
double ConvertAngle(double value, AngleUnit from, AngleUnit to);

}  // namespace Tessarin::Tools
