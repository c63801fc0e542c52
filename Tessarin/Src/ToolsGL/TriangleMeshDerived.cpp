// The triangle mesh's derived data, plane cuts and picking.

#include "Tools/HugePages.h"
#include "Tools/MutexLock.h"
#include "Tools/NullProgressManager.h"
#include "Tools/ParallelParts.h"
#include "ToolsGL/Polygon.h"
#include "Tools/Trace.h"
#include "ToolsGL/TriangleMesh.h"
#include "Tools/UnionFind.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <iterator>
#include <map>
#include <new>
#include <system_error>
#include <thread>
#include <tuple>

namespace Tessarin::Tools {

namespace {

ProgressManager& Manager(ProgressManager* progress)
{
    return progress ? *progress : NullProgressManager::GetInstance();
}

// Writes found into the caller's vector from position 0, overwriting within its size and appending beyond it.
void WriteCountForm(const std::vector<int>& found, std::vector<int>& out, int& count)
{
    for (size_t k = 0; k < found.size(); ++k) {
        if (k < out.size())
            out[k] = found[k];
        else
            out.push_back(found[k]);
    }
    count = static_cast<int>(found.size());
}

// A mesh of this many triangles takes milliseconds for its octree, many times what starting a thread costs.
constexpr size_t kSideStepTriangles = size_t(1) << 13;

// A step of PerformWork done on a thread of its own while the calling thread does the others.
class SideStep {
public:
    SideStep() = default;
    SideStep(const SideStep&) = delete;
    SideStep& operator=(const SideStep&) = delete;
    ~SideStep() { Wait(); }

    // Where no thread can be started, or the work throws (memory ran out), the step is left to its turn, which
    // meets the failure where the caller can see it.
    template <typename Work>
    void Start(Work work)
    {
        try {
            m_thread = std::thread([this, work] {
                try {
                    work();
                    m_done = true;
                } catch (...) {
                }
            });
        } catch (const std::system_error&) {
        }
    }
    // Whether the step was done on its thread, which has now ended; false when it is still to be done.
    bool Wait()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_done;
    }

private:
    std::thread m_thread;
    bool m_done = false;
};

// The status texts of an octree build that another thread has made: the four steps, then "Done.".
void ReplayOctreeProgress(ProgressManager& manager)
{
    manager.Reset(4);
    for (int step = 0; step < 4; ++step)
        manager.SetStatusText("%s", "");
    manager.SetStatusText("Done.");
    manager.Finish();
}

// The positions of components that another thread has found: its two parts, each to its end.
void ReplayComponentsProgress(ProgressManager& manager)
{
    manager.Reset(2);
    for (int step = 0; step < 3; ++step)
        manager.Increment();
}

// The trace name of a step of PerformWork, as timed on the calling thread (a step taken from its own thread
// only waits there).
const char* StepName(uint32_t bit)
{
    switch (bit) {
    case TriangleMesh::kBoundingBox: return "mesh: box";
    case TriangleMesh::kVertexTriangles: return "mesh: vertex lists";
    case TriangleMesh::kNormals: return "mesh: normals";
    case TriangleMesh::kOctree: return "mesh: octree (in turn)";
    default: return "mesh: components (in turn)";
    }
}

}  // namespace

void TriangleMesh::PerformWork(int mask, ProgressManager* progress)
{
    uint32_t asked = static_cast<uint32_t>(mask) & kAllWork;
    if (asked & kNormals)
        asked |= kBoundingBox;
    if ((asked & flags) == 0)
        return;
    MutexLock lock(&mutex, "TriangleMesh::PerformWork");
    const uint32_t due = asked & flags;
    ProgressManager& manager = Manager(progress);
    manager.Reset(std::popcount(due));
    // The octree and the components read only the positions and the triangles, which the box, the lists and
    // the normals leave as they are: on a large mesh they are made on threads of their own meanwhile and taken
    // in their turn. A cancel then keeps what was made; it is as up to date as the rest.
    const bool beside = triangles.size() >= kSideStepTriangles && std::popcount(due) > 1;
    SideStep octreeStep;
    SideStep componentsStep;
    if (beside && (due & kOctree))
        octreeStep.Start([this] {
            const TraceTime timed("mesh: octree");
            MakeOctree(nullptr);
        });
    if (beside && (due & kComponents))
        componentsStep.Start([this] {
            const TraceTime timed("mesh: components");
            ComputeComponents(nullptr);
        });
    bool go = true;
    const uint32_t order[] = {kBoundingBox, kVertexTriangles, kNormals, kOctree, kComponents};
    for (uint32_t bit : order) {
        if ((due & bit) == 0 || !go)
            continue;
        go = manager.SetStatusText("%s", "");
        ProgressManager* sub = manager.GetSubProgressManager();
        const TraceTime timed(StepName(bit));
        switch (bit) {
        case kBoundingBox: ComputeBoundingBox(sub); break;
        case kVertexTriangles: BuildVertexTriangles(sub); break;
        case kNormals: ComputeVertexNormals(sub); break;
        case kOctree:
            if (octreeStep.Wait())
                ReplayOctreeProgress(*sub);
            else
                BuildOctree(sub);
            break;
        default:
            if (componentsStep.Wait())
                ReplayComponentsProgress(*sub);
            else
                ComputeComponents(sub);
            break;
        }
    }
    manager.SetStatusText("Done.");
    manager.Finish();
}

void TriangleMesh::BuildVertexTriangles(ProgressManager* progress)
{
    if ((flags & kVertexTriangles) == 0)
        return;
    if (triangles.empty()) {
        vertexTriangles.Clear();
        return;
    }
    ProgressManager& manager = Manager(progress);
    manager.Reset(3);
    bool go = manager.SetStatusText("%s", "");
    vertexTriangles.Clear();
    if (go)
        go = manager.SetStatusText("%s", "");
    if (go)
        vertexTriangles.Build(triangles.front().corner, triangles.size(), vertices.size());
    else
        vertexTriangles.Cover(vertices.size());
    if (go)
        manager.SetStatusText("%s", "");
    manager.SetStatusText("Done.");
    manager.Finish();
    if (go && normalsWithoutLists && (flags & kNormals) == 0) {
        // The normals were made from these very triangles: the lists change nothing about the mesh.
        vertexTriangles.MarkAllNormals(false);
        normalsWithoutLists = false;
        ClearFlags(kVertexTriangles);
        return;
    }
    normalsWithoutLists = false;
    SetFlags(kNormals);
    SetModified(true);
    if (go)
        ClearFlags(kVertexTriangles);
}

void TriangleMesh::ComputeVertexNormals(ProgressManager* progress)
{
    if ((flags & kNormals) == 0)
        return;
    ProgressManager& manager = Manager(progress);
    const bool lists = (flags & kVertexTriangles) != 0;
    manager.Reset(lists ? 4 : 3);
    if (lists) {
        // Lists built now would mark every vertex: all normals are due, and the triangles give them without
        // the lists, which wait for their first query.
        manager.SetStatusText("%s", "");
        ComputeAllNormalsFromTriangles(manager);
        ClearFlags(kNormals);
        return;
    }
    manager.SetStatusText("%s", "");
    // The marked vertices and the triangles around them; when every vertex is marked (as after a build of the
    // lists) they are all, and nothing is gathered.
    const size_t listed = std::min(vertexTriangles.Size(), vertices.size());
    const bool every = vertexTriangles.AreNormalsDirty(listed);
    std::vector<int32_t> remembered;
    if (every) {
        vertexTriangles.MarkAllNormals(false);
    } else {
        for (size_t v = 0; v < listed; ++v) {
            if (!vertexTriangles.IsNormalDirty(v))
                continue;
            vertexTriangles.SetNormalDirty(v, false);
            remembered.push_back(static_cast<int32_t>(v));
        }
    }
    manager.SetStatusText("%s", "");
    // A large mesh is worked on by a few threads, each a run of the vertices, each summing the faces around it
    // in the order of its list. A face is worked out at each of its corners rather than kept in an array of
    // every triangle's: the array would take its memory while the octree's build takes the most.
    const size_t triangleCount = triangles.size();
    const size_t vertexCount = every ? listed : remembered.size();
    const int32_t vertexLimit = GetNumberOfVertices();
    auto face = [&](int32_t t) {
        auto isVertex = [vertexLimit](int32_t v) { return v >= 0 && v < vertexLimit; };
        const Triangle& tri = triangles[size_t(t)];
        if (!isVertex(tri[0]) || !isVertex(tri[1]) || !isVertex(tri[2]))
            return Vector3D<float>();
        const Point3D<float>& p0 = vertices[tri[0]].position;
        return Vector3D<float>(Point3D<float>::Cross(vertices[tri[1]].position - p0, vertices[tri[2]].position - p0));
    };
    manager.SetStatusText("%s", "");
    const float tolerance = LargestExtent() * 1e-10f;
    ForEachPart(PartsOf(vertexCount), kPartThreads, [&](size_t part) {
        const size_t end = PartBegin(vertexCount, part + 1);
        for (size_t k = PartBegin(vertexCount, part); k < end; ++k) {
            const int32_t v = every ? int32_t(k) : remembered[k];
            Vector3D<float> n;
            for (int32_t t : vertexTriangles.Of(size_t(v)))
                if (t >= 0 && size_t(t) < triangleCount)
                    n += face(t);
            const float length = n.Length();
            if (length > tolerance)
                n /= length;
            vertices[v].normal = n;
        }
    });
    ClearFlags(kNormals);
}

// Sums every triangle's face vector into its corners in triangle order, which is the order of the lists a
// rebuild makes, so each normal comes out as the lists would give it.
void TriangleMesh::ComputeAllNormalsFromTriangles(ProgressManager& manager)
{
    manager.SetStatusText("%s", "");
    if (triangles.empty()) {
        // No lists are made for a mesh without triangles, and so no normal changes.
        manager.SetStatusText("%s", "");
        manager.SetStatusText("%s", "");
        return;
    }
    for (Vertex& v : vertices)
        v.normal = Vector3D<float>();
    manager.SetStatusText("%s", "");
    for (const Triangle& tri : triangles) {
        Vector3D<float> face;
        if (IsVertex(tri[0]) && IsVertex(tri[1]) && IsVertex(tri[2])) {
            const Point3D<float>& p0 = vertices[tri[0]].position;
            face = Point3D<float>::Cross(vertices[tri[1]].position - p0, vertices[tri[2]].position - p0);
        }
        for (int32_t corner : tri.corner)
            if (IsVertex(corner))
                vertices[corner].normal += face;
    }
    manager.SetStatusText("%s", "");
    const float tolerance = LargestExtent() * 1e-10f;
    for (Vertex& v : vertices) {
        const float length = v.normal.Length();
        if (length > tolerance)
            v.normal /= length;
    }
    normalsWithoutLists = true;
}

void TriangleMesh::BuildOctree(ProgressManager* progress)
{
    if ((flags & kOctree) == 0)
        return;
    MakeOctree(progress);
}

void TriangleMesh::MakeOctree(ProgressManager* progress)
{
    try {
        octree.Build(this, progress);
    } catch (...) {
        // A failed build leaves no candidates until the next edit rebuilds it.
        octree.FreeMemory();
    }
    ClearFlags(kOctree);
}

bool TriangleMesh::GetObjectsBoxes(std::vector<ObjectBox>& boxes)
{
    const size_t count = triangles.size();
    ReserveOnHugePages(boxes, count);
    boxes.resize(count);
    // A large mesh is boxed by a few threads, each a run of triangles.
    const int32_t vertexLimit = GetNumberOfVertices();
    ForEachPart(PartsOf(count), kPartThreads, [&](size_t part) {
        auto isVertex = [vertexLimit](int32_t v) { return v >= 0 && v < vertexLimit; };
        const size_t end = PartBegin(count, part + 1);
        for (size_t i = PartBegin(count, part); i < end; ++i) {
            const Triangle& t = triangles[i];
            ObjectBox& box = boxes[i];
            box.id = static_cast<int32_t>(i);
            if (!isVertex(t[0]) || !isVertex(t[1]) || !isVertex(t[2]))
                continue;
            const Point3D<float>& a = vertices[t[0]].position;
            const Point3D<float>& b = vertices[t[1]].position;
            const Point3D<float>& c = vertices[t[2]].position;
            box.min.Set(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::min({a.z, b.z, c.z}));
            box.max.Set(std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), std::max({a.z, b.z, c.z}));
        }
    });
    return true;
}

void TriangleMesh::ComputeComponents(ProgressManager* progress)
{
    if ((flags & kComponents) == 0)
        return;
    ProgressManager& manager = Manager(progress);
    manager.Reset(2);
    manager.Increment();
    UnionFind sets;
    sets.Init(GetNumberOfVertices());
    ProgressManager& sub = *manager.GetSubProgressManager();
    sub.Reset(GetNumberOfTriangles());
    for (const Triangle& t : triangles) {
        sub.Increment();
        sets.UnionHalving(t[0], t[1]);
        sets.UnionHalving(t[0], t[2]);
    }
    manager.Increment();
    sets.Label(components, manager.GetSubProgressManager());
    manager.Increment();
    ClearFlags(kComponents);
}

bool TriangleMesh::GetVertexNormal(int32_t v, Vector3D<float>& out)
{
    if (flags & kNormals) {
        MutexLock lock(&mutex, "TriangleMesh::GetVertexNormal");
        ComputeVertexNormals(nullptr);
    }
    out = vertices[v].normal;
    return true;
}

int32_t TriangleMesh::GetVertexTriangleCount(int32_t v)
{
    PerformWork(kVertexTriangles, nullptr);
    return HasRecord(v) ? static_cast<int32_t>(vertexTriangles.Of(size_t(v)).size()) : 0;
}

bool TriangleMesh::GetComponents(std::vector<std::vector<int>>& out)
{
    PerformWork(kComponents, nullptr);
    components.CopyTo(out);
    return true;
}

bool TriangleMesh::GetComponentTriangles(std::vector<std::vector<int>>& out, int percent)
{
    PerformWork(kVertexTriangles | kComponents, nullptr);
    out.clear();
    size_t largest = 0;
    for (size_t k = 0; k < components.Size(); ++k) {
        std::vector<int> list;
        for (int v : components.Of(k))
            if (HasRecord(v)) {
                const std::span<const int32_t> around = vertexTriangles.Of(size_t(v));
                list.insert(list.end(), around.begin(), around.end());
            }
        if (list.empty())
            continue;
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        largest = std::max(largest, list.size());
        out.push_back(std::move(list));
    }
    const size_t threshold = static_cast<size_t>(int64_t(percent) * int64_t(largest) / 100);
    std::erase_if(out, [&](const std::vector<int>& list) { return list.size() < threshold; });
    return true;
}

bool TriangleMesh::GetVertexTriangles(int32_t v, std::vector<int>& out)
{
    PerformWork(kVertexTriangles, nullptr);
    out.clear();
    if (!HasRecord(v))
        return false;
    const std::span<const int32_t> around = vertexTriangles.Of(size_t(v));
    out.assign(around.begin(), around.end());
    return true;
}

bool TriangleMesh::GetSharedTriangles(int32_t a, int32_t b, std::vector<int>& out)
{
    PerformWork(kVertexTriangles, nullptr);
    out.clear();
    if (!HasRecord(a) || !HasRecord(b))
        return false;
    for (int32_t i : vertexTriangles.Of(size_t(a)))
        for (int32_t j : vertexTriangles.Of(size_t(b)))
            if (i == j)
                out.push_back(i);
    return true;
}

bool TriangleMesh::GetVertexTriangles(int32_t v, std::vector<int>& out, int& count)
{
    std::vector<int> found;
    const bool ok = GetVertexTriangles(v, found);
    WriteCountForm(found, out, count);
    return ok;
}

bool TriangleMesh::GetSharedTriangles(int32_t a, int32_t b, std::vector<int>& out, int& count)
{
    std::vector<int> found;
    const bool ok = GetSharedTriangles(a, b, found);
    WriteCountForm(found, out, count);
    return ok;
}

bool TriangleMesh::GetNeighbourVertices(int32_t v, std::set<int>& out)
{
    PerformWork(kVertexTriangles, nullptr);
    out.clear();
    if (!HasRecord(v))
        return false;
    for (int32_t t : vertexTriangles.Of(size_t(v)))
        for (int32_t corner : triangles[t].corner)
            if (corner != v)
                out.insert(corner);
    return !out.empty();
}

bool TriangleMesh::GetNeighbourVertices(int32_t v, std::vector<int>& out, int& count)
{
    PerformWork(kVertexTriangles, nullptr);
    std::vector<int> found;
    if (HasRecord(v))
        for (int32_t t : vertexTriangles.Of(size_t(v)))
            for (int32_t corner : triangles[t].corner)
                if (corner != v && std::find(found.begin(), found.end(), corner) == found.end())
                    found.push_back(corner);
    WriteCountForm(found, out, count);
    return count >= 1;
}

namespace {

// Corners within this distance of a cutting plane lie on it.
constexpr double kOnPlane = 1e-5;

// A triangle corner against a cutting plane. A corner on the plane counts on its positive side, so that every
// corner has one side: each edge that changes side is cut once, and the cut of a closed mesh is closed loops even
// where the plane passes through corners or along edges.
struct CutCorner {
    Point3D<float> position;
    double distance = 0;
    bool on = false;
    bool positive = false;
};

CutCorner ClassifyCorner(const Point3D<float>& position, const Ray3D<float>& plane, double scale)
{
    CutCorner corner;
    corner.position = position;
    const Vector3D<float>& n = plane.direction;
    corner.distance = (double(position.x - plane.origin.x) * n.x + double(position.y - plane.origin.y) * n.y +
                       double(position.z - plane.origin.z) * n.z) *
                      scale;
    corner.on = std::fabs(corner.distance) <= kOnPlane;
    corner.positive = corner.on || corner.distance > 0;
    return corner;
}

// Where the plane cuts the edge between corners on its two sides: the corner itself when the positive one lies on
// the plane, else the interpolated point, computed from the negative corner, so that the triangles on both sides
// of the edge get the very same point.
Point3D<float> EdgeCrossing(const CutCorner& a, const CutCorner& b)
{
    const CutCorner& below = a.positive ? b : a;
    const CutCorner& above = a.positive ? a : b;
    if (above.on)
        return above.position;
    const double t = below.distance / (below.distance - above.distance);
    return Point3D<float>(float(below.position.x + t * (double(above.position.x) - below.position.x)),
                          float(below.position.y + t * (double(above.position.y) - below.position.y)),
                          float(below.position.z + t * (double(above.position.z) - below.position.z)));
}

// An edge that lies in the plane, by its ends in a fixed order, and how many of the triangles beside it lie in the
// plane themselves.
using PlaneEdgeKey = std::array<float, 6>;
struct PlaneEdge {
    Point3D<float> first, second;
    int inPlane = 0;
};

void TallyPlaneEdge(std::map<PlaneEdgeKey, PlaneEdge>& edges, const CutCorner& a, const CutCorner& b, bool inPlane)
{
    const Point3D<float>& p = a.position;
    const Point3D<float>& q = b.position;
    const bool ordered = std::tie(p.x, p.y, p.z) < std::tie(q.x, q.y, q.z);
    const Point3D<float>& low = ordered ? p : q;
    const Point3D<float>& high = ordered ? q : p;
    PlaneEdge& edge = edges[{low.x, low.y, low.z, high.x, high.y, high.z}];
    edge.first = low;
    edge.second = high;
    edge.inPlane += inPlane ? 1 : 0;
}

// An edge in the plane is part of the cut, once, unless it lies between two triangles that are in the plane too:
// where the surface crosses the plane along the edge or only touches it there, the edge is the cut, and a face in
// the plane gives its outline, not its triangles, whichever side the solid is on.
bool IsPlaneEdgeCut(const PlaneEdge& edge)
{
    return edge.inPlane < 2;
}

void AddCutSegment(Polygon& out, const Point3D<float>& a, const Point3D<float>& b)
{
    if (a == b)
        return;
    const int32_t first = out.AddVertex(a, true);
    out.AddEdge(first, out.AddVertex(b, true));
}

}  // namespace

void TriangleMesh::IntersectPlane(const Ray3D<float>& plane, Polygon* out, ProgressManager* progress)
{
    if (!out)
        return;
    out->FreeMemory();
    PerformWork(kOctree, nullptr);
    std::vector<int> candidates;
    if (!octree.IntersectPlane(plane, candidates))
        return;
    ProgressManager& manager = Manager(progress);
    manager.Reset(static_cast<int32_t>(candidates.size()));
    const Vector3D<float>& n = plane.direction;
    const double normalSquared = double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z;
    if (normalSquared == 0)
        return;
    const double scale = 1.0 / normalSquared;
    std::map<PlaneEdgeKey, PlaneEdge> planeEdges;
    for (int c : candidates) {
        if (!manager.SetStatusText("%s", ""))
            break;
        if (!IsTriangle(c))
            continue;
        const Triangle& tri = triangles[c];
        if (!IsVertex(tri[0]) || !IsVertex(tri[1]) || !IsVertex(tri[2]))
            continue;
        const CutCorner k[3] = {ClassifyCorner(vertices[tri[0]].position, plane, scale),
                                ClassifyCorner(vertices[tri[1]].position, plane, scale),
                                ClassifyCorner(vertices[tri[2]].position, plane, scale)};
        const int on = int(k[0].on) + int(k[1].on) + int(k[2].on);
        if (on == 3) {
            for (int e = 0; e < 3; ++e)
                TallyPlaneEdge(planeEdges, k[e], k[(e + 1) % 3], true);
            continue;
        }
        if (on == 2) {
            const int third = !k[0].on ? 0 : !k[1].on ? 1 : 2;
            TallyPlaneEdge(planeEdges, k[(third + 1) % 3], k[(third + 2) % 3], false);
            continue;
        }
        // The corner alone on its side meets the other two across the two edges that are cut.
        const int positives = int(k[0].positive) + int(k[1].positive) + int(k[2].positive);
        if (positives == 0 || positives == 3)
            continue;
        const bool lonePositive = positives == 1;
        const int lone = k[0].positive == lonePositive ? 0 : k[1].positive == lonePositive ? 1 : 2;
        const CutCorner& apex = k[lone];
        AddCutSegment(*out, EdgeCrossing(apex, k[(lone + 1) % 3]), EdgeCrossing(apex, k[(lone + 2) % 3]));
    }
    for (const auto& [key, edge] : planeEdges)
        if (IsPlaneEdgeCut(edge))
            AddCutSegment(*out, edge.first, edge.second);
    manager.Increment();
}

bool TriangleMesh::IntersectRayTriangle(const Ray3D<float>& ray, const Point3D<float>& p0, const Point3D<float>& p1,
                                        const Point3D<float>& p2, Point3D<float>& hit, float& u, float& v, float& t,
                                        float scale)
{
    const float e = scale * 1e-10f;
    const Point3D<float> e1 = p1 - p0, e2 = p2 - p0;
    const Point3D<float> P = Point3D<float>::Cross(ray.direction, e2);
    const float det = e1.Dot(P);
    if (std::fabs(det) <= e)
        return false;
    const float inv = 1.0f / det;
    const Point3D<float> T = ray.origin - p0;
    u = T.Dot(P) * inv;
    if ((u < 0 && std::fabs(u) > e) || (u > 1 && std::fabs(1 - u) > e))
        return false;
    const Point3D<float> Q = Point3D<float>::Cross(T, e1);
    v = ray.direction.Dot(Q) * inv;
    if ((v < 0 && std::fabs(v) > e) || (u + v > 1 && std::fabs(1 - (u + v)) > e))
        return false;
    t = e2.Dot(Q) * inv;
    hit = ray.GetPoint(t);
    return true;
}

bool TriangleMesh::HitTriangle(const Ray3D<float>& ray, int c, float scale, Point3D<float>& hit, float& t) const
{
    if (!IsTriangle(c))
        return false;
    const Triangle& tri = triangles[c];
    if (!IsVertex(tri[0]) || !IsVertex(tri[1]) || !IsVertex(tri[2]))
        return false;
    float u = 0, v = 0;
    return IntersectRayTriangle(ray, vertices[tri[0]].position, vertices[tri[1]].position, vertices[tri[2]].position,
                                hit, u, v, t, scale);
}

bool TriangleMesh::Pick(const Ray3D<float>& ray, int& triangle, Point3D<float>& point, int side)
{
    PerformWork(kOctree, nullptr);
    triangle = -1;
    point = Point3D<float>();
    std::vector<int> candidates;
    if (!octree.IntersectRay(ray, candidates))
        return false;
    const float scale = LargestExtent();
    float best = 0;
    for (int c : candidates) {
        Point3D<float> hit;
        float t = 0;
        if (!HitTriangle(ray, c, scale, hit, t))
            continue;
        if ((side == 1 && t < 0) || (side == 2 && t > 0))
            continue;
        const float distance = Distance(hit, ray.origin);
        if (triangle < 0 || distance < best) {
            triangle = c;
            point = hit;
            best = distance;
        }
    }
    return triangle >= 0;
}

namespace {

// The point of segment ab nearest to p: the foot of p on the segment's line, held between the two ends. A segment
// whose ends coincide is that one point.
Point3D<double> NearestOnSegment(const Point3D<double>& p, const Point3D<double>& a, const Point3D<double>& b)
{
    const Point3D<double> along = b - a;
    const double lengthSquared = along.LengthSquared();
    if (!(lengthSquared > 0.0))
        return a;
    return a + along * std::clamp((p - a).Dot(along) / lengthSquared, 0.0, 1.0);
}

// The point of triangle abc nearest to p. The foot of p on the triangle's plane is that point when it falls inside
// the triangle; otherwise the nearest point lies on the rim, and is the nearest of the three sides' own. A triangle
// without area (its corners in a line, or two or three of them together) spans no plane and is all rim. Worked in
// double, so that a sliver's plane stays true to its corners.
Point3D<float> NearestOnTriangle(const Point3D<float>& p, const Point3D<float>& a, const Point3D<float>& b,
                                 const Point3D<float>& c)
{
    const Point3D<double> from(p), first(a), second(b), third(c);
    // Its length is twice the triangle's area.
    const Point3D<double> normal = Cross(second - first, third - first);
    const double normalSquared = normal.LengthSquared();
    if (normalSquared > 0.0) {
        const Point3D<double> foot = from - normal * ((from - first).Dot(normal) / normalSquared);
        // Each corner's weight is the share of the whole that the triangle of the foot and the other two corners
        // takes, signed: negative where the foot lies beyond the side facing that corner.
        const double firstWeight = Cross(second - foot, third - foot).Dot(normal) / normalSquared;
        const double secondWeight = Cross(third - foot, first - foot).Dot(normal) / normalSquared;
        if (firstWeight >= 0.0 && secondWeight >= 0.0 && firstWeight + secondWeight <= 1.0)
            return Point3D<float>(foot);
    }
    const Point3D<double> sides[] = {NearestOnSegment(from, first, second), NearestOnSegment(from, second, third),
                                     NearestOnSegment(from, third, first)};
    return Point3D<float>(*std::min_element(std::begin(sides), std::end(sides), [&](const auto& x, const auto& y) {
        return (x - from).LengthSquared() < (y - from).LengthSquared();
    }));
}

float DistanceToBox(const Point3D<float>& p, const Box3D<float>& box)
{
    const float dx = std::max({box.GetMinX() - p.x, 0.0f, p.x - box.GetMaxX()});
    const float dy = std::max({box.GetMinY() - p.y, 0.0f, p.y - box.GetMaxY()});
    const float dz = std::max({box.GetMinZ() - p.z, 0.0f, p.z - box.GetMaxZ()});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Whether the plane through origin with unit normal n meets the box.
bool BoxMeetsSectionPlane(const Box3D<float>& box, const Point3D<float>& origin, const Vector3D<float>& n)
{
    const Point3D<float> centre((box.GetMinX() + box.GetMaxX()) / 2, (box.GetMinY() + box.GetMaxY()) / 2,
                                (box.GetMinZ() + box.GetMaxZ()) / 2);
    const float radius = std::fabs(n.x) * (box.GetMaxX() - box.GetMinX()) / 2 +
                         std::fabs(n.y) * (box.GetMaxY() - box.GetMinY()) / 2 +
                         std::fabs(n.z) * (box.GetMaxZ() - box.GetMinZ()) / 2;
    return std::fabs((centre - origin).Dot(n)) <= radius;
}

// The pieces in which the plane through origin with unit normal n cuts the triangle, handed to piece: the one
// where it crosses, a corner where it only touches, the three edges of a triangle that lies in the plane.
template <typename Piece>
void CutTriangleBySectionPlane(const Point3D<float> (&p)[3], const Point3D<float>& origin, const Vector3D<float>& n,
                               Piece piece)
{
    const float extent = std::max({Distance(p[0], p[1]), Distance(p[1], p[2]), Distance(p[2], p[0])});
    const float flat = 1e-6f * extent;
    float d[3];
    bool on[3];
    for (int k = 0; k < 3; ++k) {
        d[k] = (p[k] - origin).Dot(n);
        on[k] = std::fabs(d[k]) <= flat;
    }
    if (on[0] && on[1] && on[2]) {
        for (int k = 0; k < 3; ++k)
            piece(p[k], p[(k + 1) % 3]);
        return;
    }
    Point3D<float> ends[3];
    int count = 0;
    for (int k = 0; k < 3; ++k) {
        const int j = (k + 1) % 3;
        if (on[k])
            ends[count++] = p[k];
        else if (!on[j] && (d[k] < 0) != (d[j] < 0))
            ends[count++] = p[k] + (p[j] - p[k]) * (d[k] / (d[k] - d[j]));
    }
    if (count == 1)
        piece(ends[0], ends[0]);
    else if (count >= 2)
        piece(ends[0], ends[1]);
}

// The point of the piece ab nearest to the point among those the band allows; false when it allows none.
bool NearestOnSectionPiece(const Point3D<float>& a, const Point3D<float>& b, const Point3D<float>& point,
                           const TriangleMesh::SectionBand& band, Point3D<float>& out)
{
    const float sa = (a - band.band.origin).Dot(band.band.direction);
    const float sb = (b - band.band.origin).Dot(band.band.direction);
    float from = 0.0f, to = 1.0f;
    if (sa == sb) {
        if (sa < band.low || sa > band.high)
            return false;
    } else {
        float enter = (band.low - sa) / (sb - sa), leave = (band.high - sa) / (sb - sa);
        if (enter > leave)
            std::swap(enter, leave);
        from = std::max(from, enter);
        to = std::min(to, leave);
        if (from > to)
            return false;
    }
    const Point3D<float> ab = b - a;
    const float length = ab.Dot(ab);
    const float t = length > 0.0f ? std::clamp((point - a).Dot(ab) / length, from, to) : from;
    out = a + ab * t;
    if (!band.keep || band.keep(out))
        return true;
    // The nearest point is refused: the nearest of a few others along the piece may still be taken, and the
    // border between the two is sought by halving, the points nearer the refused one being the nearer.
    constexpr int kSectionSamples = 8;
    constexpr int kSectionHalvings = 16;
    bool found = false;
    float best = 0.0f, kept = 0.0f;
    for (int k = 0; k <= kSectionSamples; ++k) {
        const float at = from + (to - from) * float(k) / float(kSectionSamples);
        const Point3D<float> candidate = a + ab * at;
        const float distance = Distance(candidate, point);
        if (band.keep(candidate) && (!found || distance < best)) {
            found = true;
            best = distance;
            kept = at;
        }
    }
    if (!found)
        return false;
    float refused = t;
    for (int k = 0; k < kSectionHalvings; ++k) {
        const float middle = (refused + kept) / 2;
        (band.keep(a + ab * middle) ? kept : refused) = middle;
    }
    out = a + ab * kept;
    return true;
}

}  // namespace

bool TriangleMesh::PickNearestPointInPlane(const Ray3D<float>& plane, const Point3D<float>& point, float reach,
                                           const SectionBand& band, int& triangle, Point3D<float>& nearest)
{
    PerformWork(kOctree, nullptr);
    triangle = -1;
    Vector3D<float> n = plane.direction;
    if (!(reach >= 0.0f) || !n.Normalize())
        return false;
    float best = reach;
    octree.Walk(
        [&](const Box3D<float>& box) {
            return DistanceToBox(point, box) <= best && BoxMeetsSectionPlane(box, plane.origin, n);
        },
        [&](int c) {
            if (!IsTriangle(c))
                return;
            const Triangle& tri = triangles[c];
            if (!IsVertex(tri[0]) || !IsVertex(tri[1]) || !IsVertex(tri[2]))
                return;
            const Point3D<float> corners[3] = {vertices[tri[0]].position, vertices[tri[1]].position,
                                               vertices[tri[2]].position};
            // A triangle is asked whether its face may be taken only once it holds a nearer point, and once.
            int facing = band.faces ? -1 : 1;
            auto takesFace = [&] {
                if (facing < 0) {
                    Vector3D<float> normal = Point3D<float>::Cross(corners[1] - corners[0], corners[2] - corners[0]);
                    facing = normal.Normalize(1.0f) && band.faces(normal) ? 1 : 0;
                }
                return facing == 1;
            };
            CutTriangleBySectionPlane(corners, plane.origin, n, [&](const Point3D<float>& a, const Point3D<float>& b) {
                Point3D<float> candidate;
                if (!NearestOnSectionPiece(a, b, point, band, candidate))
                    return;
                const float distance = Distance(candidate, point);
                if (distance <= best && takesFace()) {
                    best = distance;
                    triangle = c;
                    nearest = candidate;
                }
            });
        });
    return triangle >= 0;
}

bool TriangleMesh::PickNearestPoint(const Point3D<float>& point, float reach, int& triangle, Point3D<float>& nearest)
{
    PerformWork(kOctree, nullptr);
    triangle = -1;
    float best = reach;
    // Every triangle is listed in each cell its box reaches, so a cell further off than the best distance so far
    // holds no nearer point.
    if (reach < 0.0f)
        return false;
    octree.Walk([&](const Box3D<float>& box) { return DistanceToBox(point, box) <= best; },
                [&](int c) {
                    if (!IsTriangle(c))
                        return;
                    const Triangle& tri = triangles[c];
                    if (!IsVertex(tri[0]) || !IsVertex(tri[1]) || !IsVertex(tri[2]))
                        return;
                    const Point3D<float> candidate = NearestOnTriangle(point, vertices[tri[0]].position,
                                                                       vertices[tri[1]].position,
                                                                       vertices[tri[2]].position);
                    const float distance = Distance(candidate, point);
                    if (distance <= best) {
                        best = distance;
                        triangle = c;
                        nearest = candidate;
                    }
                });
    return triangle >= 0;
}

bool TriangleMesh::PickAll(const Ray3D<float>& ray, std::vector<int>& found, std::vector<Point3D<float>>& points)
{
    PerformWork(kOctree, nullptr);
    found.clear();
    points.clear();
    std::vector<int> candidates;
    if (!octree.IntersectRay(ray, candidates))
        return false;
    const float scale = LargestExtent();
    std::vector<float> distances;
    for (int c : candidates) {
        Point3D<float> hit;
        float t = 0;
        if (!HitTriangle(ray, c, scale, hit, t))
            continue;
        if (std::find(points.begin(), points.end(), hit) != points.end())
            continue;
        const float distance = Distance(hit, ray.origin);
        const size_t at = static_cast<size_t>(std::upper_bound(distances.begin(), distances.end(), distance) -
                                              distances.begin());
        distances.insert(distances.begin() + at, distance);
        points.insert(points.begin() + at, hit);
        found.insert(found.begin() + at, c);
    }
    return !points.empty();
}

}  // namespace Tessarin::Tools
