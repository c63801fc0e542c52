#pragma once

#include "GL/IGLObject.h"
#include "Tools/Box3D.h"
#include "Tools/ColorRgba.h"
#include "Tools/ColouredVertex.h"
#include "Tools/Hash.h"
#include "Tools/KDTreeForObjects.h"
#include "Tools/Matrix4x4.h"
#include "Tools/Mutex.h"
#include "Tools/Point3D.h"
#include "Tools/Ray3D.h"
#include "Tools/Vector3D.h"

#include <cstdint>
#include <vector>

namespace Tessarin::Tools {

class IFile;
class ProgressManager;

// Line segments (edges) over shared vertices with a colour and a normal each: a contour, a polyline, a closed
// loop or any mixture. Editing only marks derived data out of date in the work bits; PerformWork computes what
// is asked for and still marked, under the polygon's mutex, so an owner can prepare a polygon on a worker
// thread and then draw and pick it without delay. The polygon is built in the GL-linked target, since it draws
// itself; the header stays with the other spatial structures.
class Polygon : public KDTreeForObjects::Adapter, public Hash, public GL::IGLObject {
public:
    using Vertex = ColouredVertex;
    // -1 stands for no vertex.
    struct Edge {
        int32_t first = -1;
        int32_t second = -1;
    };
    struct VertexLinks {
        std::vector<int> edges;
        // The vertex normal must be computed again.
        bool changed = true;
    };

    // Bits of the work flags: derived data out of date, and the drawing data changed since the last upload.
    static constexpr int32_t kNormals = 1;
    static constexpr int32_t kLinks = 2;
    static constexpr int32_t kKDTree = 4;
    static constexpr int32_t kComponents = 8;
    static constexpr int32_t kBounds = 16;
    static constexpr int32_t kOutline = 32;
    static constexpr int32_t kAllWork = 63;
    static constexpr int32_t kDrawingChanged = 4096;

    Polygon();
    // The position hash is not copied: a copy merges as if it were empty until the hash is rebuilt.
    Polygon(const Polygon& other);
    Polygon& operator=(const Polygon& other);
    ~Polygon() override;

    // One sphere per edge, padded by a tenth of the polygon's size, for the polygon's own KD-tree.
    bool GetObjectsSpheres(std::vector<ObjectSphere>& spheres) override;

    // Empties the polygon, then makes that many all-zero vertices and (-1, -1) edges.
    virtual bool Allocate(int32_t vertexCount, int32_t edgeCount);
    virtual bool Reserve(int32_t vertexCount, int32_t edgeCount);
    virtual int32_t GetNumberOfVertices() const;
    virtual int32_t GetNumberOfEdges() const;
    // Indices given to the getters and setters must be valid.
    virtual bool GetEdge(int32_t index, Edge& edge) const;
    virtual bool GetVertexColor(int32_t index, unsigned char rgba[4]) const;
    virtual bool GetVertexColor(int32_t index, ColorRgba<float>& colour) const;
    virtual bool GetVertexPosition(int32_t index, Point3D<float>& position) const;
    // The edge is stored even when an end is neither -1 nor a vertex; the answer is then false.
    virtual bool SetEdge(int32_t index, const Edge& edge);
    virtual bool SetVertexColor(int32_t index, const unsigned char rgba[4]);
    virtual bool SetVertexColor(int32_t index, const ColorRgba<float>& colour);
    virtual bool SetVertexPosition(int32_t index, const Point3D<float>& position);
    // Unclamped.
    virtual void SetAlpha(float alpha);
    virtual bool GetVertexNormal(int32_t index, Vector3D<float>& normal);
    // A normal set here survives the next normals step.
    virtual bool SetVertexNormal(int32_t index, const Vector3D<float>& normal);
    virtual bool GetComponentVertices(std::vector<std::vector<int>>& components);
    // Per component, the ascending edges that end at any of its vertices.
    virtual bool GetComponentEdges(std::vector<std::vector<int>>& components);
    // With merge, a vertex within 1e-5 of one added with merge (and in the same bucket) is answered instead.
    virtual int32_t AddVertex(const Point3D<float>& position, bool merge);
    virtual int32_t AddVertex(float x, float y, float z, bool merge);
    // -1, adding nothing, when an end is not a vertex.
    virtual int32_t AddEdge(const Edge& edge);
    virtual int32_t AddEdge(int32_t first, int32_t second);
    virtual bool GetBoundingBox(Box3D<float>& box);
    // The edge the ray passes nearest within the tolerance, both brought into the polygon's coordinates by the
    // inverse of matrix. The point lies on the ray in the polygon's coordinates.
    virtual bool HitTest(const Ray3D<float>& ray, int& edge, Point3D<float>& point, float tolerance,
                         const Math::Matrix4x4<double>& matrix, float& distance);
    virtual void FreeHash();
    // The second argument is not used.
    virtual bool Read(IFile& file, void* unused);
    virtual bool Write(IFile& file, void* unused);

    void Rehash(int32_t bucketCount) override;
    void Clear() override { FreeMemory(); }
    // Nothing is uploaded: the polygon draws with immediate-mode calls.
    bool OnUploadThread(void* data, bool* done) override;
    bool OnUnloadThread(void* data) override;

    void FreeMemory();
    // Runs the steps of the asked bits (of 63) that are still set: bounds, links, normals, KD-tree, components,
    // outline, in that order.
    void PerformWork(int32_t mask, ProgressManager* progress);
    // Draws the edges: one line strip when the edges form one path or loop, line pairs otherwise.
    void Render(GL::IGL* view);
    int32_t GetWorkFlags() const { return workFlags; }
    // Vertices in walking order when the edges form one path or loop; shorter otherwise.
    std::vector<int> GetOutline();
    // Colours, positions and edges; normals are not compared.
    bool operator==(const Polygon& other) const;

private:
    bool MarkVertexChanged(int32_t v);
    // The links record an edit of edge e at vertex v changes; null, with the answer to give, when there is none.
    VertexLinks* LinksToEdit(int32_t e, int32_t v, bool& answer);
    bool LinkEdge(int32_t e, int32_t v);
    bool UnlinkEdge(int32_t e, int32_t v);
    bool IsVertex(int32_t v) const { return v >= 0 && v < GetNumberOfVertices(); }
    bool IsEdge(int32_t e) const { return e >= 0 && e < GetNumberOfEdges(); }
    bool ReadContent(IFile& file);

    void ComputeBounds(ProgressManager& progress);
    void ComputeLinks(ProgressManager& progress);
    void ComputeNormals(ProgressManager& progress);
    void ComputeKDTree(ProgressManager& progress);
    void ComputeComponents(ProgressManager& progress);
    void ComputeOutline();

    std::vector<Vertex> vertices;
    std::vector<Edge> edges;
    std::vector<int> outline;
    std::vector<VertexLinks> vertexLinks;
    int32_t workFlags = kAllWork | kDrawingChanged;
    std::vector<std::vector<int>> components;
    Box3D<float> bounds;
    KDTreeForObjects kdTree;
    Mutex mutex;
};

}  // namespace Tessarin::Tools
