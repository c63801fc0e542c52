/*
 * Keeps a pyramid of volumes, each with its own size, spacing, press and marks, and gives access
 * to one of them, the current level. The Select methods turn a size or a spacing into an index and
 * hand it to RefineToLevel, which moves toward index 0 and carries the press, the marks and the
 * active region along. Readers, writers and coordinate conversions use whichever level
 * currentLevel names at the moment of the call, so a position kept across a refinement has to go
 * through ConvertToCurrentLevel. Two free helpers come first: one runs named progress steps, the
 * other compares a size with physical memory.
 */
#include "Rondel/Rondel.h"

#include "RondelSupport.h"
#include "Tools/MutexLock.h"
#include "Tools/Templates.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Tessarin::Tools {

namespace RondelSupport {

void RunProgressSteps(ProgressManager* progress, const std::vector<ProgressStep>& steps)
{
    ProgressManager& manager = OrNull(progress);
    manager.Reset(int32_t(steps.size()));
    bool going = true;
    for (const ProgressStep& step : steps) {
        if (!going)
            break;
        // A false return does not skip this step: its work still runs, and the loop stops before
        // the next one. The closing status and Finish are reached either way.
        going = manager.SetStatusText("%s", step.text);
        step.work(manager.GetSubProgressManager());
    }
    manager.SetStatusText("Done.");
    manager.Finish();
}

// Compares with the physical memory installed, not with what is free. The product is formed in
// double, so a huge count grows large instead of wrapping, and NaN fails the comparisons. With
// 1,000,000 pages of 4096 bytes, 1.0e9 floats (4.0e9 bytes) fit and 1.1e9 do not.
bool FitsInMemory(double elements, int64_t elementBytes)
{
    const double pages = double(sysconf(_SC_PHYS_PAGES));
    const double pageBytes = double(sysconf(_SC_PAGESIZE));
    // sysconf reports failure as -1; memory then counts as 0 and any request above zero bytes is
    // refused.
    const double memory = pages > 0 && pageBytes > 0 ? pages * pageBytes : 0.0;
    const double bytes = elements * double(elementBytes);
    return bytes == bytes && bytes >= 0 && bytes <= memory;
}

}  // namespace RondelSupport

using namespace RondelSupport;

Rondel::Rondel()
{
    pressThread.SetOwner(this);
    CreateConnectionPoint(Datum_Rondel::Segmentation());
}

// Delegating to the default constructor gives the new object its own thread owner and connection
// point, which the assignment does not touch.
Rondel::Rondel(const Rondel& other) : Rondel()
{
    *this = other;
}

// A copy has no levels: it must be prepared again. It never takes the source's extraction in progress, which
// would keep its own previews from ever being refreshed.
Rondel& Rondel::operator=(const Rondel& other)
{
    // Without this test, assigning an object to itself would reset extractBusy and lastInputs and
    // empty the kernel cache.
    if (&other == this)
        return *this;
    surfaceVolume = other.surfaceVolume.load();
    // The index may point past the levels this object has; GetCurrent checks the range and then
    // yields null.
    currentLevel = other.currentLevel;
    extractBusy = 0;
    suppressExtraction = other.suppressExtraction;
    refreshInterval = other.refreshInterval;
    pressCount = other.pressCount.load();
    volumeMin = other.volumeMin;
    volumeMax = other.volumeMax;
    volumeMean = other.volumeMean;
    volumeVariance = other.volumeVariance;
    volumeStdDev = other.volumeStdDev;
    lastInputs = PressInputs();
    ClearKernelCache();
    return *this;
}

Rondel::~Rondel()
{
    // The thread has this object as its owner, so it is stopped before the arrays are released.
    pressThread.Stop();
    Rondel::FreeMemory();
}

void Rondel::FreeMemory()
{
    surfaceVolume = 0.0f;
    // The levels go before kernelMipmap because OptimizeKernel attaches their centre kernels to
    // slices of that pyramid.
    DropLevels();
    kernelMipmap.FreeMemory();
    kernel.FreeMemory();
    currentLevel = 0;
    lastInputs = PressInputs();
    ClearKernelCache();
    // Guards renderMesh alone. Taking the lock last keeps it held for just the one call below.
    MutexLock lock(&renderMeshMutex, "Rondel::FreeMemory()");
    renderMesh.FreeMemory();
}

// Leaves currentLevel as it is; with no levels the index is out of range, so GetCurrent returns
// null.
void Rondel::DropLevels()
{
    levels.clear();
    volumeMipmap.FreeMemory();
}

void Rondel::ClearKernelCache()
{
    kernelCache.clear();
}

bool Rondel::QueryFlag()
{
    return false;
}

void Rondel::OnBeforeFinish() {}

// Hands out the stored figures without computing anything. FreeMemory does not reset them, so they
// can describe a volume whose levels are gone.
void Rondel::GetVolumeStatistics(float& min, float& max, float& mean, float& variance, float& stdDev) const
{
    min = volumeMin;
    max = volumeMax;
    mean = volumeMean;
    variance = volumeVariance;
    stdDev = volumeStdDev;
}

// Null when the index names no level. The pointer goes into the levels vector, so it must not be
// kept across DropLevels or anything else that changes the vector.
Rondel::Level* Rondel::GetCurrent()
{
    if (currentLevel < 0 || currentLevel >= int(levels.size()))
        return nullptr;
    return &levels[size_t(currentLevel)];
}

// Levels.

namespace {

// Trilinear blend: four mixes along x, two along y, one along z. Fraction 0 gives the lower
// neighbour, so 2 and 6 at 0.25 give 1.5 + 1.5 = 3. The indices are not checked and must lie
// inside the array.
float BlendRondelLevel(const Array3DLarge<float>& a, int x0, int x1, int y0, int y1, int z0, int z1, float fx,
                       float fy, float fz)
{
    auto at = [&a](int x, int y, int z) { return a.GetSlice(z).GetRow(y)[x]; };
    auto mix = [](float p, float q, float f) { return p * (1.0f - f) + q * f; };
    const float y0z0 = mix(at(x0, y0, z0), at(x1, y0, z0), fx);
    const float y1z0 = mix(at(x0, y1, z0), at(x1, y1, z0), fx);
    const float y0z1 = mix(at(x0, y0, z1), at(x1, y0, z1), fx);
    const float y1z1 = mix(at(x0, y1, z1), at(x1, y1, z1), fx);
    return mix(mix(y0z0, y1z0, fy), mix(y0z1, y1z1, fy), fz);
}

// The source coordinate of target index i on an axis of n target and m source voxels, split into the two
// neighbours and the fraction between them.
struct RondelAxisSplit {
    int c0;
    // Equal to c0 at the last voxel of the axis, where there is no further neighbour.
    int c1;
    float f;
};

// Maps the first and last target voxels onto the first and last source voxels. With n = 5 and m =
// 3, index 3 gives u = 2 * 3 / 4 = 1.5, hence neighbours 1 and 2 with fraction 0.5; index 4 gives
// u = 2 and both neighbours are 2. It needs m of at least 1, which ResampleRondelLevel checks
// first.
std::vector<RondelAxisSplit> SplitRondelAxis(int n, int m)
{
    std::vector<RondelAxisSplit> splits(size_t(Max(0, n)));
    for (int i = 0; i < n; ++i) {
        const float u = n > 1 ? float(m - 1) * float(i) / float(n - 1) : 0.0f;
        RondelAxisSplit& s = splits[size_t(i)];
        s.c0 = Clamp(int(u), 0, m - 1);
        s.c1 = Clamp(s.c0 + 1, 0, m - 1);
        s.f = u - float(s.c0);
    }
    return splits;
}

// The smallest box holding every source voxel whose bits are not all zero; empty (low above high) when none is.
void FindRondelOccupied(const Array3DLarge<float>& source, Point3D<int>& low, Point3D<int>& high)
{
    const Point3D<int> m = source.GetSize();
    // Starting inside out lets the first occupied row set both corners, and leaves low above high
    // when no row is occupied.
    low = m;
    high = Point3D<int>(-1, -1, -1);
    for (int z = 0; z < m.z; ++z)
        for (int y = 0; y < m.y; ++y) {
            const float* row = source.GetSlice(z).GetRow(y);
            int first = 0;
            // Testing the bits instead of comparing with 0.0f counts a negative zero as occupied,
            // so it is blended and not replaced by a plain zero.
            while (first < m.x && std::bit_cast<uint32_t>(row[first]) == 0)
                ++first;
            if (first == m.x)
                continue;
            int last = m.x - 1;
            // Needs no lower bound: the voxel at first is occupied, so the scan stops there at the
            // latest.
            while (std::bit_cast<uint32_t>(row[last]) == 0)
                --last;
            low = Point3D<int>(Min(low.x, first), Min(low.y, y), Min(low.z, z));
            high = Point3D<int>(Max(high.x, last), Max(high.y, y), Max(high.z, z));
        }
}

// True when the neighbour pair overlaps the range low to high. For an empty box high is -1 and c0
// is never negative, so nothing meets it.
bool MeetsRondelBox(const RondelAxisSplit& s, int low, int high)
{
    return s.c1 >= low && s.c0 <= high;
}

// A target voxel whose eight source neighbours all lie outside the occupied box blends eight zeros, which is 0:
// only the voxels near the occupied box are blended, the rest are filled.
void ResampleRondelLevel(const Array3DLarge<float>& source, Array3DLarge<float>& target)
{
    const Point3D<int> m = source.GetSize();
    const Point3D<int> n = target.GetSize();
    if (m.x < 1 || m.y < 1 || m.z < 1)
        return;
    const std::vector<RondelAxisSplit> xs = SplitRondelAxis(n.x, m.x);
    const std::vector<RondelAxisSplit> ys = SplitRondelAxis(n.y, m.y);
    const std::vector<RondelAxisSplit> zs = SplitRondelAxis(n.z, m.z);
    Point3D<int> low, high;
    FindRondelOccupied(source, low, high);
    // Neighbour indices do not decrease along the axis, so the columns that meet the box form one
    // run. With n = 9, m = 5 and a box holding just column 2, the coordinate is i / 2 and columns
    // 2 to 5 meet it: xFirst is 2 and xEnd is 6.
    int xFirst = 0;
    while (xFirst < n.x && !MeetsRondelBox(xs[size_t(xFirst)], low.x, high.x))
        ++xFirst;
    int xEnd = xFirst;
    while (xEnd < n.x && MeetsRondelBox(xs[size_t(xEnd)], low.x, high.x))
        ++xEnd;
    for (int z = 0; z < n.z; ++z) {
        const RondelAxisSplit& sz = zs[size_t(z)];
        const bool zMeets = MeetsRondelBox(sz, low.z, high.z);
        for (int y = 0; y < n.y; ++y) {
            const RondelAxisSplit& sy = ys[size_t(y)];
            float* row = target.GetSlice(z).GetRow(y);
            if (!zMeets || !MeetsRondelBox(sy, low.y, high.y)) {
                // The zeros are written explicitly because the target may still hold values from
                // earlier use.
                std::fill(row, row + n.x, 0.0f);
                continue;
            }
            std::fill(row, row + xFirst, 0.0f);
            for (int x = xFirst; x < xEnd; ++x) {
                const RondelAxisSplit& sx = xs[size_t(x)];
                row[x] = BlendRondelLevel(source, sx.c0, sx.c1, sy.c0, sy.c1, sz.c0, sz.c1, sx.f, sy.f, sz.f);
            }
            std::fill(row + xEnd, row + n.x, 0.0f);
        }
    }
}

int LargestComponent(const Point3D<int>& p)
{
    return Max(p.x, Max(p.y, p.z));
}

float SmallestComponent(const Point3D<float>& p)
{
    return Min(p.x, Min(p.y, p.z));
}

}  // namespace

// Moves toward index 0 only; asking for the current level or a higher index changes nothing. A
// negative level is clamped to 0. Press and marks are resampled only if the source has a press,
// while the active region is carried over in both cases.
void Rondel::RefineToLevel(int level)
{
    if (levels.empty())
        return;
    level = Clamp(level, 0, int(levels.size()) - 1);
    if (level >= currentLevel)
        return;
    Level& source = levels[size_t(currentLevel)];
    Level& target = levels[size_t(level)];
    // Both corners are stamped with the old level, which ConvertToCurrentLevel needs to know what
    // grid they come from.
    const QPair low{source.regionMin, Point3D<int>(), currentLevel};
    const QPair high{source.regionMax, Point3D<int>(), currentLevel};
    if (source.hasPress) {
        ResampleRondelLevel(source.press, target.press);
        ResampleRondelLevel(source.marks, target.marks);
        target.hasPress = true;
    }
    // Must precede the two conversions: they read currentLevel as their destination and would
    // return the corners unchanged while it still named the source.
    currentLevel = level;
    target.regionMin = ConvertToCurrentLevel(low).position;
    target.regionMax = ConvertToCurrentLevel(high).position;
}

// Takes the first index whose longest side fits. For longest sides 256, 128 and 64 a limit of 100
// gives index 2; a limit of 50 fits none and falls back to the last level. RefineToLevel still
// ignores the choice if it is not below the current index.
void Rondel::SelectLevelBySize(int maxDimension)
{
    if (levels.empty())
        return;
    if (maxDimension <= 0) {
        RefineToLevel(0);
        return;
    }
    for (size_t i = 0; i < levels.size(); ++i)
        if (LargestComponent(levels[i].size) <= maxDimension) {
            RefineToLevel(int(i));
            return;
        }
    RefineToLevel(int(levels.size()) - 1);
}

void Rondel::SelectFinestLevel()
{
    // Any value of zero or less selects index 0.
    SelectLevelBySize(-1);
}

// The comparison is strict: with smallest spacings 0.5, 1 and 2, a request for 1 passes over the
// level that equals it and picks index 2. If no spacing is larger, the last level is chosen.
void Rondel::SelectLevelBySpacing(float spacing)
{
    if (levels.empty())
        return;
    for (size_t i = 0; i < levels.size(); ++i)
        if (SmallestComponent(levels[i].spacing) > spacing) {
            RefineToLevel(int(i));
            return;
        }
    RefineToLevel(int(levels.size()) - 1);
}

// A level of one voxel on an axis maps every position there to 0 rather than dividing by zero.
Rondel::QPair Rondel::ConvertToCurrentLevel(const QPair& item) const
{
    // An item that cannot be converted comes back with its own level number, so a caller can tell
    // by comparing out.level with currentLevel.
    if (item.level == currentLevel || item.level < 0 || item.level >= int(levels.size()) || currentLevel < 0 ||
        currentLevel >= int(levels.size()))
        return item;
    const Point3D<int>& a = levels[size_t(item.level)].size;
    const Point3D<int>& b = levels[size_t(currentLevel)].size;
    auto convert = [](int p, int from, int to) {
        if (from < 2)
            return 0;
        // End voxels map to end voxels, with rounding to the nearest. From size 3 to size 6,
        // position 1 gives 1 * 5 / 2 + 0.5 = 3.
        return int(float(p) * float(to - 1) / float(from - 1) + 0.5f);
    };
    QPair out = item;
    out.position = Point3D<int>(convert(item.position.x, a.x, b.x), convert(item.position.y, a.y, b.y),
                                convert(item.position.z, a.z, b.z));
    out.level = currentLevel;
    return out;
}

// Coordinates.

Point3D<int> Rondel::WorldToIndex(Point3D<float> p) const
{
    if (currentLevel < 0 || currentLevel >= int(levels.size()))
        return Point3D<int>();
    const Level& level = levels[size_t(currentLevel)];
    auto axis = [](float value, float origin, float spacing, int size) {
        if (!(spacing > 0.0f) || size < 1)
            return 0;
        // Rounds to the nearest voxel and clamps while still in double, so a far-off position
        // cannot overflow the conversion to int. With origin 10 and spacing 0.5, a value of 11.3
        // gives 2.6 + 0.5, hence index 3.
        const double index = std::floor(double(value - origin) / double(spacing) + 0.5);
        // Written as a negated test so that NaN also ends up at 0.
        if (!(index > 0.0))
            return 0;
        return int(Min(index, double(size - 1)));
    };
    return Point3D<int>(axis(p.x, subVolumeBox.position.x, level.spacing.x, level.size.x),
                        axis(p.y, subVolumeBox.position.y, level.spacing.y, level.size.y),
                        axis(p.z, subVolumeBox.position.z, level.spacing.z, level.size.z));
}

// Index 0 lies exactly on the box position, with no half-voxel shift. The index is not clamped, so
// -1 gives a point one spacing before the box.
Point3D<float> Rondel::IndexToWorld(Point3D<int> i) const
{
    if (currentLevel < 0 || currentLevel >= int(levels.size()))
        return subVolumeBox.position;
    const Point3D<float>& s = levels[size_t(currentLevel)].spacing;
    return subVolumeBox.position + Point3D<float>(float(i.x) * s.x, float(i.y) * s.y, float(i.z) * s.z);
}

// The active region widened by one voxel and cut at the level's border: a minimum of 4 becomes 3,
// and 0 stays 0. Without a level, this start of 0 and the end of -1 make an inclusive loop run
// zero times.
Point3D<int> Rondel::GetRegionStart()
{
    const Level* level = GetCurrent();
    if (level == nullptr)
        return Point3D<int>();
    return Point3D<int>(Max(0, level->regionMin.x - 1), Max(0, level->regionMin.y - 1),
                        Max(0, level->regionMin.z - 1));
}

Point3D<int> Rondel::GetRegionEnd()
{
    const Level* level = GetCurrent();
    if (level == nullptr)
        return Point3D<int>(-1, -1, -1);
    return Point3D<int>(Min(level->size.x - 1, level->regionMax.x + 1), Min(level->size.y - 1, level->regionMax.y + 1),
                        Min(level->size.z - 1, level->regionMax.z + 1));
}

void Rondel::CopyActiveRegion(Array3DLarge<float>& out, Point3D<int>& min, Point3D<int>& max, Box3D<float>& worldBox,
                              Point3D<float>& spacing)
{
    Level* level = GetCurrent();
    // Without a level the array is emptied, but min, max, worldBox and spacing keep what the
    // caller had in them.
    if (level == nullptr) {
        out.FreeMemory();
        return;
    }
    min = level->regionMin;
    max = level->regionMax;
    // Both corners are inclusive, so 2 to 5 counts 4 voxels. One empty axis turns the whole size
    // into zero.
    const Point3D<int> count(Max(0, max.x - min.x + 1), Max(0, max.y - min.y + 1), Max(0, max.z - min.z + 1));
    const Point3D<int> empty = count.x == 0 || count.y == 0 || count.z == 0 ? Point3D<int>() : count;
    out.Allocate(empty);
    out.Fill(0.0f);
    const Point3D<int> dimensions = level->press.GetSize();
    for (int z = 0; z < out.GetDepth(); ++z)
        for (int y = 0; y < out.GetHeight(); ++y)
            for (int x = 0; x < out.GetWidth(); ++x) {
                const Point3D<int> v(min.x + x, min.y + y, min.z + z);
                // The region may reach beyond the press array; such voxels keep the zero from the
                // fill above.
                if (IsInside(v, dimensions))
                    out.GetSlice(z).GetRow(y)[x] = level->press.GetSlice(v.z).GetRow(v.y)[v.x];
            }
    spacing = level->spacing;
    // Measured from first voxel to last, not over whole cells: 4 voxels at spacing 0.5 span 1.5.
    const Point3D<float> extent(float(Max(0, out.GetWidth() - 1)) * spacing.x,
                                float(Max(0, out.GetHeight() - 1)) * spacing.y,
                                float(Max(0, out.GetDepth() - 1)) * spacing.z);
    worldBox = Box3D<float>(IndexToWorld(min), extent);
}

// Accessors of the current level.

Array3DLarge<float>& Rondel::GetPressArray()
{
    // Requires a current level, as a reference has no way to say there is none. GetPressDimensions
    // can be asked first: it gives a zero size in that case.
    return levels[size_t(currentLevel)].press;
}

Point3D<int> Rondel::GetPressDimensions()
{
    const Level* level = GetCurrent();
    return level != nullptr ? level->press.GetSize() : Point3D<int>();
}

Point3D<int> Rondel::GetLevelSize()
{
    const Level* level = GetCurrent();
    return level != nullptr ? level->size : Point3D<int>();
}

Point3D<float> Rondel::GetLevelSpacing()
{
    const Level* level = GetCurrent();
    return level != nullptr ? level->spacing : Point3D<float>();
}

float Rondel::GetPressValue(int& x, int& y, int& z)
{
    return GetPressValue(Point3D<int>(x, y, z));
}

// A position outside the array reads the nearest border voxel, whereas GetMarkValue returns 0
// there.
float Rondel::GetPressValue(Point3D<int> p)
{
    Level* level = GetCurrent();
    if (level == nullptr || level->press.GetWidth() < 1 || level->press.GetHeight() < 1 || level->press.GetDepth() < 1)
        return 0.0f;
    const Point3D<int> d = level->press.GetSize();
    return AtomicLoad(level->press.GetSlice(Clamp(p.z, 0, d.z - 1)).GetRow(Clamp(p.y, 0, d.y - 1))[Clamp(p.x, 0, d.x - 1)]);
}

// Taken one voxel inside at a border, and not halved. An axis of fewer than three voxels has no inside voxel
// with two neighbours: its component is 0.
Point3D<float> Rondel::GetPressGradient(int& x, int& y, int& z)
{
    Level* level = GetCurrent();
    if (level == nullptr)
        return Point3D<float>();
    const Point3D<int> d = level->press.GetSize();
    if (d.x < 1 || d.y < 1 || d.z < 1)
        return Point3D<float>();
    // With 10 voxels, x = 0 moves to 1 and the difference is taken between voxels 2 and 0.
    const int cx = Clamp(x, 1, Max(1, d.x - 2));
    const int cy = Clamp(y, 1, Max(1, d.y - 2));
    const int cz = Clamp(z, 1, Max(1, d.z - 2));
    auto at = [&](int px, int py, int pz) {
        // Values above 1 are capped, so 1.4 beside 1.2 shows no slope. The clamps matter on an
        // axis of one voxel, where the centre of 1 is out of range but is still used to sample the
        // other two axes.
        return Min(1.0f, AtomicLoad(level->press.GetSlice(Clamp(pz, 0, d.z - 1)).GetRow(Clamp(py, 0, d.y - 1))[Clamp(px, 0, d.x - 1)]));
    };
    return Point3D<float>(d.x < 3 ? 0.0f : at(cx + 1, cy, cz) - at(cx - 1, cy, cz),
                          d.y < 3 ? 0.0f : at(cx, cy + 1, cz) - at(cx, cy - 1, cz),
                          d.z < 3 ? 0.0f : at(cx, cy, cz + 1) - at(cx, cy, cz - 1));
}

float Rondel::GetMarkValue(int& x, int& y, int& z)
{
    return GetMarkValue(Point3D<int>(x, y, z));
}

float Rondel::GetMarkValue(Point3D<int> p)
{
    Level* level = GetCurrent();
    if (level == nullptr || !IsInside(p, level->marks.GetSize()))
        return 0.0f;
    return AtomicLoad(level->marks.GetSlice(p.z).GetRow(p.y)[p.x]);
}

// The index order is z, y, x, the reverse of GetMarkValue. A position outside the marks is
// ignored.
void Rondel::SetMarkValue(int& z, int& y, int& x, float& value)
{
    Level* level = GetCurrent();
    if (level == nullptr || !IsInside(Point3D<int>(x, y, z), level->marks.GetSize()))
        return;
    AtomicStore(level->marks.GetSlice(z).GetRow(y)[x], value);
}

// The source is read relative to the clamped start; a source that does not cover the clamped box gives what
// it holds and leaves the rest of the box as it was.
void Rondel::CopyIntoMarks(const Array3DLarge<float>& source, Point3D<int> from, Point3D<int> to)
{
    Level* level = GetCurrent();
    if (level == nullptr)
        return;
    const Point3D<int> d = level->marks.GetSize();
    const Point3D<int> start(Max(0, from.x), Max(0, from.y), Max(0, from.z));
    // The end is inclusive. Since the source is counted from the clamped start, from.x = -2 puts
    // source column 0, not column 2, at column 0 of the marks.
    const Point3D<int> end(Min(to.x, d.x - 1), Min(to.y, d.y - 1), Min(to.z, d.z - 1));
    const Point3D<int> s = source.GetSize();
    for (int z = start.z; z <= end.z; ++z)
        for (int y = start.y; y <= end.y; ++y)
            for (int x = start.x; x <= end.x; ++x) {
                const Point3D<int> at(x - start.x, y - start.y, z - start.z);
                if (IsInside(at, s))
                    level->marks.GetSlice(z).GetRow(y)[x] = source.GetSlice(at.z).GetRow(at.y)[at.x];
            }
}

// Does not touch hasPress, the flag RefineToLevel checks before carrying a press to another level.
void Rondel::FillPress(float value)
{
    Level* level = GetCurrent();
    if (level != nullptr)
        level->press.Fill(value);
}

}  // namespace Tessarin::Tools
