/*
 * Gives a length's theme its default font and alignment and stores its two colour sets, font, text
 * formats, units and digits in the one order that Read and Write share.
 */
#include "Corlune/Themes/LengthTheme.h"

#include "../StoredObject.h"

namespace Tessarin::Corlune {

LengthTheme::LengthTheme()
{
    fontStyle.SetTypeface(Typeface::kTimesNewRoman);
    textFormats.SetAlignment(FontFormat::kCentre | FontFormat::kBaseline);
}

// A failed read ends the chain, so the fields after it keep the values they had.
bool LengthTheme::Read(Tools::IFile& file)
{
    return Stored::ReadVersion(file) && extensionColors.Read(file) && dimensionColors.Read(file) &&
           fontStyle.Read(file) && textFormats.Read(file) && file.ReadInt(preferredUnits) && file.ReadUShort(digits);
}

bool LengthTheme::Write(Tools::IFile& file) const
{
    return Stored::WriteObject(file, "Corlune::LengthTheme", [&] {
        return file.WriteInt(kVersion, "Corlune::LengthTheme::VERSION") && extensionColors.Write(file) &&
               dimensionColors.Write(file) && fontStyle.Write(file) && textFormats.Write(file) &&
               file.WriteInt(preferredUnits, "Preferred length units") &&
               file.WriteUShort(digits, "Number of digits after the decimal point");
    });
}

}  // namespace Tessarin::Corlune
