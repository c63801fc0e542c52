// The spatial indexes against the libraries a user would pick instead: the KD-tree over 200,000 random spheres
// (build against nanoflann over the same centres; 10,000 rays collecting every sphere hit against Embree 3's
// point spheres with a filter that keeps every hit) and the octree over a 1,000,000-triangle surface (build, and
// 10,000 rays whose candidates, narrowed by their own boxes, are tested exactly, against CGAL's AABB tree, and the
// build against Embree 3's scene commit over the same triangles; every ray's hits are checked against those of the
// whole cells' candidates). Goals: builds at most 2x the peer's time, rays at most 1.5x.
#include "RatioReporter.h"

#include "Tools/KDTreeForObjects.h"
#include "Tools/Octree.h"

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>
#include <nanoflann.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

using namespace Tessarin::Tools;

namespace {

// Times building and ray queries of a KD-tree over spheres and an octree over triangle boxes
// beside nanoflann, Embree and CGAL. One scene, made once from a fixed seed and then only read,
// feeds both sides, and positions in its arrays serve as the ids, which is how an octree candidate
// leads back to its triangle. The query benchmarks build their index before the timed loop and
// publish a hit count, so that two sides can be compared by result as well as by time. The main
// function pairs our runs with the peers' by benchmark name.
constexpr int kSpheres = 200000;
constexpr int kRays = 10000;
constexpr float kRadius = 0.004f;

struct Scene {
    std::vector<ObjectSphere> spheres;
    std::vector<Ray3D<float>> rays;
    // The surface: a closed sphere of 500 x 1000 quads, two triangles each.
    std::vector<std::array<Point3D<float>, 3>> triangles;

    Scene()
    {
        // One engine with a fixed seed feeds the spheres first and the rays after them, so
        // changing the number of spheres changes the rays too.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < kSpheres; ++i)
            spheres.push_back({i, Point3D<float>(unit(random), unit(random), unit(random)), kRadius});
        // Rays from outside the unit cube through a random point of it, so that the part of the line behind the
        // origin meets nothing.
        for (int i = 0; i < kRays; ++i) {
            const Point3D<float> target(unit(random), unit(random), unit(random));
            // a turns around the z axis and b runs from -pi/2 to pi/2, which gives a unit vector.
            // Three units from the cube's centre is well beyond its half diagonal of about 0.87,
            // so the origin lies outside the cube.
            const float a = unit(random) * 6.2831853f, b = (unit(random) - 0.5f) * 3.1415926f;
            const Point3D<float> from = Point3D<float>(0.5f, 0.5f, 0.5f) +
                                        Point3D<float>(std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b)) * 3.0f;
            // The direction is not normalised: the target lies at parameter 1. With a = b = 0 the
            // origin is (3.5, 0.5, 0.5), and a target at the cube's centre gives the direction
            // (-3, 0, 0).
            rays.emplace_back(from, target - from);
        }
        const int rings = 500, segments = 1000;
        // Ring 0 is the pole at z = 1 and ring 500 the opposite one; r = 250, s = 0 gives about
        // (1, 0.5, 0.5). The surface has radius 0.5 around the cube's centre, so the rays aimed
        // into the cube suit it as well.
        auto at = [&](int r, int s) {
            const float theta = 3.1415926f * float(r) / float(rings), phi = 6.2831853f * float(s) / float(segments);
            return Point3D<float>(0.5f + 0.5f * std::sin(theta) * std::cos(phi),
                                  0.5f + 0.5f * std::sin(theta) * std::sin(phi), 0.5f + 0.5f * std::cos(theta));
        };
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                // Both triangles share the diagonal from (r, s) to (r + 1, s + 1). They take the
                // indices 2 * (1000 * r + s) and the next one: r = 2, s = 3 gives 4006 and 4007.
                // On ring 0 the second triangle has two corners at the pole and therefore no area.
                triangles.push_back({at(r, s), at(r + 1, s), at(r + 1, s + 1)});
                triangles.push_back({at(r, s), at(r + 1, s + 1), at(r, s + 1)});
            }
    }
};

// Built on the first call and kept until the program ends, so references and pointers into its
// arrays stay valid for the adapters and the peers' structures.
const Scene& TheScene()
{
    static const Scene scene;
    return scene;
}

// Hands the KD-tree a copy of the scene's spheres; when Build asks for them, that copy is part of
// the measured build.
class SphereSource : public KDTreeForObjects::Adapter {
public:
    bool GetObjectsSpheres(std::vector<ObjectSphere>& out) override
    {
        out = TheScene().spheres;
        return true;
    }
};

// Gives the octree one tight axis-aligned box per triangle. The boxes are computed anew at each
// request, so their cost falls within a build that asks for them.
class TriangleSource : public Octree::Adapter {
public:
    bool GetObjectsBoxes(std::vector<ObjectBox>& out) override
    {
        const auto& triangles = TheScene().triangles;
        out.resize(triangles.size());
        for (size_t i = 0; i < triangles.size(); ++i) {
            const auto& t = triangles[i];
            // The id must stay the triangle's index, because the ray benchmarks use the returned
            // candidates directly as subscripts into the scene's triangles.
            out[i].id = static_cast<int32_t>(i);
            out[i].min.Set(std::min({t[0].x, t[1].x, t[2].x}), std::min({t[0].y, t[1].y, t[2].y}),
                           std::min({t[0].z, t[1].z, t[2].z}));
            out[i].max.Set(std::max({t[0].x, t[1].x, t[2].x}), std::max({t[0].y, t[1].y, t[2].y}),
                           std::max({t[0].z, t[1].z, t[2].z}));
        }
        return true;
    }
};

// Moller and Trumbore's test on the whole line of the ray.
bool LineMeetsTriangle(const Ray3D<float>& ray, const std::array<Point3D<float>, 3>& t)
{
    // The hit is expressed as t[0] + u * e1 + v * e2. The distance along the ray is never
    // computed, so a crossing behind the origin would count too; the scene's rays have none there.
    const Point3D<float> e1 = t[1] - t[0], e2 = t[2] - t[0];
    const Point3D<float> p = Point3D<float>::Cross(ray.direction, e2);
    const float det = e1.Dot(p);
    // A determinant near zero means that the line runs parallel to the triangle or that the
    // triangle has no area, as at the pole of ring 0, where e2 is zero. For scale, a triangle near
    // the equator met head-on gives about 3e-5: twice its area, 1e-5, times a direction some 3
    // long.
    if (std::fabs(det) < 1e-12f)
        return false;
    const Point3D<float> s = ray.origin - t[0];
    // Dividing by the signed determinant lets triangles count whichever side faces the ray. Edges
    // are included, so a line through an edge shared by two triangles may count for both.
    const float u = s.Dot(p) / det;
    if (u < 0 || u > 1)
        return false;
    const float v = ray.direction.Dot(Point3D<float>::Cross(s, e1)) / det;
    return v >= 0 && u + v <= 1;
}

void BM_KDTreeBuild(benchmark::State& state)
{
    SphereSource source;
    for (auto _ : state) {
        // The tree lives inside the loop, so its construction and destruction are timed along with
        // the build.
        KDTreeForObjects tree;
        benchmark::DoNotOptimize(tree.Build(&source, nullptr));
    }
}

// The view through which nanoflann reads the sphere centres in place, without a copy; radii play
// no part. It does not own the vector, which must outlive the tree.
struct Cloud {
    const std::vector<ObjectSphere>* spheres;
    size_t kdtree_get_point_count() const { return spheres->size(); }
    float kdtree_get_pt(size_t i, size_t d) const
    {
        const Point3D<float>& c = (*spheres)[i].center;
        return d == 0 ? c.x : (d == 1 ? c.y : c.z);
    }
    template <class Box>
    bool kdtree_get_bbox(Box&) const
    {
        // Returning false tells nanoflann to work out the bounding box from the points itself.
        return false;
    }
};
using NanoTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, Cloud>, Cloud, 3>;

void BM_PeerNanoflannBuild(benchmark::State& state)
{
    Cloud cloud{&TheScene().spheres};
    for (auto _ : state) {
        // The 3 is the number of dimensions and the 10 the largest number of points in a leaf.
        NanoTree tree(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        benchmark::DoNotOptimize(&tree);
    }
}

void BM_KDTreeRays(benchmark::State& state)
{
    SphereSource source;
    KDTreeForObjects tree;
    tree.Build(&source, nullptr);
    std::vector<int> ids;
    size_t hits = 0;
    for (auto _ : state) {
        // Reset on every pass, so the published counter is the total of one pass over the rays
        // however many iterations run.
        hits = 0;
        for (const Ray3D<float>& ray : TheScene().rays) {
            // The same vector serves every ray, and the sum relies on IntersectRay replacing what
            // the previous ray left in it.
            tree.IntersectRay(ray, ids);
            hits += ids.size();
        }
    }
    state.counters["hits"] = double(hits);
}

// Carries the list of hits through Embree to the filter. The Embree context must remain the first
// member: the filter receives a pointer to it and casts that back to the whole struct.
struct CollectingContext {
    RTCIntersectContext context;
    std::vector<unsigned>* hits;
};

// Records a hit and then rejects it. Since a rejected hit does not shorten the ray, Embree goes on
// to the spheres behind it instead of stopping at the nearest.
void KeepEveryHit(const RTCFilterFunctionNArguments* args)
{
    auto* collecting = reinterpret_cast<const CollectingContext*>(args->context);
    for (unsigned i = 0; i < args->N; ++i) {
        // Entries already marked 0 are inactive and hold no hit to record.
        if (args->valid[i] == 0)
            continue;
        collecting->hits->push_back(RTCHitN_primID(args->hit, args->N, i));
        args->valid[i] = 0;
    }
}

void BM_PeerEmbreeRays(benchmark::State& state)
{
    // One thread for the device; the scene's commit happens before the timed loop, so only the
    // queries are measured.
    RTCDevice device = rtcNewDevice("threads=1");
    RTCScene scene = rtcNewScene(device);
    RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_SPHERE_POINT);
    const auto& spheres = TheScene().spheres;
    auto* points = static_cast<float*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT4,
                                                               4 * sizeof(float), spheres.size()));
    for (size_t i = 0; i < spheres.size(); ++i) {
        // Each record is x, y, z and radius, in the scene's order, so that Embree's primitive
        // number equals the sphere's index.
        points[4 * i] = spheres[i].center.x;
        points[4 * i + 1] = spheres[i].center.y;
        points[4 * i + 2] = spheres[i].center.z;
        points[4 * i + 3] = spheres[i].radius;
    }
    // The filter is set before the commit that makes the geometry's settings take effect.
    rtcSetGeometryIntersectFilterFunction(geometry, KeepEveryHit);
    rtcCommitGeometry(geometry);
    rtcAttachGeometry(scene, geometry);
    // The scene holds its own reference once the geometry is attached, so ours can be dropped
    // here.
    rtcReleaseGeometry(geometry);
    rtcCommitScene(scene);
    std::vector<unsigned> found;
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Ray3D<float>& ray : TheScene().rays) {
            found.clear();
            CollectingContext collecting;
            rtcInitIntersectContext(&collecting.context);
            collecting.hits = &found;
            RTCRayHit rayHit{};
            rayHit.ray.org_x = ray.origin.x;
            rayHit.ray.org_y = ray.origin.y;
            rayHit.ray.org_z = ray.origin.z;
            rayHit.ray.dir_x = ray.direction.x;
            rayHit.ray.dir_y = ray.direction.y;
            rayHit.ray.dir_z = ray.direction.z;
            rayHit.ray.tnear = 0.0f;
            rayHit.ray.tfar = INFINITY;
            // The zeroed struct would leave a mask of 0, which meets no geometry where Embree is
            // built with ray masks.
            rayHit.ray.mask = ~0u;
            rayHit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
            // With every hit rejected, rayHit itself reports none; the result is what the filter
            // put into found.
            rtcIntersect1(scene, &collecting.context, &rayHit);
            // Embree may pass the same sphere to the filter more than once, so each is counted
            // once per ray: 7, 3, 7 sorts to 3, 7, 7 and counts as 2.
            std::sort(found.begin(), found.end());
            hits += size_t(std::unique(found.begin(), found.end()) - found.begin());
        }
    }
    state.counters["hits"] = double(hits);
    rtcReleaseScene(scene);
    rtcReleaseDevice(device);
}

void BM_OctreeBuild(benchmark::State& state)
{
    TriangleSource source;
    for (auto _ : state) {
        Octree tree;
        tree.Build(&source, nullptr);
        benchmark::DoNotOptimize(tree.GetGridSize());
    }
}

// Embree 3's build of its bounding-volume hierarchy over the same triangles on every processor: the geometry's
// and the scene's commit, timed from the buffers filled (each corner its own vertex, as the records hold them).
void BM_PeerEmbreeCommit(benchmark::State& state)
{
    RTCDevice device = rtcNewDevice(nullptr);
    const auto& triangles = TheScene().triangles;
    for (auto _ : state) {
        RTCScene scene = rtcNewScene(device);
        RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* corners = static_cast<float*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 3 * triangles.size()));
        auto* indices = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), triangles.size()));
        for (size_t t = 0; t < triangles.size(); ++t)
            for (int k = 0; k < 3; ++k) {
                corners[9 * t + 3 * size_t(k)] = triangles[t][size_t(k)].x;
                corners[9 * t + 3 * size_t(k) + 1] = triangles[t][size_t(k)].y;
                corners[9 * t + 3 * size_t(k) + 2] = triangles[t][size_t(k)].z;
                // Corner k of triangle t is vertex 3 * t + k: corner 1 of triangle 2 is vertex 7,
                // whose y sits at float 9 * 2 + 3 * 1 + 1 = 22.
                indices[3 * t + size_t(k)] = unsigned(3 * t + size_t(k));
            }
        const auto start = std::chrono::steady_clock::now();
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(scene, geometry);
        rtcReleaseGeometry(geometry);
        rtcCommitScene(scene);
        // The clock is read before the scene is released, so neither the filling of the buffers
        // nor the teardown counts.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        rtcReleaseScene(scene);
    }
    rtcReleaseDevice(device);
}

using Kernel = CGAL::Simple_cartesian<double>;
using CgalTriangles = std::vector<Kernel::Triangle_3>;
using CgalTree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, CGAL::AABB_triangle_primitive<Kernel, CgalTriangles::const_iterator>>>;

// The triangles converted once to CGAL's type. Float to double is exact, so both sides see the
// same corners. The primitives hold iterators into this vector, which must therefore neither
// change nor go away while a tree uses it.
const CgalTriangles& TheCgalTriangles()
{
    static const CgalTriangles triangles = [] {
        CgalTriangles out;
        for (const auto& t : TheScene().triangles)
            out.emplace_back(Kernel::Point_3(t[0].x, t[0].y, t[0].z), Kernel::Point_3(t[1].x, t[1].y, t[1].z),
                             Kernel::Point_3(t[2].x, t[2].y, t[2].z));
        return out;
    }();
    return triangles;
}

void BM_PeerCgalBuild(benchmark::State& state)
{
    const CgalTriangles& triangles = TheCgalTriangles();
    for (auto _ : state) {
        CgalTree tree(triangles.begin(), triangles.end());
        // CGAL otherwise puts the build off until the first query, which would leave it out of the
        // measurement.
        tree.build();
        benchmark::DoNotOptimize(tree.size());
    }
}

// The triangles of the candidates that the ray's line meets, in candidate order.
std::vector<int> ExactHits(const Ray3D<float>& ray, const std::vector<int>& candidates)
{
    std::vector<int> hits;
    for (int c : candidates)
        if (LineMeetsTriangle(ray, TheScene().triangles[size_t(c)]))
            hits.push_back(c);
    return hits;
}

void BM_OctreeRays(benchmark::State& state)
{
    TriangleSource source;
    Octree tree;
    tree.Build(&source, nullptr);
    std::vector<int> candidates;
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Ray3D<float>& ray : TheScene().rays) {
            tree.IntersectRayObjects(ray, candidates);
            // The exact test is timed with the query, since CGAL's call also returns tested
            // triangles rather than candidates. Each true adds 1.
            for (int c : candidates)
                hits += LineMeetsTriangle(ray, TheScene().triangles[c]);
        }
    }
    state.counters["hits"] = double(hits);
    // Untimed: every ray's hits are those of the whole cells' candidates.
    size_t differing = 0;
    std::vector<int> all;
    for (const Ray3D<float>& ray : TheScene().rays) {
        tree.IntersectRay(ray, all);
        tree.IntersectRayObjects(ray, candidates);
        // The vectors are compared in order, so the same hits listed in a different order would
        // also count as a difference. Zero means that narrowing by boxes lost no hit on any ray.
        differing += ExactHits(ray, all) != ExactHits(ray, candidates);
    }
    state.counters["rays_with_other_hits"] = double(differing);
}

void BM_PeerCgalRays(benchmark::State& state)
{
    const CgalTriangles& triangles = TheCgalTriangles();
    CgalTree tree(triangles.begin(), triangles.end());
    tree.build();
    tree.accelerate_distance_queries();
    std::vector<CgalTree::Primitive_id> found;
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Ray3D<float>& ray : TheScene().rays) {
            found.clear();
            const Kernel::Point_3 from(ray.origin.x, ray.origin.y, ray.origin.z);
            const Kernel::Vector_3 along(ray.direction.x, ray.direction.y, ray.direction.z);
            // This is a half line where our test takes the whole line; the two agree because
            // nothing lies behind the origins.
            tree.all_intersected_primitives(Kernel::Ray_3(from, along), std::back_inserter(found));
            hits += found.size();
        }
    }
    state.counters["hits"] = double(hits);
}

}  // namespace

// A fixed iteration count becomes part of the run's name, as in BM_KDTreeBuild/iterations:3, and
// manual time adds its own suffix. Changing either here means changing the names given in main.
BENCHMARK(BM_KDTreeBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeerNanoflannBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KDTreeRays)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeerEmbreeRays)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OctreeBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeerCgalBuild)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeerEmbreeCommit)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_OctreeRays)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeerCgalRays)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // The spheres, rays and triangles are made before anything is timed: each side only reads them.
    TheScene();
    // Each row names our run first and the peer's second. The octree build appears twice, once
    // against each of its two peers.
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"KD-tree build, 200,000 spheres", "BM_KDTreeBuild/iterations:3", "BM_PeerNanoflannBuild/iterations:3",
          "nanoflann", "2x"},
         {"KD-tree 10,000 rays collecting every hit", "BM_KDTreeRays/iterations:1", "BM_PeerEmbreeRays/iterations:1",
          "Embree 3 point spheres", "at most 1.5x"},
         {"Octree build, 1,000,000 triangles", "BM_OctreeBuild/iterations:3", "BM_PeerCgalBuild/iterations:1",
          "CGAL AABB_tree", "2x"},
         {"Octree build against a BVH's, 1,000,000 triangles", "BM_OctreeBuild/iterations:3",
          "BM_PeerEmbreeCommit/iterations:3/manual_time", "Embree 3 scene commit", "at most 2x"},
         {"Octree 10,000 rays, candidates tested exactly", "BM_OctreeRays/iterations:1",
          "BM_PeerCgalRays/iterations:1", "CGAL all_intersected_primitives", "at most 1.5x"}});
}
