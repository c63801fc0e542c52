/*
 * Holds one font format for each state, takes the default backgrounds from StateColors, and stores
 * the formats in index order after a version number.
 */
#include "Corlune/Themes/StateTextFormats.h"

#include "Corlune/Themes/StateColors.h"

#include "../StoredObject.h"

namespace Tessarin::Corlune {

StateTextFormats::StateTextFormats()
{
    const StateColors stateColours;
    // State 0 is passed over and keeps the background FontFormat gives it. Only red, green and
    // blue are copied, so each background's own alpha stays.
    for (int state = 1; state < kStates; ++state) {
        Tools::ColorRgba<float>& background = formats[size_t(state)].backgroundColor;
        background.red = stateColours[state].red;
        background.green = stateColours[state].green;
        background.blue = stateColours[state].blue;
    }
}

void StateTextFormats::SetAlignment(int32_t mask)
{
    for (FontFormat& format : formats)
        format.alignment = mask;
}

bool StateTextFormats::Read(Tools::IFile& file)
{
    if (!Stored::ReadVersion(file))
        return false;
    for (FontFormat& format : formats)
        if (!format.Read(file))
            return false;
    return true;
}

bool StateTextFormats::Write(Tools::IFile& file) const
{
    if (!file.WriteInt(kVersion, "StateTextFormats::VERSION"))
        return false;
    for (const FontFormat& format : formats)
        if (!format.Write(file))
            return false;
    return true;
}

}  // namespace Tessarin::Corlune
