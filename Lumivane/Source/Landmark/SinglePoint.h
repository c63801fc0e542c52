#pragma once

#include "Corlune/Landmark/SinglePointPrimitive.h"
#include "Landmark/ISemiLandmarkProducer.h"
#include "Tools/ColorRgba.h"

#include <cstdint>
#include <memory>

namespace Tessarin::Workflow {
class SelectionContextState;
}

// One ScanLandmark made a numbered single landmark point: a sphere in the 3-D view, a point in 2-D views, coloured
// by the selections of its landmark and of itself. It stores nothing beyond the single-point form, and gives its
// landmark's ray as its one semi-landmark.
class SinglePoint : public Tessarin::Corlune::SinglePointPrimitive, public ISemiLandmarkProducer {
public:
    // The orange of a single point in the normal state, (246, 173, 70).
    static const Tessarin::Tools::ColorRgba<float> kNormalColor;

    SinglePoint();
    SinglePoint(const SinglePoint& other) = default;
    SinglePoint& operator=(const SinglePoint& other) = default;
    ~SinglePoint() override = default;

    std::unique_ptr<Tessarin::Corlune::LandmarkPrimitive> Clone() const override;
    Tessarin::Type::ClassID GetClassID() const override;
    void Render2D(Tessarin::Corlune::LandmarkManager& manager,
                  const Tessarin::Corlune::LandmarkRenderParams& params) override;
    void Render3D(Tessarin::Corlune::LandmarkManager& manager,
                  const Tessarin::Corlune::LandmarkRenderParams& params) override;

    // Off the "Landmarks" tab always; on it only while single points are the chosen class.
    virtual bool IsShown(Tessarin::Workflow::SelectionContextState& snapshot) const;

    // -1 leaves the mark as it is.
    void SetLandmarkIfValid(int32_t landmark);
    // The surface of the mark's landmark when it is a ScanLandmark, else -1.
    int32_t GetSurfaceID(const Tessarin::Corlune::LandmarkMap& landmarks) const;
    // A hovered, then in-focus, then selected landmark gives the landmark's colour before the primitive's own
    // state of the same kind; otherwise the theme colour of the primitive's state.
    Tessarin::Tools::ColorRgba<float> GetColor(Tessarin::Workflow::SelectionContextState& snapshot) const;

    // The landmark's own ray under the base name; false, with the list as it was, without a 3-D landmark.
    bool GetSemiLandmarks(const Tessarin::Corlune::LandmarkMap& landmarks, const std::string& baseName,
                          std::vector<SemiLandmark>& semiLandmarks) const override;
};
