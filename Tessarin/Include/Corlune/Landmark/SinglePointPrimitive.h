#pragma once

#include "Corlune/Landmark/LandmarkPrimitive.h"
#include "Corlune/Themes/SinglePointTheme.h"

namespace Tessarin::Corlune {

TESSARIN_CLASS_ID(SinglePointPrimitive)

// One landmark marked as a point of interest: a point in 2-D views, a small shaded sphere in 3-D views sized from
// the manager's landmark radius and the theme's multiplier.
class SinglePointPrimitive : public LandmarkPrimitive {
public:
    static constexpr int32_t kVersion = 256;
    // Slices and stacks of the point's sphere.
    static constexpr int kSphereDivisions = 10;

    std::unique_ptr<LandmarkPrimitive> Clone() const override
    {
        return std::make_unique<SinglePointPrimitive>(*this);
    }
    Type::ClassID GetClassID() const override { return ClassID_SinglePointPrimitive(); }
    bool IsValid() const override { return m_landmark != -1; }
    // Any point or ball on the same landmark.
    bool IsSame(const LandmarkPrimitive& other) const override;
    void GetLandmarksInUse(std::set<int32_t>& landmarks) const override;
    void Render2D(LandmarkManager& manager, const LandmarkRenderParams& params) override;
    void Render3D(LandmarkManager& manager, const LandmarkRenderParams& params) override;
    bool Read(Tools::IFile& file) override;
    bool Write(Tools::IFile& file) override;
    // Only index 0, the landmark.
    bool SetMark(int index, int landmark) override;
    virtual void SetTheme(const SinglePointTheme& theme);
    virtual const SinglePointTheme& GetTheme() const { return m_theme; }

    int32_t GetLandmarkIdentifier() const { return m_landmark; }
    // The one landmark: SetMark at index 0. The base's indexed form stays reachable.
    using LandmarkPrimitive::SetLandmark;
    bool SetLandmark(int32_t landmark) { return SetMark(0, landmark); }

protected:
    // The lit sphere at the transformed landmark in the colour of the display state.
    void DrawSphere(LandmarkManager& manager, const LandmarkRenderParams& params, float radius, int divisions);
    SinglePointTheme& Theme() { return m_theme; }

private:
    int32_t m_landmark = -1;
    SinglePointTheme m_theme;
};

}  // namespace Tessarin::Corlune
