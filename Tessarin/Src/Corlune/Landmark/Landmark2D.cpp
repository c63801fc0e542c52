/*
 * Adds a 2-D ray to the common landmark. Copy and SetRay announce the change before touching
 * anything and report the move once the ray is in place, while Read ends with the changed notice
 * alone.
 */
#include "Corlune/Landmark/Landmark2D.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Tools/IFile.h"

namespace Tessarin::Corlune {

Landmark2D::Landmark2D(bool temporary, bool missing) : Landmark(temporary, missing) {}

Landmark2D::Landmark2D(const Landmark2D& other) : Landmark(), Tools::Ray2D<float>()
{
    Copy(other);
}

void Landmark2D::Copy(const Landmark& other)
{
    if (&other == this)
        return;
    NotifyChanging();
    Landmark::Copy(other);
    // The base copy has already sent its changed notice by now. If the other is no 2-D landmark,
    // the ray here stays as it was.
    if (const Landmark2D* same = other.AsLandmark2D())
        AssignRay(*same);
    NotifyMoved();
}

std::unique_ptr<Landmark> Landmark2D::Clone() const
{
    return std::make_unique<Landmark2D>(*this);
}

Type::ClassID Landmark2D::GetClassID() const
{
    return ClassID_Landmark2D();
}

void Landmark2D::AssignRay(const Tools::Ray2D<float>& ray)
{
    // The cast limits the assignment to the ray part; identifier and flags keep their values, and
    // notifying is left to the caller.
    static_cast<Tools::Ray2D<float>&>(*this) = ray;
}

void Landmark2D::SetRay(const Tools::Ray2D<float>& ray)
{
    NotifyChanging();
    AssignRay(ray);
    SetModified(true);
    NotifyChanged();
    NotifyMoved();
}

bool Landmark2D::Write(Tools::IFile& file)
{
    int32_t section = 0;
    file.BeginSection("Corlune::Landmark2D", &section);
    const bool ok = file.WriteInt(kVersion, "Corlune::Landmark2D::VERSION") && WriteLandmarkForm(file) &&
                    file.WriteRay2D(*this, "The landmark ray");
    file.EndSection(section);
    if (ok)
        SetModified(false);
    return ok;
}

bool Landmark2D::Read(Tools::IFile& file)
{
    const VersionRead version = ReadVersion(file);
    if (version == VersionRead::TooNew)
        return false;
    const bool ok = version == VersionRead::Readable && ReadLandmarkForm(file) && file.ReadRay2D(*this);
    // ReadLandmarkForm may have notified already, but before the ray was read; this call lets the
    // listener see the new ray.
    FinishRead();
    return ok;
}

}  // namespace Tessarin::Corlune
