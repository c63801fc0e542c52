#pragma once

#include "Corlune/DerivedValue.h"
#include "Corlune/Landmark/LandmarkPrimitiveWithNMarks.h"
#include "Landmark/ISemiLandmarkProducer.h"
#include "Landmark/PiecewiseSpline.h"

#include <cstdint>
#include <string>

namespace Tessarin::Corlune {
class RenderingCompanion;
}

// The curve primitive: an ordered list of landmarks through which a smooth spline runs, sampled into
// semi-landmarks that lie on the scan's surface. Every update refits the spline at once and queues the
// semi-landmarks, with the length along them and its text, on the semi-landmark worker.
class Curve : public Tessarin::Corlune::LandmarkPrimitiveWithNMarks, public ISemiLandmarkProducer {
public:
    static constexpr int32_t kVersion = 256;
    static constexpr int32_t kDefaultDensity = 3;
    static constexpr int32_t kDefaultLengthUnits = 3;

    Curve() = default;
    // The marks, primitive state, length, text, density and units; the spline is rebuilt by the next update.
    Curve(const Curve& other);
    Curve& operator=(const Curve&) = delete;
    // Drops the curve's waiting work and waits for a computation of it under way.
    ~Curve() override;

    std::unique_ptr<Tessarin::Corlune::LandmarkPrimitive> Clone() const override;
    Tessarin::Type::ClassID GetClassID() const override;
    void Render3D(Tessarin::Corlune::LandmarkManager& manager,
                  const Tessarin::Corlune::LandmarkRenderParams& params) override;
    // A version above 256 is refused before anything else is read.
    bool Read(Tessarin::Tools::IFile& file) override;
    bool Write(Tessarin::Tools::IFile& file) override;
    // Refits the spline through the marks' landmarks and queues the semi-landmarks.
    void Update3D(Tessarin::Corlune::LandmarkManager& manager,
                  Tessarin::Workflow::SelectionContextState* state) override;
    // On the "Landmarks" tab only while curves are the chosen class; everywhere else.
    virtual bool IsShown(Tessarin::Workflow::SelectionContextSnapshot& snapshot);

    // C.5 with 12 semi-landmarks gives C.5.01 to C.5.12; false, the list untouched, without semi-landmarks.
    bool GetSemiLandmarks(const Tessarin::Corlune::LandmarkMap& landmarks, const std::string& baseName,
                          std::vector<SemiLandmark>& semiLandmarks) const override;

    // The marks' 3-D landmark rays become the spline's placed points; always true.
    bool UpdateUserPlacedPoints(Tessarin::Corlune::LandmarkManager& manager);
    // The worker's job: semi-landmarks on the scan's surface, the length and its text, then an announcement.
    void ComputeSemiLandmarks(Tessarin::Corlune::LandmarkManager& manager,
                              Tessarin::Workflow::SelectionContextState* state);
    // One arrow image per gap between placed points, raised along their mean direction.
    void RenderDirectionArrows(Tessarin::Workflow::SelectionContextSnapshot& snapshot,
                               Tessarin::Corlune::RenderingCompanion* companion);
    // The surface of the first mark whose landmark is a ScanLandmark; -1 when none is.
    int32_t GetSurfaceID(Tessarin::Corlune::LandmarkManager& manager) const;
    // The spline, then the marks reversed; the curve is modified.
    void Flip();
    void SetDensityPerSegment(int32_t density);
    int32_t GetDensityPerSegment() const { return m_densityPerSegment; }
    // False, nothing changed, when the old landmark is not a mark; else the new one takes its place.
    bool ReplaceMark(int32_t oldLandmark, int32_t newLandmark, Tessarin::Corlune::LandmarkManager& manager,
                     int unused);
    // The unit of the length text; nothing is marked modified.
    void SetPreferredLengthUnits(int32_t units) { m_lengthUnits = units; }
    int32_t GetPreferredLengthUnits() const { return m_lengthUnits; }
    float GetLength() const { return m_length.Get(); }
    std::string GetLengthText() const { return m_lengthText.Get(); }
    const PiecewiseSpline& GetSpline() const { return m_curve; }
    PiecewiseSpline& GetSpline() { return m_curve; }

private:
    Tessarin::Corlune::DerivedValue<float> m_length{0.0f};
    int32_t m_lengthUnits = kDefaultLengthUnits;
    Tessarin::Corlune::DerivedValue<std::string> m_lengthText;
    PiecewiseSpline m_curve;
    int32_t m_densityPerSegment = kDefaultDensity;
};
