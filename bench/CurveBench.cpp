// Semi-landmarks of a long curve: 60 landmarks round a sphere of 40,000 triangles at 20 steps per gap (1,181
// semi-landmarks), sampled from the piecewise spline, cast onto the surface and respaced by arc length; and
// the sampling alone, 1,000,000 points of the spline.
//
// Peers, the straightforward forms a user would write: the same samples from the textbook cubic Bernstein sum
// of each segment, cast once each (no respacing) with the Moller-Trumbore test against every triangle; the same
// million samples from the Bernstein sum.
#include "RatioReporter.h"

#include "Landmark/PiecewiseSpline.h"
#include "Scan/Scan.h"
#include "ToolsGL/TriangleMesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;
using Tessarin::Tools::Vector3D;

namespace {

// Builds a triangulated sphere and an open ring of landmarks on it, then times the library's
// spline and projection against plain loops over the same data. The sphere and the spline are
// function-local statics, made on first use and kept for later callers. The peers start from the
// spline's own control points and the scan's own mesh, which keeps both sides on the same curve
// and surface. The pairs are joined by name in main, where the ratios are reported.
constexpr float kRadius = 50.0f;
constexpr int kStacks = 100;
constexpr int kSlices = 200;
constexpr int kLandmarks = 60;
constexpr int kDensity = 20;
constexpr int kSamples = 1000000;

class BenchSpline : public PiecewiseSpline {
public:
    ~BenchSpline() = default;
    std::vector<Ray3D<float>> Controls() const
    {
        std::vector<Ray3D<float>> out;
        GetControlPoints(out);
        return out;
    }
};

class SphereScan : public Scan {
public:
    // With 100 stacks and 200 slices there are 20,000 quads. One triangle is left out of each of
    // the 200 quads at either pole, which leaves 39,600 triangles.
    SphereScan()
    {
        auto* mesh = new Tessarin::Tools::TriangleMesh();
        auto at = [](int i, int j) {
            const float theta = float(M_PI) * float(i) / float(kStacks);
            const float phi = 2.0f * float(M_PI) * float(j) / float(kSlices);
            return Point3D<float>(kRadius * std::sin(theta) * std::cos(phi),
                                  kRadius * std::sin(theta) * std::sin(phi), kRadius * std::cos(theta));
        };
        for (int i = 0; i < kStacks; ++i)
            for (int j = 0; j < kSlices; ++j) {
                const int a = mesh->AddVertex(at(i, j), true), b = mesh->AddVertex(at(i + 1, j), true),
                          c = mesh->AddVertex(at(i + 1, j + 1), true), d = mesh->AddVertex(at(i, j + 1), true);
                // In the first stack a and d are both the pole, so this triangle would have no
                // area; in the last stack the same holds for b and c in the other one. The corner
                // orders used make both normals point outwards.
                if (i != 0)
                    mesh->AddTriangle(a, b, d, false);
                if (i != kStacks - 1)
                    mesh->AddTriangle(b, c, d, false);
            }
        Surface surface(-1, 0);
        surface.meshes.push_back(mesh);
        AddSurface(surface);
        m_hasSurface = true;
    }
    ~SphereScan() override
    {
        // The surfaces hold raw pointers to a mesh made with new, so the release goes through the
        // entries of m_surfaces, bound by reference to act on them and not on copies.
        for (auto& [id, surface] : m_surfaces)
            surface.FreeMeshes();
    }
    Tessarin::Tools::TriangleMesh& Mesh() { return *m_surfaces.begin()->second.meshes.front(); }
};

SphereScan& Sphere()
{
    static SphereScan scan;
    return scan;
}

// A wavy ring of landmarks over the sphere, each on the surface with its normal.
std::vector<Ray3D<float>> RingLandmarks()
{
    std::vector<Ray3D<float>> rays;
    for (int k = 0; k < kLandmarks; ++k) {
        // The factor 0.95 keeps the ring open: the last landmark, k = 59, stands at 59 / 60 * 0.95
        // = 0.934 of a turn and does not meet the first.
        const float phi = 2.0f * float(M_PI) * float(k) / float(kLandmarks) * 0.95f;
        const float theta = float(M_PI) * (0.5f + 0.15f * std::sin(5.0f * phi));
        const Vector3D<float> n(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
        rays.emplace_back(Point3D<float>(n * kRadius), n);
    }
    return rays;
}

BenchSpline& Spline()
{
    static BenchSpline spline = [] {
        BenchSpline s;
        s.SetUserPlacedPoints(RingLandmarks(), 1.0f);
        return s;
    }();
    return spline;
}

// Evaluates the curve at t from 0 to 1, giving each segment an equal share of t whatever its
// length. The list holds 3 * segments + 1 points, since neighbouring segments share an end point,
// and must have at least four. The blended direction is not of unit length; the callers normalise
// it.
Ray3D<float> BernsteinSegment(const std::vector<Ray3D<float>>& c, float t)
{
    const int segments = int(c.size() - 1) / 3;
    // At t = 1 the product equals the segment count, one past the last segment. The clamp keeps e
    // on the last one, where u becomes 1 and only the final control point counts.
    const int e = std::min(int(t * float(segments)), segments - 1);
    const float u = t * float(segments) - float(e);
    const float v = 1.0f - u;
    const float b[4] = {v * v * v, 3 * v * v * u, 3 * v * u * u, u * u * u};
    Ray3D<float> out(Point3D<float>(0, 0, 0), Vector3D<float>(0, 0, 0));
    for (int i = 0; i < 4; ++i) {
        out.origin += c[size_t(3 * e + i)].origin * b[i];
        out.direction += c[size_t(3 * e + i)].direction * b[i];
    }
    return out;
}

// The corners of every triangle, three points each, in one flat list.
std::vector<Point3D<float>> FlatTriangles(Tessarin::Tools::TriangleMesh& mesh)
{
    std::vector<Point3D<float>> corners;
    for (int32_t t = 0; t < mesh.GetNumberOfTriangles(); ++t) {
        Tessarin::Tools::TriangleMesh::Triangle triangle;
        mesh.GetTriangle(t, triangle);
        for (int k = 0; k < 3; ++k) {
            Point3D<float> p;
            mesh.GetVertexPosition(triangle[k], p);
            corners.push_back(p);
        }
    }
    return corners;
}

// Moller-Trumbore against every triangle; the hit nearest to the origin along the whole line.
bool BruteForceCast(const std::vector<Point3D<float>>& corners, const Ray3D<float>& ray, Point3D<float>& hit)
{
    // When no triangle is met, hit is left untouched, so the caller has to supply its own fallback
    // point.
    bool any = false;
    float best = 0;
    for (size_t k = 0; k + 2 < corners.size(); k += 3) {
        const Point3D<float>& p0 = corners[k];
        const Point3D<float>& p1 = corners[k + 1];
        const Point3D<float>& p2 = corners[k + 2];
        const Point3D<float> e1 = p1 - p0, e2 = p2 - p0;
        const Point3D<float> p = Tessarin::Tools::Cross(Point3D<float>(ray.direction), e2);
        const float det = e1.Dot(p);
        // A determinant near zero means that the line runs parallel to the triangle or that the
        // triangle has hardly any area; dividing by it would make u, v and t useless.
        if (std::fabs(det) < 1e-12f)
            continue;
        const Point3D<float> s = ray.origin - p0;
        const float u = s.Dot(p) / det;
        if (u < 0 || u > 1)
            continue;
        const Point3D<float> q = Tessarin::Tools::Cross(s, e1);
        const float v = Point3D<float>(ray.direction).Dot(q) / det;
        if (v < 0 || u + v > 1)
            continue;
        const float t = e2.Dot(q) / det;
        // The sign of t is dropped in the comparison: with hits at t = 3 and t = -2 the one at -2
        // wins. On an exact tie the triangle found first stays. t is a distance only for a unit
        // direction.
        if (!any || std::fabs(t) < best) {
            any = true;
            best = std::fabs(t);
            hit = ray.origin + ray.direction * t;
        }
    }
    return any;
}

void BM_CurveSemiLandmarks(benchmark::State& state)
{
    SphereScan& scan = Sphere();
    BenchSpline& spline = Spline();
    for (auto _ : state) {
        spline.ComputeAndProjectSemiLandmarkPoints(kDensity, 0, &scan);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CurveSemiLandmarks)->Unit(benchmark::kMillisecond);

void BM_PeerBruteForceSemiLandmarks(benchmark::State& state)
{
    const std::vector<Point3D<float>> corners = FlatTriangles(Sphere().Mesh());
    const std::vector<Ray3D<float>> controls = Spline().Controls();
    // The + 1 counts the end of the curve: 20 * 59 + 1 = 1,181 samples. Against 39,600 triangles
    // that makes about 46.8 million tests per iteration.
    const int count = kDensity * (kLandmarks - 1) + 1;
    std::vector<Point3D<float>> out(static_cast<size_t>(count));
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            Ray3D<float> sample = BernsteinSegment(controls, float(i) / float(count - 1));
            sample.direction.Normalize();
            Point3D<float> hit;
            out[size_t(i)] = BruteForceCast(corners, sample, hit) ? hit : sample.origin;
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PeerBruteForceSemiLandmarks)->Unit(benchmark::kMillisecond);

class SamplingSpline : public PiecewiseSpline {
public:
    ~SamplingSpline() = default;
    void Sample(std::vector<Ray3D<float>>& out) { SampleCurve(kSamples, out, nullptr, 0); }
};

void BM_CurveSampling(benchmark::State& state)
{
    SamplingSpline spline;
    spline.SetUserPlacedPoints(RingLandmarks(), 1.0f);
    std::vector<Ray3D<float>> out;
    for (auto _ : state) {
        spline.Sample(out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_CurveSampling)->Unit(benchmark::kMillisecond);

void BM_PeerBernsteinSampling(benchmark::State& state)
{
    const std::vector<Ray3D<float>> controls = Spline().Controls();
    std::vector<Ray3D<float>> out(kSamples);
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) {
            out[size_t(i)] = BernsteinSegment(controls, float(i) / float(kSamples - 1));
            out[size_t(i)].direction.Normalize();
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PeerBernsteinSampling)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The benchmark names given here are those of the registered functions and have to change
    // together with them.
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"Curve semi-landmarks on a 40,000-triangle sphere / Bernstein samples cast against every triangle",
          "BM_CurveSemiLandmarks", "BM_PeerBruteForceSemiLandmarks"},
         {"Spline sampling, 1,000,000 points / textbook cubic Bernstein sum", "BM_CurveSampling",
          "BM_PeerBernsteinSampling"}});
}
