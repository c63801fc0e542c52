/*
 * Holds a set of coloured vertices joined by edges, with merging of equal positions through a
 * hash, and stores and restores it as a stream of counts, vertices and edges. Changes do not
 * recompute derived data such as normals, bounds, links or the kd-tree; they set bits in workFlags
 * that mark what is out of date. FreeMemory is the common starting point of Allocate, Read and
 * assignment, and it takes the mutex itself, so they call it before locking.
 */
#include "ToolsGL/Polygon.h"

#include "Tools/IFile.h"
#include "Tools/MutexLock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarin::Tools {

namespace {

constexpr int32_t kPolygonBuckets = 100003;
constexpr int32_t kPolygonReaderSlots = 8;
constexpr uint64_t kPolygonStoredVertexBytes = 28;
// Two 32-bit vertex numbers, as Write puts them out for each edge.
constexpr uint64_t kStoredEdgeBytes = 8;

}  // namespace

Polygon::Polygon() : Hash(kPolygonBuckets), GL::IGLObject(kPolygonReaderSlots) {}

// The bases are set up as for a new polygon rather than copied; the assignment then brings over
// the content.
Polygon::Polygon(const Polygon& other)
    : KDTreeForObjects::Adapter(), Hash(kPolygonBuckets), GL::IGLObject(kPolygonReaderSlots)
{
    *this = other;
}

Polygon& Polygon::operator=(const Polygon& other)
{
    // Needed because FreeMemory would otherwise empty the very object that is about to be copied.
    if (this == &other)
        return *this;
    FreeMemory();
    MutexLock lock(&mutex, "Polygon::operator=()");
    vertices = other.vertices;
    edges = other.edges;
    outline = other.outline;
    vertexLinks = other.vertexLinks;
    kdTree = other.kdTree;
    components = other.components;
    bounds = other.bounds;
    // Takes over the work still pending in other, since the derived data copied above is just as
    // out of date as it is there, and adds the need to redraw.
    workFlags = other.workFlags | kDrawingChanged;
    return *this;
}

Polygon::~Polygon()
{
    FreeMemory();
}

void Polygon::FreeMemory()
{
    MutexLock lock(&mutex, "Polygon::FreeMemory()");
    vertices.clear();
    edges.clear();
    outline.clear();
    vertexLinks.clear();
    components.clear();
    kdTree.FreeMemory();
    // Everything derived counts as out of date, so nothing computed for the old content is relied
    // on.
    workFlags = kAllWork | kDrawingChanged;
    RequestUnload(false, nullptr, false);
    // The hash holds vertex numbers, which mean nothing once the vertices are cleared.
    FreeHash();
}

void Polygon::FreeHash()
{
    ClearHash();
}

// Replaces the content with default vertices and edges for the caller to fill in. Negative counts
// are taken as 0.
bool Polygon::Allocate(int32_t vertexCount, int32_t edgeCount)
{
    FreeMemory();
    MutexLock lock(&mutex, "Polygon::Allocate()");
    vertices.resize(static_cast<size_t>(std::max(0, vertexCount)));
    // Kept as long as vertices, so that LinkEdge and SetEdge find a list for each vertex allocated
    // here.
    vertexLinks.resize(vertices.size());
    edges.resize(static_cast<size_t>(std::max(0, edgeCount)));
    return true;
}

bool Polygon::Reserve(int32_t vertexCount, int32_t edgeCount)
{
    MutexLock lock(&mutex, "Polygon::Reserve()");
    // Reserves at least 10000 vertices, which also covers a negative count. The content and the
    // number of vertices do not change.
    vertices.reserve(static_cast<size_t>(std::max(10000, vertexCount)));
    edges.reserve(static_cast<size_t>(std::max(1, edgeCount)));
    return true;
}

int32_t Polygon::GetNumberOfVertices() const
{
    return static_cast<int32_t>(vertices.size());
}

int32_t Polygon::GetNumberOfEdges() const
{
    return static_cast<int32_t>(edges.size());
}

bool Polygon::GetEdge(int32_t index, Edge& edge) const
{
    // The index is used as it stands, here and in the vertex getters and setters, so it must lie
    // below the matching count.
    edge = edges[index];
    return true;
}

bool Polygon::GetVertexColor(int32_t index, unsigned char rgba[4]) const
{
    const ColorRgba<float>& c = vertices[index].colour;
    rgba[0] = ChannelToByte(c.red);
    rgba[1] = ChannelToByte(c.green);
    rgba[2] = ChannelToByte(c.blue);
    rgba[3] = ChannelToByte(c.alpha);
    return true;
}

bool Polygon::GetVertexColor(int32_t index, ColorRgba<float>& colour) const
{
    colour = vertices[index].colour;
    return true;
}

bool Polygon::GetVertexPosition(int32_t index, Point3D<float>& position) const
{
    position = vertices[index].position;
    return true;
}

bool Polygon::SetVertexColor(int32_t index, const unsigned char rgba[4])
{
    vertices[index].colour = ColourFromBytes(rgba[0], rgba[1], rgba[2], rgba[3]);
    workFlags |= kDrawingChanged;
    return true;
}

bool Polygon::SetVertexColor(int32_t index, const ColorRgba<float>& colour)
{
    vertices[index].colour = ClampColour(colour);
    workFlags |= kDrawingChanged;
    return true;
}

bool Polygon::SetVertexPosition(int32_t index, const Point3D<float>& position)
{
    vertices[index].position = position;
    // The normals are flagged by MarkVertexChanged, which also marks this vertex.
    workFlags |= kKDTree | kBounds;
    return MarkVertexChanged(index);
}

void Polygon::SetAlpha(float alpha)
{
    for (Vertex& v : vertices)
        v.colour.alpha = alpha;
    workFlags |= kDrawingChanged;
}

bool Polygon::SetVertexNormal(int32_t index, const Vector3D<float>& normal)
{
    vertices[index].normal = normal;
    // The caller has supplied the normal, so the mark that asks for a new one is taken away.
    // vertexLinks can be shorter than vertices, since AddVertex does not extend it, hence the
    // test.
    if (index < static_cast<int32_t>(vertexLinks.size()))
        vertexLinks[index].changed = false;
    workFlags |= kDrawingChanged;
    return true;
}

bool Polygon::MarkVertexChanged(int32_t v)
{
    // -1 stands for no vertex and is accepted without effect; any other number outside the
    // vertices is an error.
    if (v == -1)
        return true;
    if (!IsVertex(v))
        return false;
    if (v < static_cast<int32_t>(vertexLinks.size()))
        vertexLinks[v].changed = true;
    workFlags |= kNormals;
    return true;
}

// Finds the edge list of v and tells apart three ways of having nothing to edit. answer is true
// for edge -1 or a vertex that has no links yet, and false for an invalid edge or vertex; callers
// return it when the pointer is null. The pointer is good only until vertexLinks changes size.
Polygon::VertexLinks* Polygon::LinksToEdit(int32_t e, int32_t v, bool& answer)
{
    answer = e == -1 || (IsVertex(v) && IsEdge(e));
    if (e == -1 || !answer || v >= static_cast<int32_t>(vertexLinks.size()))
        return nullptr;
    return &vertexLinks[v];
}

bool Polygon::LinkEdge(int32_t e, int32_t v)
{
    bool answer = false;
    VertexLinks* links = LinksToEdit(e, v, answer);
    // An edge already in the list is not added twice, and the call still counts as a success.
    if (!links || std::find(links->edges.begin(), links->edges.end(), e) != links->edges.end())
        return answer;
    links->edges.push_back(e);
    links->changed = true;
    workFlags |= kNormals | kKDTree;
    return true;
}

bool Polygon::UnlinkEdge(int32_t e, int32_t v)
{
    bool answer = false;
    VertexLinks* links = LinksToEdit(e, v, answer);
    if (!links)
        return answer;
    const auto found = std::find(links->edges.begin(), links->edges.end(), e);
    if (found != links->edges.end())
        links->edges.erase(found);
    // Marked even when the edge was not in the list.
    links->changed = true;
    workFlags |= kNormals | kKDTree | kOutline;
    return true;
}

bool Polygon::SetEdge(int32_t index, const Edge& edge)
{
    // A copy, because the old ends are still needed after the edge has been overwritten.
    const Edge old = edges[index];
    if (edge.first != old.first) {
        UnlinkEdge(index, old.first);
        LinkEdge(index, edge.first);
    }
    if (edge.second != old.second) {
        UnlinkEdge(index, old.second);
        LinkEdge(index, edge.second);
    }
    edges[index] = edge;
    // With both ends unchanged nothing derived from the edges is out of date, so no flags are set.
    if (edge.first == old.first && edge.second == old.second)
        return true;
    workFlags |= kKDTree | kComponents | kOutline | kDrawingChanged;
    return MarkVertexChanged(edge.first) && MarkVertexChanged(edge.second);
}

int32_t Polygon::AddVertex(const Point3D<float>& position, bool merge)
{
    return AddVertex(position.x, position.y, position.z, merge);
}

// Adds a white vertex and returns its number. With merge, a vertex that FindMergedVertex finds for
// this position is returned instead, and its colour and the flags stay as they are.
int32_t Polygon::AddVertex(float x, float y, float z, bool merge)
{
    const Point3D<float> position(x, y, z);
    int32_t key = 0;
    if (merge) {
        key = PositionBucket(*this, position);
        const int32_t found = FindMergedVertex(*this, key, vertices, position);
        if (found >= 0)
            return found;
    }
    Vertex vertex;
    vertex.colour.Set(1.0f, 1.0f, 1.0f, 1.0f);
    vertex.position = position;
    vertices.push_back(vertex);
    workFlags |= kNormals | kBounds;
    const int32_t index = GetNumberOfVertices() - 1;
    // Only vertices added with merge enter the hash, so a later merging call does not find one
    // that was added without it.
    if (merge)
        Insert(key, index);
    return index;
}

void Polygon::Rehash(int32_t bucketCount)
{
    RehashVertices(*this, vertices, bucketCount);
}

int32_t Polygon::AddEdge(const Edge& edge)
{
    return AddEdge(edge.first, edge.second);
}

// Returns the number of the new edge, or -1 when an end is not a vertex. Equal ends and repeated
// edges are accepted. The link lists are not touched; kLinks marks them as out of date.
int32_t Polygon::AddEdge(int32_t first, int32_t second)
{
    if (!IsVertex(first) || !IsVertex(second))
        return -1;
    edges.push_back(Edge{first, second});
    workFlags |= kNormals | kLinks | kKDTree | kComponents;
    return GetNumberOfEdges() - 1;
}

bool Polygon::OnUploadThread(void*, bool* done)
{
    if (done)
        *done = false;
    // A polygon lacking vertices or edges keeps the flag, so the change is still pending when
    // content arrives.
    if (!vertices.empty() && !edges.empty())
        workFlags &= ~kDrawingChanged;
    return true;
}

bool Polygon::OnUnloadThread(void*)
{
    return true;
}

bool Polygon::Write(IFile& file, void*)
{
    MutexLock lock(&mutex, "Polygon::Write()");
    bool ok = true;
    // Keeps the first failure: once ok is false, later successes do not turn it back.
    auto put = [&ok](bool written) { ok = ok && written; };
    int32_t countId = 0;
    file.BeginObject("Tools::Polygon", nullptr);
    int32_t vertexCountId = 0;
    int32_t edgeCountId = 0;
    // Both counts come before the vertices and edges, because ReadContent checks them together
    // before it reads any record.
    put(file.WriteInt(GetNumberOfVertices(), "Number Of Vertices", &vertexCountId));
    if (ok)
        put(file.WriteInt(GetNumberOfEdges(), "Number Of Edges", &edgeCountId));
    file.BeginLoop("Vertices", vertexCountId, &countId);
    for (int32_t i = 0; i < GetNumberOfVertices(); ++i) {
        int32_t itemId = 0;
        file.BeginLoopItem(i, &itemId);
        ok = WriteColouredVertex(file, vertices[i], ok);
        file.EndLoopItem(itemId);
    }
    file.EndLoop(countId);
    file.BeginLoop("Edges", edgeCountId, &countId);
    for (int32_t i = 0; i < GetNumberOfEdges(); ++i) {
        int32_t itemId = 0;
        // Loop items are begun and ended even after a failed write, so that each begin has its
        // end.
        file.BeginLoopItem(i, &itemId);
        if (ok)
            put(file.WriteInt(edges[i].first, "Edge Indices"));
        if (ok)
            put(file.WriteInt(edges[i].second, "Edge Indices"));
        file.EndLoopItem(itemId);
    }
    file.EndLoop(countId);
    file.EndObject(0);
    return ok;
}

bool Polygon::Read(IFile& file, void*)
{
    FreeMemory();
    MutexLock lock(&mutex, "Polygon::Read()");
    const bool ok = ReadContent(file);
    // Set whether or not the read succeeded, as a read that broke off can leave part of the
    // content behind.
    workFlags |= kAllWork;
    return ok;
}

// Counts that the bytes left cannot hold are refused before anything is resized, and leave the polygon empty.
// Edge ends outside the vertices stay as read: every step skips them.
bool Polygon::ReadContent(IFile& file)
{
    int32_t vertexCount = 0;
    int32_t edgeCount = 0;
    if (!file.ReadInt(vertexCount) || !file.ReadInt(edgeCount))
        return false;
    // Ten vertices and four edges need 10 * 28 + 4 * 8 = 312 bytes. The signs are tested first,
    // since a negative count turned into uint64_t would be huge, and the 64-bit products cannot
    // overflow.
    if (vertexCount < 0 || edgeCount < 0 ||
        uint64_t(vertexCount) * kPolygonStoredVertexBytes + uint64_t(edgeCount) * kStoredEdgeBytes >
            file.GetBytesLeft())
        return false;
    vertices.resize(static_cast<size_t>(vertexCount), Vertex());
    for (Vertex& v : vertices)
        if (!ReadColouredVertex(file, v))
            return false;
    // Resized only after the vertices have been read, so a failure among them leaves no edges.
    edges.resize(static_cast<size_t>(edgeCount));
    for (Edge& e : edges)
        if (!file.ReadInt(e.first) || !file.ReadInt(e.second))
            return false;
    return true;
}

// Compares the stored content in order, not the derived data or the flags. The direction of an
// edge matters: 1 to 2 differs from 2 to 1, and so do the same vertices in another order.
bool Polygon::operator==(const Polygon& other) const
{
    if (this == &other)
        return true;
    if (GetNumberOfVertices() != other.GetNumberOfVertices() || GetNumberOfEdges() != other.GetNumberOfEdges())
        return false;
    for (size_t i = 0; i < vertices.size(); ++i)
        if (!HasSameColourAndPosition(vertices[i], other.vertices[i]))
            return false;
    for (size_t i = 0; i < edges.size(); ++i)
        if (edges[i].first != other.edges[i].first || edges[i].second != other.edges[i].second)
            return false;
    return true;
}

}  // namespace Tessarin::Tools
