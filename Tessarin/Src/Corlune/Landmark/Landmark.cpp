/*
 * Holds what the kinds of landmark share: an identifier, flags for temporary, missing and
 * modified, and a listener that is told of changes. The setters store the value, mark the landmark
 * modified and only then notify, so the listener meets the new state. Subclasses nest
 * WriteLandmarkForm and ReadLandmarkForm in their own forms.
 */
#include "Corlune/Landmark/Landmark.h"

#include "Tools/IFile.h"

namespace Tessarin::Corlune {

Landmark::Landmark(bool temporary, bool missing) : m_temporary(temporary), m_missing(missing) {}

// The other's listener is not taken over: this object's own is told, under the identifier just
// copied.
void Landmark::Copy(const Landmark& other)
{
    m_identifier = other.m_identifier;
    m_temporary = other.m_temporary;
    m_missing = other.m_missing;
    m_modified = true;
    NotifyChanged();
}

void Landmark::SetIdentifier(int32_t identifier)
{
    m_identifier = identifier;
    m_modified = true;
    NotifyChanged();
}

void Landmark::SetTemporary(bool temporary)
{
    m_temporary = temporary;
    m_modified = true;
    NotifyChanged();
}

void Landmark::SetMissing(bool missing)
{
    m_missing = missing;
    m_modified = true;
    NotifyChanged();
}

void Landmark::NotifyChanging() const
{
    if (m_listener)
        m_listener->OnLandmarkChanging(m_identifier);
}

void Landmark::NotifyChanged() const
{
    if (m_listener)
        m_listener->OnLandmarkChanged(m_identifier);
}

void Landmark::NotifyMoved() const
{
    if (m_listener)
        m_listener->OnLandmarkMoved(m_identifier);
}

// Leaves the modified flag alone, so that a subclass can clear it once its own data has been
// written too.
bool Landmark::WriteLandmarkForm(Tools::IFile& file) const
{
    int32_t section = 0;
    file.BeginSection("Corlune::Landmark", &section);
    const bool ok = file.WriteInt(kVersion, "Corlune::Landmark::VERSION") &&
                    file.WriteInt(m_identifier, "Landmark identifier") &&
                    file.WriteBool(m_temporary, "Is this landmark temporary?") &&
                    file.WriteBool(m_missing, "Is this landmark missing?");
    file.EndSection(section);
    return ok;
}

bool Landmark::Write(Tools::IFile& file)
{
    const bool ok = WriteLandmarkForm(file);
    if (ok)
        m_modified = false;
    return ok;
}

Landmark::VersionRead Landmark::ReadVersion(Tools::IFile& file)
{
    int32_t version = 0;
    if (!file.ReadInt(version))
        return VersionRead::Failed;
    return version > kVersion ? VersionRead::TooNew : VersionRead::Readable;
}

bool Landmark::ReadLandmarkForm(Tools::IFile& file)
{
    const VersionRead version = ReadVersion(file);
    // A form that is too new leaves the members untouched and the listener silent, whereas a
    // failed read goes through FinishRead.
    if (version == VersionRead::TooNew)
        return false;
    if (version == VersionRead::Failed) {
        FinishRead();
        return false;
    }
    int32_t identifier = 0;
    bool temporary = false, missing = false;
    bool ok = file.ReadInt(identifier);
    // Each value is stored as soon as it is read: if the missing flag fails, the identifier and
    // the temporary flag are already the new ones.
    if (ok)
        m_identifier = identifier;
    ok = ok && file.ReadBool(temporary);
    if (ok)
        m_temporary = temporary;
    ok = ok && file.ReadBool(missing);
    if (ok)
        m_missing = missing;
    FinishRead();
    return ok;
}

bool Landmark::Read(Tools::IFile& file)
{
    return ReadLandmarkForm(file);
}

void Landmark::FinishRead()
{
    m_modified = false;
    NotifyChanged();
}

}  // namespace Tessarin::Corlune
