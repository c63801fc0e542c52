/*
 * Fits a chain of cubic Bezier segments through the placed rays and evaluates it, treating origins
 * and directions as two curves over one shared parameter. ComputeControlPoints derives the control
 * points from the placed points, and Evaluate reads only the control points. The fit therefore has
 * to run again after a placed point changes, or the curve keeps its old shape.
 */
#include "Landmark/PiecewiseSpline.h"

#include "Tools/Templates.h"

#include <cmath>

using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;
using Tessarin::Tools::Vector3D;

namespace {

Point3D<float> SplineUnit(const Point3D<float>& v)
{
    Point3D<float> unit = v;
    unit.Normalize();
    return unit;
}

}  // namespace

void PiecewiseSpline::ComputeControlPoints()
{
    const std::vector<Ray3D<float>>& p = m_userPlacedPoints;
    std::vector<Ray3D<float>>& c = m_controlPoints;
    const size_t m = p.size();
    if (m <= 2) {
        c = p;
        return;
    }
    std::vector<Point3D<float>> t(m), s(m);
    for (size_t i = 1; i + 1 < m; ++i) {
        // An inner tangent is parallel to the chord between the two neighbours, so both segments
        // meeting at point i leave it along one line and the join has no corner.
        t[i] = SplineUnit(p[i + 1].origin - p[i - 1].origin);
        s[i] = SplineUnit(p[i + 1].direction - p[i - 1].direction);
    }
    // The middle control point of the quadratic through the first (last) three points at its middle.
    const Point3D<float> qo = (p[1].origin * 4.0f - p[0].origin - p[2].origin) / 2.0f;
    // For components 0, 3 and 4 the middle control point is (12 - 0 - 4) / 2 = 4, and the
    // quadratic at its middle gives 0 / 4 + 4 / 2 + 4 / 4 = 3, the second point again.
    const Point3D<float> qn = (p[1].direction * 4.0f - p[0].direction - p[2].direction) / 2.0f;
    t[0] = SplineUnit(qo - p[0].origin);
    s[0] = SplineUnit(qn - p[0].direction);
    const Point3D<float> ro = (p[m - 2].origin * 4.0f - p[m - 3].origin - p[m - 1].origin) / 2.0f;
    const Point3D<float> rn = (p[m - 2].direction * 4.0f - p[m - 3].direction - p[m - 1].direction) / 2.0f;
    t[m - 1] = SplineUnit(p[m - 1].origin - ro);
    s[m - 1] = SplineUnit(p[m - 1].direction - rn);

    c.assign(3 * (m - 1) + 1, Ray3D<float>());
    for (size_t j = 0; j + 1 < m; ++j) {
        c[3 * j] = p[j];
        c[3 * j + 3] = p[j + 1];
        // The tangents are unit vectors, so the handle length comes from here: a third of the
        // chord, which keeps handles short between close points.
        const float l = Tessarin::Tools::Distance(p[j + 1].origin, p[j].origin);
        c[3 * j + 1].origin = p[j].origin + t[j] * (l / 3.0f);
        c[3 * j + 2].origin = p[j + 1].origin - t[j + 1] * (l / 3.0f);
        const float ln = Tessarin::Tools::Distance(Point3D<float>(p[j + 1].direction), Point3D<float>(p[j].direction));
        c[3 * j + 1].direction = p[j].direction + s[j] * (ln / 3.0f);
        c[3 * j + 2].direction = p[j + 1].direction - s[j + 1] * (ln / 3.0f);
    }
}

Ray3D<float> PiecewiseSpline::Evaluate(float t, bool withDirection) const
{
    const std::vector<Ray3D<float>>& c = m_controlPoints;
    const size_t k = c.size();
    if (k == 0)
        return Ray3D<float>(Point3D<float>(0, 0, 0), Vector3D<float>(0, 0, 0));
    if (k == 1)
        return c[0];
    // This case does not clamp t, so values outside 0 to 1 run on along the straight line.
    if (k == 2) {
        Ray3D<float> out;
        out.origin = c[0].origin * (1.0f - t) + c[1].origin * t;
        out.direction = c[0].direction * (1.0f - t) + c[1].direction * t;
        return out;
    }
    // Segments follow the control points, 3 per segment, so the fit and the parameter split always agree.
    const int segments = int((k - 1) / 3);
    // The fit leaves 0, 1, 2 or at least 7 control points, so there are two or more segments here.
    // With 10 points and t = 0.5, w is 1/3, e is 1 and u is 0.5; t = 1 is clamped to the last
    // segment with u = 1.
    const float w = 1.0f / float(segments);
    const int e = Tessarin::Tools::Clamp(int(std::trunc(t / w)), 0, segments - 1);
    const float u = Tessarin::Tools::Clamp((t - float(e) * w) / w, 0.0f, 1.0f);
    Ray3D<float> out;
    EvaluateCubicSegment(out, &c[size_t(3 * e)], u, withDirection);
    return out;
}
