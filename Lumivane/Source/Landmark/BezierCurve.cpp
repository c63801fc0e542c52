/*
 * Fits a single Bezier curve through placed rays and evaluates it. SetUserPlacedPoints stores the
 * rays with their parameters, and ComputeControlPoints solves for control rays that make the curve
 * meet each of them. Evaluate then blends those control rays, and UpdateCurvePoints hands the
 * placed rays to the base's rebuild. The control points must be computed before either of these
 * gives a result that fits new points.
 */
#include "Landmark/BezierCurve.h"

#include "Tools/MathFunctions.h"
#include "Tools/Matrix.h"
#include "Tools/ReaderLock.h"
#include "Tools/WriterLock.h"

#include <algorithm>
#include <cmath>

using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;
using Tessarin::Tools::Vector3D;

namespace {

// Numbers a ray's six values: 0 to 2 are the origin's x, y and z, 3 to 5 the direction's, so 4 is
// direction.y.
float& BezierCoordinate(Ray3D<float>& ray, int c)
{
    Point3D<float>& part = c < 3 ? static_cast<Point3D<float>&>(ray.origin) : ray.direction;
    return c % 3 == 0 ? part.x : (c % 3 == 1 ? part.y : part.z);
}

}  // namespace

BezierCurve& BezierCurve::operator=(const BezierCurve& other)
{
    if (this == &other)
        return *this;
    CurveBase::operator=(other);
    m_parameterizedPoints = static_cast<const std::vector<ParameterizedPoint>&>(other.m_parameterizedPoints);
    return *this;
}

void BezierCurve::SetUserPlacedPoints(const std::vector<ParameterizedPoint>& points, float step, bool resample)
{
    // All three sets stay locked to the end, so a reader that locks them can't meet new placed
    // points beside old control points.
    Tessarin::Tools::WriterLock placed(&m_parameterizedPoints, "CurveBase::SetUserPlacedPoints1");
    Tessarin::Tools::WriterLock control(&m_controlPoints, "CurveBase::SetUserPlacedPoints2");
    Tessarin::Tools::WriterLock curve(&m_curvePoints, "CurveBase::SetUserPlacedPoints3");
    static_cast<std::vector<ParameterizedPoint>&>(m_parameterizedPoints) = points;
    for (ParameterizedPoint& point : m_parameterizedPoints)
        point.second.direction.Normalize();
    ComputeControlPoints();
    if (resample)
        UpdateCurvePoints(step);
}

void BezierCurve::GetParameterizedPoints(std::vector<ParameterizedPoint>& points) const
{
    Tessarin::Tools::ReaderLock lock(const_cast<ParameterizedPoints*>(&m_parameterizedPoints),
                                     "BezierCurve::GetParameterizedPoints");
    points = m_parameterizedPoints;
}

void BezierCurve::ComputeControlPoints()
{
    const std::vector<ParameterizedPoint>& p = m_parameterizedPoints;
    std::vector<Ray3D<float>>& c = m_controlPoints;
    const int n = int(p.size());
    c.resize(size_t(n));
    for (int j = 0; j < n; ++j)
        c[size_t(j)] = p[size_t(j)].second;
    // One or two rays serve as control points as they are.
    if (n <= 2)
        return;
    // Row j holds the weights of the n control points at point j's parameter. With three points, a
    // parameter of 0.5 gives the row 0.25, 0.5, 0.25.
    Tessarin::Math::Matrix<float> a(n, n);
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k)
            a.GetElement(j, k) = Tessarin::Math::BernsteinPolynomial(n - 1, k, p[size_t(j)].first);
    // The results are collected apart, so a return halfway through the six coordinates leaves the
    // placed rays whole in the control points.
    std::vector<Ray3D<float>> solved(c.size());
    for (int coordinate = 0; coordinate < 6; ++coordinate) {
        Tessarin::Math::Matrix<float> b(n, 1);
        for (int j = 0; j < n; ++j)
            b.GetElement(j, 0) = BezierCoordinate(c[size_t(j)], coordinate);
        Tessarin::Math::Matrix<float> x;
        const float determinant = Tessarin::Math::Solve(a, b, x);
        // The first test catches a zero determinant, the second an infinite or NaN one.
        if (!(determinant != 0.0f) || !std::isfinite(determinant) || x.GetNumberOfRows() != n)
            return;
        for (int k = 0; k < n; ++k) {
            const float value = x.GetValue(k, 0);
            if (!std::isfinite(value))
                return;
            BezierCoordinate(solved[size_t(k)], coordinate) = value;
        }
    }
    c = std::move(solved);
}

Ray3D<float> BezierCurve::Evaluate(float t, bool withDirection) const
{
    // Without control points the result is a zero ray. The blended direction isn't normalised, and
    // it stays zero when it isn't asked for.
    const std::vector<Ray3D<float>>& c = m_controlPoints;
    const int n = int(c.size());
    Ray3D<float> out(Point3D<float>(0, 0, 0), Vector3D<float>(0, 0, 0));
    for (int i = 0; i < n; ++i) {
        const float b = Tessarin::Math::BernsteinPolynomial(n - 1, i, t);
        out.origin += c[size_t(i)].origin * b;
        if (withDirection)
            out.direction += c[size_t(i)].direction * b;
    }
    return out;
}

int BezierCurve::UpdateCurvePoints(float step)
{
    std::vector<Ray3D<float>> placed;
    placed.reserve(m_parameterizedPoints.size());
    for (const ParameterizedPoint& point : m_parameterizedPoints)
        placed.push_back(point.second);
    return RebuildCurvePoints(placed, step);
}

void BezierCurve::Flip()
{
    {
        // The inner block releases this lock before the base's Flip runs.
        Tessarin::Tools::WriterLock lock(&m_parameterizedPoints, "CurveBase::Flip");
        std::reverse(m_parameterizedPoints.begin(), m_parameterizedPoints.end());
    }
    CurveBase::Flip();
}
