/*
 * Checks conversion between units of length, area, volume, mass, capacity and angle, together with
 * the names, abbreviations and parsers of the units. Conversions are compared bit for bit, so even
 * a harmless-looking reordering of the arithmetic can fail here. Unit values outside the
 * enumerations are accepted everywhere: they convert as the base unit and are named as unknown.
 */
#include "Tools/UnitsOfMeasure.h"

#include <gtest/gtest.h>

using namespace Tessarin::Tools;

// Results are compared exactly: stored measurements must convert to the same bits every time.
TEST(UnitsOfMeasure, ConversionsAgreeToTheLastBit)
{
    EXPECT_EQ(ConvertLength(1, LengthUnit::Inches, LengthUnit::Millimeters), 25.4);
    // The rounding of the intermediate steps is part of the expected result, so this is not
    // exactly 12. Tidying the factors would change converted values.
    EXPECT_EQ(ConvertLength(1, LengthUnit::Feet, LengthUnit::Inches), 11.999999999999998);
    EXPECT_EQ(ConvertLength(1, LengthUnit::Miles, LengthUnit::Meters), 1609.3439999999998);
    EXPECT_EQ(ConvertArea(1, AreaUnit::SquareFeet, AreaUnit::SquareMeters), 0.09290303999999998);
    EXPECT_EQ(ConvertVolume(1, VolumeUnit::Voxels, VolumeUnit::CubicMeters), 442.450728);
    EXPECT_EQ(ConvertMass(1, MassUnit::Pounds, MassUnit::Ounces), 16.0);
    // Written as a product in this order because each multiplication rounds; grouping the factors
    // differently could change the last bit.
    EXPECT_EQ(ConvertMass(2, MassUnit::Grains, MassUnit::Grams), 2 * 64.79891 * 0.001);
    EXPECT_EQ(ConvertMass(0.5, MassUnit::Grams, MassUnit::Grains), 0.5 * 1000 / 64.79891);
    EXPECT_EQ(ConvertCapacity(1, CapacityUnit::Gallons, CapacityUnit::QuartsLiquid), 4.0);
    // Divides before it multiplies, for the same reason.
    EXPECT_EQ(ConvertCapacity(3, CapacityUnit::Liter, CapacityUnit::FluidOunces), 3 / 29.5735295625 * 1000);
    EXPECT_EQ(ConvertAngle(180, AngleUnit::Degrees, AngleUnit::Radians), 3.141592653589793);
    EXPECT_EQ(ConvertAngle(1, AngleUnit::Radians, AngleUnit::Degrees), 57.29577951308232);
}

TEST(UnitsOfMeasure, UnknownUnitsStandForTheBaseUnit)
{
    // Unknown lengths count as meters, so 5 becomes 5000 millimeters and, the other way, 0.005.
    EXPECT_EQ(ConvertLength(5, LengthUnit::Unknown, LengthUnit::Millimeters), 5000.0);
    EXPECT_EQ(ConvertLength(5, LengthUnit::Millimeters, LengthUnit::Unknown), 0.005);
    // Both values lie outside the enumeration and both count as meters, so the number stays as it
    // is.
    EXPECT_EQ(ConvertLength(5, LengthUnit{99}, LengthUnit{-3}), 5.0);
    // For mass the base unit is the gram, not the kilogram.
    EXPECT_EQ(ConvertMass(1, MassUnit::Kilograms, MassUnit{14}), 1000.0);
}

TEST(UnitsOfMeasure, NamesAndAbbreviations)
{
    // The flag chooses between the lower-case display form and the capitalized one.
    EXPECT_EQ(GetLengthUnitName(LengthUnit::Millimeters, false), "millimeters");
    EXPECT_EQ(GetLengthUnitName(LengthUnit::Millimeters, true), "Millimeters");
    // An undefined value yields a fixed text, so these functions can be called with unchecked
    // numbers.
    EXPECT_EQ(GetLengthUnitName(LengthUnit{99}, true), "Unknown");
    EXPECT_EQ(GetLengthUnitAbbreviation(LengthUnit{99}), "?");
    EXPECT_EQ(GetLengthUnitAbbreviation(LengthUnit{13}), "px");
    EXPECT_EQ(GetCapacityUnitName(CapacityUnit::PintsLiquid, false), "pints (liquid)");
    EXPECT_EQ(GetAreaUnitAbbreviation(AreaUnit::SquarePixels), "sq px");
    EXPECT_EQ(GetVolumeUnitName(VolumeUnit{8}, true), "Unknown");
    EXPECT_EQ(GetMassUnitName(MassUnit::MetricTon, true), "MetricTon");
    EXPECT_EQ(GetAngleUnitAbbreviation(AngleUnit::Degrees), "deg");
}

TEST(UnitsOfMeasure, ParsersAcceptNamesAndAbbreviationsInAnyCase)
{
    struct Case {
        const char* text;
        LengthUnit unit;
    };
    // Case is ignored, and text that matches no unit gives Unknown and not an error. Since Unknown
    // converts as meters, a caller has to test for it before converting.
    for (const Case& c : {Case{"MM", LengthUnit::Millimeters}, Case{"mm", LengthUnit::Millimeters},
                          Case{"Millimeters", LengthUnit::Millimeters}, Case{"millimeters", LengthUnit::Millimeters},
                          Case{"km", LengthUnit::Kilometers}, Case{"FEET", LengthUnit::Feet},
                          Case{"Pixel", LengthUnit::Unknown}, Case{"?", LengthUnit::Unknown},
                          Case{"", LengthUnit::Unknown}}) {
        EXPECT_EQ(ParseLengthUnit(c.text), c.unit) << c.text;
    }
    // Abbreviations with spaces and parentheses are matched as a whole, again in any case.
    EXPECT_EQ(ParseCapacityUnit("PT (DRY)"), CapacityUnit::PintsDry);
    EXPECT_EQ(ParseAreaUnit("square miles"), AreaUnit::SquareMiles);
    EXPECT_EQ(ParseVolumeUnit("cc"), VolumeUnit::CubicCentimeters);
    // Gives Tons and not MetricTon, which is a unit of its own.
    EXPECT_EQ(ParseMassUnit("Ton"), MassUnit::Tons);
    EXPECT_EQ(ParseAngleUnit("Degrees"), AngleUnit::Degrees);
}
