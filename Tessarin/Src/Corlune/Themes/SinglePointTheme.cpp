/*
 * Stores a point theme's colours, type and size multiplier, with Read taking the fields in the
 * order Write puts them.
 */
#include "Corlune/Themes/SinglePointTheme.h"

#include "../StoredObject.h"

namespace Tessarin::Corlune {

// A failure part way leaves the fields already read changed.
bool SinglePointTheme::Read(Tools::IFile& file)
{
    return Stored::ReadVersion(file) && colors.Read(file) && file.ReadInt(type) && file.ReadFloat(sizeMultiplier);
}

bool SinglePointTheme::Write(Tools::IFile& file) const
{
    return Stored::WriteObject(file, "Corlune::SinglePointTheme", [&] {
        return file.WriteInt(kVersion, "Corlune::SinglePointTheme::VERSION") && colors.Write(file) &&
               file.WriteInt(type, "Corlune::SinglePointTheme::TYPE") &&
               file.WriteFloat(sizeMultiplier, "Size multiplier");
    });
}

}  // namespace Tessarin::Corlune
