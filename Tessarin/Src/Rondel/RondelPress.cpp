/*
 * Grows a region through a volume by pressing a kernel at one voxel after another. AddSeed queues
 * a first voxel; the PressThread hands each item to Press, which measures the volume under the
 * kernel, stamps accepted presses into the level's press array and queues free neighbours with the
 * direction they were reached from. The marks array keeps a voxel from being queued twice, and
 * regionMin and regionMax bound the stamped part. Press, marks and region are shared by the
 * pressing threads, so the press path changes them through atomic helpers. Commit folds the press
 * values into the marks and starts an empty region; Sample runs Press again in a mode that only
 * measures.
 */
#include "Rondel/Rondel.h"

#include "RondelSupport.h"
#include "Tools/Statistics.h"
#include "Tools/Templates.h"

#include <cmath>

namespace Tessarin::Tools {

using namespace RondelSupport;

namespace {

// Small enough to leave the surface nearly unchanged (a factor of 0.9999 in GridValue), yet it
// must count as non-zero for IsZeroValue, or a claimed voxel could be claimed again.
constexpr float kQueuedMark = 0.0001f;
constexpr float kPressedCentre = 10.0f;

// Press values that keep a voxel out of the queue: a pressed centre (10 or more), an owner's 2, or a negative.
bool IsBarredFromQueue(float press)
{
    // A voxel that was merely stamped, say with 0.8, passes and can still become a centre itself.
    // The 2 is matched exactly.
    return press >= kPressedCentre || press == 2.0f || press < 0.0f;
}

// Raises the value to v unless it is negative (an owner's barrier) or already at least v. Answers whether the
// voxel takes part in the stamp at all (not negative).
bool StampMaximum(float& target, float v)
{
    std::atomic_ref<float> ref(target);
    float old = ref.load(std::memory_order_relaxed);
    // A failed exchange reloads old, so both conditions are tested again. With v = 0.6 and old =
    // 0.4, another thread may store 0.7 first; the loop then ends and the larger value stays.
    while (old >= 0.0f && v > old)
        if (ref.compare_exchange_weak(old, v, std::memory_order_relaxed))
            return true;
    // A voxel that already held a larger value still answers true, so Stamp counts it in the
    // region.
    return old >= 0.0f;
}

// Claims a free voxel for the queue: only one of several threads meeting it at once succeeds.
bool ClaimMark(float& target)
{
    std::atomic_ref<float> ref(target);
    float old = ref.load(std::memory_order_relaxed);
    // The loser of a race reloads a non-zero mark, leaves the loop and answers false. A weak
    // exchange may also fail without a rival, which is why this is a loop.
    while (IsZeroValue(old))
        if (ref.compare_exchange_weak(old, Max(kQueuedMark, old), std::memory_order_relaxed))
            return true;
    return false;
}

// Reduces a direction to one voxel step per axis, so (4, -2, 0) becomes (1, -1, 0). The result
// picks the kernel variant.
Point3D<int> StepOf(const Point3D<int>& d)
{
    return Point3D<int>(Clamp(d.x, -1, 1), Clamp(d.y, -1, 1), Clamp(d.z, -1, 1));
}

}  // namespace

// Only the centre variant is tested. AddSeed and Press both refuse to work on a level where it is
// empty.
bool Rondel::HasKernel(const Level& level) const
{
    return !level.kernel.variantVoxels[KernelLevel::kCentre].empty();
}

// Queues a start voxel with a zero direction and answers false if it is refused. Mode 0 skips the
// test for earlier marks, mode 1 tests the voxel alone, and any other mode tests the whole kernel
// box around it.
bool Rondel::AddSeed(Point3D<int> position, bool mark, int mode)
{
    Level* level = GetCurrent();
    if (level == nullptr || !HasKernel(*level) || !IsInside(position, level->size) ||
        !IsInside(position, level->marks.GetSize()))
        return false;
    auto markAt = [level](const Point3D<int>& v) -> float& { return level->marks.GetSlice(v.z).GetRow(v.y)[v.x]; };
    if (mode != 0 && !IsZeroValue(AtomicLoad(markAt(position))))
        return false;
    if (mode != 0 && mode != 1) {
        // Half the kernel to each side, cut at the volume's border: a kernel 7 wide gives 3, so a
        // seed at x = 10 looks at 7 to 13 and one at x = 1 looks at 0 to 4.
        const Point3D<int> h = level->kernel.size / 2;
        for (int z = Max(0, position.z - h.z); z <= Min(level->size.z - 1, position.z + h.z); ++z)
            for (int y = Max(0, position.y - h.y); y <= Min(level->size.y - 1, position.y + h.y); ++y)
                for (int x = Max(0, position.x - h.x); x <= Min(level->size.x - 1, position.x + h.x); ++x)
                    if (!IsZeroValue(AtomicLoad(markAt(Point3D<int>(x, y, z)))))
                        return false;
    }
    if (mark) {
        float& value = markAt(position);
        // The larger value is kept, so seeding in mode 0 on a voxel with a committed mark of 1
        // does not lower it to the queue mark.
        AtomicStore(value, Max(kQueuedMark, AtomicLoad(value)));
    }
    pressThread.AddWork(QPair{position, Point3D<int>(), currentLevel}, false);
    return true;
}

// Empty default for a hook. Press calls it with the item already converted to the current level,
// before measuring, and leaves it out while sampling.
void Rondel::OnBeforePress(QPair) {}

void Rondel::AddSample(const PressStatistics& s)
{
    if (sampleList == nullptr)
        return;
    // The struct keyword is needed because the member function Sample hides the type of the same
    // name. Only the value statistics are carried over, not the step statistics.
    struct Sample sample;
    sample.position = s.position;
    sample.valueMin = s.valueMin;
    sample.valueMax = s.valueMax;
    sample.valueMean = s.valueMean;
    sample.valueVariance = s.valueVariance;
    sample.valueStdDev = s.valueStdDev;
    sampleList->push_back(sample);
}

// An item of a level that no longer exists (queued before a new preparation) is dropped.
void Rondel::Press(QPair item, bool& refreshed)
{
    if (item.level < 0 || item.level >= int(levels.size()))
        return;
    Level* level = GetCurrent();
    if (level == nullptr || !HasKernel(*level))
        return;
    const QPair p = ConvertToCurrentLevel(item);
    // Converting between levels may change the length of the direction, so it is reduced to a
    // single step before it selects a variant.
    const Point3D<int> d = StepOf(p.direction);
    const int variant = KernelLevel::IndexOf(d);
    const std::vector<KernelVoxel>& voxels = level->kernel.variantVoxels[size_t(variant)];
    const Point3D<float>& s = level->spacing;
    const float length = Point3D<float>(s.x * float(d.x), s.y * float(d.y), s.z * float(d.z)).Length();
    // A seed has no direction and so a length of 0; the fallback of 1 avoids dividing by zero.
    const float r = IsZeroValue(length) ? 1.0f : 1.0f / length;
    if (sampleList == nullptr)
        OnBeforePress(p);

    // Places the kernel's corner so that its middle falls on the pressed voxel: at x = 20 a kernel
    // 5 wide starts at 18 and covers 18 to 22.
    const Point3D<int> offset = p.position - level->kernel.size / 2;
    const Point3D<int>& n = level->size;
    // Kept per thread: a press runs millions of times and should not allocate.
    thread_local std::vector<float> values;
    thread_local std::vector<float> steps;
    // The vectors outlive the call, so the values of this thread's previous press must be dropped
    // first. Their capacity remains.
    values.clear();
    steps.clear();
    values.reserve(voxels.size());
    steps.reserve(voxels.size());
    for (const KernelVoxel& k : voxels) {
        const Point3D<int> v(k.x + offset.x, k.y + offset.y, k.z + offset.z);
        // Voxels beyond the border are left out rather than counted as 0, so a press at the edge
        // is measured on fewer values.
        if (!IsInside(v, n))
            continue;
        const float a = float(level->volume[v.z][v.y][v.x]) * k.weight;
        values.push_back(a);
        const Point3D<int> u = v - d;
        if (IsInside(u, n))
            steps.push_back(std::fabs(a - float(level->volume[u.z][u.y][u.x])) / r);
    }
    // Tells whether this press covered any voxel of the volume. The next press overwrites the
    // answer.
    std::atomic_ref<bool>(level->hasPress).store(!values.empty(), std::memory_order_relaxed);

    PressStatistics statistics;
    Math::ComputeStatistics(values, statistics.valueMin, statistics.valueMax, statistics.valueMean,
                            statistics.valueVariance, statistics.valueStdDev);
    Math::ComputeStatistics(steps, statistics.stepMin, statistics.stepMax, statistics.stepMean,
                            statistics.stepVariance, statistics.stepStdDev);
    statistics.position = p.position;
    // Sampling ends here: nothing is stamped, no centre is marked and no neighbour is queued, so
    // Sample can go over a region without changing its press values.
    if (sampleList != nullptr) {
        AddSample(statistics);
        return;
    }

    const bool accepted = AcceptPress(statistics);
    int count = 0;
    if (accepted) {
        count = ++pressCount;
        Stamp(*level, voxels, offset);
    }
    // A refused press marks its centre too, so it is not queued again. The store must come before
    // QueueNeighbours, whose loop also visits the centre and skips it because of this value.
    if (IsInside(p.position, n))
        AtomicStore(level->press.GetSlice(p.position.z).GetRow(p.position.y)[p.position.x], kPressedCentre);
    if (!accepted)
        return;
    QueueNeighbours(p);
    // With an interval of 50, accepted presses 50, 100 and so on ask for a new surface. An
    // interval of 0 or less turns this off and is tested first, which keeps the remainder from
    // dividing by zero.
    const bool due = refreshInterval > 0 && count % refreshInterval == 0;
    // An empty queue asks for a surface whatever the count, so the last presses of a run are not
    // left out of the preview.
    if (due || pressThread.GetQueueSize() == 0)
        refreshed = TryExtractSurface(0.5f);
}

// The variant's voxel list holds exactly its non-zero voxels. Every stamped value ends as the largest of the
// stamps and the region as their union, whichever threads stamp at once; the region is widened once per press.
void Rondel::Stamp(Level& level, const std::vector<KernelVoxel>& voxels, const Point3D<int>& offset)
{
    const Point3D<int>& n = level.size;
    const Point3D<int> dimensions = level.press.GetSize();
    bool touched = false;
    Point3D<int> lo, hi;
    for (const KernelVoxel& k : voxels) {
        const Point3D<int> v(k.x + offset.x, k.y + offset.y, k.z + offset.z);
        if (!IsInside(v, n) || !IsInside(v, dimensions))
            continue;
        if (!StampMaximum(level.press.GetSlice(v.z).GetRow(v.y)[v.x], k.weight))
            continue;
        // The bounds are gathered in locals, and the first voxel sets both corners, as lo and hi
        // hold nothing useful before touched is true.
        lo = touched ? Point3D<int>(Min(lo.x, v.x), Min(lo.y, v.y), Min(lo.z, v.z)) : v;
        hi = touched ? Point3D<int>(Max(hi.x, v.x), Max(hi.y, v.y), Max(hi.z, v.z)) : v;
        touched = true;
    }
    if (!touched)
        return;
    // The region is kept one voxel wider than the stamp, within the array: stamps from x = 5 to 9
    // in an array 10 wide give 4 to 9.
    AtomicMin(level.regionMin.x, Max(0, lo.x - 1));
    AtomicMin(level.regionMin.y, Max(0, lo.y - 1));
    AtomicMin(level.regionMin.z, Max(0, lo.z - 1));
    AtomicMax(level.regionMax.x, Min(dimensions.x - 1, hi.x + 1));
    AtomicMax(level.regionMax.y, Min(dimensions.y - 1, hi.y + 1));
    AtomicMax(level.regionMax.z, Min(dimensions.z - 1, hi.z + 1));
}

// Offers the 26 voxels around the item to the queue. Each one carries the step that led to it,
// which later selects the kernel variant for its own press.
void Rondel::QueueNeighbours(QPair item)
{
    Level* level = GetCurrent();
    if (level == nullptr)
        return;
    const Point3D<int>& n = level->size;
    const Point3D<int> dimensions = level->press.GetSize();
    const bool limited = !limitBox.IsEmpty();
    const Point3D<int> limitEnd = limitBox.position + limitBox.size;
    std::vector<QPair> queued;
    queued.reserve(26);
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const Point3D<int> v = item.position + Point3D<int>(dx, dy, dz);
                if (!IsInside(v, n) || !IsInside(v, dimensions) || !IsInside(v, level->marks.GetSize()))
                    continue;
                // Shifting by the box position lets the zero-based test serve: a box at 10 with
                // size 5 admits 10 to 14. An empty box sets no limit.
                if (limited && !IsInside(v - limitBox.position, limitEnd - limitBox.position))
                    continue;
                // Tested before the claim, so that a barred voxel does not receive a queue mark.
                if (IsBarredFromQueue(AtomicLoad(level->press.GetSlice(v.z).GetRow(v.y)[v.x])))
                    continue;
                if (ClaimMark(level->marks.GetSlice(v.z).GetRow(v.y)[v.x]))
                    queued.push_back(QPair{v, Point3D<int>(dx, dy, dz), currentLevel});
            }
    pressThread.AddWork(queued);
}

void Rondel::ClearPendingWork()
{
    pressThread.ClearQ();
}

// Measures again at each voxel of the region whose press value is at least 0.9, which includes
// pressed centres, and answers whether any sample was gathered.
bool Rondel::Sample(std::vector<struct Sample>& out)
{
    out.clear();
    Level* level = GetCurrent();
    if (level == nullptr)
        return false;
    const Point3D<int> start = GetRegionStart();
    const Point3D<int> end = GetRegionEnd();
    const Point3D<int> dimensions = level->press.GetSize();
    std::vector<Point3D<int>> found;
    for (int z = start.z; z <= end.z; ++z)
        for (int y = start.y; y <= end.y; ++y)
            for (int x = start.x; x <= end.x; ++x)
                if (IsInside(Point3D<int>(x, y, z), dimensions) && level->press.GetSlice(z).GetRow(y)[x] >= 0.9f)
                    found.push_back(Point3D<int>(x, y, z));
    out.reserve(found.size());
    // While this pointer is set, every Press on this object adds a sample instead of stamping, so
    // it must be cleared again before growing goes on.
    sampleList = &out;
    for (const Point3D<int>& v : found) {
        bool flag = false;
        Press(QPair{v, Point3D<int>(), currentLevel}, flag);
    }
    sampleList = nullptr;
    return !out.empty();
}

void Rondel::Commit()
{
    Level* level = GetCurrent();
    if (level == nullptr)
        return;
    const Point3D<int> dimensions = level->press.GetSize();
    for (int z = Max(0, level->regionMin.z); z <= Min(dimensions.z - 1, level->regionMax.z); ++z)
        for (int y = Max(0, level->regionMin.y); y <= Min(dimensions.y - 1, level->regionMax.y); ++y) {
            const float* press = level->press.GetSlice(z).GetRow(y);
            float* marks = level->marks.GetSlice(z).GetRow(y);
            for (int x = Max(0, level->regionMin.x); x <= Min(dimensions.x - 1, level->regionMax.x); ++x)
                if (press[x] < 2.0f)
                    marks[x] = Max(marks[x], press[x]);
        }
    level->press.Fill(0.0f);
    // The bounds are turned inside out, lowest at the far end and highest at 0, so the next
    // stamp's AtomicMin and AtomicMax replace both.
    level->regionMin = dimensions;
    level->regionMax = Point3D<int>();
}

namespace {

// Both corners are inclusive.
struct DilationBox {
    Point3D<int> low;
    Point3D<int> high;
};

// Widens the region by one voxel on each side, cut at the array's border: 4 to 9 in a size of 10
// becomes 3 to 9.
DilationBox GrowForDilation(const Point3D<int>& regionMin, const Point3D<int>& regionMax, const Point3D<int>& size)
{
    return DilationBox{Point3D<int>(Max(0, regionMin.x - 1), Max(0, regionMin.y - 1), Max(0, regionMin.z - 1)),
                       Point3D<int>(Min(size.x - 1, regionMax.x + 1), Min(size.y - 1, regionMax.y + 1),
                                    Min(size.z - 1, regionMax.z + 1))};
}

}  // namespace

// Only the slice itself is looked at, although the region grows by a slice at each end.
int Rondel::Dilate2D(int iterations)
{
    Level* level = GetCurrent();
    if (level == nullptr)
        return iterations;
    const Point3D<int> size = level->press.GetSize();
    for (int pass = 0; pass < iterations; ++pass) {
        const DilationBox box = GrowForDilation(level->regionMin, level->regionMax, size);
        for (int z = box.low.z; z <= box.high.z; ++z) {
            // Neighbours are read from a copy because the rows are overwritten in place; otherwise
            // a voxel just set to 1 would spread along the whole row in one pass.
            const Array2D<float> copy(level->press.GetSlice(z));
            for (int y = box.low.y; y <= box.high.y; ++y) {
                float* row = level->press.GetSlice(z).GetRow(y);
                for (int x = box.low.x; x <= box.high.x; ++x) {
                    bool any = false;
                    for (int b = -1; b <= 1 && !any; ++b)
                        for (int a = -1; a <= 1 && !any; ++a)
                            any = copy.GetRow(Clamp(y + b, 0, size.y - 1))[Clamp(x + a, 0, size.x - 1)] > 0.5f;
                    // A voxel with a neighbour above 0.5, or above 0.5 itself, rises to at least
                    // 1, and a pressed centre keeps its 10. The rest become 0, so a lone fringe of
                    // 0.3 disappears.
                    row[x] = any ? Max(row[x], 1.0f) : 0.0f;
                }
            }
        }
        // Stored after each pass, so the next one starts from the widened box.
        level->regionMin = box.low;
        level->regionMax = box.high;
    }
    return iterations;
}

// An empty region has nothing to dilate: its copy holds no voxel to read.
void Rondel::Dilate3D(int iterations)
{
    Level* level = GetCurrent();
    if (level == nullptr)
        return;
    const Point3D<int> size = level->press.GetSize();
    for (int pass = 0; pass < iterations; ++pass) {
        Array3DLarge<float> copy;
        Point3D<int> lo, hi;
        Box3D<float> world;
        Point3D<float> spacing;
        CopyActiveRegion(copy, lo, hi, world, spacing);
        if (copy.GetWidth() < 1 || copy.GetHeight() < 1 || copy.GetDepth() < 1)
            return;
        // Takes coordinates of the level and shifts them by lo, since the copy holds only the
        // region. Outside it the nearest voxel is read: with a region from 4 to 9, x = 3 reads 4.
        auto at = [&](int x, int y, int z) {
            return copy.GetSlice(Clamp(z, lo.z, hi.z) - lo.z).GetRow(Clamp(y, lo.y, hi.y) - lo.y)[Clamp(x, lo.x, hi.x) - lo.x];
        };
        const DilationBox box = GrowForDilation(lo, hi, size);
        for (int z = box.low.z; z <= box.high.z; ++z)
            for (int y = box.low.y; y <= box.high.y; ++y) {
                float* row = level->press.GetSlice(z).GetRow(y);
                for (int x = box.low.x; x <= box.high.x; ++x) {
                    bool any = false;
                    for (int c = -1; c <= 1 && !any; ++c)
                        for (int b = -1; b <= 1 && !any; ++b)
                            for (int a = -1; a <= 1 && !any; ++a)
                                any = at(x + a, y + b, z + c) > 0.5f;
                    row[x] = any ? Max(at(x, y, z), 1.0f) : 0.0f;
                }
            }
        level->regionMin = box.low;
        level->regionMax = box.high;
    }
}

// Listeners are told only when Press has really built a new surface, not after every item.
void Rondel::PressThread::OnWork(QPair& item, int)
{
    if (m_owner == nullptr)
        return;
    bool refreshed = false;
    m_owner->Press(item, refreshed);
    if (refreshed)
        m_owner->UpdateListeners(Datum_Rondel::Segmentation());
}

// OnFinish empties the preview mesh before the listeners are told, so they find it already
// released.
void Rondel::PressThread::OnAllWorkDone()
{
    if (m_owner == nullptr)
        return;
    m_owner->OnFinish();
    m_owner->UpdateListeners(Datum_Rondel::Segmentation());
}

}  // namespace Tessarin::Tools
