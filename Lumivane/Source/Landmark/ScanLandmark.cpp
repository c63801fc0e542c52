/*
 * Implements copying, editing and storage of a landmark with its name, characteristic bits and
 * surface id. Copy accepts any landmark and takes the own fields only from another ScanLandmark,
 * while Assign, used by the copy constructor and so by Clone, takes a ScanLandmark. Write and Read
 * must keep the same field order, because Read takes the values by position.
 */
#include "Landmark/ScanLandmark.h"

#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Tools/IFile.h"
#include "Tools/StringUtilities.h"

#include <algorithm>

ScanLandmark::ScanLandmark() = default;

// The base is default-constructed and Assign then fills everything in; a field added to the class
// has to be added there too, or clones lose it.
ScanLandmark::ScanLandmark(const ScanLandmark& other) : Landmark3D()
{
    Assign(other);
}

ScanLandmark::~ScanLandmark() = default;

void ScanLandmark::Copy(const Tessarin::Corlune::Landmark& other)
{
    if (&other == this)
        return;
    Landmark3D::Copy(other);
    if (const auto* same = dynamic_cast<const ScanLandmark*>(&other)) {
        m_name = same->m_name;
        m_characteristics = same->m_characteristics;
        m_surfaceID = same->m_surfaceID;
    }
}

std::unique_ptr<Tessarin::Corlune::Landmark> ScanLandmark::Clone() const
{
    return std::make_unique<ScanLandmark>(*this);
}

Tessarin::Type::ClassID ScanLandmark::GetClassID() const
{
    return ClassID_ScanLandmark();
}

ScanLandmark& ScanLandmark::Assign(const ScanLandmark& other)
{
    if (&other == this)
        return *this;
    // The qualified call goes past Landmark3D::Copy, so the ray is left to AssignRay on the next
    // line.
    Landmark::Copy(other);
    AssignRay(other);
    m_name = other.m_name;
    m_characteristics = other.m_characteristics;
    m_surfaceID = other.m_surfaceID;
    return *this;
}

std::string ScanLandmark::GetName() const
{
    return m_name;
}

void ScanLandmark::SetName(const std::string& name)
{
    // An unchanged name returns early, so it neither marks the landmark modified nor notifies.
    if (m_name == name)
        return;
    m_name = name;
    SetModified(true);
    // A rename is an edit of the manager's state, which its undo records keep.
    NotifyChanged();
}

void ScanLandmark::SetDefaultName()
{
    SetName(Tessarin::Tools::FormatToString("Mark %i", GetIdentifier()));
}

void ScanLandmark::SetCharacteristics(int32_t characteristics)
{
    // Unlike SetName, this marks the landmark modified even when the value is the same, and sends
    // no notification.
    m_characteristics = characteristics;
    SetModified(true);
}

void ScanLandmark::SetCharacteristic(int32_t bits)
{
    SetCharacteristics(m_characteristics | bits);
}

void ScanLandmark::ClearCharacteristic(int32_t bits)
{
    // With 24 stored, clearing 8 leaves 16; bits outside the mask are untouched.
    SetCharacteristics(m_characteristics & ~bits);
}

void ScanLandmark::SetSurfaceID(int32_t id)
{
    m_surfaceID = std::max(0, id);
}

bool ScanLandmark::Write(Tessarin::Tools::IFile& file)
{
    int32_t object = 0;
    file.BeginObject("ScanLandmark", &object);
    // The chain stops at the first failed write, but the object is still closed below.
    const bool ok = file.WriteInt(kVersion, "ScanLandmark::VERSION") &&
                    file.WriteInt(m_characteristics, "Characteristics") && file.WriteInt(m_surfaceID, "Surface id") &&
                    file.WriteString(m_name, "Name") && Landmark3D::Write(file);
    file.EndObject(object);
    return ok;
}

bool ScanLandmark::Read(Tessarin::Tools::IFile& file)
{
    int32_t version = 0;
    // Newer versions are refused before any member is assigned, since their field layout is not
    // known here.
    if (!file.ReadInt(version) || version > kVersion)
        return false;
    int32_t characteristics = 0;
    if (!file.ReadInt(characteristics))
        return false;
    // Each value goes through a local, so a failed read leaves its own member as it was.
    m_characteristics = characteristics;
    int32_t surface = 0;
    if (!file.ReadInt(surface))
        return false;
    m_surfaceID = surface;
    // The bytes left in the stream bound the length.
    std::string name;
    if (!file.ReadString(name, -1))
        return false;
    m_name = std::move(name);
    return Landmark3D::Read(file);
}
