/*
 * Stores and loads a font style as version, typeface part and style value, in that order on both
 * sides; the first failure ends either chain.
 */
#include "Corlune/Text/FontStyle.h"

#include "../StoredObject.h"

namespace Tessarin::Corlune {

bool FontStyle::Read(Tools::IFile& file)
{
    return Stored::ReadVersion(file) && Typeface::Read(file) && file.ReadInt(m_style);
}

bool FontStyle::Write(Tools::IFile& file) const
{
    return Stored::WriteObject(file, "Corlune::FontStyle", [&] {
        return file.WriteInt(kVersion, "Corlune::FontStyle::VERSION") && Typeface::Write(file) &&
               file.WriteInt(m_style, "Font style");
    });
}

}  // namespace Tessarin::Corlune
