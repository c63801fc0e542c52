/*
 * Gives a landmark its 3D form, a ray with origin and direction, and keeps that ray in step with
 * the landmark's notifications, modified flag and stored form. A change is announced with
 * NotifyChanging before the ray is assigned and reported afterwards. Write and Read take version,
 * base form and ray in the same order, so a change to one has to be mirrored in the other.
 */
#include "Corlune/Landmark/Landmark3D.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Tools/IFile.h"

namespace Tessarin::Corlune {

Landmark3D::Landmark3D(bool temporary, bool missing) : Landmark(temporary, missing) {}

Landmark3D::Landmark3D(const Landmark3D& other) : Landmark(), Tools::Ray3D<float>()
{
    Copy(other);
}

void Landmark3D::Copy(const Landmark& other)
{
    // Copying onto itself returns before any notification goes out.
    if (&other == this)
        return;
    NotifyChanging();
    Landmark::Copy(other);
    // A landmark that is not 3D yields null here; its base part is copied and the present ray
    // stays.
    if (const Landmark3D* same = other.AsLandmark3D())
        AssignRay(*same);
    NotifyMoved();
}

std::unique_ptr<Landmark> Landmark3D::Clone() const
{
    return std::make_unique<Landmark3D>(*this);
}

Type::ClassID Landmark3D::GetClassID() const
{
    return ClassID_Landmark3D();
}

void Landmark3D::AssignRay(const Tools::Ray3D<float>& ray)
{
    static_cast<Tools::Ray3D<float>&>(*this) = ray;
}

void Landmark3D::SetRay(const Tools::Ray3D<float>& ray)
{
    NotifyChanging();
    AssignRay(ray);
    SetModified(true);
    NotifyChanged();
    NotifyMoved();
}

bool Landmark3D::Write(Tools::IFile& file)
{
    int32_t section = 0;
    file.BeginSection("Corlune::Landmark3D", &section);
    const bool ok = file.WriteInt(kVersion, "Corlune::Landmark3D::VERSION") && WriteLandmarkForm(file) &&
                    file.WriteRay3D(*this, "The landmark ray");
    file.EndSection(section);
    if (ok)
        SetModified(false);
    return ok;
}

bool Landmark3D::Read(Tools::IFile& file)
{
    const VersionRead version = ReadVersion(file);
    if (version == VersionRead::TooNew)
        return false;
    const bool ok = version == VersionRead::Readable && ReadLandmarkForm(file) && file.ReadRay3D(*this);
    // FinishRead also runs after a failed read, but not for a version that is too new.
    FinishRead();
    return ok;
}

}  // namespace Tessarin::Corlune
