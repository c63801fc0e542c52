/*
 * Keeps a typeface as a number and a face name that SetTypeface and SetFacename change together,
 * and stores both through a Tools::IFile in one order shared by Read and Write.
 */
#include "Corlune/Text/Typeface.h"

#include "../StoredObject.h"

namespace Tessarin::Corlune {

Typeface::Typeface()
{
    SetTypeface(kDefault);
}

bool Typeface::SetTypeface(int type)
{
    switch (type) {
    case kArial:
        m_facename = "Arial";
        break;
    case kTimesNewRoman:
        m_facename = "Times New Roman";
        break;
    case kCourierNew:
        m_facename = "Courier New";
        break;
    // A number without a case above is stored as kDefault, so that m_type agrees with the name.
    default:
        type = kDefault;
        m_facename = "MS Shell Dlg 2";
        break;
    }
    m_type = type;
    return true;
}

bool Typeface::SetFacename(const std::string& name)
{
    m_facename = name;
    m_type = kNamed;
    return true;
}

bool Typeface::Read(Tools::IFile& file)
{
    return Stored::ReadVersion(file) && file.ReadInt(m_type) && file.ReadString(m_facename);
}

bool Typeface::Write(Tools::IFile& file) const
{
    return Stored::WriteObject(file, "Corlune::Typeface", [&] {
        return file.WriteInt(kVersion, "Corlune::Typeface::VERSION") &&
               file.WriteInt(m_type, "Corlune::Typeface::TYPE") && file.WriteString(m_facename, "Facename");
    });
}

}  // namespace Tessarin::Corlune
