#include <GL/glew.h>

#include "Landmark/CurveBase.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/Landmark/LandmarkRenderParams.h"
#include "Corlune/TextToken.h"
#include "GL/GLLines.h"
#include "GL/GLMaterials.h"
#include "GL/GLSolids.h"
#include "GL/PushAttribGuard.h"
#include "Landmark/LandmarkDisplayItems.h"
#include "Landmark/PrimitiveDrawing.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Scan/Scan.h"
#include "Tools/ReaderLock.h"
#include "Tools/Statistics.h"
#include "Tools/StringUtilities.h"
#include "Tools/Templates.h"
#include "Tools/Tolerance.h"
#include "Tools/WriterLock.h"
#include "Identifiers/ViewOptionsIdentifiers.h"
#include "Workflow/SelectionContextSnapshot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;
using Tessarin::Tools::ReaderLock;
using Tessarin::Tools::Vector3D;
using Tessarin::Tools::WriterLock;

namespace {

using RayList = std::vector<Ray3D<float>>;

constexpr float kHalfSquareRoot = 0.707107f;
constexpr size_t kSmallSegment = 8;

// The largest distance between consecutive origins; 0 for fewer than two.
float LongestCurveGap(const RayList& rays)
{
    float longest = 0.0f;
    for (size_t i = 1; i < rays.size(); ++i)
        longest = std::max(longest, Tessarin::Tools::Distance(rays[i].origin, rays[i - 1].origin));
    return longest;
}

bool IsSelectedOption(Tessarin::Workflow::SelectionContextSnapshot& selection, int option)
{
    return selection.IsSelected(SelectionSet_ViewOptions::ViewOptions(), option).IsTrue();
}

}  // namespace

CurveBase& CurveBase::operator=(const CurveBase& other)
{
    if (this == &other)
        return *this;
    m_userPlacedPoints = static_cast<const RayList&>(other.m_userPlacedPoints);
    m_controlPoints = static_cast<const RayList&>(other.m_controlPoints);
    m_semiLandmarks = static_cast<const RayList&>(other.m_semiLandmarks);
    m_curvePoints = static_cast<const std::vector<Point3D<float>>&>(other.m_curvePoints);
    return *this;
}

void CurveBase::SetUserPlacedPoints(const RayList& points, float step)
{
    WriterLock placed(&m_userPlacedPoints, "CurveBase::SetUserPlacedPoints1");
    WriterLock control(&m_controlPoints, "CurveBase::SetUserPlacedPoints2");
    WriterLock curve(&m_curvePoints, "CurveBase::SetUserPlacedPoints3");
    static_cast<RayList&>(m_userPlacedPoints) = points;
    for (Ray3D<float>& point : m_userPlacedPoints)
        point.direction.Normalize();
    ComputeControlPoints();
    UpdateCurvePoints(step);
}

void CurveBase::GetUserPlacedPoints(RayList& points) const
{
    ReaderLock lock(const_cast<RaySet*>(&m_userPlacedPoints), "CurveBase::GetUserPlacedPoints");
    points = m_userPlacedPoints;
}

void CurveBase::GetControlPoints(RayList& points) const
{
    ReaderLock lock(const_cast<RaySet*>(&m_controlPoints), "CurveBase::GetControlPoints");
    points = m_controlPoints;
}

void CurveBase::GetSemiLandmarks(RayList& points) const
{
    ReaderLock lock(const_cast<RaySet*>(&m_semiLandmarks), "CurveBase::GetSemiLandmarks");
    points = m_semiLandmarks;
}

void CurveBase::GetCurvePoints(std::vector<Point3D<float>>& points) const
{
    ReaderLock lock(const_cast<PointSet*>(&m_curvePoints), "CurveBase::GetCurvePoints");
    points = m_curvePoints;
}

int CurveBase::UpdateCurvePoints(float step)
{
    return RebuildCurvePoints(m_userPlacedPoints, step);
}

int CurveBase::RebuildCurvePoints(const RayList& placed, float step)
{
    float length = 0.0f;
    for (size_t i = 1; i < placed.size(); ++i)
        length += Tessarin::Tools::Distance(placed[i].origin, placed[i - 1].origin);
    const int lowest = 2 * int(placed.size());
    const int highest = std::max(lowest, kMaximumCurvePoints);
    // The quotient is bounded before it becomes an int: a zero or tiny step cannot overflow.
    const float steps = step > 0.0f ? length / step : float(highest);
    const int count =
        std::isfinite(steps) ? Tessarin::Tools::Clamp(int(std::min(steps, float(highest))), lowest, highest) : highest;
    m_curvePoints.clear();
    if (count < 2) {
        if (count == 1)
            m_curvePoints.push_back(Evaluate(0.0f, false).origin);
        return int(m_curvePoints.size());
    }
    m_curvePoints.reserve(size_t(count));
    for (int j = 0; j < count; ++j)
        m_curvePoints.push_back(Evaluate(float(j) / float(count - 1), false).origin);
    return count;
}

void CurveBase::SampleCurve(int count, RayList& out, Scan*, int)
{
    if (count < 2)
        return;
    // Every element is written below: a list of the right size is not cleared first.
    out.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        out[size_t(i)] = Evaluate(float(i) / float(count - 1), true);
        out[size_t(i)].direction.Normalize();
    }
}

void CurveBase::ComputeAndProjectSemiLandmarkPoints(int density, int surfaceId, Scan* scan)
{
    if (scan == nullptr)
        return;
    const bool hasSurface = scan->HasSurface();
    const bool hasVolume = scan->HasVolume();
    RayList samples;
    if (density >= 1) {
        ReaderLock placed(&m_userPlacedPoints, "CurveBase::ComputeAndProjectSemiLandmarkPoints1");
        ReaderLock control(&m_controlPoints, "CurveBase::ComputeAndProjectSemiLandmarkPoints2");
        const int64_t m = int64_t(m_userPlacedPoints.size());
        const int64_t n = int64_t(density) * (m - 1) + 1;
        if (n <= kMaximumSemiLandmarks)
            SampleCurve(int(n), samples, scan, 0);
    }
    if (!hasSurface || samples.empty()) {
        WriterLock lock(&m_semiLandmarks, "CurveBase::ComputeAndProjectSemiLandmarkPoints3");
        static_cast<RayList&>(m_semiLandmarks) = samples;
        return;
    }
    RayList result = samples;
    ProjectSemiLandmarksToSurface(density, result, surfaceId, scan);
    // The projection keeps each semi-landmark on its own span and so never jumps far; one it left where it was
    // found no surface of its span and stays on the smooth curve, facing against the volume's gradient.
    for (size_t i = 0; i < samples.size(); ++i) {
        if (i % size_t(density) != 0 && hasVolume && result[i].origin == samples[i].origin)
            result[i].direction = -scan->ComputeGradient(result[i].origin);
        result[i].direction.Normalize();
    }
    std::vector<Point3D<float>> drawn = TraceSurfaceLine(density, samples, result, surfaceId, scan);
    {
        WriterLock lock(&m_semiLandmarks, "CurveBase::ComputeAndProjectSemiLandmarkPoints4");
        static_cast<RayList&>(m_semiLandmarks) = std::move(result);
    }
    // The line drawn runs through the semi-landmarks as they are exported.
    WriterLock lock(&m_curvePoints, "CurveBase::ComputeAndProjectSemiLandmarkPoints5");
    static_cast<std::vector<Point3D<float>>&>(m_curvePoints) = std::move(drawn);
}

namespace {

// The spans of a curve's semi-landmarks: pairs of consecutive anchors (every density-th), and a last pair to the
// end when the count does not end on one.
std::vector<std::pair<int, int>> CurveSpans(int density, int n)
{
    std::vector<std::pair<int, int>> spans;
    for (int s = 0; s + density <= n - 1; s += density)
        spans.emplace_back(s, s + density);
    const int lastAnchor = ((n - 1) / density) * density;
    if ((n - 1) % density != 0)
        spans.emplace_back(lastAnchor, n - 1);
    return spans;
}

float DistanceToCurveChord(const Point3D<float>& p, const Point3D<float>& a, const Point3D<float>& b)
{
    const Point3D<float> ab = b - a;
    const float length = ab.Dot(ab);
    const float t = length > 0.0f ? Tessarin::Tools::Clamp((p - a).Dot(ab) / length, 0.0f, 1.0f) : 0.0f;
    return Tessarin::Tools::Distance(p, a + ab * t);
}

// The surface of one span as its semi-landmarks may take it: the section of the surface by the plane through the
// span's chord that holds its mean direction, between the points before and after along the chord, and never
// nearer another span's chord than its own. Across a hole this leaves the rim on the span's own side, where a
// ray cast or the nearest point of the whole surface would reach the far side or another span's stretch.
//
// Only faces turned the way the placed points face are taken, so that on a thin wall (a shell, a vessel) the
// points stay on the face that was clicked rather than the one behind it. A span that runs along a rim (of an
// orbit, a vessel's mouth, a bowl) takes, instead, the section across its chord at each point: the plane through
// the chord would fall into the opening the rim bounds.
class CurveSpanSection {
public:
    CurveSpanSection(Scan& scan, int surfaceId, const RayList& rays, const std::vector<std::pair<int, int>>& spans,
                     size_t which)
        : m_from(rays[size_t(spans[which].first)].origin), m_to(rays[size_t(spans[which].second)].origin)
    {
        Point3D<float> chord = m_to - m_from;
        m_length = chord.Length();
        if (!(m_length > 0.0f))
            return;
        m_along = Vector3D<float>(chord / m_length);
        const int s = spans[which].first, e = spans[which].second;
        const Point3D<float> bulge = rays[size_t((s + e) / 2)].origin - (m_from + m_to) * 0.5f;
        m_plane = Ray3D<float>(m_from, PlaneNormal(rays[size_t(s)].direction + rays[size_t(e)].direction, bulge));
        for (size_t j = 0; j < spans.size(); ++j)
            if (j != which)
                m_others.emplace_back(rays[size_t(spans[j].first)].origin, rays[size_t(spans[j].second)].origin);
        FindFacing(scan, surfaceId, rays[size_t(s)], rays[size_t(e)]);
    }

    bool IsValid() const { return m_length > 0.0f; }
    float Length() const { return m_length; }
    // How far along the chord from the span's first point the point lies.
    float Along(const Point3D<float>& point) const { return (point - m_from).Dot(m_along); }
    // Lays the span along its rim, each point at the place across the rim face its placed points (first, last)
    // hold, or through its chord.
    void SetAlongRim(Scan& scan, int surfaceId, bool alongRim, const Ray3D<float>& first, const Ray3D<float>& last)
    {
        m_alongRim = alongRim && m_side != 0.0f;
        if (!m_alongRim)
            return;
        Point3D<float> across = Tessarin::Tools::Cross(Point3D<float>(m_along), Point3D<float>(m_facing));
        m_across = across.Normalize() ? Vector3D<float>(across) : Vector3D<float>();
        m_placedAcross[0] = PlaceAcrossRim(scan, surfaceId, first, 0.0f);
        m_placedAcross[1] = PlaceAcrossRim(scan, surfaceId, last, m_length);
    }

    // The section's point nearest to the query, between low and high along the chord, with the surface normal
    // turned the query's way; false where the span's section has none. Along a rim, the point of the rim face
    // across the chord at the query that lies where the placed points lie across it, in proportion along the
    // chord between them: the smooth curve between them sags over the opening, and the rim point nearest to it
    // would be the rim's inner edge.
    bool Project(Scan& scan, int surfaceId, const Ray3D<float>& query, float low, float high,
                 Ray3D<float>& out) const
    {
        if (!m_alongRim)
            return ProjectOn(scan, surfaceId, query, low, high, false, true, out);
        if (!ProjectOn(scan, surfaceId, query, low, high, true, true, out))
            return false;
        Ray3D<float> inner, outer;
        if (!RimFaceEnds(scan, surfaceId, query, low, high, inner, outer))
            return true;
        const float u = Tessarin::Tools::Clamp(Along(query.origin) / m_length, 0.0f, 1.0f);
        const float place = m_placedAcross[0] * (1.0f - u) + m_placedAcross[1] * u;
        Ray3D<float> at = query;
        at.origin = inner.origin + (outer.origin - inner.origin) * place;
        Ray3D<float> placed;
        if (ProjectOn(scan, surfaceId, at, low, high, true, true, placed))
            out = placed;
        return true;
    }

    // Whether the span runs along a rim: its points as the section laid them stray far from the smooth curve
    // between its placed points (down into the opening, or bunched at its ends across it), while faces turned as
    // the placed points' are keep close to every sample of that curve.
    bool RunsAlongRim(Scan& scan, int surfaceId, const RayList& samples, const RayList& laid, int s, int e) const
    {
        if (m_side == 0.0f || e - s < 2)
            return false;
        const float reach = kRimReach * m_length;
        bool strays = false;
        for (int w = s + 1; w < e; ++w)
            strays = strays || Tessarin::Tools::Distance(laid[size_t(w)].origin, samples[size_t(w)].origin) >
                                   kSectionStray * m_length;
        return strays && std::all_of(samples.begin() + s + 1, samples.begin() + e, [&](const Ray3D<float>& sample) {
                   Ray3D<float> on;
                   return ProjectOn(scan, surfaceId, sample, 0.0f, m_length, true, true, on) &&
                          Tessarin::Tools::Distance(on.origin, sample.origin) <= reach;
               });
    }

    // Whether the span's points were laid along its rim, told from where they lie: not as far from the smooth
    // curve as the section strays, and not all in the plane through the chord, where the section puts them.
    bool WasLaidAlongRim(const RayList& samples, const RayList& semis, int s, int e) const
    {
        if (m_side == 0.0f || e - s < 2)
            return false;
        bool offThePlane = false;
        for (int w = s + 1; w < e; ++w) {
            const Point3D<float>& at = semis[size_t(w)].origin;
            if (Tessarin::Tools::Distance(at, samples[size_t(w)].origin) > kSectionStray * m_length)
                return false;
            offThePlane = offThePlane || std::fabs((at - m_plane.origin).Dot(m_plane.direction)) > 1e-3f * m_length;
        }
        return offThePlane;
    }

private:
    // A rim span's points keep within this many chords of the smooth curve; its chord's section strays further
    // than this from it. A curve on a closed surface strays from the section by its bulge off the chord, less.
    static constexpr float kRimReach = 0.1f;
    static constexpr float kSectionStray = 0.3f;
    // The least cosine between a face taken and the placed points' mean direction: a face turned away from the
    // placed points by far is the back of a thin wall; along a rim, only faces turned nearly as they are.
    static constexpr float kBackFace = -0.2f;
    static constexpr float kRimFace = 0.5f;

    // Where the point lies across the rim face through it, in the section across the chord: 0 at the face's end
    // behind it along the way across, 1 at the end ahead; a half where the face shows no two ends.
    float PlaceAcrossRim(Scan& scan, int surfaceId, const Ray3D<float>& point, float at) const
    {
        Ray3D<float> inner, outer;
        if (!RimFaceEnds(scan, surfaceId, point, at, at, inner, outer))
            return 0.5f;
        const Point3D<float> width = outer.origin - inner.origin;
        const float squared = width.Dot(width);
        if (!(squared > 0.0f))
            return 0.5f;
        return Tessarin::Tools::Clamp((point.origin - inner.origin).Dot(width) / squared, 0.0f, 1.0f);
    }

    // The ends of the rim face across the chord at the query, within reach of it either way across: the points of
    // the face nearest to points that far off the query on either side. The ends are sought on every span's
    // stretch, as a placed point's face reaches across the neighbouring span's chord.
    bool RimFaceEnds(Scan& scan, int surfaceId, const Ray3D<float>& query, float low, float high, Ray3D<float>& inner,
                     Ray3D<float>& outer) const
    {
        if (!(m_across.Length() > 0.5f))
            return false;
        const Point3D<float> off = Point3D<float>(m_across) * (kRimReach * m_length);
        Ray3D<float> in = query, out = query;
        in.origin = query.origin - off;
        out.origin = query.origin + off;
        // Both lie in the section across the chord at the query, as the offset is across the chord.
        return ProjectOn(scan, surfaceId, in, low, high, true, false, inner) &&
               ProjectOn(scan, surfaceId, out, low, high, true, false, outer);
    }

    // The nearest point of the section (through the chord, or across it at the query), on the span's own stretch
    // unless asked otherwise.
    bool ProjectOn(Scan& scan, int surfaceId, const Ray3D<float>& query, float low, float high, bool across,
                   bool ownSpan, Ray3D<float>& out) const
    {
        // Rounding at the shared placed points must not refuse them to either span.
        const float slack = 1e-4f * m_length;
        Tessarin::Tools::TriangleMesh::SectionBand band;
        band.band = Ray3D<float>(m_from, m_along);
        band.low = low - slack;
        band.high = high + slack;
        if (ownSpan)
            band.keep = [this, slack](const Point3D<float>& p) {
                const float own = DistanceToCurveChord(p, m_from, m_to);
                return std::none_of(m_others.begin(), m_others.end(), [&](const auto& other) {
                    return DistanceToCurveChord(p, other.first, other.second) < own - slack;
                });
            };
        if (m_side != 0.0f) {
            const float least = across ? kRimFace : kBackFace;
            band.faces = [this, least](const Vector3D<float>& normal) {
                return m_side * normal.Dot(m_facing) > least;
            };
        }
        const Ray3D<float> plane = across ? Ray3D<float>(query.origin, m_along) : m_plane;
        return scan.NearestSurfacePointInPlane(surfaceId, query, plane, std::numeric_limits<float>::infinity(),
                                               band, out);
    }

    // Which way the faces of the placed points turn: their mean direction, and whether the mesh's own normals
    // there point along their directions (1) or against them (-1). Placed points on faces turned opposite ways
    // (the two sides of an open sheet) or not on the surface, or directions too far apart to have a mean, leave
    // every face to be taken (0).
    void FindFacing(Scan& scan, int surfaceId, const Ray3D<float>& first, const Ray3D<float>& last)
    {
        Vector3D<float> facing = first.direction + last.direction;
        if (!(facing.Length() > 0.5f) || !facing.Normalize())
            return;
        const float reach = 1e-2f * m_length;
        Vector3D<float> atFirst, atLast;
        if (!scan.NearestFaceNormal(surfaceId, first.origin, reach, atFirst) ||
            !scan.NearestFaceNormal(surfaceId, last.origin, reach, atLast))
            return;
        const float firstSide = atFirst.Dot(first.direction), lastSide = atLast.Dot(last.direction);
        if (firstSide == 0.0f || lastSide == 0.0f || (firstSide > 0.0f) != (lastSide > 0.0f))
            return;
        m_facing = facing;
        m_side = firstSide > 0.0f ? 1.0f : -1.0f;
    }

    // Across the chord: the placed points' mean direction, else the way the curve bends, else the axis least
    // along the chord.
    Vector3D<float> PlaneNormal(const Vector3D<float>& facing, const Point3D<float>& bulge) const
    {
        const Point3D<float> axes[3] = {Point3D<float>(1, 0, 0), Point3D<float>(0, 1, 0), Point3D<float>(0, 0, 1)};
        const Point3D<float>* least = &axes[0];
        for (const Point3D<float>& axis : axes)
            if (std::fabs(axis.Dot(m_along)) < std::fabs(least->Dot(m_along)))
                least = &axis;
        const std::pair<Point3D<float>, float> candidates[3] = {
            {Point3D<float>(facing), 0.2f}, {bulge, 1e-3f * m_length}, {*least, 0.0f}};
        for (const auto& [across, shortest] : candidates) {
            Point3D<float> normal = Tessarin::Tools::Cross(Point3D<float>(m_along), across);
            const float length = across.Length();
            if (length > shortest && normal.Length() > 0.1f * length && normal.Normalize())
                return Vector3D<float>(normal);
        }
        return Vector3D<float>(0, 0, 1);
    }

    Point3D<float> m_from, m_to;
    float m_length = 0.0f;
    Vector3D<float> m_along;
    Ray3D<float> m_plane;
    std::vector<std::pair<Point3D<float>, Point3D<float>>> m_others;
    Vector3D<float> m_facing;
    float m_side = 0.0f;
    bool m_alongRim = false;
    // Along a rim: the way across the rim face, and where across it the first and last placed points lie.
    Vector3D<float> m_across;
    float m_placedAcross[2] = {0.5f, 0.5f};
};

}  // namespace

bool CurveBase::ProjectSemiLandmarksToSurface(int density, RayList& rays, int surfaceId, Scan* scan)
{
    if (scan == nullptr || !scan->HasSurface() || density < 1)
        return false;
    ReaderLock scanLock(GetScanSurfaceLock(scan), "CurveBase::ProjectSemiLandmarksToSurface");
    const int n = int(rays.size());
    const std::vector<std::pair<int, int>> spans = CurveSpans(density, n);
    // The anchors stay where they were placed.
    RayList result = rays;
    for (size_t j = 0; j < spans.size(); ++j) {
        const auto [s, e] = spans[j];
        CurveSpanSection section(*scan, surfaceId, rays, spans, j);
        if (!section.IsValid())
            continue;
        auto along = [&](int w) { return section.Along(result[size_t(w)].origin); };
        // A point that finds no surface of its span goes back to its sample.
        auto place = [&](int w, const Point3D<float>& at, float low, float high) {
            Ray3D<float> query = rays[size_t(w)];
            query.origin = at;
            if (!section.Project(*scan, surfaceId, query, low, high, result[size_t(w)]))
                result[size_t(w)] = rays[size_t(w)];
        };
        // Each half starts from its placed point and walks towards the middle, every point no further along the
        // chord than the one before it and the one after it.
        const int mid = (s + e) / 2;
        auto layFromTheEnds = [&] {
            for (int w = s + 1; w <= mid; ++w)
                place(w, rays[size_t(w)].origin, along(w - 1), section.Length());
            for (int w = e - 1; w > mid; --w)
                place(w, rays[size_t(w)].origin, along(mid), along(w + 1));
        };
        layFromTheEnds();
        if (section.RunsAlongRim(*scan, surfaceId, rays, result, s, e)) {
            section.SetAlongRim(*scan, surfaceId, true, rays[size_t(s)], rays[size_t(e)]);
            layFromTheEnds();
        }

        std::vector<float> d(size_t(e - s + 1), 0.0f);
        std::vector<Point3D<float>> moved(d.size());
        std::vector<bool> toMove(d.size(), false);
        for (int round = 0; round < kRespacingRounds; ++round) {
            for (int w = s + 1; w <= e; ++w)
                d[size_t(w - s)] = d[size_t(w - s - 1)] +
                                   Tessarin::Tools::Distance(result[size_t(w)].origin, result[size_t(w - 1)].origin);
            const float total = d.back();
            // A segment without length has nowhere to move its points.
            if (!(total > 0.0f) || !std::isfinite(total))
                break;
            d.front() = 0.0f;
            d.back() = 1.0f;
            for (int k = 1; k < e - s; ++k)
                d[size_t(k)] = Tessarin::Tools::Clamp(d[size_t(k)] / total, 0.0f, 1.0f);
            bool any = false;
            for (int w = s + 1; w < e; ++w) {
                const int k = w - s;
                const float fraction = d[size_t(k)];
                const float target = Tessarin::Tools::Clamp(float(k) * (1.0f / float(density)), 0.0f, 1.0f);
                toMove[size_t(k)] = !Tessarin::Math::IsEqual(target, fraction, Tessarin::Math::ToleranceScale<float>());
                if (!toMove[size_t(k)])
                    continue;
                const bool before = fraction >= target;
                const int a = before ? k - 1 : k;
                const float span = d[size_t(a + 1)] - d[size_t(a)];
                if (!(std::fabs(span) > 0.0f)) {
                    toMove[size_t(k)] = false;
                    continue;
                }
                const float u = (target - d[size_t(a)]) / span;
                moved[size_t(k)] =
                    result[size_t(s + a)].origin * (1.0f - u) + result[size_t(s + a + 1)].origin * u;
                any = true;
            }
            if (!any)
                break;
            for (int w = s + 1; w < e; ++w)
                if (toMove[size_t(w - s)])
                    place(w, moved[size_t(w - s)], along(w - 1), along(w + 1));
        }
    }
    rays = std::move(result);
    return true;
}

std::vector<Point3D<float>> CurveBase::TraceSurfaceLine(int density, const RayList& samples, const RayList& semis,
                                                        int surfaceId, Scan* scan) const
{
    std::vector<Point3D<float>> line;
    if (semis.size() < 2 || density < 1 || samples.size() != semis.size())
        return line;
    const int n = int(semis.size());
    // Points of the section between consecutive semi-landmarks, as many as the drawn line's bound allows.
    const int between = Tessarin::Tools::Clamp(kMaximumCurvePoints / (n - 1) - 1, 0, kMostTracedBetween);
    const std::vector<std::pair<int, int>> spans = CurveSpans(density, n);
    ReaderLock scanLock(GetScanSurfaceLock(scan), "CurveBase::TraceSurfaceLine");
    line.push_back(semis.front().origin);
    for (size_t j = 0; j < spans.size(); ++j) {
        const auto [s, e] = spans[j];
        CurveSpanSection section(*scan, surfaceId, samples, spans, j);
        // The span is traced as it was laid.
        section.SetAlongRim(*scan, surfaceId, section.IsValid() && section.WasLaidAlongRim(samples, semis, s, e),
                            samples[size_t(s)], samples[size_t(e)]);
        for (int w = s; w < e; ++w) {
            const Ray3D<float>& from = semis[size_t(w)];
            const Ray3D<float>& to = semis[size_t(w + 1)];
            for (int k = 1; section.IsValid() && k <= between; ++k) {
                const float u = float(k) / float(between + 1);
                const Ray3D<float> query(from.origin * (1.0f - u) + to.origin * u, from.direction);
                Ray3D<float> on;
                if (section.Project(*scan, surfaceId, query, section.Along(from.origin), section.Along(to.origin), on))
                    line.push_back(on.origin);
            }
            line.push_back(to.origin);
        }
    }
    return line;
}

float CurveBase::ComputeLength() const
{
    ReaderLock lock(const_cast<RaySet*>(&m_semiLandmarks), "CurveBase::ComputeLength");
    float length = 0.0f;
    for (size_t i = 1; i < m_semiLandmarks.size(); ++i)
        length += Tessarin::Tools::Distance(m_semiLandmarks[i].origin, m_semiLandmarks[i - 1].origin);
    return length;
}

float CurveBase::GetMaxProjectionDistance() const
{
    float longest = 0.0f;
    bool placedEmpty = false;
    {
        ReaderLock lock(const_cast<RaySet*>(&m_userPlacedPoints), "CurveBase::GetMaxProjectionDistance 1");
        placedEmpty = m_userPlacedPoints.empty();
        if (!placedEmpty)
            longest = LongestCurveGap(m_userPlacedPoints);
    }
    if (placedEmpty) {
        ReaderLock lock(const_cast<RaySet*>(&m_controlPoints), "CurveBase::GetMaxProjectionDistance 2");
        longest = LongestCurveGap(m_controlPoints);
    }
    return longest * 0.5f;
}

void CurveBase::Flip()
{
    FlipSets();
}

void CurveBase::FlipSets()
{
    {
        WriterLock lock(&m_userPlacedPoints, "CurveBase::Flip");
        std::reverse(m_userPlacedPoints.begin(), m_userPlacedPoints.end());
    }
    {
        WriterLock lock(&m_controlPoints, "CurveBase::Flip");
        std::reverse(m_controlPoints.begin(), m_controlPoints.end());
    }
    {
        WriterLock lock(&m_semiLandmarks, "CurveBase::Flip");
        std::reverse(m_semiLandmarks.begin(), m_semiLandmarks.end());
    }
    {
        WriterLock lock(&m_curvePoints, "CurveBase::Flip");
        std::reverse(m_curvePoints.begin(), m_curvePoints.end());
    }
}

void CurveBase::RenderCurve(Tessarin::Workflow::SelectionContextSnapshot&,
                            const Tessarin::Tools::ColorRgba<float>& color, float width, uint16_t stipple)
{
    ReaderLock lock(&m_curvePoints, "CurveBase::RenderCurve");
    Tessarin::GL::DrawPolyline(m_curvePoints, color, std::max(0.1f, width), stipple);
}

void CurveBase::RenderSemiLandmarks(Tessarin::Workflow::SelectionContextSnapshot& selection, float size,
                                    const Tessarin::Tools::ColorRgba<float>& color,
                                    const Tessarin::Corlune::LandmarkRenderParams& params, int curveIdentifier)
{
    ReaderLock lock(&m_semiLandmarks, "CurveBase::RenderSemiLandmarks");
    const float h = size * kHalfSquareRoot * kHalfSquareRoot;
    const Tessarin::Tools::ColorRgba<float> marker = Color_OrbelleLandmarkManager::LandmarkNormal().Get();

    if (IsSelectedOption(selection, LandmarkDisplayItems::kShowSemiLandmarkLabels)) {
        Tessarin::Corlune::TextToken label = MakeLandmarkLabel(selection);
        Tessarin::GL::PushAttribGuard attributes(0xFFFFF);
        glLineWidth(1.0f);
        glColor4f(color.red, color.green, color.blue, color.alpha);
        int k = 1;
        for (const Ray3D<float>& semi : m_semiLandmarks) {
            label.text = Tessarin::Tools::FormatToString("C%i.%i", curveIdentifier, k++);
            AddSemiLandmarkLabel(params.GetRenderingCompanion(), label, semi, size * 2.0f);
        }
    }

    // The labels may be shown alone: the points' boxes and the line through them follow their own option.
    if (!IsSelectedOption(selection, LandmarkDisplayItems::kShowSemiLandmarkPoints))
        return;
    Tessarin::GL::PushAttribGuard attributes(0xFFFFF);
    glEnable(GL_LIGHTING);
    Tessarin::GL::SetMaterialColor(marker, 0.2f, 50.0f);
    for (const Ray3D<float>& semi : m_semiLandmarks)
        Tessarin::GL::DrawBoxAroundPoint(semi.origin, h, h, h, 1.0f);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glDisable(GL_LINE_STIPPLE);
    glEnable(GL_LINE_SMOOTH);
    glDepthRange(0.0, 0.99999);
    glLineWidth(1.0f);
    glColor4f(color.red, color.green, color.blue, color.alpha);
    glBegin(GL_LINE_STRIP);
    for (const Ray3D<float>& semi : m_semiLandmarks) {
        const Point3D<float> p = semi.origin + semi.direction * (h * 0.45f);
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
}

Tessarin::Tools::IReaderWriter* GetScanSurfaceLock(Scan* scan)
{
    return static_cast<Tessarin::Workflow::DataContext*>(static_cast<Tessarin::Medical::DicomScan*>(scan));
}

void EvaluateBezierSegment(Ray3D<float>& out, const RayList& controlPoints, float u, bool withDirection, int first,
                           int last)
{
    if (controlPoints.empty()) {
        out = Ray3D<float>();
        return;
    }
    if (controlPoints.size() == 1) {
        out = controlPoints.front();
        return;
    }
    const int size = int(controlPoints.size());
    first = Tessarin::Tools::Clamp(first, 0, size - 2);
    last = Tessarin::Tools::Clamp(last, first + 1, size - 1);
    if (last - first == 3) {
        EvaluateCubicSegment(out, &controlPoints[size_t(first)], u, withDirection);
        return;
    }
    // Worked on six floats per point (origin, then direction); segments of a spline or a patch's quadratics fit on
    // the stack, longer lists take the heap.
    const size_t count = size_t(last - first + 1);
    std::array<std::array<float, 6>, kSmallSegment> small;
    std::vector<std::array<float, 6>> large;
    std::array<float, 6>* work = small.data();
    if (count > kSmallSegment) {
        large.resize(count);
        work = large.data();
    }
    for (size_t k = 0; k < count; ++k) {
        const Ray3D<float>& c = controlPoints[size_t(first) + k];
        work[k] = {c.origin.x, c.origin.y, c.origin.z, c.direction.x, c.direction.y, c.direction.z};
    }
    const float v = 1.0f - u;
    // Without the direction flag the directions are left as they are until the last step.
    const size_t blended = withDirection ? 6 : 3;
    for (size_t k = count; k > 2; --k)
        for (size_t j = 0; j + 1 < k; ++j)
            for (size_t c = 0; c < blended; ++c)
                work[j][c] = v * work[j][c] + u * work[j + 1][c];
    out.origin = Point3D<float>(v * work[0][0] + u * work[1][0], v * work[0][1] + u * work[1][1],
                                v * work[0][2] + u * work[1][2]);
    out.direction = Vector3D<float>(v * work[0][3] + u * work[1][3], v * work[0][4] + u * work[1][4],
                                    v * work[0][5] + u * work[1][5]);
}
