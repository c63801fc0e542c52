// Marching cubes over any scalar grid. Vertices are shared between neighbouring cubes through a cache of one
// record per column of cubes, so no position hashing is needed; a vertex on a grid corner is found again through
// a fixed list of candidate edges and a position test.
//
// The grid is read a slice of voxel rows at a time. Each row is marked inside or outside and knows where it first
// and last crosses the iso value, so that only the cubes of a row that can cross are looked at, and those 16 at a
// time.
//
// A large grid is cut into runs of consecutive slabs, a few per thread, which the threads take in order. A run
// that does not start at the bottom first triangulates the slab below its first one without keeping its
// triangles (the halo), so that its cache holds what the one-thread extraction would have there; the halo's
// vertices on the plane between the runs are then the previous run's own vertices of that plane, and are joined
// to them when the mesh is assembled. Each thread then copies its own runs into their places in the mesh.

#include "ToolsGL/Isosurface.h"

#include "Tools/Array2D.h"
#include "Tools/BlockPool.h"
#include "Tools/HugePages.h"
#include "Tools/LowMemoryNotice.h"
#include "Tools/MachineInfo.h"
#include "ToolsGL/MarchingCubes.h"
#include "Tools/ProgressManager.h"
#include "Tools/Tolerance.h"
#include "ToolsGL/TriangleMesh.h"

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
#include <tuple>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
constexpr int kSlabsPerRun = 4;
constexpr int kRunsPerThread = 3;
// The most the threads' column caches take together, unless one thread's alone is larger.
constexpr size_t kCacheBudget = size_t(96) << 20;
// The mesh grows while the runs go on in steps of at least this many vertices or triangles.
constexpr int64_t kGrowStep = 16384;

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
    // count elements, those past the old size left as they are in memory.
    void SetSize(size_t count)
    {
        Reserve(count);
        m_size = count;
    }
    void Assign(size_t count, const T& value)
    {
        Reserve(count);
        std::fill_n(m_data, count, value);
        m_size = count;
    }

    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }
    T* Data() { return m_data; }
    const T* Data() const { return m_data; }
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

// The marks of a slice and the cube cases are worked out 16 at a time: a slab is mostly cubes far from the
// surface, and these loops are most of its work.
constexpr int kBlock = 16;

// 1 for each value at or above iso, else 0 (NaN is below).
void MarkInside(const float* values, size_t count, float iso, uint8_t* inside)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 threshold = _mm_set1_ps(iso);
    auto mark = [&](size_t at) { return _mm_castps_si128(_mm_cmpge_ps(_mm_loadu_ps(values + at), threshold)); };
    for (; i + kBlock <= count; i += kBlock) {
        const __m128i marks = _mm_packs_epi16(_mm_packs_epi32(mark(i), mark(i + 4)), _mm_packs_epi32(mark(i + 8), mark(i + 12)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(inside + i), _mm_and_si128(marks, _mm_set1_epi8(1)));
    }
#endif
    for (; i < count; ++i)
        inside[i] = uint8_t(values[i] >= iso);
}

#if defined(__SSE2__)
// Bit i set where the 16 bytes from p on differ from b.
uint32_t OtherBytes(const uint8_t* p, uint8_t b)
{
    const __m128i same = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8(char(b)));
    return ~uint32_t(_mm_movemask_epi8(same)) & 0xFFFFu;
}
#endif

// The first index in [from, to) whose byte is not b, or to.
size_t FindFirstOther(const uint8_t* p, size_t from, size_t to, uint8_t b)
{
    size_t i = from;
#if defined(__SSE2__)
    for (; i + kBlock <= to; i += kBlock)
        if (const uint32_t other = OtherBytes(p + i, b))
            return i + size_t(__builtin_ctz(other));
#endif
    while (i < to && p[i] == b)
        ++i;
    return i;
}

// One past the last index in [from, to) whose byte is not b, or from.
size_t FindEndOfOther(const uint8_t* p, size_t from, size_t to, uint8_t b)
{
    size_t end = to;
#if defined(__SSE2__)
    for (; end >= from + kBlock; end -= kBlock)
        if (const uint32_t other = OtherBytes(p + end - kBlock, b))
            return end - kBlock + size_t(32 - __builtin_clz(other));
#endif
    while (end > from && p[end - 1] == b)
        --end;
    return end;
}

// The case indices of the 16 cubes from x on of a row of cubes, from the marks of its four rows of voxels (at
// the cube's y and y + 1 on its lower slice, then on its upper one); bit i of the answer is set when cube x + i
// is neither all inside nor all outside. Reads the marks up to x + 16.
uint32_t CubeCases(const uint8_t* const rows[4], int x, uint8_t cases[kBlock])
{
#if defined(__SSE2__)
    auto at = [&](int r, int offset, int shift) {
        return _mm_slli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[r] + x + offset)), shift);
    };
    // The marks are 0 or 1 per byte, so a shift of the 16-bit lanes by less than 8 never carries into a neighbour.
    const __m128i index = _mm_or_si128(_mm_or_si128(_mm_or_si128(at(0, 0, 0), at(0, 1, 1)), _mm_or_si128(at(1, 1, 2), at(1, 0, 3))),
                                       _mm_or_si128(_mm_or_si128(at(2, 0, 4), at(2, 1, 5)), _mm_or_si128(at(3, 1, 6), at(3, 0, 7))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cases), index);
    const __m128i trivial = _mm_or_si128(_mm_cmpeq_epi8(index, _mm_setzero_si128()), _mm_cmpeq_epi8(index, _mm_set1_epi8(char(0xFF))));
    return ~uint32_t(_mm_movemask_epi8(trivial)) & 0xFFFFu;
#else
    uint32_t crossing = 0;
    for (int i = 0; i < kBlock; ++i) {
        const int c = x + i;
        cases[i] = uint8_t(rows[0][c] | rows[0][c + 1] << 1 | rows[1][c + 1] << 2 | rows[1][c] << 3 | rows[2][c] << 4 |
                           rows[2][c + 1] << 5 | rows[3][c + 1] << 6 | rows[3][c] << 7);
        crossing |= uint32_t(cases[i] != 0 && cases[i] != 255) << i;
    }
    return crossing;
#endif
}

// The top-half entries (edges 4 to 11) of one cube of a slab that was triangulated.
struct TopRecord {
    int32_t cube = 0;
    std::array<int32_t, 8> entries;
};
// Those of every triangulated cube of one slab, in cube order.
using TopRecords = Buffer<TopRecord>;

struct Extent {
    Point3D<float> origin;
    Point3D<float> spacing;
    Point3D<int> first;
    int nx = 0;
    int ny = 0;
    int nz = 0;
};

// What one thread produced over its runs, one run after the other. The blocks are the thread's rather than each
// run's, so that they come from the pool of blocks a previous extraction touched.
struct Output {
    Buffer<Point3D<float>> vertices;
    Buffer<TriangleMesh::Triangle> triangles;
};

// What one run over the slabs [begin, end) produced, in its own vertex numbering: the halo's vertices first.
struct Run {
    int begin = 0;
    int end = 0;
    // Where the run's vertices and triangles begin in its thread's output.
    Output* output = nullptr;
    size_t vertexBase = 0;
    size_t triangleBase = 0;
    // Vertex and triangle counts after each completed slab.
    std::vector<std::pair<int32_t, int32_t>> slabEnds;
    int32_t haloVertices = 0;
    TopRecords haloTop;
    TopRecords lastTop;
    int failedSlab = -1;
    // The crew thread that ran it.
    size_t worker = 0;
    // Mesh index of every kept vertex, filled when the mesh is assembled in order.
    Buffer<int32_t> meshIndex;
    // Where the run's kept vertices and triangles go in the mesh, and the mesh index of each halo vertex (the
    // previous run's vertex numbering until it is resolved).
    int32_t keptVertices = 0;
    int32_t keptTriangles = 0;
    int32_t firstVertex = 0;
    int32_t firstTriangle = 0;
    std::vector<int32_t> halo;

    const Point3D<float>& Vertex(int32_t v) const { return output->vertices[vertexBase + size_t(v)]; }
    const TriangleMesh::Triangle& Triangle(int32_t t) const { return output->triangles[triangleBase + size_t(t)]; }
};

// Triangulates the slabs of one run after the other on one thread.
class SlabRunner {
public:
    SlabRunner(float iso, IGrid& grid, const Extent& extent) : m_iso(iso), m_grid(grid), m_extent(extent) {}

    // The column cache, the slice buffers and the corner coordinates; false, with the low-memory notice, when
    // memory ran out.
    bool Prepare()
    {
        const size_t rowLength = size_t(m_extent.nx) + 1;
        const size_t sliceRows = size_t(m_extent.ny) + 1;
        try {
            m_cacheBlock.SetSize(size_t(m_extent.nx) * size_t(m_extent.ny));
            for (SliceValues& slice : m_slices) {
                slice.values.SetSize(rowLength * sliceRows);
                slice.inside.Assign(rowLength * sliceRows + kBlock, 0);
                slice.rows.SetSize(sliceRows);
            }
            m_xs.resize(rowLength);
            m_ys.resize(sliceRows);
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

    // Room in the output for the triangles and vertices of a surface through every tenth cube of slabs slabs,
    // as for the mesh; false, with the low-memory notice, when memory ran out.
    bool Reserve(Output& output, int slabs)
    {
        try {
            const size_t cubes = size_t(m_extent.nx) * size_t(m_extent.ny) * size_t(slabs);
            output.triangles.Reserve(std::max<size_t>(1024, cubes / 10));
            output.vertices.Reserve(std::max<size_t>(1024, cubes / 20));
        } catch (const std::bad_alloc&) {
            ShowLowMemoryNotice();
            return false;
        }
        return true;
    }

    // Starts on a run, whose vertices and triangles go to the end of output, with an empty cache.
    void Begin(Run& run, Output& output)
    {
        run.output = &output;
        run.vertexBase = output.vertices.Size();
        run.triangleBase = output.triangles.Size();
        m_run = &run;
        m_output = &output;
        m_clearedRows = 0;
        for (SliceValues& slice : m_slices)
            slice.slice = -1;
    }

    // Triangulates slab z; emit false keeps the vertices but not the triangles. top, when given, receives the
    // slab's top-half entries. False when a cube failed (the low-memory notice is shown).
    bool RunSlab(int z, bool emit, TopRecords* top)
    {
        const int k = m_extent.first.z + z;
        const float zs[2] = {m_extent.origin.z + float(k) * m_extent.spacing.z,
                             m_extent.origin.z + float(k + 1) * m_extent.spacing.z};
        const bool below = z > 0;
        const size_t stride = size_t(m_extent.nx) + 1;
        try {
            const SliceValues& lower = Slice(z);
            const SliceValues& upper = Slice(z + 1);
            for (int y = 0; y < m_extent.ny; ++y) {
                // The first slab of a run reads the records of the rows about it, all of them empty until then.
                for (const int clear = std::min(y + 2, m_extent.ny); m_clearedRows < clear; ++m_clearedRows)
                    std::fill_n(m_cache[m_clearedRows], m_extent.nx, CubeIsoData());
                int first = 0;
                int last = 0;
                if (!CubeSpan(lower.rows[size_t(y)], lower.rows[size_t(y) + 1], upper.rows[size_t(y)],
                              upper.rows[size_t(y) + 1], first, last))
                    continue;
                const size_t row = size_t(y) * stride;
                const uint8_t* const marks[4] = {lower.inside.Data() + row, lower.inside.Data() + row + stride,
                                                 upper.inside.Data() + row, upper.inside.Data() + row + stride};
                const float* r00 = lower.values.Data() + row;
                const float* r10 = r00 + stride;
                const float* r01 = upper.values.Data() + row;
                const float* r11 = r01 + stride;
                for (int x0 = first; x0 <= last; x0 += kBlock) {
                    uint8_t cases[kBlock];
                    uint32_t crossing = CubeCases(marks, x0, cases);
                    if (last - x0 < kBlock - 1)
                        crossing &= (1u << (last - x0 + 1)) - 1;
                    for (; crossing != 0; crossing &= crossing - 1) {
                        const int b = __builtin_ctz(crossing);
                        const int x = x0 + b;
                        const float v[8] = {r00[x], r00[x + 1], r10[x + 1], r10[x], r01[x], r01[x + 1], r11[x + 1], r11[x]};
                        const CubeIsoData& out = Triangulate(x, y, below, v, zs, cases[b], emit);
                        if (top) {
                            TopRecord record;
                            record.cube = int32_t(size_t(y) * size_t(m_extent.nx) + size_t(x));
                            std::copy(out.edge + 4, out.edge + 12, record.entries.begin());
                            top->PushBack(record);
                        }
                    }
                }
            }
        } catch (...) {
            ShowLowMemoryNotice();
            return false;
        }
        return true;
    }

private:
    // Where a row of voxels crosses the iso value: the first and last i whose voxels i and i + 1 lie on
    // different sides (first past last when none do), and the sides of its first and last voxel.
    struct RowCrossings {
        int32_t first = 0;
        int32_t last = -1;
        uint8_t startInside = 0;
        uint8_t endInside = 0;
    };
    // One slice of voxels: its values, 1 for each voxel at or above the iso value, and its rows' crossings.
    struct SliceValues {
        Buffer<float> values;
        Buffer<uint8_t> inside;
        Buffer<RowCrossings> rows;
        int slice = -1;
    };

    // Slice s of the extent, read from the grid unless the buffer it shares with every other slice holds it.
    const SliceValues& Slice(int s)
    {
        SliceValues& slice = m_slices[size_t(s & 1)];
        if (slice.slice == s)
            return slice;
        slice.slice = -1;
        const size_t rowLength = size_t(m_extent.nx) + 1;
        const int k = m_extent.first.z + s;
        for (int y = 0; y <= m_extent.ny; ++y)
            m_grid.GetRowValues(m_extent.first.y + y, k, slice.values.Data() + size_t(y) * rowLength);
        MarkInside(slice.values.Data(), rowLength * (size_t(m_extent.ny) + 1), m_iso, slice.inside.Data());
        for (int y = 0; y <= m_extent.ny; ++y) {
            const uint8_t* inside = slice.inside.Data() + size_t(y) * rowLength;
            RowCrossings& crossings = slice.rows[size_t(y)];
            crossings.startInside = inside[0];
            crossings.endInside = inside[rowLength - 1];
            crossings.first = int32_t(FindFirstOther(inside, 1, rowLength, inside[0])) - 1;
            crossings.last = int32_t(FindEndOfOther(inside, 0, rowLength - 1, inside[rowLength - 1])) - 1;
        }
        slice.slice = s;
        return slice;
    }

    // The cubes of a row that can cross the surface, from the crossings of its four rows of voxels; false when
    // none can. Left of every crossing each row keeps its first voxel's side, right of them its last voxel's.
    bool CubeSpan(const RowCrossings& a, const RowCrossings& b, const RowCrossings& c, const RowCrossings& d,
                  int& first, int& last) const
    {
        first = std::min({a.first, b.first, c.first, d.first});
        last = std::max({a.last, b.last, c.last, d.last});
        if (a.startInside != b.startInside || a.startInside != c.startInside || a.startInside != d.startInside)
            first = 0;
        if (a.endInside != b.endInside || a.endInside != c.endInside || a.endInside != d.endInside)
            last = m_extent.nx - 1;
        return first <= last;
    }

    // The corners of the cube lie at m_xs[x], m_xs[x + 1], m_ys[y], m_ys[y + 1] and zs.
    const CubeIsoData& Triangulate(int x, int y, bool below, const float v[8], const float zs[2], int index, bool emit)
    {
        const float* xs = m_xs.data() + x;
        const float* ys = m_ys.data() + y;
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
            const int8_t* ca = kCornerOffsets[a];
            const int8_t* cb = kCornerOffsets[b];
            const Point3D<float> p(t * xs[cb[0]] + (1 - t) * xs[ca[0]], t * ys[cb[1]] + (1 - t) * ys[ca[1]],
                                   t * zs[cb[2]] + (1 - t) * zs[ca[2]]);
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
                m_output->triangles.PushBack(TriangleMesh::Triangle{{out[row[0]], out[row[1]], out[row[2]]}});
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
        return candidate >= 0 && size_t(candidate) < m_output->vertices.Size() - m_run->vertexBase &&
               m_run->Vertex(candidate) == p;
    }

    int32_t AddVertex(const Point3D<float>& p)
    {
        const size_t index = m_output->vertices.Size() - m_run->vertexBase;
        if (index >= size_t(std::numeric_limits<int32_t>::max()))
            throw std::bad_alloc();
        m_output->vertices.PushBack(p);
        return int32_t(index);
    }

    float m_iso;
    IGrid& m_grid;
    const Extent& m_extent;
    Run* m_run = nullptr;
    Output* m_output = nullptr;
    // Rows of the cache cleared since the run began.
    int m_clearedRows = 0;
    Buffer<CubeIsoData> m_cacheBlock;
    Array2D<CubeIsoData> m_cache;
    std::array<SliceValues, 2> m_slices;
    std::vector<float> m_xs;
    std::vector<float> m_ys;
};

// Runs the slabs of one run; before(z) is asked at the start of every slab and ends the run with false.
// afterSlab is told of every completed slab.
void RunSlabs(SlabRunner& runner, Output& output, const Extent& extent, Run& run,
              const std::function<bool(int)>& before, const std::function<void()>& afterSlab)
{
    runner.Begin(run, output);
    try {
        run.slabEnds.reserve(size_t(run.end - run.begin));
    } catch (const std::bad_alloc&) {
        ShowLowMemoryNotice();
        run.failedSlab = run.begin;
        return;
    }
    if (run.begin > 0 && !runner.RunSlab(run.begin - 1, false, &run.haloTop)) {
        run.failedSlab = run.begin;
        return;
    }
    run.haloVertices = int32_t(output.vertices.Size() - run.vertexBase);
    for (int z = run.begin; z < run.end; ++z) {
        if (!before(z))
            return;
        if (!runner.RunSlab(z, true, z + 1 == run.end && run.end < extent.nz ? &run.lastTop : nullptr)) {
            run.failedSlab = z;
            return;
        }
        run.slabEnds.emplace_back(int32_t(output.vertices.Size() - run.vertexBase),
                                  int32_t(output.triangles.Size() - run.triangleBase));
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

// One thread per run, which carries out the tasks handed to the crew for its run, one after the other, so that
// each run's slabs and its part of the mesh are worked on where its data is in the cache.
class Crew {
public:
    Crew() = default;
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;
    ~Crew() { Stop(); }

    // False, with no thread left, when one could not be started.
    bool Start(size_t count)
    {
        try {
            for (size_t r = 0; r < count; ++r)
                m_threads.emplace_back([this, r] { Work(r); });
        } catch (const std::system_error&) {
            Stop();
            return false;
        }
        return true;
    }
    bool IsStarted() const { return !m_threads.empty(); }

    // Hands task(r) to the thread of every run r.
    void Post(std::function<void(size_t)> task)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_task = std::move(task);
            m_pending = m_threads.size();
            ++m_generation;
        }
        m_changed.notify_all();
    }
    // Until every thread has finished the task posted last.
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_pending == 0; });
    }

private:
    // Ends every thread once it has finished its task.
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ending = true;
        }
        m_changed.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
        m_threads.clear();
    }

    void Work(size_t r)
    {
        uint64_t seen = 0;
        for (;;) {
            std::function<void(size_t)> task;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&] { return m_ending || m_generation != seen; });
                if (m_ending)
                    return;
                seen = m_generation;
                task = m_task;
            }
            task(r);
            std::lock_guard<std::mutex> lock(m_mutex);
            if (--m_pending == 0)
                m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::thread> m_threads;
    std::function<void(size_t)> m_task;
    uint64_t m_generation = 0;
    size_t m_pending = 0;
    bool m_ending = false;
};

// Every run's task on the crew thread that ran it, or one after the other on this thread when there is no crew.
void ForEachRun(Crew& crew, const std::vector<Run>& runs, const std::function<void(size_t)>& task)
{
    if (crew.IsStarted()) {
        crew.Post([&](size_t worker) {
            for (size_t r = 0; r < runs.size(); ++r)
                if (runs[r].worker == worker)
                    task(r);
        });
        crew.Wait();
        return;
    }
    for (size_t r = 0; r < runs.size(); ++r)
        task(r);
}

// The crew runs the runs; this thread drives the progress, one step per slab as the slab below completes,
// so that a cancel keeps the slabs up to the one whose step saw it. Answers the last slab to keep.
int RunThreaded(float iso, IGrid& grid, const Extent& extent, std::vector<Run>& runs, std::vector<Output>& outputs,
                ProgressManager& progress, Crew& crew, const std::function<void(int64_t, int64_t)>& grow)
{
    std::atomic<int> lastAllowed{extent.nz - 1};
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> completed(runs.size(), 0);
    std::vector<bool> finished(runs.size(), false);
    // The vertices (but the halo's) and triangles of the completed slabs of all runs.
    int64_t madeVertices = 0;
    int64_t madeTriangles = 0;
    auto stopAfter = [&lastAllowed](int z) {
        int current = lastAllowed.load();
        while (z < current && !lastAllowed.compare_exchange_weak(current, z)) {
        }
    };
    // The crew takes the runs in order, each thread the next one as it is done with its last.
    std::atomic<size_t> next{0};
    crew.Post([&](size_t worker) {
        SlabRunner runner(iso, grid, extent);
        Output& output = outputs[worker];
        const int share = (extent.nz + int(outputs.size()) - 1) / int(outputs.size()) + kRunsPerThread;
        const bool prepared = runner.Prepare() && runner.Reserve(output, share);
        for (size_t r = next++; r < runs.size(); r = next++) {
            Run& run = runs[r];
            run.worker = worker;
            // Nothing may leave a crew thread: a run that ran out of memory fails from its first slab on.
            if (!prepared) {
                run.failedSlab = run.begin;
            } else if (run.begin <= lastAllowed.load()) {
                try {
                    RunSlabs(runner, output, extent, run, [&](int z) { return z <= lastAllowed.load(); },
                             [&] {
                                 const size_t slabs = run.slabEnds.size();
                                 const auto [vertices, triangles] = run.slabEnds[slabs - 1];
                                 const auto [before, trianglesBefore] =
                                     slabs > 1 ? run.slabEnds[slabs - 2] : std::make_pair(run.haloVertices, 0);
                                 std::lock_guard<std::mutex> lock(mutex);
                                 ++completed[r];
                                 madeVertices += vertices - before;
                                 madeTriangles += triangles - trianglesBefore;
                                 changed.notify_all();
                             });
                } catch (const std::bad_alloc&) {
                    ShowLowMemoryNotice();
                    run.failedSlab = run.begin;
                }
            }
            if (run.failedSlab >= 0)
                stopAfter(run.failedSlab - 1);
            std::lock_guard<std::mutex> lock(mutex);
            finished[r] = true;
            changed.notify_all();
        }
    });
    // While it waits, this thread grows the mesh by what the slabs made, so that its blocks are written for the
    // greater part before the runs end.
    auto waitUntil = [&](const std::function<bool()>& done) {
        std::unique_lock<std::mutex> lock(mutex);
        while (!done()) {
            changed.wait(lock);
            const int64_t vertices = madeVertices;
            const int64_t triangles = madeTriangles;
            lock.unlock();
            grow(vertices, triangles);
            lock.lock();
        }
    };
    size_t r = 0;
    for (int z = 0; z < extent.nz; ++z) {
        if (z > 0) {
            const int needed = z - 1;
            while (runs[r].end <= needed)
                ++r;
            bool reached = false;
            waitUntil([&] {
                reached = completed[r] > needed - runs[r].begin;
                return reached || finished[r];
            });
            if (!reached)
                break;
        }
        if (!progress.Increment()) {
            stopAfter(z);
            break;
        }
    }
    waitUntil([&] { return std::all_of(finished.begin(), finished.end(), [](bool done) { return done; }); });
    crew.Wait();
    int keep = lastAllowed.load();
    for (const Run& run : runs)
        if (run.failedSlab >= 0)
            keep = std::min(keep, run.failedSlab - 1);
    return keep;
}

// The same on the calling thread: the step comes before each slab, and the slab whose step answered stop still runs.
int RunInline(float iso, IGrid& grid, const Extent& extent, Run& run, Output& output, ProgressManager& progress)
{
    SlabRunner runner(iso, grid, extent);
    if (!runner.Prepare() || !runner.Reserve(output, extent.nz + 1)) {
        run.failedSlab = 0;
        return -1;
    }
    bool go = true;
    RunSlabs(
        runner, output, extent, run,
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

// Whether the run puts anything into the mesh.
bool Contributes(const Run& run)
{
    return run.keptTriangles > 0 || run.keptVertices > run.haloVertices;
}

// The halo vertex h of run r as the previous run numbered it, or kUnresolved. Both slabs triangulated the same
// cubes, so their records pair up in order.
std::vector<int32_t> MatchHalo(const Run& run, const Run& previous)
{
    std::vector<int32_t> match(size_t(run.haloVertices), kUnresolved);
    size_t p = 0;
    for (size_t h = 0; h < run.haloTop.Size(); ++h) {
        const TopRecord& record = run.haloTop[h];
        while (p < previous.lastTop.Size() && previous.lastTop[p].cube < record.cube)
            ++p;
        if (p == previous.lastTop.Size() || previous.lastTop[p].cube != record.cube)
            continue;
        for (size_t e = 0; e < 8; ++e) {
            const int32_t v = record.entries[e];
            const int32_t other = previous.lastTop[p].entries[e];
            if (v >= 0 && v < run.haloVertices && other >= 0 && match[size_t(v)] == kUnresolved)
                match[size_t(v)] = other;
        }
    }
    return match;
}

// Writes the kept slabs of every run into the mesh one vertex and one triangle at a time, a halo vertex that the
// previous run has not got (only possible for degenerate spacings) where a triangle first needs it. False when
// the mesh could not take them.
bool AssembleInOrder(std::vector<Run>& runs, TriangleMesh& mesh)
{
    bool ok = true;
    for (size_t r = 0; r < runs.size(); ++r) {
        Run& run = runs[r];
        if (!Contributes(run))
            continue;
        try {
            run.meshIndex.Assign(size_t(run.keptVertices), kUnresolved);
        } catch (const std::bad_alloc&) {
            ShowLowMemoryNotice();
            return false;
        }
        for (size_t h = 0; h < run.halo.size() && r > 0; ++h)
            if (run.halo[h] >= 0 && size_t(run.halo[h]) < runs[r - 1].meshIndex.Size())
                run.meshIndex[h] = runs[r - 1].meshIndex[size_t(run.halo[h])];
        for (int32_t v = run.haloVertices; v < run.keptVertices; ++v) {
            run.meshIndex[size_t(v)] = mesh.AddVertex(run.Vertex(v), false);
            ok = ok && run.meshIndex[size_t(v)] >= 0;
        }
        for (int32_t t = 0; t < run.keptTriangles; ++t) {
            int32_t corner[3];
            for (int k = 0; k < 3; ++k) {
                const int32_t c = run.Triangle(t)[k];
                int32_t& index = run.meshIndex[size_t(c)];
                if (index == kUnresolved)
                    index = mesh.AddVertex(run.Vertex(c), false);
                corner[k] = index;
            }
            if (mesh.AddTriangle(corner[0], corner[1], corner[2], true) < 0 && corner[0] >= 0 && corner[1] >= 0 &&
                corner[2] >= 0)
                ok = false;
        }
    }
    return ok;
}

// Each run's halo vertices as mesh indices, from the previous run's placement, or kUnresolved.
void ResolveHalos(std::vector<Run>& runs)
{
    for (size_t r = 1; r < runs.size(); ++r) {
        Run& run = runs[r];
        const Run& previous = runs[r - 1];
        if (!Contributes(run))
            continue;
        for (int32_t& h : run.halo) {
            if (h < 0 || !Contributes(previous) || h >= previous.keptVertices)
                h = kUnresolved;
            else
                h = h >= previous.haloVertices ? previous.firstVertex + (h - previous.haloVertices)
                                               : previous.halo[size_t(h)];
        }
    }
}

// The blocks of vertices and triangles appended to the mesh while the runs went on.
struct Grown {
    int64_t vertices = 0;
    int64_t triangles = 0;
};

// Writes the kept slabs of every run into the mesh, after what was grown, reserving once; the runs' threads copy
// their own parts side by side. False, with an empty mesh unless it was filled in order, when the mesh could not
// take them.
bool Assemble(const Extent& extent, std::vector<Run>& runs, int keep, TriangleMesh& mesh, Crew& crew, Grown grown)
{
    auto fail = [&] {
        if (grown.vertices > 0 || grown.triangles > 0)
            mesh.Empty();
        return false;
    };
    int64_t vertexCount = 0;
    int64_t triangleCount = 0;
    for (Run& run : runs) {
        std::tie(run.keptVertices, run.keptTriangles) = KeptCounts(run, keep);
        if (!Contributes(run))
            continue;
        run.firstVertex = int32_t(std::min<int64_t>(vertexCount, std::numeric_limits<int32_t>::max()));
        run.firstTriangle = int32_t(std::min<int64_t>(triangleCount, std::numeric_limits<int32_t>::max()));
        vertexCount += run.keptVertices - run.haloVertices;
        triangleCount += run.keptTriangles;
    }
    if (vertexCount > std::numeric_limits<int32_t>::max() || triangleCount > std::numeric_limits<int32_t>::max())
        return fail();
    const auto [reserveTriangles, reserveVertices] = EstimateReservation(extent);
    if (!mesh.Reserve(std::max(reserveVertices, int32_t(vertexCount)), std::max(reserveTriangles, int32_t(triangleCount))))
        return fail();
    std::atomic<bool> outOfMemory{false};
    ForEachRun(crew, runs, [&](size_t r) {
        try {
            if (r > 0 && Contributes(runs[r]))
                runs[r].halo = MatchHalo(runs[r], runs[r - 1]);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    });
    if (outOfMemory) {
        ShowLowMemoryNotice();
        return fail();
    }
    ResolveHalos(runs);
    // More was grown than is kept only after a cancel or a failure.
    if (grown.vertices > vertexCount || grown.triangles > triangleCount) {
        mesh.Empty();
        grown = Grown();
    }
    TriangleMesh::Vertex* vertices = nullptr;
    TriangleMesh::Triangle* triangles = nullptr;
    if (!mesh.AppendBlocks(int32_t(vertexCount - grown.vertices), int32_t(triangleCount - grown.triangles), vertices,
                           triangles))
        return fail();
    vertices -= grown.vertices;
    triangles -= grown.triangles;
    std::atomic<bool> unresolved{false};
    ForEachRun(crew, runs, [&](size_t r) {
        const Run& run = runs[r];
        if (!Contributes(run))
            return;
        TriangleMesh::Vertex* vertex = vertices + run.firstVertex;
        for (int32_t v = run.haloVertices; v < run.keptVertices; ++v)
            (vertex++)->position = run.Vertex(v);
        const int32_t shift = run.firstVertex - run.haloVertices;
        TriangleMesh::Triangle* triangle = triangles + run.firstTriangle;
        for (int32_t t = 0; t < run.keptTriangles; ++t, ++triangle)
            for (int k = 0; k < 3; ++k) {
                const int32_t c = run.Triangle(t)[k];
                if (c >= run.haloVertices) {
                    triangle->corner[k] = c + shift;
                } else {
                    triangle->corner[k] = run.halo[size_t(c)];
                    if (triangle->corner[k] == kUnresolved)
                        unresolved = true;
                }
            }
    });
    if (!unresolved)
        return true;
    // A kept triangle needs a halo vertex of its own: the order the triangles meet them in decides their indices.
    mesh.Empty();
    try {
        for (size_t r = 1; r < runs.size(); ++r)
            if (Contributes(runs[r]))
                runs[r].halo = MatchHalo(runs[r], runs[r - 1]);
    } catch (const std::bad_alloc&) {
        ShowLowMemoryNotice();
        return false;
    }
    return AssembleInOrder(runs, mesh);
}

}  // namespace

void IGrid::GetRowValues(int j, int k, float* values)
{
    const Point3D<int> first = GetMinimumIndex();
    const Point3D<int> last = GetMaximumIndex();
    if (last.x <= first.x || last.y <= first.y || last.z <= first.z)
        return;
    // A slice is the top of the cubes below it (the first slice the bottom of the cubes above), so that the
    // extraction asks for the cubes of each slab as it reaches it; a row is the front of its own cubes, the
    // last row the back of the cubes before it.
    const int cubeRow = std::min(j, last.y - 1);
    const int cubeSlice = k > first.z ? k - 1 : k;
    const int up = j > cubeRow ? 3 : 0;
    const int lowCorner = (k > cubeSlice ? 4 : 0) + up;
    const int highCorner = (k > cubeSlice ? 4 : 0) + (up == 3 ? 2 : 1);
    float v[8];
    for (int i = first.x; i < last.x; ++i) {
        GetCubeValues(i, cubeRow, cubeSlice, v);
        values[i - first.x] = v[lowCorner];
    }
    values[last.x - first.x] = v[highCorner];
}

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

    if (threads <= 0) {
        // Each thread holds a column cache of a whole slice: past a few threads on a large slice these caches,
        // not the surface, would be the most memory the extraction takes.
        const int processors = std::max(1, GetProcessorCount());
        const size_t cache = std::max<size_t>(1, size_t(extent.nx) * size_t(extent.ny) * sizeof(CubeIsoData));
        const int affordable = int(std::clamp<size_t>(kCacheBudget / cache, 1, size_t(processors)));
        threads = std::max(1, std::min({processors, affordable, extent.nz / kSlabsPerThread}));
    }
    threads = std::min(threads, extent.nz);
    // More runs than threads even out surfaces that are denser in some slabs, at the cost of one halo each.
    const int runCount = threads == 1 ? 1 : std::clamp(extent.nz / kSlabsPerRun, threads, threads * kRunsPerThread);
    std::vector<Run> runs(static_cast<size_t>(runCount));
    for (int r = 0; r < runCount; ++r) {
        runs[size_t(r)].begin = int(int64_t(extent.nz) * r / runCount);
        runs[size_t(r)].end = int(int64_t(extent.nz) * (r + 1) / runCount);
    }
    std::vector<Output> outputs(static_cast<size_t>(threads));
    Crew crew;
    int keep = 0;
    Grown grown;
    if (runCount > 1 && crew.Start(size_t(threads))) {
        const auto [reserveTriangles, reserveVertices] = EstimateReservation(extent);
        bool growing = mesh.Reserve(reserveVertices, reserveTriangles);
        auto grow = [&](int64_t vertices, int64_t triangles) {
            if (!growing || (vertices - grown.vertices < kGrowStep && triangles - grown.triangles < kGrowStep) ||
                vertices > std::numeric_limits<int32_t>::max() || triangles > std::numeric_limits<int32_t>::max())
                return;
            TriangleMesh::Vertex* newVertices = nullptr;
            TriangleMesh::Triangle* newTriangles = nullptr;
            growing = mesh.AppendBlocks(int32_t(vertices - grown.vertices), int32_t(triangles - grown.triangles),
                                        newVertices, newTriangles);
            if (growing)
                grown = Grown{vertices, triangles};
        };
        keep = RunThreaded(iso, grid, extent, runs, outputs, progress, crew, grow);
    } else {
        // One thread does it all, also when no other could be started.
        runs.resize(1);
        runs[0].begin = 0;
        runs[0].end = extent.nz;
        keep = RunInline(iso, grid, extent, runs[0], outputs[0], progress);
    }
    bool failed = false;
    for (const Run& run : runs)
        failed = failed || (run.failedSlab >= 0 && run.failedSlab <= keep + 1);
    const bool assembled = Assemble(extent, runs, keep, mesh, crew, grown);
    mesh.ClearHash();
    return assembled && !failed;
}

}  // namespace Tessarin::Tools::Isosurface
