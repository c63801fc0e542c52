#pragma once

#include "Corlune/Landmark/SinglePointPrimitive.h"

namespace Tessarin::Corlune {

TESSARIN_CLASS_ID(BallPrimitive)

// A sphere of its own radius about one landmark: a shaded ball in 3-D, the ring where it cuts a slice plane, and
// its diameter as the label ("\xF8" is the diameter sign of the label fonts' code page).
class BallPrimitive : public SinglePointPrimitive {
public:
    static constexpr int32_t kVersion = 256;
    static constexpr int kSphereDivisions = 100;
    static constexpr float kDefaultRadius = 14.0f;
    static constexpr float kRadiusStep = 0.05f;
    static constexpr float kLargestRadius = 100.0f;
    static constexpr float kSmallestRadius = 0.5f;

    BallPrimitive();

    std::unique_ptr<LandmarkPrimitive> Clone() const override { return std::make_unique<BallPrimitive>(*this); }
    Type::ClassID GetClassID() const override { return ClassID_BallPrimitive(); }
    void Render3D(LandmarkManager& manager, const LandmarkRenderParams& params) override;
    // The ring where the ball meets the plane, and its label beside it; false when the ball does not reach the
    // plane or the plane has no normal.
    bool RenderOnSlice(LandmarkManager& manager, const LandmarkRenderParams& params,
                       const Tools::Ray3D<float>& plane, float distance) override;
    // The stored label is kept as read.
    bool Read(Tools::IFile& file) override;
    bool Write(Tools::IFile& file) override;

    // The annotation from the diameter with one decimal.
    virtual void UpdateLabel();
    virtual void IncreaseRadius();
    virtual void DecreaseRadius();
    virtual float GetRadius() const { return m_radius; }
    virtual float GetDiameter() const { return GetRadius() * 2.0f; }

private:
    void SetRadius(float radius);

    float m_radius = kDefaultRadius;
};

}  // namespace Tessarin::Corlune
