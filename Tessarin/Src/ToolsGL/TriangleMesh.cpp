/*
 * Keeps an indexed triangle mesh, with triangles naming their corners by vertex index, and fills,
 * edits, merges, stores and compares it. An edit changes the arrays, then sets the flag bits of
 * the derived data it made stale, such as the normals, the octree or the components, which are
 * worked out again later on demand. Merging looks positions up in the hash table inherited from
 * Hash; its entries are vertex indices, so renumbering or dropping vertices has to clear it. Where
 * an edit marks normals, ListsBeforeMarking has to run before kNormals is set, since it does
 * nothing afterwards.
 */
#include "ToolsGL/TriangleMesh.h"

#include "Tools/BlockPool.h"
#include "Tools/HugePages.h"
#include "Tools/IFile.h"
#include "Tools/LowMemoryNotice.h"
#include "Tools/ParallelParts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace Tessarin::Tools {

namespace {

constexpr int32_t kBuckets = 100003;
constexpr int32_t kReaderSlots = 8;
// ReadContent multiplies these sizes by the stored counts and compares the sum with the bytes left
// before it allocates: 10 vertices and 4 triangles need 10 * 28 + 4 * 12 = 328 bytes.
constexpr uint64_t kStoredVertexBytes = 28;
constexpr uint64_t kStoredTriangleBytes = 12;
// Corners from which a merge into an empty mesh is worth a few threads.
constexpr int32_t kMergeInPartsCorners = int32_t(2 * kItemsPerPart);

// clear() alone keeps the vector's capacity; the shrink asks for the block itself to be given
// back.
template <typename T>
void Release(std::vector<T>& v)
{
    v.clear();
    v.shrink_to_fit();
}

}  // namespace

TriangleMesh::TriangleMesh() : Hash(kBuckets), GL::IGLObject(kReaderSlots) {}

TriangleMesh::TriangleMesh(const TriangleMesh& other)
    : PointerReferenceBase(other), Corlune::ITransparentRenderingPass(), Octree::Adapter(), Hash(kBuckets),
      GL::IGLObject(kReaderSlots)
{
    *this = other;
}

TriangleMesh& TriangleMesh::operator=(const TriangleMesh& other)
{
    if (this == &other)
        return *this;
    Clear();
    vertices = other.vertices;
    triangles = other.triangles;
    vertexTriangles = other.vertexTriangles;
    octree = other.octree;
    components = other.components;
    boundingBox = other.boundingBox;
    flags = other.flags.load();
    // Belongs with the flags and lists copied above: it records that the normals are up to date
    // although the lists were not built, which decides whether a later list build has to redo the
    // normals.
    normalsWithoutLists = other.normalsWithoutLists;
    SetModified(true);
    // The octree is not copied: the copy builds its own at its first search.
    SetFlags(kOctree | kBuffers);
    return *this;
}

TriangleMesh::~TriangleMesh()
{
    // An upload on the worker reads the blocks that FreeMemory releases.
    CancelTransfers();
    FreeMemory();
}

// Unlike Empty, which keeps the capacity of the two arrays for the next filling, this also gives
// up their storage.
void TriangleMesh::FreeMemory()
{
    Empty();
    Release(vertices);
    Release(triangles);
}

void TriangleMesh::Empty()
{
    vertices.clear();
    triangles.clear();
    vertexTriangles.Clear();
    components.Clear();
    // All derived data counts as due again, so nothing worked out for the old content is taken for
    // current.
    flags = kAllWork | kBuffers;
    normalsWithoutLists = false;
    octree.FreeMemory();
    RequestUnload(false, nullptr, false);
    // The table's entries are indices into the vertices just cleared; left in place, a later merge
    // would follow them to vertices that are gone.
    ClearHash();
    SetModified(true);
}

void TriangleMesh::SetModified(bool value)
{
    modified = value;
    // Every edit reports itself here, also while the mesh is still unsaved: a list recorded before it would go on
    // drawing the old mesh. Without lists this costs one test.
    if (modified)
        DeleteAllDisplayLists();
}

// Gives the mesh these sizes at once, for a caller that then fills the elements by index; the old
// content is lost, and a negative count is taken as 0. When memory runs out the mesh is left empty
// and the result is false.
bool TriangleMesh::Allocate(int32_t vertexCount, int32_t triangleCount)
{
    FreeMemory();
    try {
        vertices.resize(static_cast<size_t>(std::max(0, vertexCount)));
        vertexTriangles.Cover(vertices.size());
        triangles.resize(static_cast<size_t>(std::max(0, triangleCount)));
    } catch (const std::bad_alloc&) {
        ShowLowMemoryNotice();
        FreeMemory();
        return false;
    }
    SetModified(true);
    return true;
}

// Makes room without changing the element counts, for at least 10000 vertices whatever is asked.
// Each failure halves both requests, so true may stand for less room than was wanted: a request
// for 40000 vertices that fails once is tried again with 20000. After ten failures the result is
// false.
bool TriangleMesh::Reserve(int32_t vertexCount, int32_t triangleCount)
{
    int32_t nv = std::max(10000, vertexCount);
    int32_t nt = std::max(1, triangleCount);
    for (int attempt = 0; attempt < 10; ++attempt) {
        // Set inside the loop so that the table's wanted size follows the vertex count as it is
        // halved, down to 10003 buckets.
        SetWantedBuckets(std::max(10003, nv));
        try {
            vertices.reserve(static_cast<size_t>(nv));
            vertexTriangles.Reserve(static_cast<size_t>(nv));
            triangles.reserve(static_cast<size_t>(nt));
            // Large meshes are filled right after the reservation: huge pages spare most of the first-touch faults.
            AdviseHugePages(vertices.data(), vertices.capacity() * sizeof(Vertex));
            AdviseHugePages(triangles.data(), triangles.capacity() * sizeof(Triangle));
            return true;
        } catch (const std::bad_alloc&) {
            ShowLowMemoryNotice();
            nv /= 2;
            nt /= 2;
            // The blocks are given up so that the smaller attempt can use their memory. Whatever
            // the mesh held goes with them, so a reservation belongs before the filling.
            Release(vertices);
            Release(triangles);
            vertexTriangles.Clear();
        }
    }
    return false;
}

// Counts elements in use, not reserved capacity, and leaves out the merge table. The factors are
// widened first, so that a large mesh does not overflow 32 bits.
int64_t TriangleMesh::GetMemorySize() const
{
    return int64_t(vertices.size()) * int64_t(sizeof(Vertex)) + int64_t(triangles.size()) * int64_t(sizeof(Triangle)) +
           vertexTriangles.GetMemorySize() + octree.GetMemorySize() + components.GetMemorySize();
}

int32_t TriangleMesh::GetNumberOfVertices() const
{
    return static_cast<int32_t>(vertices.size());
}

int32_t TriangleMesh::GetNumberOfTriangles() const
{
    return static_cast<int32_t>(triangles.size());
}

// The index is not checked here or in the vertex getters below: the caller has to pass one in
// range, and the result is true regardless.
bool TriangleMesh::GetTriangle(int32_t t, Triangle& out) const
{
    out = triangles[t];
    return true;
}

bool TriangleMesh::GetVertexColor(int32_t v, ColorRgba<unsigned char>& out) const
{
    const ColorRgba<float>& c = vertices[v].colour;
    out.Set(ChannelToByte(c.red), ChannelToByte(c.green), ChannelToByte(c.blue), ChannelToByte(c.alpha));
    return true;
}

bool TriangleMesh::GetVertexColor(int32_t v, ColorRgba<float>& out) const
{
    out = vertices[v].colour;
    return true;
}

bool TriangleMesh::GetVertexPosition(int32_t v, Point3D<float>& out) const
{
    out = vertices[v].position;
    return true;
}

bool TriangleMesh::SetVertexColor(int32_t v, const ColorRgba<unsigned char>& c)
{
    return SetVertexColor(v, ColourFromBytes(c.red, c.green, c.blue, c.alpha));
}

bool TriangleMesh::SetVertexColor(int32_t v, const ColorRgba<float>& c)
{
    vertices[v].colour = ClampColour(c);
    // A colour has no part in the box, normals, octree or components, so none of them falls due.
    SetFlags(kBuffers);
    SetModified(true);
    return true;
}

void TriangleMesh::SetColor(const ColorRgba<unsigned char>& c)
{
    SetColor(ColorRgba<float>(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f));
}

void TriangleMesh::SetColor(const ColorRgba<float>& colour)
{
    for (Vertex& v : vertices)
        v.colour = colour;
    SetFlags(kBuffers);
    SetModified(true);
}

void TriangleMesh::SetAlpha(float alpha)
{
    for (Vertex& v : vertices)
        v.colour.alpha = alpha;
    SetFlags(kBuffers);
    SetModified(true);
}

bool TriangleMesh::SetVertexPosition(int32_t v, const Point3D<float>& position)
{
    vertices[v].position = position;
    // The components depend on which vertices the triangles join, not on where those lie, so a
    // move leaves them valid. MarkVertex adds the normals.
    SetFlags(kOctree | kBoundingBox | kBuffers);
    SetModified(true);
    return MarkVertex(v);
}

// Stores a normal chosen by the caller. Clearing the vertex's dirty mark keeps it through a
// recomputation that visits marked vertices only; the lists are brought up first because that mark
// lives in their records.
bool TriangleMesh::SetVertexNormal(int32_t v, const Vector3D<float>& normal)
{
    ListsBeforeMarking();
    vertices[v].normal = normal;
    if (HasRecord(v))
        vertexTriangles.SetNormalDirty(size_t(v), false);
    SetFlags(kBuffers);
    SetModified(true);
    return true;
}

int32_t TriangleMesh::AddVertex(const Point3D<float>& position, bool merge)
{
    return AddVertex(position.x, position.y, position.z, merge);
}

// With merge, a vertex already close enough is returned instead of a new one. Without it the
// vertex is appended and not filed in the merge table, so this call does not make it known to
// later merges.
int32_t TriangleMesh::AddVertex(float x, float y, float z, bool merge)
{
    const Point3D<float> position(x, y, z);
    return merge ? MergeVertex(position, PositionBucket(*this, position)) : AppendVertex(position);
}

// Fills indices, which must have room for count entries, with the vertex each position ended up
// at, or -1 where memory ran out.
void TriangleMesh::AddVertices(const Point3D<float>* positions, int32_t count, bool merge, int32_t* indices)
{
    if (!merge) {
        for (int32_t i = 0; i < count; ++i)
            indices[i] = AppendVertex(positions[i]);
        return;
    }
    // The parallel way numbers its vertices from 0 and files them into an empty table, so both
    // have to be empty. If it declines, the mesh is still empty and the loop below does the whole
    // work.
    if (count >= kMergeInPartsCorners && vertices.empty() && GetNumberOfEntries() == 0 &&
        MergeInParts(positions, count, indices))
        return;
    // Nearly every lookup in the table of a large mesh waits for memory three times: for the bucket's slot, its
    // first entry and that entry's vertex. The positions ahead have them on their way into the cache in three
    // steps, one memory wait apart, while the current one is merged. A bucket computed ahead is computed again
    // when the table has grown since; the rest are mere hints.
    constexpr int32_t kStep = 8;
    // The ring has to hold the positions from i to i + 24, which are 25 slots, and has 32.
    // Position 32 reuses slot 0 when i is 8, long after position 0 was merged.
    constexpr int32_t kAhead = 4 * kStep;
    struct Ahead {
        int32_t bucket;
        int32_t tableSize;
    };
    std::array<Ahead, kAhead> ahead;
    auto slot = [&](int32_t i) -> Ahead& { return ahead[size_t(i % kAhead)]; };
    auto stage = [&](int32_t i) {
        if (i + 3 * kStep < count) {
            Ahead& a = slot(i + 3 * kStep);
            a.tableSize = GetNumberOfBuckets();
            a.bucket = PositionBucket(*this, positions[i + 3 * kStep]);
            PrefetchBucket(a.bucket);
        }
        if (i + 2 * kStep >= 0 && i + 2 * kStep < count)
            PrefetchEntry(FirstEntry(slot(i + 2 * kStep).bucket));
        if (i + kStep >= 0 && i + kStep < count) {
            const int32_t e = FirstEntry(slot(i + kStep).bucket);
            if (e >= 0) {
                const int32_t v = EntryItem(e);
                if (IsVertex(v))
                    __builtin_prefetch(&vertices[size_t(v)].position);
                PrefetchEntry(NextEntry(e));
            }
        }
    };
    // Runs the stages for the 24 steps before the first merge: i = -24 fills the slot of position
    // 0 and i = -1 that of position 23. Without this the main loop would read slots that were
    // never written.
    for (int32_t i = -3 * kStep; i < 0; ++i)
        stage(i);
    for (int32_t i = 0; i < count; ++i) {
        const Ahead& a = slot(i);
        const int32_t bucket = a.tableSize == GetNumberOfBuckets() ? a.bucket : PositionBucket(*this, positions[i]);
        indices[i] = MergeVertex(positions[i], bucket);
        stage(i);
    }
}

// Finds the bucket of each position, settles within each bucket which positions are kept, numbers
// the kept ones, and then files them in the table. On false the mesh has no vertices and the
// caller merges one position at a time. For positions A, B, A, C, indices goes from 0, 1, -1, 3 to
// 0, 1, 0, 2.
bool TriangleMesh::MergeInParts(const Point3D<float>* positions, int32_t count, int32_t* indices)
{
    const int32_t buckets = GetNumberOfBuckets();
    const size_t n = size_t(count);
    try {
        // The work's own blocks come from the pool of blocks touched before: a load after another pays no page
        // faults for them.
        const PooledBlock<int32_t> bucket(n);
        ForEachPart(PartsOf(n), kPartThreads, [&](size_t part) {
            for (size_t k = PartBegin(n, part); k < PartBegin(n, part + 1); ++k)
                bucket[k] = PositionBucket(buckets, positions[k]);
        });
        // Positions are merged by bucket as one pass over them all would: a position meets the first one kept in
        // its bucket within 1e-5, else it is kept itself and chained to its bucket. indices[k] becomes k for a
        // position kept, -(r + 1) for one met at position r.
        const size_t table = static_cast<size_t>(buckets);
        PooledBlock<int32_t> first(table), last(table), next(n);
        ForEachPart(PartsOf(table), kPartThreads, [&](size_t part) {
            const size_t begin = PartBegin(table, part), end = PartBegin(table, part + 1);
            std::fill(first.Get() + begin, first.Get() + end, -1);
            std::fill(last.Get() + begin, last.Get() + end, -1);
        });
        VisitByBucketRanges(bucket.Get(), n, buckets, [&](size_t k, int32_t b) {
            int32_t met = -1;
            for (int32_t r = first[size_t(b)]; r >= 0 && met < 0; r = next[size_t(r)])
                met = positions[r] == positions[k] ? r : -1;
            if (met >= 0) {
                indices[k] = -(met + 1);
                return;
            }
            indices[k] = int32_t(k);
            // next is not filled beforehand as first and last are, so a kept position writes its
            // own end mark before the chain can lead to it.
            next[k] = -1;
            if (last[size_t(b)] >= 0)
                next[size_t(last[size_t(b)])] = int32_t(k);
            else
                first[size_t(b)] = int32_t(k);
            last[size_t(b)] = int32_t(k);
        });
        // Nothing below reads the chains, so their blocks are given up before the vertices are
        // allocated.
        first.Reset();
        last.Reset();
        next.Reset();
        // The kept positions become the vertices in their order: each run counts its own, then numbers them.
        const size_t parts = PartsOf(n);
        // The extra leading 0 turns the counts into starting numbers: parts that keep 3, 0 and 2
        // positions give 0, 3, 0, 2 and, once summed, 0, 3, 3, 5. The third part then numbers from
        // 3, and the last entry is the total.
        std::vector<int32_t> kept(parts + 1, 0);
        ForEachPart(parts, kPartThreads, [&](size_t part) {
            int32_t found = 0;
            for (size_t k = PartBegin(n, part); k < PartBegin(n, part + 1); ++k)
                found += indices[k] >= 0 ? 1 : 0;
            kept[part + 1] = found;
        });
        for (size_t part = 0; part < parts; ++part)
            kept[part + 1] += kept[part];
        const int32_t made = kept[parts];
        if (!HoldsWithoutGrowth(made)) {
            // One pass would have grown the table on the way, and filed later positions anew.
            std::fill_n(indices, n, -1);
            return false;
        }
        ListsBeforeMarking();
        vertices.resize(size_t(made));
        const PooledBlock<int32_t> vertexBucket(std::max<size_t>(1, size_t(made)));
        // Each part writes the vertices from kept[part] up to kept[part + 1], so the threads never
        // share one.
        ForEachPart(parts, kPartThreads, [&](size_t part) {
            int32_t v = kept[part];
            for (size_t k = PartBegin(n, part); k < PartBegin(n, part + 1); ++k) {
                if (indices[k] < 0)
                    continue;
                vertices[size_t(v)].position = positions[k];
                vertexBucket[size_t(v)] = bucket[k];
                indices[k] = v++;
            }
        });
        // A pass of its own, because the position that was met may lie in another part and must
        // have its vertex number by now. One step is enough: what was met is always a kept
        // position, whose entry is no longer changed.
        ForEachPart(parts, kPartThreads, [&](size_t part) {
            for (size_t k = PartBegin(n, part); k < PartBegin(n, part + 1); ++k)
                if (indices[k] < 0)
                    indices[k] = indices[size_t(-(indices[k] + 1))];
        });
        if (!InsertInOrder(vertexBucket.Get(), made))
            RehashVertices(*this, vertices, GetNumberOfBuckets());
    } catch (const std::bad_alloc&) {
        // Undoes a half-made merge, so that the caller's one-by-one pass starts from an empty mesh
        // and table.
        vertices.clear();
        ClearHash();
        std::fill_n(indices, n, -1);
        return false;
    }
    boundingBox = Box3D<float>();
    for (const Vertex& v : vertices)
        boundingBox.Include(v.position);
    if (!vertices.empty()) {
        SetFlags(kNormals | kOctree | kBoundingBox);
        SetModified(true);
    }
    return true;
}

// The bucket has to be the position's bucket at the table's present size; with an outdated one the
// lookup would miss an equal vertex and file the new one where later lookups do not search.
int32_t TriangleMesh::MergeVertex(const Point3D<float>& position, int32_t bucket)
{
    if (vertices.empty())
        boundingBox = Box3D<float>();
    const int32_t found = FindMergedVertex(*this, bucket, vertices, position);
    if (found >= 0)
        return found;
    const int32_t index = AppendVertex(position);
    if (index >= 0) {
        Insert(bucket, index);
        boundingBox.Include(position);
    }
    return index;
}

// Adds the vertex at the end and returns its index, or -1 with the vertices unchanged when memory
// runs out.
int32_t TriangleMesh::AppendVertex(const Point3D<float>& position)
{
    ListsBeforeMarking();
    Vertex vertex{};
    vertex.position = position;
    try {
        vertices.push_back(vertex);
    } catch (const std::bad_alloc&) {
        ShowLowMemoryNotice();
        return -1;
    }
    SetFlags(kNormals | kOctree | kBoundingBox);
    SetModified(true);
    return GetNumberOfVertices() - 1;
}

void TriangleMesh::Rehash(int32_t bucketCount)
{
    RehashVertices(*this, vertices, bucketCount);
}

int32_t TriangleMesh::AddTriangle(const Point3D<int>& corners, bool deferLists)
{
    return AddTriangle(corners.x, corners.y, corners.z, deferLists);
}

// Returns the new triangle's index, or -1 when a corner is not a vertex or memory runs out. With
// deferLists the vertex lists are merely marked due, so a long run of additions costs one build at
// the end instead of three list updates per triangle.
int32_t TriangleMesh::AddTriangle(int32_t a, int32_t b, int32_t c, bool deferLists)
{
    if (!IsVertex(a) || !IsVertex(b) || !IsVertex(c))
        return -1;
    Triangle triangle;
    triangle.corner[0] = a;
    triangle.corner[1] = b;
    triangle.corner[2] = c;
    try {
        triangles.push_back(triangle);
    } catch (const std::bad_alloc&) {
        ShowLowMemoryNotice();
        return -1;
    }
    const int32_t t = GetNumberOfTriangles() - 1;
    if (deferLists) {
        SetFlags(kNormals | kVertexTriangles | kOctree | kComponents);
    } else {
        // Comes after the push_back, since LinkTriangle refuses a triangle index that is not
        // stored yet.
        LinkTriangle(t, a, b, c);
        SetFlags(kNormals | kOctree | kComponents);
    }
    SetModified(true);
    return t;
}

// Replaces all triangles by taking over the block without copying it. The corners are checked
// first, so a refusal leaves the present triangles as they were.
bool TriangleMesh::AdoptTriangles(std::vector<Triangle>&& block)
{
    for (const Triangle& t : block)
        if (!IsVertex(t[0]) || !IsVertex(t[1]) || !IsVertex(t[2]))
            return false;
    triangles = std::move(block);
    vertexTriangles.Clear();
    SetFlags(kNormals | kVertexTriangles | kOctree | kComponents | kBuffers);
    SetModified(true);
    return true;
}

bool TriangleMesh::IsFiniteVertex(int32_t v) const
{
    if (!IsVertex(v))
        return false;
    const Point3D<float>& p = vertices[size_t(v)].position;
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Closes the gaps left by vertices with an infinite or NaN coordinate and drops the triangles that
// used them. If vertex 1 of three goes, renumbered is 0, -1, 1: corner 2 becomes 1, and a triangle
// naming 1 is removed. The result counts triangles, so it is also 0 when the vertices removed had
// none.
int32_t TriangleMesh::RemoveNonFiniteVertices()
{
    std::vector<int32_t> renumbered(vertices.size(), -1);
    size_t kept = 0;
    for (size_t v = 0; v < vertices.size(); ++v) {
        if (!IsFiniteVertex(int32_t(v)))
            continue;
        renumbered[v] = int32_t(kept);
        // kept never runs ahead of v, so no vertex is overwritten before it has been read.
        vertices[kept++] = vertices[v];
    }
    if (kept == vertices.size())
        return 0;
    vertices.resize(kept);
    const size_t before = triangles.size();
    std::erase_if(triangles, [&](Triangle& t) {
        for (int32_t& corner : t.corner)
            corner = corner >= 0 && size_t(corner) < renumbered.size() ? renumbered[size_t(corner)] : -1;
        return t[0] < 0 || t[1] < 0 || t[2] < 0;
    });
    // The merge table and the lists name the old numbers.
    ClearHash();
    vertexTriangles.Clear();
    SetFlags(kAllWork | kBuffers);
    SetModified(true);
    return int32_t(before - triangles.size());
}

// Lengthens both arrays and hands out pointers to the new elements for the caller to fill. The
// pointers hold until either array next grows, and the filling has to be finished before derived
// data is asked for, as the flags are set here already.
bool TriangleMesh::AppendBlocks(int32_t vertexCount, int32_t triangleCount, Vertex*& firstVertex,
                                Triangle*& firstTriangle)
{
    const size_t oldVertices = vertices.size();
    const size_t oldTriangles = triangles.size();
    const int64_t limit = std::numeric_limits<int32_t>::max();
    // Added in 64 bits, because the sum of two valid 32-bit counts can exceed the range that
    // vertex and triangle indices have.
    if (vertexCount < 0 || triangleCount < 0 || int64_t(oldVertices) + vertexCount > limit ||
        int64_t(oldTriangles) + triangleCount > limit)
        return false;
    try {
        vertices.resize(oldVertices + size_t(vertexCount));
        triangles.resize(oldTriangles + size_t(triangleCount));
    } catch (const std::bad_alloc&) {
        ShowLowMemoryNotice();
        vertices.resize(oldVertices);
        triangles.resize(oldTriangles);
        return false;
    }
    firstVertex = vertices.data() + oldVertices;
    firstTriangle = triangles.data() + oldTriangles;
    if (vertexCount > 0)
        SetFlags(kNormals | kOctree | kBoundingBox);
    if (triangleCount > 0)
        SetFlags(kNormals | kVertexTriangles | kOctree | kComponents);
    SetModified(true);
    return true;
}

// Normals summed straight from the triangles leave the lists unbuilt. Built now, while kNormals is
// clear, the lists start with every normal marked clean, and the coming edit marks just its own
// vertices. Once kNormals is set, a build could no longer tell which normals are still good and
// would make all of them due.
void TriangleMesh::ListsBeforeMarking()
{
    if (normalsWithoutLists && (flags & kNormals) == 0)
        PerformWork(kVertexTriangles, nullptr);
}

void TriangleMesh::CoverVertex(int32_t v)
{
    ListsBeforeMarking();
    vertexTriangles.Cover(static_cast<size_t>(v) + 1);
}

// Enters the triangle in the lists of its corners. An index of -1 stands for none and is accepted
// without effect; any other index out of range gives false.
bool TriangleMesh::LinkTriangle(int32_t t, int32_t a, int32_t b, int32_t c)
{
    if (t == -1 || a == -1 || b == -1 || c == -1)
        return true;
    if (!IsVertex(a) || !IsVertex(b) || !IsVertex(c) || !IsTriangle(t))
        return false;
    CoverVertex(std::max({a, b, c}));
    for (int32_t v : {a, b, c}) {
        // Also covers a triangle that names a vertex twice: with corners 4, 4, 5 it is listed once
        // at vertex 4.
        if (vertexTriangles.Contains(size_t(v), t))
            continue;
        vertexTriangles.Append(size_t(v), t);
        vertexTriangles.SetNormalDirty(size_t(v), true);
        SetFlags(kNormals);
        modified = true;
    }
    return true;
}

// Changes the vertex's list alone; the triangle's own corners are written by SetTriangle.
bool TriangleMesh::AddTriangleToVertex(int32_t t, int32_t v)
{
    if (t == -1 || v == -1)
        return true;
    if (!IsVertex(v) || !IsTriangle(t))
        return false;
    CoverVertex(v);
    if (!vertexTriangles.Contains(size_t(v), t))
        vertexTriangles.Append(size_t(v), t);
    MarkVertex(v);
    SetModified(true);
    return true;
}

bool TriangleMesh::RemoveTriangleFromVertex(int32_t t, int32_t v)
{
    if (t == -1)
        return true;
    if (!IsVertex(v) || !IsTriangle(t))
        return false;
    ListsBeforeMarking();
    if (HasRecord(v)) {
        if (vertexTriangles.Erase(size_t(v), t)) {
            vertexTriangles.SetNormalDirty(size_t(v), true);
            SetFlags(kNormals);
            modified = true;
        }
    }
    return true;
}

bool TriangleMesh::MarkVertex(int32_t v)
{
    if (v == -1)
        return true;
    if (!IsVertex(v))
        return false;
    ListsBeforeMarking();
    if (HasRecord(v))
        vertexTriangles.SetNormalDirty(size_t(v), true);
    SetFlags(kNormals);
    SetModified(true);
    return true;
}

bool TriangleMesh::SetTriangle(int32_t t, const Triangle& triangle)
{
    bool ok = true;
    bool changed = false;
    for (int k = 0; k < 3; ++k) {
        const int32_t stored = triangles[t][k];
        if (stored == triangle[k])
            continue;
        changed = true;
        // The call stands before && so that it runs even when an earlier corner has failed; the
        // other way round, a failure would skip the remaining list edits.
        if (stored != -1)
            ok = RemoveTriangleFromVertex(t, stored) && ok;
        ok = AddTriangleToVertex(t, triangle[k]) && ok;
        ok = MarkVertex(triangle[k]) && ok;
    }
    if (changed) {
        triangles[t] = triangle;
        SetFlags(kBuffers | kOctree | kComponents);
        SetModified(true);
    }
    return ok;
}

void TriangleMesh::ComputeBoundingBox(ProgressManager*)
{
    if ((flags & kBoundingBox) == 0)
        return;
    boundingBox = PositionBounds(vertices);
    // A mesh without vertices keeps the flag, so its box stays due until there are positions to
    // bound.
    if (!vertices.empty())
        ClearFlags(kBoundingBox);
}

void TriangleMesh::GetBoundingBox(Box3D<float>& out)
{
    ComputeBoundingBox(nullptr);
    out = boundingBox;
}

// Reads the box as it stands and does not refresh it, which is why GetTriangleNormal computes the
// box first.
float TriangleMesh::LargestExtent() const
{
    return std::max({boundingBox.GetWidth(), boundingBox.GetHeight(), boundingBox.GetDepth()});
}

bool TriangleMesh::GetTriangleNormal(int32_t t, Vector3D<float>& out)
{
    ComputeBoundingBox(nullptr);
    const Triangle& tri = triangles[t];
    const Point3D<float>& p0 = vertices[tri[0]].position;
    Vector3D<float> n = Point3D<float>::Cross(vertices[tri[1]].position - p0, vertices[tri[2]].position - p0);
    // The cross product is twice the triangle's area long. Below a tolerance that grows with the
    // mesh, 1e-8 for an extent of 100, it is returned undivided, as a triangle with hardly any
    // area has no dependable direction.
    if (n.Length() > LargestExtent() * 1e-10f)
        n /= n.Length();
    out = n;
    return true;
}

bool TriangleMesh::Write(IFile* file)
{
    if (!file)
        return false;
    bool ok = true;
    // Once a write has failed ok stays false and the later values are skipped, while the loops and
    // items are still opened and closed in pairs.
    auto put = [&ok](bool written) { ok = ok && written; };
    file->BeginObject("Tools::TriangleMesh", nullptr);
    int32_t vertexCountId = 0;
    int32_t triangleCountId = 0;
    put(file->WriteUInt64(vertices.size(), "Number Of Vertices", &vertexCountId));
    if (ok)
        put(file->WriteUInt64(triangles.size(), "Number Of Triangles", &triangleCountId));
    int32_t loopId = 0;
    file->BeginLoop("Vertices", vertexCountId, &loopId);
    for (int32_t i = 0; i < GetNumberOfVertices(); ++i) {
        int32_t itemId = 0;
        file->BeginLoopItem(i, &itemId);
        ok = WriteColouredVertex(*file, vertices[i], ok);
        file->EndLoopItem(itemId);
    }
    file->EndLoop(loopId);
    file->BeginLoop("Triangles", triangleCountId, &loopId);
    for (int32_t i = 0; i < GetNumberOfTriangles(); ++i) {
        int32_t itemId = 0;
        file->BeginLoopItem(i, &itemId);
        for (int k = 0; k < 3 && ok; ++k)
            put(file->WriteInt(triangles[i][k], "Triangle Indices"));
        file->EndLoopItem(itemId);
    }
    file->EndLoop(loopId);
    file->EndObject(0);
    modified = false;
    return ok;
}

// Replaces the content; a null file or a failed read leaves the mesh empty.
bool TriangleMesh::Read(IFile* file)
{
    Clear();
    const bool ok = file && ReadContent(*file);
    if (!ok)
        FreeMemory();
    SetFlags(kAllWork);
    // Comes last because the clearing above reports itself as an edit, while a mesh just read has
    // nothing to save.
    modified = false;
    return ok;
}

// Counts the bytes left cannot hold, and corners outside the vertices, are refused rather than trusted: the
// readers of mesh files and the project file hand this stored form on from outside.
bool TriangleMesh::ReadContent(IFile& file)
{
    uint64_t vertexCount = 0;
    uint64_t triangleCount = 0;
    if (!file.ReadUInt64(vertexCount) || !file.ReadUInt64(triangleCount))
        return false;
    const uint64_t limit = uint64_t(std::numeric_limits<int32_t>::max());
    // The counts are limited first, so the sum cannot wrap: at the limit it is about 8.6e10, well
    // within 64 bits.
    if (vertexCount > limit || triangleCount > limit ||
        vertexCount * kStoredVertexBytes + triangleCount * kStoredTriangleBytes > file.GetBytesLeft())
        return false;
    try {
        vertices.resize(static_cast<size_t>(vertexCount), Vertex{});
        triangles.resize(static_cast<size_t>(triangleCount));
    } catch (const std::bad_alloc&) {
        ShowLowMemoryNotice();
        return false;
    }
    for (Vertex& v : vertices)
        if (!ReadColouredVertex(file, v))
            return false;
    for (Triangle& t : triangles) {
        if (!file.ReadIntArray(t.corner, 3))
            return false;
        // The vertices already have their full number here, so each corner can be checked as soon
        // as it is read.
        for (int32_t corner : t.corner)
            if (!IsVertex(corner))
                return false;
    }
    return true;
}

// Compares element by element in stored order, so the same surface with its vertices numbered
// differently, or a triangle starting at another corner, counts as different. Normals and other
// derived data are not compared.
bool TriangleMesh::operator==(const TriangleMesh& other) const
{
    if (this == &other)
        return true;
    if (GetNumberOfVertices() != other.GetNumberOfVertices() ||
        GetNumberOfTriangles() != other.GetNumberOfTriangles())
        return false;
    for (size_t i = 0; i < vertices.size(); ++i)
        if (!HasSameColourAndPosition(vertices[i], other.vertices[i]))
            return false;
    for (size_t i = 0; i < triangles.size(); ++i)
        if (std::memcmp(triangles[i].corner, other.triangles[i].corner, sizeof(triangles[i].corner)) != 0)
            return false;
    return true;
}

}  // namespace Tessarin::Tools
