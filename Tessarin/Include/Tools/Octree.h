#pragma once

#include "Tools/BlockPool.h"
#include "Tools/Box3D.h"
#include "Tools/ObjectBox.h"
#include "Tools/Ray3D.h"

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace Tessarin::Tools {

class ProgressManager;

// Narrows a search among many small objects (a mesh's triangles) to the few a ray or plane can meet. The objects
// are sorted into a regular grid of cells over their common box, one leaf hangs on every occupied cell and the
// cells merge eight at a time into a tree. Queries answer candidate positions in ascending order for the owner
// to test exactly; the octree keeps no boxes of its own. It has no lock: its owner serialises all calls.
class Octree {
public:
    class Adapter {
    public:
        virtual ~Adapter() = default;
        // One record per object; the answer is not used.
        virtual bool GetObjectsBoxes(std::vector<ObjectBox>& boxes) = 0;
    };

    Octree() = default;
    // An octree is never copied: the copy is empty and its owner builds it again.
    Octree(const Octree&) {}
    Octree& operator=(const Octree& other);
    virtual ~Octree();

    // Four steps, each opened with an empty status text; once one answers no the later steps are skipped.
    virtual void Build(Adapter* adapter, ProgressManager* progress);
    virtual void FreeMemory();

    bool IntersectRay(const Ray3D<float>& ray, std::vector<int>& positions) const;
    // The same search, dropping each candidate whose own box the ray's line passes by more than
    // LinePassesFarFromBox's margin: an exact test of such an object finds no hit short of rounding, so the owner's
    // hits stay the same from far fewer candidates. The boxes are those of the last build, rounded outward to a
    // 65535th of the tree's box along each axis.
    bool IntersectRayObjects(const Ray3D<float>& ray, std::vector<int>& positions) const;
    // The plane is a point of it and its normal.
    bool IntersectPlane(const Ray3D<float>& plane, std::vector<int>& positions) const;
    // 8 bytes per cell, 4 per listed position and 112 per node.
    int64_t GetMemorySize() const;
    // Over the occupied cells: the fewest and most positions in one cell and the mean; all 0 without any.
    void GetCellStatistics(float& minimum, float& maximum, float& mean) const;

    // The number of cells per axis, 0 before a build.
    int32_t GetGridSize() const { return gridSize; }
    const Box3D<float>& GetBounds() const { return bounds; }
    // Depth first from the root, a node's children pushed in [z][y][x] order and the last pushed taken first:
    // enter answers from a node's box whether to look into it, visit receives each position a leaf that was
    // entered lists, in its list's order. What enter answers may narrow as positions are visited.
    template <typename Enter, typename Visit>
    void Walk(Enter enter, Visit visit) const
    {
        if (flatNodes.Get() == nullptr)
            return;
        std::vector<int32_t> pending = {0};
        while (!pending.empty()) {
            const FlatNode& node = flatNodes[size_t(pending.back())];
            pending.pop_back();
            if (!enter(node.bounds))
                continue;
            for (int32_t child : node.children)
                if (child >= 0)
                    pending.push_back(child);
            if (node.leaf)
                for (int32_t i = 0; i < node.count; ++i)
                    visit(flatItems[size_t(node.first) + size_t(i)].position);
        }
    }

    // The ascending values both lists hold, found by galloping; result is reused and only its first `answer`
    // entries count.
    static int SortedIntersection(const std::vector<int>& a, const std::vector<int>& b, std::vector<int>& result);

private:
    struct Slabs;
    // The tree as it is built, freed once it is flattened.
    struct OctNode {
        // [z offset][y offset][x offset]; null where nothing is stored.
        OctNode* children[2][2][2] = {};
        // A leaf's count positions, ascending, in the tree's one block of cell lists; null in an interior node.
        const int32_t* list = nullptr;
        int32_t count = 0;
        Box3D<float> bounds;
    };

    void FillCells(const std::vector<ObjectBox>& records, const Slabs& slabs);
    void BuildNodes(const Slabs& slabs);
    // The next coarser level of a grid of nodes width a side, each place none, the single present entry or a new
    // parent made in the block; a layer of places per thread.
    void MergeLevel(OctNode* const* grid, int32_t width, OctNode** merged);
    // The number of positions cell c lists, c counted along x, then y, then z.
    int64_t CellSize(size_t c) const { return cellStart[c + 1] - cellStart[c]; }
    // Every listed position of the leaves reached, each once in ascending order, whose item keep answers true for.
    template <typename Touches, typename Keep>
    bool Collect(Touches touches, Keep keep, std::vector<int>& positions) const;
    // The ray's search, keeping what keep answers true for.
    template <typename Keep>
    bool Search(const Ray3D<float>& ray, Keep keep, std::vector<int>& positions) const;

    // Each listed position beside its record's box rounded outward within the frame (the records' common box),
    // in the order of the cells' lists; may throw std::bad_alloc.
    void MakeItems(const std::vector<ObjectBox>& records, const Box3D<float>& frame);
    // Lays the nodes out for the queries over the items; may throw std::bad_alloc.
    void Flatten();

    // The nodes as the queries walk them: one array, children by index, and the leaves' positions in one block, each
    // with its record's box, so that a search reads the boxes of a leaf in one run.
    struct FlatNode {
        Box3D<float> bounds;
        // A leaf's run in flatItems; an interior node has leaf false.
        int32_t first = 0;
        int32_t count = 0;
        bool leaf = false;
        // -1 where there is no child.
        int32_t children[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    };

    // The cells' lists in one block, cell by cell along x, then y, then z, each ascending; cell c's list runs from
    // cellStart[c] to cellStart[c + 1]. Both are filled by the build's threads, a layer of cells each; the
    // offsets are dropped once the leaves hold the lists.
    int32_t gridSize = 0;
    PooledBlock<int64_t> cellStart;
    int64_t listedCount = 0;
    PooledBlock<int32_t> listed;
    OctNode* root = nullptr;
    Box3D<float> bounds;
    // Every node, leaves first, room for twice the leaves made in place.
    PooledBlock<OctNode> nodeBlock;
    size_t nodeCount = 0;
    // Node k of the block is flat node nodeCount - 1 - k, so that the root, made last, comes first.
    PooledBlock<FlatNode> flatNodes;
    // An item's box in steps of the frame along each axis, rounded outward: 16 bytes instead of a float box's
    // 28 for every listed position. A box that the search reads back holds the record's box, so that dropping
    // what it misses drops nothing the record's own box would keep.
    static constexpr int kItemSteps = 65535;
    struct FlatItem {
        uint16_t low[3] = {0, 0, 0};
        uint16_t high[3] = {0, 0, 0};
        int32_t position = 0;
    };
    static_assert(sizeof(FlatItem) == 16);
    // The box an item stands for, a little larger than its steps for the rounding of the floats.
    void ItemBox(const FlatItem& item, Point3D<float>& low, Point3D<float>& high) const;
    // The frame's corner and step along each axis, and the corner less and plus the slack.
    float itemOrigin[3] = {0, 0, 0};
    float itemStep[3] = {0, 0, 0};
    float itemLowBase[3] = {0, 0, 0};
    float itemHighBase[3] = {0, 0, 0};
    // Raw room for the items, each made in place by the build's threads: a block of many megabytes is not
    // cleared on one thread first, and comes from the pool of blocks that were touched before.
    PooledBlock<FlatItem> flatItems;
};

}  // namespace Tessarin::Tools
