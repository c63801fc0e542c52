/*
 * Stores and loads a text format as a version followed by five values; Read has to take them in
 * the order in which Write puts them.
 */
#include "Corlune/Text/FontFormat.h"

#include "../StoredObject.h"

namespace Tessarin::Corlune {

bool FontFormat::Read(Tools::IFile& file)
{
    // The chain stops at the first failure, so a failed read can leave the earlier fields already
    // replaced.
    return Stored::ReadVersion(file) && file.ReadFloat(pointSize) && file.ReadInt(alignment) &&
           file.ReadColorRgba(textColor) && file.ReadColorRgba(backgroundColor) &&
           file.ReadFloat(backgroundMultiplier);
}

bool FontFormat::Write(Tools::IFile& file) const
{
    return Stored::WriteObject(file, "Corlune::FontFormat", [&] {
        return file.WriteInt(kVersion, "Corlune::FontFormat::VERSION") && file.WriteFloat(pointSize, "Point size") &&
               file.WriteInt(alignment, "Alignment mask") && file.WriteColorRgba(textColor, "Text color") &&
               // The label is spelled so in every stored description.
               file.WriteColorRgba(backgroundColor, "Backgroun text color") &&
               file.WriteFloat(backgroundMultiplier, "Background rectangle multiplier");
    });
}

}  // namespace Tessarin::Corlune
