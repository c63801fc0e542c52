#pragma once

#include "Corlune/Landmark/Landmark.h"
#include "Tools/Ray2D.h"

namespace Tessarin::Corlune {

// A landmark in the plane: it is its own two-dimensional ray.
class Landmark2D : public Landmark, public Tools::Ray2D<float> {
public:
    explicit Landmark2D(bool temporary = false, bool missing = false);
    // No listener; identifier, flags and ray of other, modified set.
    Landmark2D(const Landmark2D& other);

    void Copy(const Landmark& other) override;
    std::unique_ptr<Landmark> Clone() const override;
    Type::ClassID GetClassID() const override;
    const Landmark2D* AsLandmark2D() const override { return this; }
    Landmark2D* AsLandmark2D() override { return this; }
    bool Read(Tools::IFile& file) override;
    bool Write(Tools::IFile& file) override;

    virtual Tools::Ray2D<float>* GetRay() { return this; }
    // Copies the ray without notifying or setting modified, for callers that report by themselves.
    virtual void AssignRay(const Tools::Ray2D<float>& ray);

    // The ray with its notifications: changing, then changed and moved.
    void SetRay(const Tools::Ray2D<float>& ray);
};

}  // namespace Tessarin::Corlune
