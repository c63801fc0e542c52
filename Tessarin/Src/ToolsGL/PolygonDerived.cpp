// The polygon's derived data, drawing and picking.

#include "Tools/MutexLock.h"
#include "Tools/NullProgressManager.h"
#include "ToolsGL/Polygon.h"
#include "Tools/UnionFind.h"

#include <GL/glew.h>

#include <algorithm>
#include <bit>

namespace Tessarin::Tools {

namespace {

// Keeps a polygon's bounds, vertex links, normals, search tree, components and outline as lazily
// derived data. Each has a bit in workFlags that is set while the result is out of date and
// cleared by the method that computes it. PerformWork runs the pending pieces a caller asks for,
// in a fixed order and under the mutex. The queries, drawing and picking bring what they read up
// to date first, then read the stored results.
ProgressManager& NullProgress()
{
    return NullProgressManager::GetInstance();
}

}  // namespace

// Only bits that are both requested and still pending are run, so repeated calls are cheap. The
// Compute methods test their own bit again, so a thread that waited for the lock does not redo
// work finished meanwhile.
void Polygon::PerformWork(int32_t mask, ProgressManager* progress)
{
    const int32_t due = mask & kAllWork & workFlags;
    if (due == 0)
        return;
    // ComputeKDTree and ComputeOutline call PerformWork again while this lock is held, so the
    // mutex must be one that its owning thread can take twice.
    MutexLock lock(&mutex, "Polygon::PerformWork()");
    ProgressManager& manager = progress ? *progress : NullProgress();
    manager.Reset(std::popcount(static_cast<uint32_t>(due)));
    // Links come before normals, the tree and the outline, which all depend on them; run in this
    // order, those find the links ready.
    const int32_t order[] = {kBounds, kLinks, kNormals, kKDTree, kComponents, kOutline};
    for (int32_t bit : order) {
        if ((due & bit) == 0)
            continue;
        manager.Increment();
        ProgressManager& sub = *manager.GetSubProgressManager();
        switch (bit) {
        case kBounds: ComputeBounds(sub); break;
        case kLinks: ComputeLinks(sub); break;
        case kNormals: ComputeNormals(sub); break;
        case kKDTree: ComputeKDTree(sub); break;
        case kComponents: ComputeComponents(sub); break;
        default: ComputeOutline(); break;
        }
    }
    // Increment opens a step, so one more call closes the last: two due pieces make three calls.
    manager.Increment();
}

void Polygon::ComputeBounds(ProgressManager& progress)
{
    if ((workFlags & kBounds) == 0)
        return;
    bounds = PositionBounds(vertices);
    // Without vertices the bit stays set, so the bounds are computed again at the next request.
    if (vertices.empty())
        return;
    progress.Reset(1);
    progress.Increment();
    workFlags &= ~kBounds;
}

void Polygon::ComputeLinks(ProgressManager& progress)
{
    if ((workFlags & kLinks) == 0)
        return;
    // Resizing keeps the links of the vertices that remain, and LinkEdge then works on those
    // entries.
    vertexLinks.resize(vertices.size());
    progress.Reset(GetNumberOfEdges());
    for (int32_t k = 0; k < GetNumberOfEdges(); ++k) {
        progress.Increment();
        LinkEdge(k, edges[k].first);
        LinkEdge(k, edges[k].second);
    }
    progress.Increment();
    workFlags &= ~kLinks;
}

void Polygon::ComputeNormals(ProgressManager& progress)
{
    if ((workFlags & kNormals) == 0)
        return;
    // Read before ComputeLinks clears the bit, because the step count and the Increment after
    // linking both depend on it.
    const bool links = (workFlags & kLinks) != 0;
    progress.Reset(links ? 4 : 3);
    progress.Increment();
    if (links)
        ComputeLinks(*progress.GetSubProgressManager());
    if (links)
        progress.Increment();
    for (size_t v = 0; v < vertexLinks.size() && v < vertices.size(); ++v) {
        // Only vertices marked as changed get their normal reset; the mark is cleared so that a
        // later pass leaves them alone.
        if (!vertexLinks[v].changed)
            continue;
        vertexLinks[v].changed = false;
        vertices[v].normal = Vector3D<float>();
    }
    progress.Increment();
    workFlags &= ~kNormals;
    progress.Increment();
}

void Polygon::ComputeKDTree(ProgressManager& progress)
{
    if ((workFlags & kKDTree) == 0)
        return;
    // If the request included kLinks, the links are done by now and this returns at once; it
    // matters when the tree is asked for alone.
    PerformWork(kLinks, &NullProgress());
    kdTree.Build(this, &progress);
    workFlags &= ~kKDTree;
}

// Works from the edges alone and needs no links. Each edge joins the sets of its two ends, so a
// vertex without edges stays a set of its own.
void Polygon::ComputeComponents(ProgressManager& progress)
{
    if ((workFlags & kComponents) == 0)
        return;
    progress.Reset(2);
    progress.Increment();
    UnionFind sets;
    sets.Init(GetNumberOfVertices());
    ProgressManager& sub = *progress.GetSubProgressManager();
    sub.Reset(GetNumberOfEdges());
    for (const Edge& e : edges) {
        sub.Increment();
        sets.Union(e.first, e.second);
    }
    progress.Increment();
    sets.Label(components, progress.GetSubProgressManager());
    progress.Increment();
    workFlags &= ~kComponents;
}

// Walks from edge to edge, starting at the first vertex that has one. Edges (0,1), (1,2) give 0,
// 1, 2; adding (2,0) gives 0, 1, 2, 0, with the start repeated to close the loop.
void Polygon::ComputeOutline()
{
    if ((workFlags & kOutline) == 0)
        return;
    // Cleared before the early returns, so an empty outline also counts as computed.
    workFlags &= ~kOutline;
    PerformWork(kLinks, &NullProgress());
    outline.clear();
    int32_t start = -1;
    for (size_t v = 0; v < vertexLinks.size(); ++v) {
        // A vertex with three or more edges is a branch, which no single line can follow, so the
        // outline stays empty.
        if (vertexLinks[v].edges.size() > 2)
            return;
        if (start < 0 && !vertexLinks[v].edges.empty())
            start = static_cast<int32_t>(v);
    }
    if (start < 0)
        return;
    outline.reserve(vertices.size() + 1);
    outline.push_back(start);
    int32_t previous = -1;
    int32_t current = start;
    // A closed loop through all n vertices has n + 1 entries, which bounds the walk whatever the
    // links hold.
    while (outline.size() < vertexLinks.size() + 1) {
        const std::vector<int>& linked = vertexLinks[current].edges;
        int32_t e = linked.empty() ? -1 : linked[0];
        const int32_t other = linked.size() > 1 ? linked[1] : -1;
        // Leaves the vertex by the edge not just used. At the end of an open chain that is -1, and
        // the walk stops.
        if (e == previous)
            e = other;
        if (!IsEdge(e))
            break;
        const Edge& edge = edges[e];
        const int32_t next = edge.first == current ? edge.second : edge.first;
        if (edge.first == edge.second || next < 0 || next >= static_cast<int32_t>(vertexLinks.size()))
            break;
        outline.push_back(next);
        previous = e;
        current = next;
        if (next == start)
            break;
    }
}

std::vector<int> Polygon::GetOutline()
{
    PerformWork(kOutline, &NullProgress());
    MutexLock lock(&mutex, "Polygon::GetOutline()");
    return outline;
}

bool Polygon::GetVertexNormal(int32_t index, Vector3D<float>& normal)
{
    if (workFlags & kNormals)
        ComputeNormals(NullProgress());
    normal = vertices[index].normal;
    return true;
}

bool Polygon::GetBoundingBox(Box3D<float>& box)
{
    if (workFlags & kBounds)
        ComputeBounds(NullProgress());
    box = bounds;
    return true;
}

bool Polygon::GetComponentVertices(std::vector<std::vector<int>>& out)
{
    PerformWork(kComponents, &NullProgress());
    MutexLock lock(&mutex, "Polygon::GetComponentVertices()");
    out = components;
    return true;
}

// Lists are in the same order as those of GetComponentVertices, so index c means the same
// component in both.
bool Polygon::GetComponentEdges(std::vector<std::vector<int>>& out)
{
    PerformWork(kLinks | kComponents, &NullProgress());
    MutexLock lock(&mutex, "Polygon::GetComponentEdges()");
    out.assign(components.size(), std::vector<int>());
    for (size_t c = 0; c < components.size(); ++c) {
        std::vector<int>& list = out[c];
        for (int v : components[c])
            if (v < static_cast<int>(vertexLinks.size()))
                list.insert(list.end(), vertexLinks[v].edges.begin(), vertexLinks[v].edges.end());
        // An edge is linked from both its ends and so is gathered twice: edges (0,1), (1,2) give
        // 0, 0, 1, 1, which becomes 0, 1.
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return true;
}

bool Polygon::GetObjectsSpheres(std::vector<ObjectSphere>& spheres)
{
    PerformWork(kBounds, &NullProgress());
    MutexLock lock(&mutex, "Polygon::GetObjectsSpheres()");
    // A tenth of the largest extent: bounds of 20 by 10 by 0 give 2, so an edge of length 6 gets a
    // radius of 3 + 2 = 5.
    const float pad = std::max({bounds.GetWidth(), bounds.GetHeight(), bounds.GetDepth()}) / 10.0f;
    spheres.clear();
    spheres.reserve(edges.size());
    for (int32_t k = 0; k < GetNumberOfEdges(); ++k) {
        const Edge& e = edges[k];
        if (!IsVertex(e.first) || !IsVertex(e.second))
            continue;
        const Point3D<float>& a = vertices[e.first].position;
        const Point3D<float>& b = vertices[e.second].position;
        const Point3D<float> middle = (a + b) * 0.5f;
        ObjectSphere sphere;
        // The id is the edge index, not the place in the list; the two differ once an edge with an
        // invalid end is skipped.
        sphere.id = k;
        sphere.center = middle;
        sphere.radius = std::max(Distance(middle, a), Distance(middle, b)) + pad;
        spheres.push_back(sphere);
    }
    return true;
}

void Polygon::Render(GL::IGL* view)
{
    MarkUsed(view);
    PerformWork(kAllWork, &NullProgress());
    MutexLock lock(&mutex, "Polygon::Render()");
    // A shorter outline misses some vertex, as with a branch, separate pieces or a walk begun
    // mid-chain, so the edges are drawn one by one. A triangle's outline has 4 entries for 3
    // vertices and is drawn as one strip.
    if (outline.size() < vertices.size()) {
        glBegin(GL_LINES);
        for (const Edge& e : edges) {
            if (e.first == e.second || !IsVertex(e.first) || !IsVertex(e.second))
                continue;
            const Point3D<float>& a = vertices[e.first].position;
            const Point3D<float>& b = vertices[e.second].position;
            glVertex3f(a.x, a.y, a.z);
            glVertex3f(b.x, b.y, b.z);
        }
    } else {
        glBegin(GL_LINE_STRIP);
        for (int v : outline) {
            const Point3D<float>& p = vertices[v].position;
            glVertex3f(p.x, p.y, p.z);
        }
    }
    glEnd();
}

// The ray is taken into the polygon's own space by the inverse of matrix, so point and distance
// are returned in that space. A matrix that cannot be inverted, or no edge in reach, gives false
// with edge at -1.
bool Polygon::HitTest(const Ray3D<float>& ray, int& edge, Point3D<float>& point, float tolerance,
                      const Math::Matrix4x4<double>& matrix, float& distance)
{
    distance = 0.0f;
    edge = -1;
    point = Point3D<float>();
    PerformWork(kLinks | kKDTree, &NullProgress());
    MutexLock lock(&mutex, "Polygon::HitTest()");
    Math::Matrix4x4<double> inverse(matrix);
    if (!inverse.Invert())
        return false;
    Math::Matrix4x4<float> single;
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 4; ++j)
            single.GetElement(i, j) = static_cast<float>(inverse.GetValue(i, j));
    Ray3D<float> local = single.TransformRay(ray);
    local.direction.Normalize(Math::ToleranceScale<float>());
    // The tolerance is scaled into polygon space as the length of a diagonal: 1 becomes about 1.73
    // under the identity, and half that if matrix doubles sizes.
    const float t = static_cast<float>(
        inverse.TransformDirection(Point3D<double>(tolerance, tolerance, tolerance)).Length());

    std::vector<int> candidates;
    if (!kdTree.IntersectRay(local, candidates))
        return false;
    bool taken = false;
    for (int k : candidates) {
        if (!IsEdge(k) || !IsVertex(edges[k].first) || !IsVertex(edges[k].second))
            continue;
        const Point3D<float>& a = vertices[edges[k].first].position;
        const Point3D<float>& b = vertices[edges[k].second].position;
        float s = 0.0f, u = 0.0f;
        // s runs along the edge, 0 at a and 1 at b, while u runs along the picking ray.
        if (!Ray3D<float>(a, b - a).ClosestApproach(local, &s, &u, false, t))
            continue;
        const Point3D<float> p = local.GetPoint(u);
        const float dA = Distance(a, p), dB = Distance(b, p);
        // Beyond an end, the ray's point must lie within t of that end: with t = 1.73, s = 1.1 and
        // dB = 2 is rejected, s = -0.2 and dA = 0.5 is kept.
        if ((s < 0 && dA > t) || (s > 1 && dB > t))
            continue;
        const float d = s < 0 ? dA : (s > 1 ? dB : 0.0f);
        // Hits between the ends count as distance 0 and beat those past an end; among equals the
        // first candidate stays. As distance starts at 0, taken is what lets the first hit in.
        if (!taken || d < distance) {
            taken = true;
            edge = k;
            point = p;
            distance = d;
        }
    }
    return taken;
}

}  // namespace Tessarin::Tools
