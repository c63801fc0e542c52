#pragma once

#include "Landmark/CurveBase.h"

#include <utility>
#include <vector>

// One Bezier curve of degree n - 1 through n placed points, each at the parameter given with it. The placed
// points are kept with their parameters; the plain placed-point set stays empty.
class BezierCurve : public CurveBase {
public:
    using ParameterizedPoint = std::pair<float, Tessarin::Tools::Ray3D<float>>;
    using ParameterizedPoints = Tessarin::Tools::ProtectWithReaderWriter<std::vector<ParameterizedPoint>>;

    BezierCurve() = default;
    BezierCurve(const BezierCurve& other) = default;
    BezierCurve& operator=(const BezierCurve& other);

    // The points with their parameters; the polyline is rebuilt only with resample.
    void SetUserPlacedPoints(const std::vector<ParameterizedPoint>& points, float step, bool resample);
    void GetParameterizedPoints(std::vector<ParameterizedPoint>& points) const;

    // Reverses the parameterised points (parameters travel with their rays), then every set.
    void Flip() override;
    Tessarin::Tools::Ray3D<float> Evaluate(float t, bool withDirection) const override;
    int UpdateCurvePoints(float step) override;
    // Solves the Bernstein system of each coordinate; a singular system (two equal parameters) keeps the placed
    // rays as the control points.
    void ComputeControlPoints() override;

private:
    ParameterizedPoints m_parameterizedPoints;
};
