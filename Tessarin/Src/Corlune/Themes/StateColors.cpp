/*
 * Holds one colour for each state, with built-in defaults, and stores them in index order after a
 * version number, so a change in the number of colours changes the stored layout.
 */
#include "Corlune/Themes/StateColors.h"

#include "../StoredObject.h"

namespace Tessarin::Corlune {

namespace {

// Scales each channel from 0 to 255 down to 0 to 1, so 108 becomes about 0.424.
Tools::ColorRgba<float> OpaqueByteColour(int red, int green, int blue)
{
    return Tools::ColorRgba<float>(float(red) / 255.0f, float(green) / 255.0f, float(blue) / 255.0f, 1.0f);
}

}  // namespace

StateColors::StateColors()
    : colors{OpaqueByteColour(0, 0, 0), OpaqueByteColour(108, 146, 195), OpaqueByteColour(186, 129, 16),
             OpaqueByteColour(249, 205, 80)}
{
}

bool StateColors::Read(Tools::IFile& file)
{
    if (!Stored::ReadVersion(file))
        return false;
    for (Tools::ColorRgba<float>& colour : colors)
        if (!file.ReadColorRgba(colour))
            return false;
    return true;
}

bool StateColors::Write(Tools::IFile& file) const
{
    if (!file.WriteInt(kVersion, "StateColors::VERSION"))
        return false;
    for (const Tools::ColorRgba<float>& colour : colors)
        if (!file.WriteColorRgba(colour, "State color"))
            return false;
    return true;
}

}  // namespace Tessarin::Corlune
