#pragma once

#include "Landmark/CurveBase.h"

// One cubic Bezier segment between each pair of consecutive placed points, with tangents from the neighbouring
// points: control point 3j is placed point j, 3j + 1 and 3j + 2 are the inner points of segment j. Two points or
// fewer are their own control points. The parameter range is shared equally by the segments.
class PiecewiseSpline : public CurveBase {
public:
    Tessarin::Tools::Ray3D<float> Evaluate(float t, bool withDirection) const override;
    void ComputeControlPoints() override;
};
