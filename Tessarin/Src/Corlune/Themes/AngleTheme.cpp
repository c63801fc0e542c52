/*
 * Gives an angle's theme its default font and alignment and stores its fields through a
 * Tools::IFile, where Read and Write must go through them in the same order.
 */
#include "Corlune/Themes/AngleTheme.h"

#include "../StoredObject.h"

namespace Tessarin::Corlune {

AngleTheme::AngleTheme()
{
    fontStyle.SetTypeface(Typeface::kTimesNewRoman);
    textFormats.SetAlignment(FontFormat::kCentre | FontFormat::kBaseline);
}

// The chain stops at the first failing read, and the fields read before it keep their new values.
bool AngleTheme::Read(Tools::IFile& file)
{
    return Stored::ReadVersion(file) && firstColors.Read(file) && secondColors.Read(file) &&
           file.ReadFloat(arcPosition) && file.ReadFloat(lineWidthMultiplier) && fontStyle.Read(file) &&
           textFormats.Read(file) && file.ReadInt(preferredUnits) && file.ReadUShort(digits);
}

bool AngleTheme::Write(Tools::IFile& file) const
{
    return Stored::WriteObject(file, "Corlune::AngleTheme", [&] {
        // A write that fails ends the chain, and its false becomes the lambda's result.
        return file.WriteInt(kVersion, "Corlune::AngleTheme::VERSION") && firstColors.Write(file) &&
               secondColors.Write(file) && file.WriteFloat(arcPosition, "Arc position") &&
               file.WriteFloat(lineWidthMultiplier, "Line width multiplier") && fontStyle.Write(file) &&
               textFormats.Write(file) && file.WriteInt(preferredUnits, "Preferred angle units") &&
               file.WriteUShort(digits, "Number of digits after the decimal point");
    });
}

}  // namespace Tessarin::Corlune
