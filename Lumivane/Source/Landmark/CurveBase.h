#pragma once

#include "Tools/ColorRgba.h"
#include "Tools/Point3D.h"
#include "Tools/ProtectWithReaderWriter.h"
#include "Tools/Ray3D.h"

#include <cstdint>
#include <vector>

namespace Tessarin::Corlune {
class LandmarkRenderParams;
}
namespace Tessarin::Workflow {
class SelectionContextSnapshot;
}

class Scan;

// The geometry of one curve through landmarks: the rays the user placed (positions on the specimen with their
// directions), the control points of a smooth curve through them, the polyline drawn for it and the
// semi-landmarks sampled along it and laid onto the scan's surface. Positions and directions are interpolated
// alike. Each set has its own reader-writer lock: the fit runs where the landmarks move, the semi-landmarks on
// the semi-landmark worker and the drawing on the rendering thread. Where several are held the order is placed
// points, control points, polyline; the semi-landmarks are never held with another set.
//
// A curve is held by value in its owner and never destroyed through this base.
class CurveBase {
public:
    using RaySet = Tessarin::Tools::ProtectWithReaderWriter<std::vector<Tessarin::Tools::Ray3D<float>>>;
    using PointSet = Tessarin::Tools::ProtectWithReaderWriter<std::vector<Tessarin::Tools::Point3D<float>>>;

    // The polyline has at most this many points, or twice the placed points when that is more.
    static constexpr int kMaximumCurvePoints = 200;
    // The semi-landmarks of one curve are at most this many; a stored density that asks for more gives none.
    static constexpr int64_t kMaximumSemiLandmarks = 1 << 20;
    // Respacing rounds of one segment in the projection.
    static constexpr int kRespacingRounds = 10;
    // Points of the surface traced between two semi-landmarks for the drawn line, at most.
    static constexpr int kMostTracedBetween = 7;

    CurveBase() = default;
    CurveBase(const CurveBase& other) = default;
    // The values of the four sets; each keeps its own lock.
    CurveBase& operator=(const CurveBase& other);

    // Replaces the placed points (directions normalised), refits and rebuilds the polyline with the step.
    void SetUserPlacedPoints(const std::vector<Tessarin::Tools::Ray3D<float>>& points, float step);
    void GetUserPlacedPoints(std::vector<Tessarin::Tools::Ray3D<float>>& points) const;
    void GetControlPoints(std::vector<Tessarin::Tools::Ray3D<float>>& points) const;
    void GetSemiLandmarks(std::vector<Tessarin::Tools::Ray3D<float>>& points) const;
    void GetCurvePoints(std::vector<Tessarin::Tools::Point3D<float>>& points) const;

    // Samples density steps per gap between placed points and lays them onto the surface, and draws the line
    // through them there; nothing without a scan, no semi-landmarks for a density below 1.
    void ComputeAndProjectSemiLandmarkPoints(int density, int surfaceId, Scan* scan);
    // The length of the polyline through the semi-landmarks.
    float ComputeLength() const;
    // Half the longest gap between consecutive placed points (control points when there are none).
    float GetMaxProjectionDistance() const;

    // Reverses every set, directions unchanged.
    virtual void Flip();
    virtual void RenderCurve(Tessarin::Workflow::SelectionContextSnapshot& selection,
                             const Tessarin::Tools::ColorRgba<float>& color, float width, uint16_t stipple);
    virtual void RenderSemiLandmarks(Tessarin::Workflow::SelectionContextSnapshot& selection, float size,
                                     const Tessarin::Tools::ColorRgba<float>& color,
                                     const Tessarin::Corlune::LandmarkRenderParams& params, int curveIdentifier);
    // The point at parameter t in [0, 1]; without the direction flag only its origin means anything. The caller
    // holds the locks of the placed and the control points.
    virtual Tessarin::Tools::Ray3D<float> Evaluate(float t, bool withDirection) const = 0;
    // Rebuilds the polyline and answers its number of points; the caller holds the locks.
    virtual int UpdateCurvePoints(float step);
    // The fit of the kind; the caller holds the locks.
    virtual void ComputeControlPoints() = 0;
    // Lays the rays onto the surface, each half-segment walking from its placed point towards the middle, then
    // respaces the points of each segment by arc length. Each point takes the nearest point of the section of the
    // surface through its span's chord (across the chord, for a span along a rim, at the placed points' place across
    // the rim face), on a face turned as the placed points' faces are, in order along the chord and no nearer another
    // span's chord than its own.
    // False, the rays unchanged, without a scan or surface.
    virtual bool ProjectSemiLandmarksToSurface(int density, std::vector<Tessarin::Tools::Ray3D<float>>& rays,
                                               int surfaceId, Scan* scan);
    // count rays evenly spaced in the parameter, directions normalised; nothing for a count below 2.
    virtual void SampleCurve(int count, std::vector<Tessarin::Tools::Ray3D<float>>& out, Scan* scan, int unused);

protected:
    ~CurveBase() = default;

    // The polyline of count points through the curve, count from the length of the placed points.
    int RebuildCurvePoints(const std::vector<Tessarin::Tools::Ray3D<float>>& placed, float step);
    // Reverses the four sets of this base.
    void FlipSets();
    // The line drawn for the semi-landmarks on the surface: through each of them, with points of the surface
    // between them along their span's section, taken as the span's samples on the smooth curve laid them.
    std::vector<Tessarin::Tools::Point3D<float>> TraceSurfaceLine(
        int density, const std::vector<Tessarin::Tools::Ray3D<float>>& samples,
        const std::vector<Tessarin::Tools::Ray3D<float>>& semis, int surfaceId, Scan* scan) const;

    RaySet m_userPlacedPoints;
    RaySet m_controlPoints;
    RaySet m_semiLandmarks;
    PointSet m_curvePoints;
};

// The scan's own reader-writer lock, which the readers of its surfaces share while they cast rays.
Tessarin::Tools::IReaderWriter* GetScanSurfaceLock(Scan* scan);

// de Casteljau over control points first .. last (at least two, stopping at the list's end); an empty list gives
// the zero ray, a single point itself.
void EvaluateBezierSegment(Tessarin::Tools::Ray3D<float>& out,
                           const std::vector<Tessarin::Tools::Ray3D<float>>& controlPoints, float u,
                           bool withDirection, int first, int last);

// One coordinate of a cubic by de Casteljau: the three rounds of the general evaluation, written out.
inline float CubicDeCasteljau(float a, float b, float c, float d, float u, float v)
{
    const float ab = v * a + u * b, bc = v * b + u * c, cd = v * c + u * d;
    const float abc = v * ab + u * bc, bcd = v * bc + u * cd;
    return v * abc + u * bcd;
}

// The four control points from c on as EvaluateBezierSegment evaluates them, with the same roundings, without its
// work list: the segments of a spline are cubics, evaluated for every point drawn and sampled.
inline void EvaluateCubicSegment(Tessarin::Tools::Ray3D<float>& out, const Tessarin::Tools::Ray3D<float>* c,
                                 float u, bool withDirection)
{
    const float v = 1.0f - u;
    out.origin.x = CubicDeCasteljau(c[0].origin.x, c[1].origin.x, c[2].origin.x, c[3].origin.x, u, v);
    out.origin.y = CubicDeCasteljau(c[0].origin.y, c[1].origin.y, c[2].origin.y, c[3].origin.y, u, v);
    out.origin.z = CubicDeCasteljau(c[0].origin.z, c[1].origin.z, c[2].origin.z, c[3].origin.z, u, v);
    if (!withDirection) {
        // Unblended, the directions of the first two points give the last step's.
        out.direction.x = v * c[0].direction.x + u * c[1].direction.x;
        out.direction.y = v * c[0].direction.y + u * c[1].direction.y;
        out.direction.z = v * c[0].direction.z + u * c[1].direction.z;
        return;
    }
    out.direction.x = CubicDeCasteljau(c[0].direction.x, c[1].direction.x, c[2].direction.x, c[3].direction.x, u, v);
    out.direction.y = CubicDeCasteljau(c[0].direction.y, c[1].direction.y, c[2].direction.y, c[3].direction.y, u, v);
    out.direction.z = CubicDeCasteljau(c[0].direction.z, c[1].direction.z, c[2].direction.z, c[3].direction.z, u, v);
}
