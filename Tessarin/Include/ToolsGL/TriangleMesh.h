#pragma once

#include "Corlune/ITransparentRenderingPass.h"
#include "GL/IGLObject.h"
#include "Tools/Box3D.h"
#include "Tools/ColorRgba.h"
#include "Tools/ColouredVertex.h"
#include "Tools/ComponentLists.h"
#include "Tools/Hash.h"
#include "Tools/Mutex.h"
#include "Tools/Octree.h"
#include "Tools/Point3D.h"
#include "Tools/PointerReferenceBase.h"
#include "Tools/Ray3D.h"
#include "Tools/Vector3D.h"
#include "ToolsGL/VertexTriangleLists.h"
#include "Type/Result.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace Tessarin::Corlune {
class RenderingCompanion;
}

namespace Tessarin::Tools {

class IFile;
class Polygon;
class ProgressManager;

// The surface type of the library: an indexed triangle mesh whose vertices carry an RGBA colour, a normal and a
// position. Beside the raw data it keeps derived data that is rebuilt lazily (bounding box, triangles per vertex,
// vertex normals, an octree over the triangles, connected components): every edit only sets dirty bits, and
// PerformWork rebuilds what a caller asks for under the mesh's mutex. The vertex block is drawn directly as an
// OpenGL interleaved array, which fixes the vertex layout.
//
// Drawing takes the fastest way the context offers: static buffer objects, client vertex arrays, or immediate
// mode recorded into display lists. Transparent drawing goes through the rendering companion: two tokens per
// frame, the far side of the mesh (back faces) and the near side (front faces), each drawing the triangles
// sorted back to front.
class TriangleMesh : public PointerReferenceBase,
                     public Corlune::ITransparentRenderingPass,
                     public Octree::Adapter,
                     public Hash,
                     public GL::IGLObject {
public:
    using Vertex = ColouredVertex;
    // Three corners counter-clockwise seen from the front; -1 is an unset corner.
    struct Triangle {
        int32_t corner[3] = {-1, -1, -1};
        int32_t& operator[](int k) { return corner[k]; }
        int32_t operator[](int k) const { return corner[k]; }
    };

    // Dirty bits: each set bit means that derived data is out of date.
    static constexpr uint32_t kNormals = 0x0001;
    static constexpr uint32_t kVertexTriangles = 0x0002;
    static constexpr uint32_t kOctree = 0x0004;
    static constexpr uint32_t kComponents = 0x0008;
    static constexpr uint32_t kBoundingBox = 0x0010;
    static constexpr uint32_t kAllWork = 0x001F;
    // What a mesh read from a file needs to be drawn: its box and normals. The vertex triangle lists, the octree
    // and the components wait for their first query.
    static constexpr uint32_t kDisplayWork = kBoundingBox | kNormals;
    static constexpr uint32_t kBuffers = 0x1000;

    TriangleMesh();
    // Fresh bases: the hash is empty, nothing is uploaded and no reference is taken over.
    TriangleMesh(const TriangleMesh& other);
    TriangleMesh& operator=(const TriangleMesh& other);
    ~TriangleMesh() override;

    // Empties the mesh, then makes nv vertices (all zero) and nt unset triangles; false, with the low-memory
    // notice, when memory runs out.
    virtual bool Allocate(int32_t vertexCount, int32_t triangleCount);
    // Room for at least 10000 vertices; halves the request while memory is short, up to ten times.
    virtual bool Reserve(int32_t vertexCount, int32_t triangleCount);
    virtual int64_t GetMemorySize() const;
    virtual int32_t GetNumberOfVertices() const;
    virtual int32_t GetNumberOfTriangles() const;
    // Indices given to the getters and setters must be in range.
    virtual bool GetTriangle(int32_t t, Triangle& out) const;
    virtual bool GetVertexColor(int32_t v, ColorRgba<unsigned char>& out) const;
    virtual bool GetVertexColor(int32_t v, ColorRgba<float>& out) const;
    virtual bool GetVertexPosition(int32_t v, Point3D<float>& out) const;
    virtual bool SetTriangle(int32_t t, const Triangle& triangle);
    virtual bool SetVertexColor(int32_t v, const ColorRgba<unsigned char>& colour);
    virtual bool SetVertexColor(int32_t v, const ColorRgba<float>& colour);
    virtual bool SetVertexPosition(int32_t v, const Point3D<float>& position);
    virtual int32_t GetVertexTriangleCount(int32_t v);
    virtual void SetAlpha(float alpha);
    virtual void SetColor(const ColorRgba<unsigned char>& colour);
    virtual void SetColor(const ColorRgba<float>& colour);
    virtual bool GetVertexNormal(int32_t v, Vector3D<float>& out);
    // Kept by the next normal computation unless the vertex is marked again.
    virtual bool SetVertexNormal(int32_t v, const Vector3D<float>& normal);
    virtual bool GetTriangleNormal(int32_t t, Vector3D<float>& out);
    virtual bool GetComponents(std::vector<std::vector<int>>& out);
    // Per component the ascending triangles of its vertices; lists shorter than percent of the largest are dropped.
    virtual bool GetComponentTriangles(std::vector<std::vector<int>>& out, int percent);
    virtual bool GetSharedTriangles(int32_t a, int32_t b, std::vector<int>& out);
    virtual bool GetVertexTriangles(int32_t v, std::vector<int>& out);
    // The count forms reuse the caller's vector: its first count entries are the answer.
    virtual bool GetSharedTriangles(int32_t a, int32_t b, std::vector<int>& out, int& count);
    virtual bool GetVertexTriangles(int32_t v, std::vector<int>& out, int& count);
    virtual int32_t AddVertex(const Point3D<float>& position, bool merge);
    // With merge, a vertex within 1e-5 of one added with merge (and in the same bucket) is answered instead.
    virtual int32_t AddVertex(float x, float y, float z, bool merge);
    // AddVertex(positions[i], merge) for each position in turn, its answer in indices[i]; a bulk reader's form,
    // which keeps the merge table's memory ahead of the lookups.
    void AddVertices(const Point3D<float>* positions, int32_t count, bool merge, int32_t* indices);
    virtual int32_t AddTriangle(const Point3D<int>& corners, bool deferLists);
    // -1, adding nothing, when a corner is not a vertex.
    virtual int32_t AddTriangle(int32_t a, int32_t b, int32_t c, bool deferLists);
    // Replaces the whole index block at once, the vertex triangle lists deferred to PerformWork (bit 0x0002), as
    // bulk readers fill it; false, keeping the mesh, when a corner is not a vertex.
    bool AdoptTriangles(std::vector<Triangle>&& block);
    // Appends vertexCount vertices, all zero, and triangleCount unset triangles for a bulk producer to fill, and
    // answers the first of each; the blocks stay in place until the mesh is next changed, so several threads
    // may write into them at once. The producer sets every corner to a vertex; the vertex triangle lists are
    // deferred to PerformWork. False, with the low-memory notice and nothing appended, when memory ran out.
    virtual bool AppendBlocks(int32_t vertexCount, int32_t triangleCount, Vertex*& firstVertex,
                              Triangle*& firstTriangle);
    // Whether v is a vertex whose position is a finite point (no coordinate a NaN or an infinity).
    bool IsFiniteVertex(int32_t v) const;
    // Removes the vertices that are not finite points and the triangles on them, the others keeping their order;
    // the number of triangles removed.
    int32_t RemoveNonFiniteVertices();
    virtual void GetBoundingBox(Box3D<float>& out);
    // Every point where the ray's line meets the mesh, nearest first, with its triangle.
    virtual bool PickAll(const Ray3D<float>& ray, std::vector<int>& triangles, std::vector<Point3D<float>>& points);
    // The point of the mesh nearest to the given one, when it lies at most reach away, and its triangle.
    bool PickNearestPoint(const Point3D<float>& point, float reach, int& triangle, Point3D<float>& nearest);
    // Which points of a plane's section a search may take: those whose distance along the band's direction from
    // its origin lies between low and high, that keep, when set, accepts, and whose triangle's unit normal (as the
    // order of its corners turns it) faces, when set, accepts.
    struct SectionBand {
        Ray3D<float> band;
        float low = 0.0f;
        float high = 0.0f;
        std::function<bool(const Point3D<float>&)> keep;
        std::function<bool(const Vector3D<float>&)> faces;
    };
    // The point nearest to the given one, at most reach away, among the points where the plane (a point of it
    // and its normal) cuts the mesh that the band allows, and its triangle.
    bool PickNearestPointInPlane(const Ray3D<float>& plane, const Point3D<float>& point, float reach,
                                 const SectionBand& band, int& triangle, Point3D<float>& nearest);
    // The nearest hit; side 1 takes only hits in front of the origin, side 2 only behind it, side 0 both.
    virtual bool Pick(const Ray3D<float>& ray, int& triangle, Point3D<float>& point, int side);
    virtual void SetModified(bool modified);
    virtual bool IsModified() const { return modified; }
    // Counts a stream cannot hold and triangles with corners outside the vertices are refused.
    virtual bool Read(IFile* file);
    virtual bool Write(IFile* file);

    bool GetObjectsBoxes(std::vector<ObjectBox>& boxes) override;
    void Rehash(int32_t bucketCount) override;
    void Clear() override { FreeMemory(); }

    void FreeMemory();
    // Empties the mesh like FreeMemory but keeps its vertex and triangle blocks, so that filling it again (a
    // surface extracted anew into the same mesh) touches no fresh memory.
    void Empty();
    // Rebuilds what the mask asks for (of 0x1F) and is out of date: box, lists, normals, octree, components.
    void PerformWork(int mask, ProgressManager* progress);
    void ComputeBoundingBox(ProgressManager* progress);
    void BuildVertexTriangles(ProgressManager* progress);
    void ComputeVertexNormals(ProgressManager* progress);
    void BuildOctree(ProgressManager* progress);
    void ComputeComponents(ProgressManager* progress);
    // The cut of the mesh with a plane (a point and its normal): one polygon edge per crossing triangle, corners
    // within 1e-5 of the plane counted on its positive side, so that the cut of a closed mesh is closed loops;
    // a face in the plane gives its outline.
    void IntersectPlane(const Ray3D<float>& plane, Polygon* out, ProgressManager* progress);
    bool GetNeighbourVertices(int32_t v, std::set<int>& out);
    bool GetNeighbourVertices(int32_t v, std::vector<int>& out, int& count);
    // The line of the ray against one triangle; t may be negative. scale sets the tolerance (scale x 1e-10).
    static bool IntersectRayTriangle(const Ray3D<float>& ray, const Point3D<float>& p0, const Point3D<float>& p1,
                                     const Point3D<float>& p2, Point3D<float>& hit, float& u, float& v, float& t,
                                     float scale);

    // An index with a key, ordered by the key: a triangle with its depth in the transparent sort, a vertex with
    // its distance in the shortest-path queue.
    struct TriangleLightweight {
        int32_t index = -1;
        float depth = 0;

        TriangleLightweight() = default;
        TriangleLightweight(int32_t i, float d) : index(i), depth(d) {}
        bool operator<(const TriangleLightweight& other) const { return depth < other.depth; }
    };
    // The depth-sort records of the transparent pass, with the lock that keeps a sort and the passes apart.
    class TriangleSorter : public Mutex {
    public:
        std::vector<TriangleLightweight> records;
    };

    // What one Render draws for which window.
    struct RenderParams {
        // Recorded as a user of the mesh's GPU object; required.
        UI::IGL* window = nullptr;
        // Collects the transparent tokens; required when transparent.
        Corlune::RenderingCompanion* companion = nullptr;
        // Of the upload, clamped to 0..1 there.
        float priority = 0.5f;
        // The buffer objects are filled on the GL object worker (drawing waits for it), else at once.
        bool uploadOnWorker = true;
        bool transparent = false;
        // 1: the vertex colours drive the ambient and diffuse material of both faces; else colour material is off.
        int32_t colorMode = 0;
        // Non-zero: immediate mode only, with no buffer objects, vertex arrays or display lists.
        uint32_t noCache = 0;

        bool IsValid() const { return window != nullptr && (companion != nullptr || !transparent); }
    };

    // Draws the mesh with the current GL state (matrices, lights, material, shading) in the context current on
    // the calling thread; every attribute group is restored on return. Transparent records only queue tokens.
    // A mesh whose buffers are still being uploaded on the worker draws nothing this frame and answers success.
    // A mesh of vertices without triangles (a point cloud) is drawn as points.
    Type::Result Render(const RenderParams& params);
    // Queues the upload of the buffer objects the mesh is drawn from on the GL object worker, for the view that
    // will draw it (recorded as a user), so that the view's first frame of the mesh finds them there; its users are
    // not redrawn for it. False, queueing nothing, without a view or with nothing to upload.
    bool RequestBufferUpload(UI::IGL* view, float priority);
    // Queues the far-side and near-side tokens of the mesh with the params' companion (none: nothing).
    virtual void AddTransparentItems(const RenderParams& params);
    // The far side (key mod 10 = 0) culls front faces, the near side back faces; key / 10 is the colour mode.
    void RenderTransparent(UI::IGLWindow* window, int key, GL::ViewingState* matrices) override;
    // A new upload first gives back the buffers of the last one.
    bool OnUploadThread(void* data, bool* flag) override;
    bool OnUnloadThread(void* data) override;
    void InvalidateUsers() override;
    // 40 bytes per vertex and 12 per triangle, held at the int32 maximum.
    int32_t GetBufferFootprint() const;
    // The GL names of the buffer objects, 0 when there are none.
    uint32_t GetVertexBuffer() const { return vertexBuffer; }
    uint32_t GetIndexBuffer() const { return indexBuffer; }
    // The order of the last transparent sort; read it while no pass runs.
    const TriangleSorter& GetSorter() const { return sorter; }

    // Editing and analysis. The extractions leave this mesh alone and append to their targets, which end with
    // their derived data rebuilt; the other edits must not run while other threads draw or query the mesh.
    // The shortest path over the mesh edges from one vertex to another, both included, and the sum of its edge
    // lengths; false for an index outside the vertices or a target that cannot be reached.
    virtual bool FindShortestPath(int from, int to, std::vector<int>& path, float& length);
    // Colours every vertex by how far two vector fields, spread from two random seeds, reach it.
    virtual bool ColorByRandomPropagation(int unused1, int unused2);
    // Cuts away the disc of the given radius around the axis origin (triangles within halfWidth of the plane
    // through it, normal to the axis, or crossing it) and appends the remaining pieces, but those smaller than
    // 5% of the largest, to out. False, leaving out alone, when nothing lies in the cut.
    virtual bool CutAndExtractComponents(const Ray3D<float>& axis, float radius, float halfWidth,
                                         std::vector<TriangleMesh>& out, ProgressManager* progress);
    // Appends the triangles of list i, with the vertices they use, to meshes[i]; false when the counts differ or
    // there are no lists.
    virtual bool ExtractComponents(const std::vector<std::vector<int>>& triangleLists,
                                   std::vector<TriangleMesh*>& meshes, ProgressManager* progress);
    // The same into a vector of meshes, resized to the number of lists when the counts differ.
    virtual bool ExtractComponents(const std::vector<std::vector<int>>& triangleLists,
                                   std::vector<TriangleMesh>& meshes, ProgressManager* progress);
    // Laplacian smoothing with 0.75 x factor (at most 0.5), each iteration a step away from and one toward the
    // neighbours' mean. Vertices without neighbours stay.
    void Smooth(float factor, int iterations, ProgressManager* progress);
    // The enclosed volume of a closed mesh whose triangles face outward.
    float ComputeSignedVolume() const;
    float ComputeSurfaceArea() const;
    float GetTriangleArea(int32_t t) const;
    // The cotangent-weighted sum of the edges from v, not normalised.
    Vector3D<float> ComputeCotangentLaplacian(int32_t v);
    // Turn triangles so that neighbours agree in their winding, depth first or breadth first from the
    // lowest-numbered triangle of each piece.
    void OrientTriangles();
    void OrientTrianglesBreadthFirst();

    void SetFlags(uint32_t bits) { flags |= bits; }
    void ClearFlags(uint32_t bits) { flags &= ~bits; }
    uint32_t GetFlags() const { return flags; }
    Mutex& GetMutex() { return mutex; }
    // Colours, positions and triangles; normals are not compared.
    bool operator==(const TriangleMesh& other) const;

private:
    bool IsVertex(int32_t v) const { return v >= 0 && v < GetNumberOfVertices(); }
    bool IsTriangle(int32_t t) const { return t >= 0 && t < GetNumberOfTriangles(); }
    bool HasRecord(int32_t v) const { return v >= 0 && size_t(v) < vertexTriangles.Size(); }
    // Appends a vertex without merging: its index, or -1 when memory ran out.
    int32_t AppendVertex(const Point3D<float>& position);
    // The merging form of AddVertex with the position's bucket in the table as it stands.
    int32_t MergeVertex(const Point3D<float>& position, int32_t bucket);
    // AddVertices with merging into a mesh without vertices, done by a few threads with the same answers; false,
    // changing nothing, where the table would grow on the way or memory runs out.
    bool MergeInParts(const Point3D<float>* positions, int32_t count, int32_t* indices);
    void CoverVertex(int32_t v);
    bool LinkTriangle(int32_t t, int32_t a, int32_t b, int32_t c);
    bool AddTriangleToVertex(int32_t t, int32_t v);
    bool RemoveTriangleFromVertex(int32_t t, int32_t v);
    bool MarkVertex(int32_t v);
    // Normals made straight from the triangles leave the lists for later; an edit that marks single vertices
    // first builds the lists that carry the marks.
    void ComputeAllNormalsFromTriangles(ProgressManager& manager);
    // The octree of the triangles as they stand, the lists left as they are.
    void MakeOctree(ProgressManager* progress);
    void ListsBeforeMarking();
    bool ReadContent(IFile& file);
    float LargestExtent() const;
    bool HitTriangle(const Ray3D<float>& ray, int c, float scale, Point3D<float>& hit, float& t) const;
    bool IsCutCandidate(const Triangle& t, const std::vector<int8_t>& side, const std::vector<char>& near) const;
    void FlipCorners(Triangle& t, int i, int j);
    int32_t ThirdCorner(const Triangle& t, int32_t a, int32_t b) const;
    // Every corner of every triangle is a vertex.
    bool CornersAreVertices() const;
    bool BuffersOutOfDate() const;
    void DrawFromBuffers(const RenderParams& params);
    void DrawFromClientArrays();
    void DrawImmediate(bool flat, bool cache);
    void DrawPoints();
    void SortTriangles(const GL::ViewingState& view);
    void DrawSorted();
    void DeleteBuffers();

    TriangleSorter sorter;
    std::vector<Triangle> sortedTriangles;
    bool resortNeeded = false;

    std::vector<Vertex> vertices;
    std::vector<Triangle> triangles;
    VertexTriangleLists vertexTriangles;
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    // The counts the last upload saw: the buffers hold that many, and an upload is due when the mesh differs.
    std::atomic<int32_t> uploadedVertices{-1};
    std::atomic<int32_t> uploadedTriangles{-1};
    Mutex mutex;
    // Read without the mutex by callers deciding whether PerformWork has anything to do.
    std::atomic<uint32_t> flags{kAllWork | kBuffers};
    Octree octree;
    ComponentLists components;
    Box3D<float> boundingBox;
    bool modified = true;
    // The normals are up to date and were made without the lists, which are not built yet.
    bool normalsWithoutLists = false;
};

static_assert(sizeof(TriangleMesh::Vertex) == 40, "the vertex block is an interleaved GL array");
static_assert(sizeof(TriangleMesh::Triangle) == 12, "the index block holds three 32-bit indices per triangle");

}  // namespace Tessarin::Tools
