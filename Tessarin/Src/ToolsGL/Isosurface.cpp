// Marching cubes over any scalar grid. Vertices are shared between neighbouring cubes through a cache of one
// record per column of cubes, so no position hashing is needed; a vertex on a grid corner is found again through
// a fixed list of candidate edges and a position test.
//
// A large grid is cut into runs of consecutive slabs, one per thread. A run that does not start at the bottom
// first triangulates the slab below its first one without keeping its triangles (the halo), so that its cache
// holds what the one-thread extraction would have there; the halo's vertices on the plane between the runs are
// then the previous run's own vertices of that plane, and are joined to them when the mesh is assembled.

#include "Tools/Isosurface.h"

#include "Tools/Array2D.h"
#include "Tools/HugePages.h"
#include "Tools/LowMemoryNotice.h"
#include "Tools/MachineInfo.h"
#include "Tools/MarchingCubes.h"
#include "Tools/ProgressManager.h"
#include "Tools/Tolerance.h"
#include "Tools/TriangleMesh.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace Tessarin::Tools::Isosurface {

namespace {

using MarchingCubes::CubeIsoData;
using MarchingCubes::kCornerEdges;
using MarchingCubes::kCornerOffsets;
using MarchingCubes::kEdgeCorners;
using MarchingCubes::kEdgeTable;
using MarchingCubes::kTriangleTable;

constexpr int32_t kNoRow = -2;
constexpr int32_t kUnresolved = -2;
constexpr float kScale = Math::ToleranceScale<float>();
constexpr int kSlabsPerThread = 8;

// Large blocks released by one extraction, kept for the next up to a limit: a block that was touched before
// costs no page faults and no zeroing by the kernel when it is used again.
class BlockPool {
public:
    static BlockPool& Instance()
    {
        static BlockPool pool;
        return pool;
    }
    ~BlockPool()
    {
        for (const Block& block : m_blocks)
            std::free(block.data);
    }

    // A block of at least bytes (a multiple of the huge page size), or null when memory ran out.
    void* Take(size_t& bytes)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto best = m_blocks.end();
            for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it)
                if (it->bytes >= bytes && (best == m_blocks.end() || it->bytes < best->bytes))
                    best = it;
            if (best != m_blocks.end()) {
                void* data = best->data;
                bytes = best->bytes;
                m_kept -= bytes;
                m_blocks.erase(best);
                return data;
            }
        }
        void* data = std::aligned_alloc(kHugePageBytes, bytes);
        AdviseHugePages(data, bytes);
        return data;
    }
    void Give(void* data, size_t bytes)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_kept + bytes <= kLimit) {
                try {
                    m_blocks.push_back({data, bytes});
                    m_kept += bytes;
                    return;
                } catch (const std::bad_alloc&) {
                }
            }
        }
        std::free(data);
    }

private:
    static constexpr size_t kLimit = size_t(192) << 20;
    struct Block {
        void* data;
        size_t bytes;
    };
    std::mutex m_mutex;
    std::vector<Block> m_blocks;
    size_t m_kept = 0;
};

// A growing block of trivially copyable elements. Large blocks sit on huge pages: in a virtual machine every
// first touch of a 4 KiB page can cost tens of microseconds, more than the triangulation of the cubes it holds.
// Memory that runs out throws std::bad_alloc.
template <typename T>
class Buffer {
public:
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    Buffer(Buffer&& other) noexcept { Swap(other); }
    Buffer& operator=(Buffer&& other) noexcept
    {
        Swap(other);
        return *this;
    }
    ~Buffer() { Free(); }

    void Reserve(size_t count)
    {
        if (count <= m_capacity)
            return;
        size_t bytes = count * sizeof(T);
        const bool pooled = bytes >= kHugePageBytes / 2;
        if (pooled)
            bytes = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
        T* block = static_cast<T*>(pooled ? BlockPool::Instance().Take(bytes) : std::malloc(bytes));
        if (block == nullptr)
            throw std::bad_alloc();
        const size_t size = m_size;
        if (size > 0)
            std::memcpy(static_cast<void*>(block), m_data, size * sizeof(T));
        Free();
        m_data = block;
        m_size = size;
        m_capacity = bytes / sizeof(T);
        m_pooled = pooled;
    }
    void PushBack(const T& value)
    {
        if (m_size == m_capacity)
            Reserve(std::max<size_t>(1024, 2 * m_capacity));
        m_data[m_size++] = value;
    }
    void Assign(size_t count, const T& value)
    {
        Reserve(count);
        std::fill_n(m_data, count, value);
        m_size = count;
    }
    void Release() { Buffer().Swap(*this); }

    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }
    T* Data() { return m_data; }
    size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }

private:
    void Swap(Buffer& other)
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_pooled, other.m_pooled);
    }
    void Free()
    {
        if (m_pooled)
            BlockPool::Instance().Give(m_data, m_capacity * sizeof(T));
        else
            std::free(m_data);
        m_data = nullptr;
        m_size = 0;
        m_capacity = 0;
    }

    T* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    bool m_pooled = false;
};

// The top-half entries (edges 4 to 11) of every cube of one slab, -1 where the cube was trivial.
using TopRecords = Buffer<std::array<int32_t, 8>>;

struct Extent {
    Point3D<float> origin;
    Point3D<float> spacing;
    Point3D<int> first;
    int nx = 0;
    int ny = 0;
    int nz = 0;
};

// What one run over the slabs [begin, end) produced, in its own vertex numbering: the halo's vertices first.
struct Run {
    int begin = 0;
    int end = 0;
    Buffer<Point3D<float>> vertices;
    Buffer<TriangleMesh::Triangle> triangles;
    // Vertex and triangle counts after each completed slab.
    std::vector<std::pair<int32_t, int32_t>> slabEnds;
    int32_t haloVertices = 0;
    TopRecords haloTop;
    TopRecords lastTop;
    int failedSlab = -1;
    // Mesh index of every kept vertex, filled when the mesh is assembled.
    Buffer<int32_t> meshIndex;
};

class SlabRunner {
public:
    SlabRunner(float iso, IGrid& grid, const Extent& extent, Run& run)
        : m_iso(iso), m_grid(grid), m_extent(extent), m_run(run)
    {
    }

    // The column cache and the corner coordinates; false, with the low-memory notice, when memory ran out.
    bool Prepare()
    {
        try {
            m_cacheBlock.Assign(size_t(m_extent.nx) * size_t(m_extent.ny), CubeIsoData());
            m_xs.resize(size_t(m_extent.nx) + 1);
            m_ys.resize(size_t(m_extent.ny) + 1);
            // Room for the triangles and vertices of a surface through every tenth cube, as for the mesh.
            const size_t cubes = size_t(m_extent.nx) * size_t(m_extent.ny) * size_t(m_run.end - m_run.begin + 1);
            m_run.triangles.Reserve(std::max<size_t>(1024, cubes / 10));
            m_run.vertices.Reserve(std::max<size_t>(1024, cubes / 20));
        } catch (const std::bad_alloc&) {
            ShowLowMemoryNotice();
            return false;
        }
        if (!m_cache.SetData(m_cacheBlock.Data(), m_extent.nx, m_extent.ny))
            return false;
        // From the integer index, never accumulated: a grid corner has the same coordinates in every cube.
        for (int x = 0; x <= m_extent.nx; ++x)
            m_xs[size_t(x)] = m_extent.origin.x + float(m_extent.first.x + x) * m_extent.spacing.x;
        for (int y = 0; y <= m_extent.ny; ++y)
            m_ys[size_t(y)] = m_extent.origin.y + float(m_extent.first.y + y) * m_extent.spacing.y;
        return true;
    }

    // Triangulates slab z; emit false keeps the vertices but not the triangles. top, when given, receives the
    // slab's top-half entries. False when a cube failed (the low-memory notice is shown).
    bool RunSlab(int z, bool emit, TopRecords* top)
    {
        const int k = m_extent.first.z + z;
        const float zs[2] = {m_extent.origin.z + float(k) * m_extent.spacing.z,
                             m_extent.origin.z + float(k + 1) * m_extent.spacing.z};
        const bool below = z > 0;
        try {
            for (int y = 0; y < m_extent.ny; ++y) {
                const int j = m_extent.first.y + y;
                for (int x = 0; x < m_extent.nx; ++x) {
                    float v[8];
                    m_grid.GetCubeValues(m_extent.first.x + x, j, k, v);
                    int index = 0;
                    for (int c = 0; c < 8; ++c)
                        index |= int(v[c] >= m_iso) << c;
                    if (index == 0 || index == 255)
                        continue;
                    Point3D<float> corner[8];
                    for (int c = 0; c < 8; ++c)
                        corner[c].Set(m_xs[size_t(x + kCornerOffsets[c][0])], m_ys[size_t(y + kCornerOffsets[c][1])],
                                      zs[kCornerOffsets[c][2]]);
                    const CubeIsoData& out = Triangulate(x, y, below, v, corner, index, emit);
                    if (top)
                        std::copy(out.edge + 4, out.edge + 12, (*top)[size_t(y) * size_t(m_extent.nx) + size_t(x)].begin());
                }
            }
        } catch (...) {
            ShowLowMemoryNotice();
            return false;
        }
        return true;
    }

private:
    const CubeIsoData& Triangulate(int x, int y, bool below, const float v[8], const Point3D<float> corner[8],
                                   int index, bool emit)
    {
        CubeIsoData out;
        const uint32_t bits = kEdgeTable[size_t(index)];
        for (int e = 0; e < 12; ++e) {
            if (((bits >> e) & 1) == 0)
                continue;
            const int32_t shared = Shared(e, x, y, below);
            if (shared >= 0) {
                out[e] = shared;
                continue;
            }
            const int a = kEdgeCorners[e][0];
            const int b = kEdgeCorners[e][1];
            const float t = (m_iso - v[a]) / (v[b] - v[a]);
            const Point3D<float> p(t * corner[b].x + (1 - t) * corner[a].x, t * corner[b].y + (1 - t) * corner[a].y,
                                   t * corner[b].z + (1 - t) * corner[a].z);
            int32_t found = -1;
            if (Math::IsZero(t - 1.0f, kScale)) {
                found = CornerEdgeCandidate(e, 1, x, y, below, out, p);
            } else if (Math::IsZero(t, kScale)) {
                found = FirstCornerCandidate(e, x, y, below, p);
                if (found < 0)
                    found = CornerEdgeCandidate(e, 0, x, y, below, out, p);
            }
            out[e] = found >= 0 ? found : AddVertex(p);
        }
        if (emit)
            for (const int8_t* row = kTriangleTable[index]; *row >= 0; row += 3)
                m_run.triangles.PushBack(TriangleMesh::Triangle{{out[row[0]], out[row[1]], out[row[2]]}});
        CubeIsoData& record = m_cache[y][x];
        record = out;
        return record;
    }

    // The vertex a neighbour already made for edge e: the cube before along x, along y, or below, whichever row
    // applies first; kNoRow when none does.
    int32_t Shared(int e, int x, int y, bool below) const
    {
        switch (e) {
        case 0: return y > 0 ? m_cache[y - 1][x][2] : below ? m_cache[y][x][4] : kNoRow;
        case 1: return below ? m_cache[y][x][5] : kNoRow;
        case 2: return below ? m_cache[y][x][6] : kNoRow;
        case 3: return x > 0 ? m_cache[y][x - 1][1] : below ? m_cache[y][x][7] : kNoRow;
        case 4: return y > 0 ? m_cache[y - 1][x][6] : kNoRow;
        case 7: return x > 0 ? m_cache[y][x - 1][5] : kNoRow;
        case 8: return x > 0 ? m_cache[y][x - 1][9] : y > 0 ? m_cache[y - 1][x][10] : kNoRow;
        case 9: return y > 0 ? m_cache[y - 1][x][11] : kNoRow;
        case 10: return x > 0 ? m_cache[y][x - 1][11] : kNoRow;
        default: return kNoRow;
        }
    }

    // A vertex on the first corner of edge e that a neighbouring cube made on one of its own edges.
    int32_t FirstCornerCandidate(int e, int x, int y, bool below, const Point3D<float>& p) const
    {
        const int nx = m_extent.nx;
        const int ny = m_extent.ny;
        int32_t found = -1;
        auto tryRecord = [&](bool condition, int cx, int cy, int entry) {
            if (found < 0 && condition && Accept(m_cache[cy][cx][entry], p))
                found = m_cache[cy][cx][entry];
        };
        switch (e) {
        case 0:
        case 2:
        case 4:
        case 6: tryRecord(x > 0, x - 1, y, e); break;
        case 1:
        case 5:
            tryRecord(y > 0, x, y - 1, e);
            tryRecord(y > 0 && x + 1 < nx, x + 1, y - 1, e + 1);
            break;
        case 3:
        case 7:
            tryRecord(y > 0, x, y - 1, e);
            tryRecord(x > 0 && y > 0, x - 1, y - 1, e - 1);
            break;
        case 8: tryRecord(below, x, y, 8); break;
        case 9:
            tryRecord(below, x, y, 9);
            tryRecord(below && x + 1 < nx, x + 1, y, 4);
            break;
        case 10:
            tryRecord(below, x, y, 10);
            tryRecord(below && y + 1 < ny, x, y + 1, 7);
            break;
        default:
            tryRecord(below, x, y, 11);
            tryRecord(below && x + 1 < nx, x + 1, y, 6);
            tryRecord(below && y + 1 < ny, x, y + 1, 5);
            break;
        }
        return found;
    }

    // A vertex on corner `which` of edge e that this cube or a neighbour made on another edge meeting there.
    int32_t CornerEdgeCandidate(int e, int which, int x, int y, bool below, const CubeIsoData& out,
                                const Point3D<float>& p) const
    {
        for (int d : kCornerEdges[e][which]) {
            int32_t candidate = Shared(d, x, y, below);
            if (candidate < 0)
                candidate = d < e ? out[d] : -1;
            if (Accept(candidate, p))
                return candidate;
        }
        return -1;
    }

    bool Accept(int32_t candidate, const Point3D<float>& p) const
    {
        return candidate >= 0 && size_t(candidate) < m_run.vertices.Size() && m_run.vertices[size_t(candidate)] == p;
    }

    int32_t AddVertex(const Point3D<float>& p)
    {
        if (m_run.vertices.Size() >= size_t(std::numeric_limits<int32_t>::max()))
            throw std::bad_alloc();
        m_run.vertices.PushBack(p);
        return int32_t(m_run.vertices.Size() - 1);
    }

    float m_iso;
    IGrid& m_grid;
    const Extent& m_extent;
    Run& m_run;
    Buffer<CubeIsoData> m_cacheBlock;
    Array2D<CubeIsoData> m_cache;
    std::vector<float> m_xs;
    std::vector<float> m_ys;
};

// Runs the slabs of one run; before(z) is asked at the start of every slab and ends the run with false.
// afterSlab is told of every completed slab.
void RunSlabs(float iso, IGrid& grid, const Extent& extent, Run& run, const std::function<bool(int)>& before,
              const std::function<void()>& afterSlab)
{
    SlabRunner runner(iso, grid, extent, run);
    const size_t cubes = size_t(extent.nx) * size_t(extent.ny);
    try {
        if (run.begin > 0)
            run.haloTop.Assign(cubes, {-1, -1, -1, -1, -1, -1, -1, -1});
        if (run.end < extent.nz)
            run.lastTop.Assign(cubes, {-1, -1, -1, -1, -1, -1, -1, -1});
    } catch (const std::bad_alloc&) {
        ShowLowMemoryNotice();
        run.failedSlab = run.begin;
        return;
    }
    if (!runner.Prepare() || (run.begin > 0 && !runner.RunSlab(run.begin - 1, false, &run.haloTop))) {
        run.failedSlab = run.begin;
        return;
    }
    run.haloVertices = int32_t(run.vertices.Size());
    for (int z = run.begin; z < run.end; ++z) {
        if (!before(z))
            return;
        if (!runner.RunSlab(z, true, z + 1 == run.end && run.end < extent.nz ? &run.lastTop : nullptr)) {
            run.failedSlab = z;
            return;
        }
        run.slabEnds.emplace_back(int32_t(run.vertices.Size()), int32_t(run.triangles.Size()));
        afterSlab();
    }
}

// The number of triangles and vertices reserved before anything is known of the surface.
std::pair<int32_t, int32_t> EstimateReservation(const Extent& extent)
{
    const uint64_t limit = 20000000;
    uint64_t estimate = 1;
    for (int n : {extent.nx, extent.ny, extent.nz})
        estimate = std::min(limit, estimate * uint64_t(std::max(0, n - 1)));
    const uint64_t triangles = std::min<uint64_t>(2000000, std::max<uint64_t>(100, std::max<uint64_t>(100, estimate) / 10));
    return {int32_t(triangles), int32_t(std::min<uint64_t>(2000000, triangles / 2))};
}

// Threads run one run each; this thread drives the progress, one step per slab as the slab below completes, so
// that a cancel keeps the slabs up to the one whose step saw it. Answers the last slab to keep.
int RunThreaded(float iso, IGrid& grid, const Extent& extent, std::vector<Run>& runs, ProgressManager& progress)
{
    std::atomic<int> lastAllowed{extent.nz - 1};
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> completed(runs.size(), 0);
    std::vector<bool> finished(runs.size(), false);
    auto stopAfter = [&lastAllowed](int z) {
        int current = lastAllowed.load();
        while (z < current && !lastAllowed.compare_exchange_weak(current, z)) {
        }
    };
    std::vector<std::thread> threads;
    try {
        for (size_t r = 0; r < runs.size(); ++r) {
            threads.emplace_back([&, r] {
                RunSlabs(iso, grid, extent, runs[r], [&](int z) { return z <= lastAllowed.load(); },
                         [&] {
                             std::lock_guard<std::mutex> lock(mutex);
                             ++completed[r];
                             changed.notify_all();
                         });
                if (runs[r].failedSlab >= 0)
                    stopAfter(runs[r].failedSlab - 1);
                std::lock_guard<std::mutex> lock(mutex);
                finished[r] = true;
                changed.notify_all();
            });
        }
    } catch (const std::system_error&) {
        stopAfter(-1);
        for (std::thread& thread : threads)
            thread.join();
        throw;
    }
    size_t r = 0;
    for (int z = 0; z < extent.nz; ++z) {
        if (z > 0) {
            const int needed = z - 1;
            while (runs[r].end <= needed)
                ++r;
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return completed[r] > needed - runs[r].begin || finished[r]; });
            if (completed[r] <= needed - runs[r].begin)
                break;
        }
        if (!progress.Increment()) {
            stopAfter(z);
            break;
        }
    }
    for (std::thread& thread : threads)
        thread.join();
    int keep = lastAllowed.load();
    for (const Run& run : runs)
        if (run.failedSlab >= 0)
            keep = std::min(keep, run.failedSlab - 1);
    return keep;
}

// The same on the calling thread: the step comes before each slab, and the slab whose step answered stop still runs.
int RunInline(float iso, IGrid& grid, const Extent& extent, Run& run, ProgressManager& progress)
{
    bool go = true;
    RunSlabs(
        iso, grid, extent, run,
        [&](int) {
            if (!go)
                return false;
            go = progress.Increment();
            return true;
        },
        [] {});
    return run.failedSlab >= 0 ? run.failedSlab - 1 : extent.nz - 1;
}

// How many of the run's slabs lie at or below keep, and the counts they made.
std::pair<int32_t, int32_t> KeptCounts(const Run& run, int keep)
{
    const int slabs = std::clamp(keep - run.begin + 1, 0, int(run.slabEnds.size()));
    if (slabs == 0)
        return {run.haloVertices, 0};
    return run.slabEnds[size_t(slabs - 1)];
}

// The halo vertex h of run r as the previous run numbered it, or kUnresolved.
std::vector<int32_t> MatchHalo(const Run& run, const Run& previous)
{
    std::vector<int32_t> match(size_t(run.haloVertices), kUnresolved);
    for (size_t cube = 0; cube < run.haloTop.Size(); ++cube) {
        for (int e = 0; e < 8; ++e) {
            const int32_t h = run.haloTop[cube][size_t(e)];
            const int32_t p = previous.lastTop[cube][size_t(e)];
            if (h >= 0 && h < run.haloVertices && p >= 0 && match[size_t(h)] == kUnresolved)
                match[size_t(h)] = p;
        }
    }
    return match;
}

// Writes the kept slabs of every run into the mesh, reserving once. False when the mesh could not take them.
bool Assemble(const Extent& extent, std::vector<Run>& runs, int keep, TriangleMesh& mesh)
{
    int64_t vertexCount = 0;
    int64_t triangleCount = 0;
    for (const Run& run : runs) {
        const auto [v, t] = KeptCounts(run, keep);
        vertexCount += v - run.haloVertices;
        triangleCount += t;
    }
    if (vertexCount > std::numeric_limits<int32_t>::max() || triangleCount > std::numeric_limits<int32_t>::max())
        return false;
    const auto [reserveTriangles, reserveVertices] = EstimateReservation(extent);
    if (!mesh.Reserve(std::max(reserveVertices, int32_t(vertexCount)), std::max(reserveTriangles, int32_t(triangleCount))))
        return false;
    bool ok = true;
    for (size_t r = 0; r < runs.size(); ++r) {
        Run& run = runs[r];
        const auto [keptVertices, keptTriangles] = KeptCounts(run, keep);
        if (keptTriangles == 0 && keptVertices == run.haloVertices)
            continue;
        try {
            run.meshIndex.Assign(size_t(keptVertices), kUnresolved);
        } catch (const std::bad_alloc&) {
            ShowLowMemoryNotice();
            return false;
        }
        if (r > 0) {
            const std::vector<int32_t> match = MatchHalo(run, runs[r - 1]);
            for (size_t h = 0; h < match.size(); ++h)
                if (match[h] >= 0 && size_t(match[h]) < runs[r - 1].meshIndex.Size())
                    run.meshIndex[h] = runs[r - 1].meshIndex[size_t(match[h])];
        }
        for (int32_t v = run.haloVertices; v < keptVertices; ++v) {
            run.meshIndex[size_t(v)] = mesh.AddVertex(run.vertices[size_t(v)], false);
            ok = ok && run.meshIndex[size_t(v)] >= 0;
        }
        for (int32_t t = 0; t < keptTriangles; ++t) {
            int32_t corner[3];
            for (int k = 0; k < 3; ++k) {
                int32_t& index = run.meshIndex[size_t(run.triangles[size_t(t)][k])];
                // A halo vertex the previous run has not got (only possible for degenerate spacings).
                if (index == kUnresolved)
                    index = mesh.AddVertex(run.vertices[size_t(run.triangles[size_t(t)][k])], false);
                corner[k] = index;
            }
            if (mesh.AddTriangle(corner[0], corner[1], corner[2], true) < 0 && corner[0] >= 0 && corner[1] >= 0 &&
                corner[2] >= 0)
                ok = false;
        }
        if (r > 0)
            runs[r - 1].lastTop.Release();
    }
    return ok;
}

}  // namespace

bool ExtractSurface(float iso, IGrid& grid, TriangleMesh& mesh, ProgressManager& progress, int threads)
{
    // The mesh's blocks stay: a surface extracted again into the same mesh touches no fresh memory.
    mesh.Empty();
    Extent extent;
    extent.origin = grid.GetOrigin();
    extent.spacing = grid.GetSpacing();
    extent.first = grid.GetMinimumIndex();
    const Point3D<int> last = grid.GetMaximumIndex();
    const int64_t counts[3] = {int64_t(last.x) - 1 - extent.first.x + 1, int64_t(last.y) - 1 - extent.first.y + 1,
                               int64_t(last.z) - 1 - extent.first.z + 1};
    for (int64_t n : counts)
        if (n <= 0 || n > std::numeric_limits<int32_t>::max() - 1)
            return n <= 0;
    extent.nx = int(counts[0]);
    extent.ny = int(counts[1]);
    extent.nz = int(counts[2]);
    progress.Reset(extent.nz - 1);

    if (threads <= 0)
        threads = std::max(1, std::min(GetProcessorCount(), extent.nz / kSlabsPerThread));
    const int runCount = std::min(threads, extent.nz);
    std::vector<Run> runs(static_cast<size_t>(runCount));
    for (int r = 0; r < runCount; ++r) {
        runs[size_t(r)].begin = int(int64_t(extent.nz) * r / runCount);
        runs[size_t(r)].end = int(int64_t(extent.nz) * (r + 1) / runCount);
    }
    int keep = 0;
    try {
        keep = runCount == 1 ? RunInline(iso, grid, extent, runs[0], progress)
                             : RunThreaded(iso, grid, extent, runs, progress);
    } catch (const std::system_error&) {
        // No thread could be started: one thread does it all.
        runs.clear();
        runs.emplace_back();
        runs[0].end = extent.nz;
        keep = RunInline(iso, grid, extent, runs[0], progress);
    }
    bool failed = false;
    for (const Run& run : runs)
        failed = failed || (run.failedSlab >= 0 && run.failedSlab <= keep + 1);
    const bool assembled = Assemble(extent, runs, keep, mesh);
    mesh.ClearHash();
    return assembled && !failed;
}

}  // namespace Tessarin::Tools::Isosurface
