/*
 * Stores a line theme's colours and its two extensions through a Tools::IFile, in an order that
 * Read and Write have to keep alike.
 */
#include "Corlune/Themes/LineTheme.h"

#include "../StoredObject.h"

namespace Tessarin::Corlune {

// After a failure the extensions not yet reached keep their old values.
bool LineTheme::Read(Tools::IFile& file)
{
    return Stored::ReadVersion(file) && colors.Read(file) && file.ReadFloat(fixedExtension) &&
           file.ReadFloat(fractionalExtension);
}

bool LineTheme::Write(Tools::IFile& file) const
{
    return Stored::WriteObject(file, "Corlune::LineTheme", [&] {
        return file.WriteInt(kVersion, "Corlune::LineTheme::VERSION") && colors.Write(file) &&
               file.WriteFloat(fixedExtension, "Extend beyond endpoints by this fixed amount") &&
               file.WriteFloat(fractionalExtension, "Extend beyond endpoints by this variable percentage amount "
                                                    "(0 = 0% and 1 = 100%, depends on line length)");
    });
}

}  // namespace Tessarin::Corlune
