#pragma once

#include "Tools/Box3D.h"
#include "Tools/Matrix4x4.h"
#include "Tools/ObjectSphere.h"
#include "Tools/Ray3D.h"

#include <cstdint>
#include <vector>

namespace Tessarin::Tools {

class ProgressManager;

// Finds, among objects another class owns, those a ray or a plane touches. The owner describes each object by a
// bounding sphere; the tree splits the spheres into a binary tree of boxes and answers the ids of the spheres
// touched, in ascending record order, for the owner to test exactly. The tree has no lock: its owner serialises
// all calls.
class KDTreeForObjects {
public:
    class Adapter {
    public:
        virtual ~Adapter() = default;
        // Replaces the list with one record per object; false means no tree can be built.
        virtual bool GetObjectsSpheres(std::vector<ObjectSphere>& spheres) = 0;
    };

    struct Node {
        Box3D<float> bounds;
        // Record positions; non-empty only in leaves.
        std::vector<int> indices;
        // Origin: the split point; direction: the unit vector of the split axis.
        Ray3D<float> split;
        Node* upper = nullptr;
        Node* lower = nullptr;
    };

    KDTreeForObjects() = default;
    KDTreeForObjects(const KDTreeForObjects& other);
    KDTreeForObjects& operator=(const KDTreeForObjects& other);
    virtual ~KDTreeForObjects();

    // The progress manager is accepted and not used. True with no nodes when the adapter gives no records.
    virtual bool Build(Adapter* adapter, ProgressManager* progress);
    virtual bool IntersectRay(const Ray3D<float>& ray, std::vector<int>& ids) const;
    // The transform maps the tree's coordinates into those of the plane; one that cannot be inverted finds nothing.
    virtual bool IntersectPlane(const Ray3D<float>& plane, const Math::Matrix4x4<double>& transform,
                                std::vector<int>& ids) const;
    virtual bool IntersectPlane(const Ray3D<float>& plane, std::vector<int>& ids) const;
    // Reserved queries: nothing answers them.
    virtual bool IntersectSphere(const Sphere3D<float>& sphere, std::vector<int>& ids) const;
    virtual bool IntersectBox(const Box3D<float>& box, std::vector<int>& ids) const;
    // 20 bytes per record and 112 per node, the estimate the owners report.
    virtual int64_t GetMemorySize() const;
    virtual void FreeMemory();
    virtual bool HasObjects() const;

    const std::vector<ObjectSphere>& GetObjects() const { return objects; }
    const std::vector<Node*>& GetNodes() const { return nodes; }

protected:
    // One step of the build: makes the node a leaf, which takes positions over, or splits it; either way positions
    // is left empty.
    virtual bool BuildNode(Node* node, std::vector<int>& positions, int depth);
    // The split point: the mean of the listed centres, of a random sample of a twentieth of them from 100 on.
    virtual Point3D<float> ComputeCenter(const std::vector<int>& positions);

private:
    bool BuildTree(Adapter* adapter);
    // May throw std::bad_alloc; BuildNode then undoes what the split made.
    bool SplitNode(Node* node, std::vector<int>& positions, int depth);
    // Walks the nodes whose boxes passes answers true for, tests their leaves' runs of items with hits (which calls
    // its third argument with each item that it finds touched), and keeps a sphere
    // when touches answers true for the box of a leaf that holds it and of every node above; passes must answer
    // true wherever touches does.
    template <typename Passes, typename Touches, typename Hits>
    bool Collect(Passes passes, Touches touches, Hits hits, std::vector<int>& ids) const;
    bool IsRecord(int position) const { return position >= 0 && position < static_cast<int>(objects.size()); }
    // Appends a new leaf's spheres to the items the queries read; may throw std::bad_alloc.
    void AddLeafItems(const std::vector<int>& positions);
    // Lays the nodes out for the queries; may throw std::bad_alloc.
    void Flatten();

    // The nodes as the queries walk them: one array of the interior nodes, each holding its two children's boxes,
    // so that a search decides both children from one cache line and fetches only the nodes it enters; and every
    // leaf's spheres copied in order into one block beside their record positions, so a search reads memory in
    // runs. Entry 0 stands above the root, which is its only child.
    struct FlatNode {
        Box3D<float> bounds[2];
        // A leaf child's run in items, or an interior child's entry with count kInterior; count 0 where there is
        // no child or it lists nothing.
        int32_t first[2] = {0, 0};
        int32_t count[2] = {0, 0};
    };
    static constexpr int32_t kInterior = -1;
    // The centre and radius are four floats in a row, so that four items load as the lanes of four vectors.
    struct FlatItem {
        Point3D<float> center;
        float radius = 0.0f;
        int32_t position = 0;
    };

    std::vector<ObjectSphere> objects;
    std::vector<Node*> nodes;
    std::vector<FlatNode> flatNodes;
    std::vector<FlatItem> flatItems;
};

}  // namespace Tessarin::Tools
