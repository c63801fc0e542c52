#include "Tools/Octree.h"

#include "Tools/Geometry.h"
#include "Tools/HugePages.h"
#include "Tools/BlockPool.h"
#include "Tools/NullProgressManager.h"
#include "Tools/ParallelParts.h"
#include "Tools/RayBoxCull.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <tuple>
#include <utility>

namespace Tessarin::Tools {

namespace {

constexpr int kRecordsPerColumn = 1000;

constexpr int kLargestHalfGrid = 1024;

// Cells per axis: 2c, where c doubles while more than a thousand records would fall on one column of c x c.
int32_t GridSize(size_t n)
{
    int64_t c = 1;
    int64_t v = static_cast<int64_t>(n);
    while (v > kRecordsPerColumn && c < kLargestHalfGrid) {
        c *= 2;
        v = static_cast<int64_t>(n) / (c * c);
    }
    return static_cast<int32_t>(2 * c);
}

// The box around both boxes. Unlike Box3D::Union it keeps boxes of no extent at all: the cell of records that
// all lie at one point has none, and a parent must still reach every one of them.
Box3D<float> Span(const Box3D<float>& a, const Box3D<float>& b)
{
    const Point3D<float> low(std::min(a.GetX(), b.GetX()), std::min(a.GetY(), b.GetY()),
                             std::min(a.GetZ(), b.GetZ()));
    const Point3D<float> high(std::max(a.GetMaxX(), b.GetMaxX()), std::max(a.GetMaxY(), b.GetMaxY()),
                              std::max(a.GetMaxZ(), b.GetMaxZ()));
    return Box3D<float>(low, high - low);
}

}  // namespace

// The per-axis slab lists of a build: slab k of an axis runs from low[axis][k] to high[axis][k].
struct Octree::Slabs {
    int32_t n = 0;
    std::vector<float> low[3];
    std::vector<float> high[3];

    // The slabs of the axis that the extent from min to max touches, ends included: from the first whose high
    // end is not below min to the last whose low end is not above max. Empty (first > second) when none.
    // The ends are the partition points of the sorted ends that std::lower_bound and std::upper_bound find,
    // reached from the slab the value's place along the axis names: a step or none, where the searches would
    // take a dozen unpredictable ones.
    std::pair<int32_t, int32_t> Reach(int axis, float min, float max) const
    {
        const std::vector<float>& highs = high[axis];
        const std::vector<float>& lows = low[axis];
        int32_t first = Guess(axis, min);
        while (first > 0 && !(highs[size_t(first) - 1] < min))
            --first;
        while (first < n && highs[size_t(first)] < min)
            ++first;
        int32_t last = Guess(axis, max);
        while (last + 1 < n && !(max < lows[size_t(last) + 1]))
            ++last;
        while (last >= 0 && max < lows[size_t(last)])
            --last;
        return {first, last};
    }

    // The slab of value along the axis from its place between the ends, within [0, n - 1]; any slab where
    // the axis has no extent or the value is no number.
    int32_t Guess(int axis, float value) const
    {
        const float place = (value - base[axis]) * scale[axis];
        if (!(place >= 0.0f))
            return 0;
        return place >= static_cast<float>(n - 1) ? n - 1 : static_cast<int32_t>(place);
    }

    // Set with the slabs: the low end of the first slab and slabs per unit along each axis (0 without extent).
    float base[3] = {};
    float scale[3] = {};

    Box3D<float> CellBox(int z, int y, int x) const
    {
        return Box3D<float>(low[0][x], low[1][y], low[2][z], high[0][x] - low[0][x], high[1][y] - low[1][y],
                            high[2][z] - low[2][z]);
    }
};

Octree& Octree::operator=(const Octree& other)
{
    if (this != &other)
        FreeMemory();
    return *this;
}

Octree::~Octree()
{
    FreeMemory();
}

void Octree::FreeMemory()
{
    gridSize = 0;
    cellStart.Reset();
    listedCount = 0;
    listed.Reset();
    root = nullptr;
    nodeBlock.Reset();
    nodeCount = 0;
    flatNodes.Reset();
    flatItems.Reset();
    bounds = Box3D<float>();
}

int Octree::SortedIntersection(const std::vector<int>& a, const std::vector<int>& b, std::vector<int>& result)
{
    if (a.empty() || b.empty() || a.back() < b.front() || b.back() < a.front())
        return 0;
    if (result.size() < std::min(a.size(), b.size()))
        result.resize(std::min(a.size(), b.size()));
    int found = 0;
    size_t i = 0, j = 0;
    size_t jumpA = (a.size() + 1) / 2, jumpB = (b.size() + 1) / 2;
    // Moves the cursor over the values below target. A jump starts at the previous length and halves until
    // the last value it passes is below the target, so no value at or above it is skipped.
    auto gallop = [](const std::vector<int>& list, size_t& cursor, size_t& jump, int target) {
        while (cursor < list.size() && list[cursor] < target) {
            jump = std::max<size_t>(1, std::min(jump, list.size() - cursor));
            while (jump > 1 && list[cursor + jump - 1] >= target)
                jump /= 2;
            cursor += jump;
        }
    };
    while (i < a.size() && j < b.size()) {
        if (a.back() < b[j] || b.back() < a[i])
            break;
        if (a[i] < b[j]) {
            gallop(a, i, jumpA, b[j]);
        } else if (b[j] < a[i]) {
            gallop(b, j, jumpB, a[i]);
        } else {
            result[found++] = a[i];
            ++i;
            ++j;
        }
    }
    return found;
}

void Octree::Build(Adapter* adapter, ProgressManager* progress)
{
    if (!adapter)
        return;
    FreeMemory();
    ProgressManager& manager = progress ? *progress : NullProgressManager::GetInstance();
    manager.Reset(4);
    bool go = manager.SetStatusText("%s", "");
    std::vector<ObjectBox> records;
    adapter->GetObjectsBoxes(records);
    if (records.empty())
        return;

    Slabs slabs;
    Box3D<float> common;
    if (go) {
        go = manager.SetStatusText("%s", "");
        // Each part of the records from the first record's corner on, as one pass over them all would go: the
        // parts' ends then fold into the same box, a value that is no number included.
        const size_t count = records.size();
        const size_t parts = PartsOf(count);
        std::vector<std::pair<Point3D<float>, Point3D<float>>> ends(parts, {records[0].min, records[0].min});
        auto fold = [](std::pair<Point3D<float>, Point3D<float>>& e, const Point3D<float>& min, const Point3D<float>& max) {
            Point3D<float>& low = e.first;
            Point3D<float>& high = e.second;
            low.Set(std::min(low.x, min.x), std::min(low.y, min.y), std::min(low.z, min.z));
            high.Set(std::max(high.x, max.x), std::max(high.y, max.y), std::max(high.z, max.z));
        };
        ForEachPart(parts, kPartThreads, [&](size_t part) {
            for (size_t i = PartBegin(count, part); i < PartBegin(count, part + 1); ++i)
                fold(ends[part], records[i].min, records[i].max);
        });
        for (size_t part = 1; part < parts; ++part)
            fold(ends[0], ends[part].first, ends[part].second);
        common = Box3D<float>(ends[0].first, ends[0].second - ends[0].first);
    }
    if (go) {
        go = manager.SetStatusText("%s", "");
        slabs.n = GridSize(records.size());
        const float base[3] = {common.GetX(), common.GetY(), common.GetZ()};
        const float extent[3] = {common.GetWidth(), common.GetHeight(), common.GetDepth()};
        for (int axis = 0; axis < 3; ++axis) {
            slabs.base[axis] = base[axis];
            slabs.scale[axis] = extent[axis] > 0.0f ? static_cast<float>(slabs.n) / extent[axis] : 0.0f;
            for (int32_t k = 0; k < slabs.n; ++k) {
                const float n = static_cast<float>(slabs.n);
                slabs.low[axis].push_back(base[axis] + extent[axis] * (static_cast<float>(k) / n));
                slabs.high[axis].push_back(base[axis] + extent[axis] * (static_cast<float>(k + 1) / n));
            }
        }
        FillCells(records, slabs);
    }
    if (go) {
        manager.SetStatusText("%s", "");
        // Each step frees what the next does not read before that one takes its memory: the records once the
        // items hold their boxes, the cells' offsets once the leaves hold their lists.
        try {
            MakeItems(records, common);
            std::vector<ObjectBox>().swap(records);
            BuildNodes(slabs);
            cellStart.Reset();
            bounds = common;
            Flatten();
            // Every query walks the flat nodes: the tree and its lists would only add to what the mesh holds
            // while it is drawn.
            root = nullptr;
            nodeBlock.Reset();
            listed.Reset();
        } catch (const std::bad_alloc&) {
            FreeMemory();
            throw;
        }
    }
    manager.SetStatusText("Done.");
    manager.Finish();
}

void Octree::FillCells(const std::vector<ObjectBox>& records, const Slabs& slabs)
{
    const int32_t n = slabs.n;
    const size_t layerCells = size_t(n) * size_t(n);
    const size_t cellCount = layerCells * size_t(n);
    cellStart.Reset(cellCount + 1);
    gridSize = n;
    const size_t count = records.size();
    // The cells each record reaches, found once for all the threads below; a side of no cell is empty.
    struct Reach {
        int32_t x0, x1, y0, y1, z0, z1;
    };
    const PooledBlock<Reach> reach(count);
    const size_t parts = PartsOf(count);
    ForEachPart(parts, kPartThreads, [&](size_t part) {
        for (size_t i = PartBegin(count, part); i < PartBegin(count, part + 1); ++i) {
            const ObjectBox& r = records[i];
            Reach& c = reach[i];
            std::tie(c.x0, c.x1) = slabs.Reach(0, r.min.x, r.max.x);
            std::tie(c.y0, c.y1) = slabs.Reach(1, r.min.y, r.max.y);
            std::tie(c.z0, c.z1) = slabs.Reach(2, r.min.z, r.max.z);
            if (c.x0 > c.x1 || c.y0 > c.y1)
                c.z1 = c.z0 - 1;
        }
    });
    // The records of each layer of cells, ascending: each part of the records counts what it puts into each
    // layer (records, and the cells of the layer they reach), the counts give every part its place in every
    // layer, and the parts then write their records there.
    std::vector<size_t> offsets(parts * size_t(n) + 1, 0);
    std::vector<int64_t> reached(parts * size_t(n), 0);
    auto slot = [&](size_t part, int32_t layer) -> size_t& { return offsets[size_t(layer) * parts + part]; };
    ForEachPart(parts, kPartThreads, [&](size_t part) {
        for (size_t i = PartBegin(count, part); i < PartBegin(count, part + 1); ++i) {
            const Reach& r = reach[i];
            const int64_t cells = int64_t(r.y1 - r.y0 + 1) * int64_t(r.x1 - r.x0 + 1);
            for (int32_t z = r.z0; z <= r.z1; ++z) {
                ++slot(part, z);
                reached[size_t(z) * parts + part] += cells;
            }
        }
    });
    size_t placed = 0;
    for (size_t& o : offsets) {
        const size_t here = o;
        o = placed;
        placed += here;
    }
    // offsets[layer * parts] is where the layer's records begin, and the entry past the last layer where they end;
    // listBegin[layer] is where the lists of the layer's cells begin in the one block.
    std::vector<size_t> layerBegin(size_t(n) + 1);
    std::vector<int64_t> listBegin(size_t(n) + 1, 0);
    for (int32_t z = 0; z <= n; ++z)
        layerBegin[size_t(z)] = offsets[size_t(z) * parts];
    for (int32_t z = 0; z < n; ++z) {
        listBegin[size_t(z) + 1] = listBegin[size_t(z)];
        for (size_t part = 0; part < parts; ++part)
            listBegin[size_t(z) + 1] += reached[size_t(z) * parts + part];
    }
    listed.Reset(std::max<size_t>(1, size_t(listBegin[size_t(n)])));
    cellStart[cellCount] = listBegin[size_t(n)];
    listedCount = listBegin[size_t(n)];
    const PooledBlock<int32_t> layered(std::max<size_t>(1, placed));
    ForEachPart(parts, kPartThreads, [&](size_t part) {
        for (size_t i = PartBegin(count, part); i < PartBegin(count, part + 1); ++i)
            for (int32_t z = reach[i].z0; z <= reach[i].z1; ++z)
                layered[slot(part, z)++] = int32_t(i);
    });
    // Each layer's cells are filled by one thread: the cells' lists are counted first, which places each in the
    // block, then filled in record order, so that each is ascending.
    const size_t layerParts = count < kItemsPerPart ? 1 : size_t(n);
    ForEachPart(layerParts, kPartThreads, [&](size_t part) {
        std::vector<int64_t> cursor(layerCells);
        const int32_t firstLayer = int32_t(PartBegin(size_t(n), part, layerParts));
        const int32_t endLayer = int32_t(PartBegin(size_t(n), part + 1, layerParts));
        for (int32_t c = firstLayer; c < endLayer; ++c) {
            const int32_t* first = layered.Get() + layerBegin[size_t(c)];
            const int32_t* last = layered.Get() + layerBegin[size_t(c) + 1];
            std::fill(cursor.begin(), cursor.end(), 0);
            for (const int32_t* i = first; i != last; ++i) {
                const Reach& r = reach[size_t(*i)];
                for (int32_t b = r.y0; b <= r.y1; ++b)
                    for (int32_t a = r.x0; a <= r.x1; ++a)
                        ++cursor[size_t(b) * size_t(n) + size_t(a)];
            }
            int64_t* starts = cellStart.Get() + size_t(c) * layerCells;
            int64_t at = listBegin[size_t(c)];
            for (size_t k = 0; k < layerCells; ++k) {
                starts[k] = at;
                at += std::exchange(cursor[k], at);
            }
            for (const int32_t* i = first; i != last; ++i) {
                const Reach& r = reach[size_t(*i)];
                for (int32_t b = r.y0; b <= r.y1; ++b)
                    for (int32_t a = r.x0; a <= r.x1; ++a)
                        listed[size_t(cursor[size_t(b) * size_t(n) + size_t(a)]++)] = *i;
            }
        }
    });
}

void Octree::BuildNodes(const Slabs& slabs)
{
    const int32_t n = gridSize;
    if (n == 0)
        return;
    const size_t side = size_t(n);
    const size_t layerCells = side * side;
    const size_t cellCount = layerCells * side;
    // The leaves in cell order, each layer's counted first so that every layer makes its own in place. A tree of
    // this many leaves has fewer interior nodes than leaves, each with two children or more.
    std::vector<size_t> layerFirst(side + 1, 0);
    ForEachPart(side, kPartThreads, [&](size_t z) {
        size_t occupied = 0;
        for (size_t c = z * layerCells; c < (z + 1) * layerCells; ++c)
            occupied += CellSize(c) > 0 ? 1 : 0;
        layerFirst[z + 1] = occupied;
    });
    for (size_t z = 0; z < side; ++z)
        layerFirst[z + 1] += layerFirst[z];
    const size_t leaves = layerFirst[side];
    nodeBlock.Reset(std::max<size_t>(1, 2 * leaves));
    nodeCount = leaves;
    PooledBlock<OctNode*> grid(cellCount);
    ForEachPart(side, kPartThreads, [&](size_t z) {
        OctNode* next = nodeBlock.Get() + layerFirst[z];
        for (size_t y = 0; y < side; ++y)
            for (size_t x = 0; x < side; ++x) {
                const size_t c = (z * side + y) * side + x;
                const int64_t size = CellSize(c);
                grid[c] = nullptr;
                if (size == 0)
                    continue;
                OctNode* leaf = new (next++) OctNode;
                leaf->list = listed.Get() + cellStart[c];
                leaf->count = static_cast<int32_t>(size);
                leaf->bounds = slabs.CellBox(int(z), int(y), int(x));
                grid[c] = leaf;
            }
    });
    for (int32_t width = n; width > 1; width /= 2) {
        const size_t m = size_t(width / 2);
        PooledBlock<OctNode*> merged(m * m * m);
        MergeLevel(grid.Get(), width, merged.Get());
        grid = std::move(merged);
    }
    root = grid[0];
}

void Octree::MergeLevel(OctNode* const* grid, int32_t width, OctNode** merged)
{
    const size_t w = size_t(width);
    const size_t m = w / 2;
    // The entries of the place (z, y, x) of the coarser level, [dz][dy][dx], and how many are present.
    auto gather = [&](size_t z, size_t y, size_t x, OctNode* (&entries)[2][2][2]) {
        int present = 0;
        for (size_t dz = 0; dz < 2; ++dz)
            for (size_t dy = 0; dy < 2; ++dy)
                for (size_t dx = 0; dx < 2; ++dx) {
                    OctNode* e = grid[((2 * z + dz) * w + 2 * y + dy) * w + 2 * x + dx];
                    entries[dz][dy][dx] = e;
                    present += e != nullptr ? 1 : 0;
                }
        return present;
    };
    // The parents each layer of places makes, counted first, so that every layer makes its own in place.
    std::vector<size_t> layerFirst(m + 1, 0);
    ForEachPart(m, kPartThreads, [&](size_t z) {
        size_t parents = 0;
        OctNode* entries[2][2][2];
        for (size_t y = 0; y < m; ++y)
            for (size_t x = 0; x < m; ++x)
                parents += gather(z, y, x, entries) > 1 ? 1 : 0;
        layerFirst[z + 1] = parents;
    });
    layerFirst[0] = nodeCount;
    for (size_t z = 0; z < m; ++z)
        layerFirst[z + 1] += layerFirst[z];
    ForEachPart(m, kPartThreads, [&](size_t z) {
        OctNode* next = nodeBlock.Get() + layerFirst[z];
        OctNode* entries[2][2][2];
        for (size_t y = 0; y < m; ++y)
            for (size_t x = 0; x < m; ++x) {
                OctNode*& place = merged[(z * m + y) * m + x];
                if (gather(z, y, x, entries) <= 1) {
                    place = nullptr;
                    for (OctNode* e : {entries[0][0][0], entries[0][0][1], entries[0][1][0], entries[0][1][1],
                                       entries[1][0][0], entries[1][0][1], entries[1][1][0], entries[1][1][1]})
                        place = e != nullptr ? e : place;
                    continue;
                }
                OctNode* node = new (next++) OctNode;
                bool first = true;
                for (int dz = 0; dz < 2; ++dz)
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx) {
                            OctNode* e = entries[dz][dy][dx];
                            node->children[dz][dy][dx] = e;
                            if (!e)
                                continue;
                            node->count += e->count;
                            node->bounds = first ? e->bounds : Span(node->bounds, e->bounds);
                            first = false;
                        }
                place = node;
            }
    });
    nodeCount = layerFirst[m];
}

void Octree::MakeItems(const std::vector<ObjectBox>& records, const Box3D<float>& frame)
{
    // Along each axis the frame's extent in kItemSteps steps; the slack covers the float rounding of the boxes
    // read back. A frame that is no finite box leaves every item box the whole space: nothing is dropped then.
    const float origin[3] = {frame.GetX(), frame.GetY(), frame.GetZ()};
    const float extent[3] = {frame.GetWidth(), frame.GetHeight(), frame.GetDepth()};
    double scale[3] = {};
    for (int axis = 0; axis < 3; ++axis) {
        const bool finite = std::isfinite(origin[axis]) && std::isfinite(extent[axis]) && extent[axis] >= 0.0f;
        itemOrigin[axis] = finite ? origin[axis] : 0.0f;
        itemStep[axis] = finite ? extent[axis] / float(kItemSteps) : 0.0f;
        const float slack = finite ? 0.01f * itemStep[axis] + 8.0f * std::numeric_limits<float>::epsilon() *
                                                                  (std::abs(origin[axis]) + extent[axis])
                                   : std::numeric_limits<float>::infinity();
        itemLowBase[axis] = itemOrigin[axis] - slack;
        itemHighBase[axis] = itemOrigin[axis] + slack;
        scale[axis] = itemStep[axis] > 0.0f ? 1.0 / double(itemStep[axis]) : 0.0;
    }
    const size_t items = size_t(listedCount);
    flatItems.Reset(std::max<size_t>(1, items));
    ForEachPart(PartsOf(items), kPartThreads, [&](size_t part) {
        const size_t end = PartBegin(items, part + 1);
        for (size_t k = PartBegin(items, part); k < end; ++k) {
            const int32_t position = listed[k];
            const ObjectBox& r = records[size_t(position)];
            FlatItem item;
            item.position = position;
            const float low[3] = {r.min.x, r.min.y, r.min.z};
            const float high[3] = {r.max.x, r.max.y, r.max.z};
            for (int axis = 0; axis < 3; ++axis) {
                // Rounded outward, in double so that the steps themselves do not round inward; a value that is
                // no number reaches the frame's end.
                const double from = std::floor((double(low[axis]) - itemOrigin[axis]) * scale[axis]);
                const double to = std::ceil((double(high[axis]) - itemOrigin[axis]) * scale[axis]);
                item.low[axis] = from >= 0.0 ? uint16_t(std::min(from, double(kItemSteps))) : uint16_t(0);
                item.high[axis] = to <= double(kItemSteps) ? uint16_t(std::max(to, 0.0)) : uint16_t(kItemSteps);
            }
            new (flatItems.Get() + k) FlatItem(item);
        }
    });
}

void Octree::ItemBox(const FlatItem& item, Point3D<float>& low, Point3D<float>& high) const
{
    low.Set(itemLowBase[0] + float(item.low[0]) * itemStep[0], itemLowBase[1] + float(item.low[1]) * itemStep[1],
            itemLowBase[2] + float(item.low[2]) * itemStep[2]);
    high.Set(itemHighBase[0] + float(item.high[0]) * itemStep[0],
             itemHighBase[1] + float(item.high[1]) * itemStep[1], itemHighBase[2] + float(item.high[2]) * itemStep[2]);
}

void Octree::Flatten()
{
    flatNodes.Reset();
    if (!root) {
        flatItems.Reset();
        return;
    }
    // Every node is reached from the root, which is made after all of them: it is the block's last and, laid out
    // in reverse, the first flat node. Each leaf's run of items is that of its cell's list in the block. The nodes
    // are made by a few threads, each a run of them.
    flatNodes.Reset(nodeCount);
    const OctNode* block = nodeBlock.Get();
    auto flatIndex = [&](const OctNode* node) { return static_cast<int32_t>(nodeCount - 1 - size_t(node - block)); };
    ForEachPart(PartsOf(nodeCount), kPartThreads, [&](size_t part) {
        const size_t end = PartBegin(nodeCount, part + 1);
        for (size_t k = PartBegin(nodeCount, part); k < end; ++k) {
            const OctNode& node = block[k];
            FlatNode* flat = new (flatNodes.Get() + (nodeCount - 1 - k)) FlatNode;
            flat->bounds = node.bounds;
            if (node.list) {
                flat->leaf = true;
                flat->first = static_cast<int32_t>(node.list - listed.Get());
                flat->count = node.count;
                continue;
            }
            for (int c = 0; c < 8; ++c)
                if (const OctNode* child = node.children[c / 4][(c / 2) % 2][c % 2])
                    flat->children[c] = flatIndex(child);
        }
    });
}

template <typename Touches, typename Keep>
bool Octree::Collect(Touches touches, Keep keep, std::vector<int>& positions) const
{
    positions.clear();
    if (flatNodes.Get() == nullptr)
        return false;
    // Breadth first: the nodes queued are fetched ahead while the ones before them are decided.
    std::vector<int32_t> work;
    work.reserve(256);
    work.push_back(0);
    for (size_t next = 0; next < work.size(); ++next) {
        const FlatNode& node = flatNodes[size_t(work[next])];
        if (!touches(node.bounds))
            continue;
        if (node.leaf) {
            const FlatItem* first = flatItems.Get() + node.first;
            for (const FlatItem* item = first; item != first + node.count; ++item)
                if (keep(*item))
                    positions.push_back(item->position);
            continue;
        }
        for (int32_t child : node.children)
            if (child >= 0) {
                __builtin_prefetch(&flatNodes[size_t(child)]);
                work.push_back(child);
            }
    }
    if (positions.empty())
        return false;
    // Neighbouring cells list the objects that straddle them each: one sorted pass leaves every position once.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return !positions.empty();
}

template <typename Keep>
bool Octree::Search(const Ray3D<float>& ray, Keep keep, std::vector<int>& positions) const
{
    const LineBoxSorter sorter(ray);
    return Collect(
        [&](const Box3D<float>& b) {
            const LineBoxSorter::Answer answer = sorter.Sort(b);
            if (answer != LineBoxSorter::kUnsure)
                return answer == LineBoxSorter::kMeets;
            float t = 0;
            return !LinePassesFarFromBox(ray, b) && ray.IntersectBox(b, t);
        },
        keep, positions);
}

bool Octree::IntersectRay(const Ray3D<float>& ray, std::vector<int>& positions) const
{
    return Search(ray, [](const FlatItem&) { return true; }, positions);
}

bool Octree::IntersectRayObjects(const Ray3D<float>& ray, std::vector<int>& positions) const
{
    const LineBoxSorter sorter(ray);
    return Search(
        ray,
        [&](const FlatItem& item) {
            Point3D<float> low, high;
            ItemBox(item, low, high);
            return !sorter.Misses(low, high);
        },
        positions);
}

bool Octree::IntersectPlane(const Ray3D<float>& plane, std::vector<int>& positions) const
{
    return Collect([&](const Box3D<float>& b) { return PlaneCutsBox(plane, b); }, [](const FlatItem&) { return true; },
                   positions);
}

int64_t Octree::GetMemorySize() const
{
    const int64_t n = gridSize;
    return 8 * n * n * n + 4 * listedCount + 112 * static_cast<int64_t>(nodeCount);
}

void Octree::GetCellStatistics(float& minimum, float& maximum, float& mean) const
{
    // A leaf hangs on every occupied cell and on no other.
    minimum = maximum = mean = 0.0f;
    int64_t occupied = 0, total = 0;
    for (size_t k = 0; flatNodes.Get() != nullptr && k < nodeCount; ++k) {
        const FlatNode& node = flatNodes[k];
        if (!node.leaf)
            continue;
        const float size = static_cast<float>(node.count);
        minimum = occupied == 0 ? size : std::min(minimum, size);
        maximum = occupied == 0 ? size : std::max(maximum, size);
        ++occupied;
        total += node.count;
    }
    if (occupied > 0)
        mean = static_cast<float>(total) / static_cast<float>(occupied);
}

}  // namespace Tessarin::Tools
