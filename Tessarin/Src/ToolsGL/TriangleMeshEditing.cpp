// The triangle mesh's editing and analysis: component extraction, cutting, smoothing, shortest paths, colouring
// by propagation, re-orientation and the geometric measures.

#include "Tools/Geometry.h"
#include "Tools/NullProgressManager.h"
#include "Tools/Tolerance.h"
#include "ToolsGL/TriangleMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <queue>

namespace Tessarin::Tools {

namespace {

// Single-precision tolerance shared by the cut, which uses it to decide whether a vertex lies on
// the plane, and the cotangent weights, which use it to skip a vanishing tangent.
constexpr float kEditingScale = Math::ToleranceScale<float>();
// How often one vertex may enter the queue in one sweep of the colour propagation.
constexpr int kQueuedPerSweep = 4;
// Together with the queue limit this caps a vertex at 4 * 5 = 20 visits in one pass of the
// propagation.
constexpr int kPropagationSweeps = 5;

// Turns an optional progress pointer into a reference, so the methods below can report without
// testing for null at each step.
ProgressManager& EditingManager(ProgressManager* progress)
{
    return progress ? *progress : NullProgressManager::GetInstance();
}

// Double-precision position used while smoothing, so that rounding to float happens once at the
// end and not in every pass.
struct Point3Dd {
    double x = 0;
    double y = 0;
    double z = 0;
};

// The first factor of each product is widened, so the squares are formed in double: a component of
// 1e-30 squares to 1e-60, which a float would flush to zero.
double Length(const Vector3D<float>& v)
{
    return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
}

}  // namespace

// List i fills meshes[i]; a null target, or this mesh itself, is skipped. The result is false when
// the two sizes differ or both are empty, and it does not tell whether a target was skipped.
bool TriangleMesh::ExtractComponents(const std::vector<std::vector<int>>& triangleLists,
                                     std::vector<TriangleMesh*>& meshes, ProgressManager* progress)
{
    if (triangleLists.size() != meshes.size())
        return false;
    ProgressManager& manager = EditingManager(progress);
    manager.Reset(static_cast<int32_t>(triangleLists.size()));
    for (size_t i = 0; i < triangleLists.size(); ++i) {
        manager.Increment();
        TriangleMesh* target = meshes[i];
        if (target == nullptr || target == this)
            continue;
        const std::vector<int>& list = triangleLists[i];
        const int64_t listLength = static_cast<int64_t>(list.size());
        // A triangle brings in at most three new vertices, and a component cannot use more than
        // the mesh has: 10 triangles out of a mesh of 1000 vertices reserve min(1000, 30) = 30.
        // The length is held in 64 bits so that tripling it cannot overflow.
        target->Reserve(static_cast<int32_t>(std::min<int64_t>(GetNumberOfVertices(), 3 * listLength)),
                        static_cast<int32_t>(std::min<int64_t>(listLength, INT32_MAX)));
        // Maps a vertex index of this mesh to its index in the target, with -1 for not copied yet.
        // It starts afresh for each list, so a vertex used by two components is copied into both,
        // but only once into each.
        std::vector<int32_t> map(vertices.size(), -1);
        for (int t : list) {
            if (!IsTriangle(t))
                continue;
            int32_t mapped[3];
            for (int k = 0; k < 3; ++k) {
                const int32_t c = triangles[size_t(t)][k];
                // A bad corner is handed to AddTriangle as -1; the triangle is not dropped here.
                if (!IsVertex(c)) {
                    mapped[k] = -1;
                    continue;
                }
                if (map[size_t(c)] == -1)
                    map[size_t(c)] = target->AddVertex(vertices[size_t(c)].position, false);
                mapped[k] = map[size_t(c)];
                // AddVertex was given the position alone, so the whole vertex record is copied
                // over it here. A negative index means nothing was added and must not be used as a
                // subscript.
                if (mapped[k] >= 0)
                    target->vertices[size_t(mapped[k])] = vertices[size_t(c)];
            }
            target->AddTriangle(mapped[0], mapped[1], mapped[2], true);
        }
        target->SetFlags(kBuffers);
        target->PerformWork(kAllWork, manager.GetSubProgressManager());
    }
    manager.Increment();
    return !meshes.empty();
}

bool TriangleMesh::ExtractComponents(const std::vector<std::vector<int>>& triangleLists,
                                     std::vector<TriangleMesh>& meshes, ProgressManager* progress)
{
    // The resize has to come before the pointers are taken, because growing the vector may move
    // its elements and leave earlier pointers dangling.
    if (meshes.size() != triangleLists.size())
        meshes.resize(triangleLists.size(), TriangleMesh());
    std::vector<TriangleMesh*> pointers;
    for (TriangleMesh& mesh : meshes)
        pointers.push_back(&mesh);
    return ExtractComponents(triangleLists, pointers, progress);
}

// Tells whether a triangle touches the slab around the cutting plane or straddles the plane.
// Corners are used as subscripts unchecked, so the caller must have validated them.
bool TriangleMesh::IsCutCandidate(const Triangle& t, const std::vector<int8_t>& side,
                                  const std::vector<char>& near) const
{
    if (near[size_t(t[0])] || near[size_t(t[1])] || near[size_t(t[2])])
        return true;
    // Sides 1, 1, -1 straddle the plane and qualify, while 1, 1, 1 do not. Zero is tested on its
    // own because three corners on the plane would otherwise compare as equal and be passed over.
    const int8_t s = side[size_t(t[0])];
    return s == 0 || side[size_t(t[1])] != s || side[size_t(t[2])] != s;
}

// Removes the triangles that meet the plane through the ray's origin, perpendicular to its
// direction, and have a corner within the radius of that origin; what is left is split into
// components. On a false return, out has not been touched: the direction was unusable, nothing was
// removed, the allocation failed or the progress manager asked to stop.
bool TriangleMesh::CutAndExtractComponents(const Ray3D<float>& axis, float radius, float halfWidth,
                                           std::vector<TriangleMesh>& out, ProgressManager* progress)
{
    const float r = std::fabs(radius);
    const float w = std::fabs(halfWidth);
    const Point3D<float>& o = axis.origin;
    const Vector3D<float>& d = axis.direction;
    const float dd = d.x * d.x + d.y * d.y + d.z * d.z;
    // Written as a negated comparison so that a NaN is rejected along with a zero direction; dd is
    // a divisor below.
    if (!(dd > 0) || !std::isfinite(dd))
        return false;
    const float dLength = std::sqrt(dd);
    ProgressManager& manager = EditingManager(progress);
    manager.Reset(5);

    bool go = manager.SetStatusText("Evaluating vertices");
    std::vector<int8_t> side(vertices.size(), 0);
    std::vector<char> near(vertices.size(), 0);
    for (size_t v = 0; v < vertices.size(); ++v) {
        const Point3D<float> q = vertices[v].position - o;
        // The parameter t counts in lengths of d, which need not be a unit vector. With d = (0, 0,
        // 2) and q = (0, 0, 3), t is 6 / 4 = 1.5, and multiplying by the length 2 gives the true
        // distance 3 that is compared with the half width.
        const float t = (q.x * d.x + q.y * d.y + q.z * d.z) / dd;
        side[v] = Math::IsZero(t, kEditingScale) ? 0 : (t > 0 ? 1 : -1);
        near[v] = std::fabs(t) * dLength <= w;
    }
    if (!go)
        return false;

    go = manager.SetStatusText("Finding triangles to remove");
    std::vector<char> removed(triangles.size(), 0);
    size_t removedCount = 0;
    for (size_t t = 0; t < triangles.size(); ++t) {
        const Triangle& tri = triangles[t];
        // The validity tests must stay in front, since IsCutCandidate indexes with the corners. A
        // triangle with a bad corner is never removed by the cut.
        if (!IsVertex(tri[0]) || !IsVertex(tri[1]) || !IsVertex(tri[2]) || !IsCutCandidate(tri, side, near))
            continue;
        // One corner inside the ball around the origin is enough; the distance is measured to the
        // origin, not to the axis.
        for (int k = 0; k < 3 && !removed[t]; ++k)
            removed[t] = Distance(vertices[size_t(tri[k])].position, o) <= r;
        removedCount += removed[t] ? 1 : 0;
    }
    if (!go)
        return false;

    go = manager.SetStatusText("Removing triangles");
    if (removedCount == 0)
        return false;
    TriangleMesh working;
    if (!working.Allocate(GetNumberOfVertices(), GetNumberOfTriangles() - static_cast<int32_t>(removedCount)))
        return false;
    // All vertices are copied, even those that lose their triangles, so the corner indices of the
    // kept triangles stay valid without renumbering. The extraction later takes over only the
    // vertices its triangles use.
    std::copy(vertices.begin(), vertices.end(), working.vertices.begin());
    int32_t next = 0;
    for (size_t t = 0; t < triangles.size(); ++t)
        if (!removed[t])
            working.SetTriangle(next++, triangles[t]);
    if (!go)
        return false;

    go = manager.SetStatusText("Identifying component parts");
    std::vector<std::vector<int>> lists;
    working.GetComponentTriangles(lists, 5);
    if (!go)
        return false;

    manager.SetStatusText("Extracting component parts");
    working.ExtractComponents(lists, out, manager.GetSubProgressManager());
    manager.SetStatusText("Done.");
    manager.Increment();
    return true;
}

// Every iteration runs two passes over the vertices, one away from the mean of the neighbours and
// one towards it, which flattens small bumps while broad shapes shrink little. Positions are
// written back even when the progress manager ends the loop early.
void TriangleMesh::Smooth(float factor, int iterations, ProgressManager* progress)
{
    // A factor of 0.4 gives a step of 0.3, a factor of 1 is held at 0.5, and a negative one
    // becomes 0, which leaves the mesh as it is.
    const double lambda = std::clamp(0.75 * double(factor), 0.0, 0.5);
    if (Math::IsZero(lambda, Math::ToleranceScale<double>()))
        return;
    const size_t count = vertices.size();
    std::vector<Point3Dd> p(count);
    for (size_t v = 0; v < count; ++v)
        p[v] = {vertices[v].position.x, vertices[v].position.y, vertices[v].position.z};
    const int n = std::max(0, iterations);
    ProgressManager& manager = EditingManager(progress);
    manager.Reset(n);
    // Smoothing moves vertices but never changes the connectivity, so the neighbours are gathered
    // once for all iterations.
    std::vector<std::vector<int>> neighbours(count);
    for (size_t v = 0; v < count; ++v) {
        std::set<int> found;
        GetNeighbourVertices(static_cast<int32_t>(v), found);
        neighbours[v].assign(found.begin(), found.end());
    }
    // Each pass reads only the copy, so the order of the vertices does not matter.
    auto pass = [&](const std::vector<Point3Dd>& q, double sign) {
        for (size_t v = 0; v < count; ++v) {
            // An isolated vertex has no mean to move to and would divide by zero; it keeps its
            // place.
            if (neighbours[v].empty())
                continue;
            Point3Dd mean;
            for (int u : neighbours[v]) {
                mean.x += q[size_t(u)].x;
                mean.y += q[size_t(u)].y;
                mean.z += q[size_t(u)].z;
            }
            const double k = double(neighbours[v].size());
            // A negative sign pushes the vertex away from the mean, a positive one pulls it in.
            // Take two linked vertices at 1 and -1 with lambda 0.25: the first pass gives 1.5 and
            // -1.5, the second 0.75 and -0.75.
            p[v].x += sign * lambda * (mean.x / k - p[v].x);
            p[v].y += sign * lambda * (mean.y / k - p[v].y);
            p[v].z += sign * lambda * (mean.z / k - p[v].z);
        }
    };
    std::vector<Point3Dd> q;
    for (int i = 0; i < n; ++i) {
        const bool go = manager.Increment();
        ProgressManager& sub = *manager.GetSubProgressManager();
        sub.Reset(4);
        sub.SetStatusText("Copying vertices");
        q = p;
        sub.SetStatusText("Applying positive Laplacian filter");
        pass(q, -1.0);
        sub.SetStatusText("Updating vertices");
        // The second pass must start from the result of the first, so the copy is refreshed in
        // between.
        q = p;
        sub.SetStatusText("Applying negative Laplacian filter");
        pass(q, 1.0);
        sub.SetStatusText("Done.");
        sub.Increment();
        // Tested only after both passes, because stopping between them would leave the mesh with
        // the outward step alone.
        if (!go)
            break;
    }
    for (size_t v = 0; v < count; ++v)
        vertices[v].position.Set(float(p[v].x), float(p[v].y), float(p[v].z));
    manager.Increment();
    vertexTriangles.MarkAllNormals(true);
    SetFlags(kNormals | kOctree | kBoundingBox | kBuffers);
}

// Dijkstra's search along the triangle edges, weighted by their length. The path includes both
// ends; for equal ends it is that one vertex with length 0. On failure the path is empty and the
// length 0.
bool TriangleMesh::FindShortestPath(int from, int to, std::vector<int>& path, float& length)
{
    // The lists are built under the mesh's lock, like every other rebuild of derived data.
    PerformWork(kVertexTriangles, nullptr);
    path.clear();
    length = 0;
    if (!IsVertex(from) || !IsVertex(to))
        return false;
    if (from == to) {
        path.push_back(from);
        return true;
    }
    // Best known way to a vertex: the vertex before it and the distance so far, where 1e20 stands
    // for not reached.
    struct Record {
        int32_t previous = -1;
        float distance = 1e20f;
    };
    std::vector<Record> records(vertices.size());
    std::vector<char> visited(vertices.size(), 0);
    // A priority queue keeps its largest element on top, so the comparison is reversed to bring
    // out the smallest. The entries hold vertex indices here, despite the name of their type.
    auto later = [](const TriangleLightweight& a, const TriangleLightweight& b) { return b < a; };
    std::priority_queue<TriangleLightweight, std::vector<TriangleLightweight>, decltype(later)> queue(later);
    records[size_t(from)] = {from, 0};
    queue.push({from, 0});
    // The search ends when the target leaves the queue: only then is its distance the shortest.
    bool reached = false;
    while (!queue.empty() && !reached) {
        const int32_t v = queue.top().index;
        queue.pop();
        // Entries are not updated in place; a vertex is pushed again when its distance drops. If
        // it was queued at 5 and then at 3, the 3 comes out first and the 5 is discarded here.
        if (visited[size_t(v)])
            continue;
        visited[size_t(v)] = 1;
        if (v == to) {
            reached = true;
            break;
        }
        const float current = records[size_t(v)].distance;
        if (!HasRecord(v))
            continue;
        for (int32_t t : vertexTriangles.Of(size_t(v))) {
            for (int32_t u : triangles[size_t(t)].corner) {
                if (u == v || !IsVertex(u) || visited[size_t(u)])
                    continue;
                const float nd = current + Distance(vertices[size_t(u)].position, vertices[size_t(v)].position);
                if (nd < records[size_t(u)].distance) {
                    records[size_t(u)] = {v, nd};
                    queue.push({u, nd});
                }
            }
        }
    }
    if (!reached)
        return false;
    std::vector<int> walk;
    for (int32_t v = to; v != from; v = records[size_t(v)].previous) {
        // Every vertex on the way back must have been settled by the search, and the length limit
        // keeps a broken chain from looping forever.
        if (!IsVertex(v) || !visited[size_t(v)] || walk.size() > vertices.size())
            return false;
        walk.push_back(v);
    }
    walk.push_back(from);
    std::reverse(walk.begin(), walk.end());
    path = std::move(walk);
    length = records[size_t(to)].distance;
    return true;
}

// Spreads a vector from a random vertex across the mesh, twice with separate seeds, and shows the
// lengths that arrive as red for the first pass and blue for the second. The outcome depends on
// the state of std::rand.
bool TriangleMesh::ColorByRandomPropagation(int, int)
{
    const size_t count = vertices.size();
    if (count == 0)
        return true;
    std::vector<int> neighbourList;
    std::vector<std::vector<int>> neighbours(count);
    for (size_t v = 0; v < count; ++v) {
        int found = 0;
        GetNeighbourVertices(static_cast<int32_t>(v), neighbourList, found);
        // Only the first found entries of the list are taken, as the call reports its count
        // separately.
        neighbours[v].assign(neighbourList.begin(), neighbourList.begin() + found);
    }
    std::vector<double> magnitude[2];
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<int> label(count, -1);
        std::vector<Vector3D<float>> field(count, Vector3D<float>(0, 0, 0));
        std::vector<int> counter(count, 0);
        const size_t seed = (size_t(unsigned(std::rand())) * size_t(unsigned(std::rand()))) % count;
        label[seed] = 0;
        field[seed] = Vector3D<float>(pass == 0 ? 1.0f : -1.0f, 0, 0);
        int nextLabel = 1;
        std::vector<int> queued(count, 0);
        for (int sweep = 0; sweep < kPropagationSweeps; ++sweep) {
            std::fill(queued.begin(), queued.end(), 0);
            std::deque<int> queue;
            // Bounds the work of a sweep: a vertex enters the queue a fixed number of times at most.
            auto push = [&](int u) {
                if (queued[size_t(u)] < kQueuedPerSweep) {
                    ++queued[size_t(u)];
                    queue.push_back(u);
                }
            };
            for (int u : neighbours[seed])
                push(u);
            while (!queue.empty()) {
                const int v = queue.front();
                queue.pop_front();
                // Labels record the order of visits and are given in the first sweep only, a
                // repeated visit raising the label again. A fresh label is higher than all others,
                // so two neighbours would push each other without end if the queue limit did not
                // stop them.
                if (sweep == 0)
                    label[size_t(v)] = nextLabel++;
                const Point3D<float>& pv = vertices[size_t(v)].position;
                for (int u : neighbours[size_t(v)]) {
                    // A neighbour not yet visited has no vector to pass on.
                    if (label[size_t(u)] < 0)
                        continue;
                    const Vector3D<float> edge = vertices[size_t(u)].position - pv;
                    const float ee = edge.x * edge.x + edge.y * edge.y + edge.z * edge.z;
                    if (ee > 0) {
                        const Vector3D<float>& f = field[size_t(u)];
                        // Adds the neighbour's vector projected onto the edge: (1, 0, 0) along the
                        // edge (1, 1, 0) contributes (0.5, 0.5, 0). The test on ee keeps
                        // coincident vertices from dividing by zero.
                        field[size_t(v)] += edge * ((f.x * edge.x + f.y * edge.y + f.z * edge.z) / ee);
                    }
                    ++counter[size_t(v)];
                }
                if (counter[size_t(v)] > 1)
                    field[size_t(v)] /= float(counter[size_t(v)]);
                if (Length(field[size_t(v)]) < 1e-8)
                    continue;
                // In the first sweep this reaches unvisited neighbours, whose label is -1. Later
                // the labels are fixed, so the work runs from higher to lower labels.
                for (int u : neighbours[size_t(v)])
                    if (label[size_t(u)] < label[size_t(v)])
                        push(u);
            }
        }
        magnitude[pass].resize(count);
        for (size_t v = 0; v < count; ++v)
            magnitude[pass][v] = Length(field[v]);
    }
    for (size_t v = 0; v < count; ++v)
        SetVertexColor(static_cast<int32_t>(v),
                       ColorRgba<float>(float(magnitude[0][v]), 0.0f, float(magnitude[1][v]), 1.0f));
    return true;
}

// Half the length of the cross product of two edges, or 0 for an invalid triangle or corner. For
// (0,0,0), (3,0,0), (0,4,0) the product is (0,0,12) and the area 6.
float TriangleMesh::GetTriangleArea(int32_t t) const
{
    if (!IsTriangle(t))
        return 0;
    const Triangle& tri = triangles[size_t(t)];
    if (!IsVertex(tri[0]) || !IsVertex(tri[1]) || !IsVertex(tri[2]))
        return 0;
    const Point3D<float>& p0 = vertices[size_t(tri[0])].position;
    const Vector3D<float> c =
        Point3D<float>::Cross(vertices[size_t(tri[1])].position - p0, vertices[size_t(tri[2])].position - p0);
    return float(Length(c) / 2);
}

float TriangleMesh::ComputeSurfaceArea() const
{
    // Summed in double so that small triangles are not lost against a large running total.
    double sum = 0;
    for (int32_t t = 0; t < GetNumberOfTriangles(); ++t)
        sum += GetTriangleArea(t);
    return float(sum);
}

// Adds up the signed prisms between each triangle and the plane z = 0. Parts below the surface
// cancel only if the mesh is closed and consistently oriented; the sum is then positive when the
// triangles run counter-clockwise seen from outside.
float TriangleMesh::ComputeSignedVolume() const
{
    double sum = 0;
    for (const Triangle& tri : triangles) {
        if (!IsVertex(tri[0]) || !IsVertex(tri[1]) || !IsVertex(tri[2]))
            continue;
        const Point3D<float>& a = vertices[size_t(tri[0])].position;
        const Point3D<float>& b = vertices[size_t(tri[1])].position;
        const Point3D<float>& c = vertices[size_t(tri[2])].position;
        const double z = (double(a.z) + b.z + c.z) / 3;
        // The projection onto z = 0: its cross product has a z component only.
        const double cz = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
        // Half of cz is the projected area and z the mean height. Corners (0,0,1), (1,0,1),
        // (0,1,1) give cz = 1 and add 0.5; the reverse order gives -0.5.
        sum += cz >= 0 ? std::fabs(cz) / 2 * z : -std::fabs(cz) / 2 * z;
    }
    return float(sum);
}

// Yields -1 when every corner is a or b, as in a degenerate triangle, so callers must check the
// result.
int32_t TriangleMesh::ThirdCorner(const Triangle& t, int32_t a, int32_t b) const
{
    for (int32_t c : t.corner)
        if (c != a && c != b)
            return c;
    return -1;
}

// Sums the edges from v to its neighbours, each weighted by the cotangents of the angles facing
// it. The sum is not divided by an area. An edge with fewer than two triangles, such as one on a
// border, adds nothing.
Vector3D<float> TriangleMesh::ComputeCotangentLaplacian(int32_t v)
{
    Vector3D<float> sum(0, 0, 0);
    std::set<int> neighbours;
    if (!IsVertex(v) || !GetNeighbourVertices(v, neighbours))
        return sum;
    const Point3D<float>& pv = vertices[size_t(v)].position;
    std::vector<int> shared;
    for (int u : neighbours) {
        GetSharedTriangles(v, u, shared);
        if (shared.size() < 2)
            continue;
        const Point3D<float>& pu = vertices[size_t(u)].position;
        double w = 0;
        for (int t : shared) {
            const int32_t o = ThirdCorner(triangles[size_t(t)], v, u);
            if (!IsVertex(o))
                continue;
            const Point3D<float>& po = vertices[size_t(o)].position;
            const double cosine = CosAngle(pv - po, pu - po);
            // Rounding can push a cosine just past 1, for which acos returns NaN, hence the clamp.
            // Two facing angles of 45 degrees give a weight of 1 + 1 = 2.
            const double tangent = std::tan(std::acos(std::clamp(cosine, -1.0, 1.0)));
            if (!Math::IsZero(float(tangent), kEditingScale))
                w += 1 / tangent;
        }
        const Vector3D<float> term = (pu - pv) * float(w);
        if (term.LengthSquared() > 1e-5f)
            sum += term;
    }
    return sum;
}

// Swapping any two corners reverses the winding. The triangle keeps its three vertices, so the
// vertex-triangle lists stay valid and only the normals at those corners are marked for renewal.
void TriangleMesh::FlipCorners(Triangle& t, int i, int j)
{
    ListsBeforeMarking();
    std::swap(t.corner[i], t.corner[j]);
    for (int32_t c : t.corner)
        if (HasRecord(c))
            vertexTriangles.SetNormalDirty(size_t(c), true);
    SetFlags(kNormals | kBuffers);
    SetModified(true);
}

// Gives each connected part the winding of its first triangle, walking depth first across shared
// edges. Neighbours agree when they run along their common edge in opposite directions; nothing
// here decides which side is outside.
void TriangleMesh::OrientTriangles()
{
    PerformWork(kVertexTriangles, nullptr);
    // A triangle to visit and the edge in the order it should hold it; a and b are -1 for a seed,
    // which is never turned.
    struct Entry {
        int32_t triangle;
        int32_t a;
        int32_t b;
    };
    std::vector<char> visited(triangles.size(), 0);
    std::vector<Entry> stack;
    std::vector<int> shared;
    for (size_t seed = 0; seed < triangles.size(); ++seed) {
        if (visited[seed])
            continue;
        stack.push_back({int32_t(seed), -1, -1});
        while (!stack.empty()) {
            const Entry entry = stack.back();
            stack.pop_back();
            // A triangle can be stacked from several edges before it is visited; the entry popped
            // first decides its winding.
            if (visited[size_t(entry.triangle)])
                continue;
            visited[size_t(entry.triangle)] = 1;
            Triangle& t = triangles[size_t(entry.triangle)];
            // Runs along (a, b) the way its pusher did, holding b then a: turn it.
            for (int k = 0; k < 3 && entry.a >= 0; ++k)
                if (t[k] == entry.b && t[(k + 1) % 3] == entry.a) {
                    FlipCorners(t, k, (k + 1) % 3);
                    break;
                }
            // Must follow the turn above, since the edges are handed on in the corrected order.
            // Triangle (0, 1, 2) pushes a = 1, b = 0; a neighbour (0, 1, 3) holds 0 then 1 and
            // becomes (1, 0, 3).
            for (int k = 0; k < 3; ++k) {
                const int32_t c0 = t[k];
                const int32_t c1 = t[(k + 1) % 3];
                GetSharedTriangles(c0, c1, shared);
                for (int other : shared)
                    if (!visited[size_t(other)])
                        stack.push_back({other, c1, c0});
            }
        }
    }
}

// Same rule as OrientTriangles, but breadth first: a neighbour is turned and marked before it is
// queued, so each triangle enters the queue once and its winding is final by then.
void TriangleMesh::OrientTrianglesBreadthFirst()
{
    PerformWork(kVertexTriangles, nullptr);
    std::vector<char> visited(triangles.size(), 0);
    std::deque<int32_t> queue;
    std::vector<int> shared;
    for (size_t seed = 0; seed < triangles.size(); ++seed) {
        if (visited[seed])
            continue;
        visited[seed] = 1;
        queue.push_back(int32_t(seed));
        while (!queue.empty()) {
            const Triangle t = triangles[size_t(queue.front())];
            queue.pop_front();
            for (int k = 0; k < 3; ++k) {
                const int32_t a = t[k];
                const int32_t b = t[(k + 1) % 3];
                GetSharedTriangles(a, b, shared);
                for (int other : shared) {
                    if (visited[size_t(other)])
                        continue;
                    Triangle& n = triangles[size_t(other)];
                    // For the edge 0, 1 of (0, 1, 2), a neighbour (0, 1, 3) matches at m = 0;
                    // exchanging its corners 0 and 2 gives (3, 1, 0), which runs from 1 to 0 as
                    // required.
                    for (int m = 0; m < 3; ++m)
                        if (n[m] == a && n[(m + 1) % 3] == b) {
                            // a stays before b only the wrong way round: swap the corners around b.
                            FlipCorners(n, m, (m + 2) % 3);
                            break;
                        }
                    visited[size_t(other)] = 1;
                    queue.push_back(other);
                }
            }
        }
    }
}

}  // namespace Tessarin::Tools
