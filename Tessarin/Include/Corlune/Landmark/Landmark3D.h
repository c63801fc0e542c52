#pragma once

#include "Corlune/Landmark/Landmark.h"
#include "Tools/Ray3D.h"

namespace Tessarin::Corlune {

// A landmark in space: it is its own three-dimensional ray.
class Landmark3D : public Landmark, public Tools::Ray3D<float> {
public:
    explicit Landmark3D(bool temporary = false, bool missing = false);
    // No listener; identifier, flags and ray of other, modified set.
    Landmark3D(const Landmark3D& other);

    void Copy(const Landmark& other) override;
    std::unique_ptr<Landmark> Clone() const override;
    Type::ClassID GetClassID() const override;
    const Landmark3D* AsLandmark3D() const override { return this; }
    Landmark3D* AsLandmark3D() override { return this; }
    bool Read(Tools::IFile& file) override;
    bool Write(Tools::IFile& file) override;

    virtual Tools::Ray3D<float>* GetRay() { return this; }
    // Copies the ray without notifying or setting modified, for callers that report by themselves.
    virtual void AssignRay(const Tools::Ray3D<float>& ray);

    // The ray with its notifications: changing, then changed and moved.
    void SetRay(const Tools::Ray3D<float>& ray);
};

}  // namespace Tessarin::Corlune
