/*
 * Turns a voxel volume into a set of mipmap levels, each with its own zeroed press and marks
 * arrays. PrepareAnyVolume drives the work: it cuts out the requested part as short voxels,
 * resamples it if a spacing is given, computes statistics, builds the mipmap and has ProcessMipmap
 * lay out the levels. subVolumeBox carries the world extent of the voxels through these steps.
 * lastInputs remembers the request, so that a matching one only resets the press state.
 * Throughout, n voxels on an axis span its box with n - 1 gaps.
 */
#include "Rondel/Rondel.h"

#include "RondelSupport.h"
#include "Tools/Statistics.h"
#include "Tools/Templates.h"
#include "Tools/Trace.h"

#include <cmath>
#include <type_traits>

namespace Tessarin::Tools {

using namespace RondelSupport;

namespace {

// Infinite and NaN values are refused before the size test; a size of 0 is allowed, as for a
// volume one voxel thick.
bool IsSaneBox(const Box3D<float>& b)
{
    const float values[6] = {b.position.x, b.position.y, b.position.z, b.size.x, b.size.y, b.size.z};
    for (float v : values)
        if (!Math::IsFinite(v))
            return false;
    return b.size.x >= 0.0f && b.size.y >= 0.0f && b.size.z >= 0.0f;
}

bool IsSaneSpacing(const Point3D<float>& s)
{
    return Math::IsFinite(s.x) && Math::IsFinite(s.y) && Math::IsFinite(s.z) && s.x >= 0.0f && s.y >= 0.0f &&
           s.z >= 0.0f;
}

// Compares with the tolerance of IsNearly, so rounding in a recomputed box does not count as a
// different box.
bool IsNearlyBox(const Box3D<float>& a, const Box3D<float>& b)
{
    return IsNearly(a.position.x, b.position.x) && IsNearly(a.position.y, b.position.y) &&
           IsNearly(a.position.z, b.position.z) && IsNearly(a.size.x, b.size.x) && IsNearly(a.size.y, b.size.y) &&
           IsNearly(a.size.z, b.size.z);
}

bool IsNearlyPoint(const Point3D<float>& a, const Point3D<float>& b)
{
    return IsNearly(a.x, b.x) && IsNearly(a.y, b.y) && IsNearly(a.z, b.z);
}

// True only if all three components are zero, which means no resampling at all; a zero on one axis
// merely keeps that axis's count.
bool IsZeroSpacing(const Point3D<float>& s)
{
    return IsZeroValue(s.x) && IsZeroValue(s.y) && IsZeroValue(s.z);
}

// The voxel of a world coordinate on an axis of n voxels d apart, clamped to the axis; an axis without spacing
// has only voxel 0.
int RondelVoxelOf(float world, float origin, double d, int n)
{
    if (!(d > 0.0))
        return 0;
    // Adding 0.5 before truncation rounds to the nearest voxel: with origin 0 and d = 2, world 3
    // gives 1.5 + 0.5 = 2, voxel 2.
    const double index = std::trunc(double(world - origin) / d + 0.5);
    // Written as a negated comparison so that NaN, like a position before the origin, ends at
    // voxel 0.
    if (!(index > 0.0))
        return 0;
    // The clamp is done on the double, so a huge index is cut to n - 1 before it is converted to
    // int.
    return int(Min(index, double(n - 1)));
}

// Copies the voxels of volume nearest to box c into out as shorts and reports the box they really
// cover. Example on one axis: 5 voxels over a size of 8 lie 2 apart; a request from 3 to 6 selects
// voxels 2 and 3, so outBox starts at 4 and has size 2. Returns false for an empty volume or a
// failed allocation, and outBox is then left as it was.
template <typename Voxel>
bool ExtractRondelSubVolume(const Array3DLarge<Voxel>& volume, const Box3D<float>& b, const Box3D<float>& c,
                            Array3DLarge<short>& out, Box3D<float>& outBox)
{
    const Point3D<int> n = volume.GetSize();
    if (n.x < 1 || n.y < 1 || n.z < 1)
        return false;
    // An axis of one voxel has no gap to divide by; 0 makes RondelVoxelOf answer voxel 0 for it.
    const double dx = n.x > 1 ? double(b.size.x) / double(n.x - 1) : 0.0;
    const double dy = n.y > 1 ? double(b.size.y) / double(n.y - 1) : 0.0;
    const double dz = n.z > 1 ? double(b.size.z) / double(n.z - 1) : 0.0;
    const Point3D<int> first(RondelVoxelOf(c.GetMinX(), b.position.x, dx, n.x),
                             RondelVoxelOf(c.GetMinY(), b.position.y, dy, n.y),
                             RondelVoxelOf(c.GetMinZ(), b.position.z, dz, n.z));
    const Point3D<int> last(RondelVoxelOf(c.GetMaxX(), b.position.x, dx, n.x),
                            RondelVoxelOf(c.GetMaxY(), b.position.y, dy, n.y),
                            RondelVoxelOf(c.GetMaxZ(), b.position.z, dz, n.z));
    // At least two voxels per axis, since ResampleVolume refuses fewer and interpolation needs a
    // neighbour.
    const Point3D<int> count(Max(2, last.x - first.x + 1), Max(2, last.y - first.y + 1), Max(2, last.z - first.z + 1));
    if (!out.Allocate(count))
        return false;
    // The minimum of two can reach past the source: with first.x = 9 on an axis of 10, the second
    // column does not exist. The loops stop at the source's edge and such voxels keep this 0.
    out.Fill(0);
    for (int k = 0; k < count.z && first.z + k < n.z; ++k)
        for (int j = 0; j < count.y && first.y + j < n.y; ++j) {
            const Voxel* source = volume.GetSlice(first.z + k).GetRow(first.y + j) + first.x;
            short* target = out.GetSlice(k).GetRow(j);
            for (int i = 0; i < count.x && first.x + i < n.x; ++i)
                target[i] = short(source[i]);
        }
    // Built from the voxel grid rather than from c, so that the box matches the copied voxels
    // exactly.
    outBox = Box3D<float>(float(b.position.x + first.x * dx), float(b.position.y + first.y * dy),
                          float(b.position.z + first.z * dz), float((count.x - 1) * dx), float((count.y - 1) * dy),
                          float((count.z - 1) * dz));
    return true;
}

}  // namespace

bool Rondel::ExtractSubVolume(const Array3DLarge<short>& volume, const Box3D<float>& volumeBox, const Box3D<float>& box,
                              Array3DLarge<short>& out, Box3D<float>& outBox)
{
    return ExtractRondelSubVolume(volume, volumeBox, box, out, outBox);
}

// The 8-bit overload also yields shorts, so the later steps deal with a single voxel type.
bool Rondel::ExtractSubVolume(const Array3DLarge<unsigned char>& volume, const Box3D<float>& volumeBox,
                              const Box3D<float>& box, Array3DLarge<short>& out, Box3D<float>& outBox)
{
    return ExtractRondelSubVolume(volume, volumeBox, box, out, outBox);
}

void Rondel::PrepareVolume(const Array3DLarge<unsigned char>& volume, const Box3D<float>& volumeBox,
                           const Box3D<float>& requestBox, int mipmapMode, ProgressManager* progress,
                           Point3D<float> spacing)
{
    PrepareAnyVolume(volume, volumeBox, requestBox, mipmapMode, progress, spacing);
}

void Rondel::PrepareVolume(const Array3DLarge<short>& volume, const Box3D<float>& volumeBox,
                           const Box3D<float>& requestBox, int mipmapMode, ProgressManager* progress,
                           Point3D<float> spacing)
{
    PrepareAnyVolume(volume, volumeBox, requestBox, mipmapMode, progress, spacing);
}

// The volume is matched by its address, not by its voxels, and the boxes and spacing within
// tolerance. Without levels there is nothing to reuse, whatever the inputs.
bool Rondel::IsReuse(const void* volume, const Box3D<float>& volumeBox, const Box3D<float>& requestBox,
                     int mipmapMode, const Point3D<float>& spacing) const
{
    return volume == lastInputs.volume && IsNearlyBox(volumeBox, lastInputs.volumeBox) &&
           IsNearlyBox(requestBox, lastInputs.requestBox) && mipmapMode == lastInputs.mipmapMode &&
           IsNearlyPoint(spacing, lastInputs.spacing) && !levels.empty();
}

// Brings existing levels back to the state ProcessMipmap leaves them in, while keeping their
// voxels and spacing. Both methods must agree on these starting values.
void Rondel::ResetPressState()
{
    for (Level& level : levels) {
        level.hasPress = false;
        level.press.Fill(0.0f);
        level.marks.Fill(0.0f);
        // An inverted range, minimum at the last voxel and maximum at 0, stands for an empty
        // region: the first voxel merged in by min and max sets both ends.
        level.regionMin = level.volume.GetSize() - Point3D<int>(1, 1, 1);
        level.regionMax = Point3D<int>();
    }
    // The last level is the coarsest one; with no levels the index stays 0.
    currentLevel = Max(0, int(levels.size()) - 1);
    limitBox = Box3D<int>();
}

// Shared body of both PrepareVolume overloads. An invalid request drops the levels, a repeated one
// resets them, and any other one rebuilds them through the steps below.
template <typename Voxel>
void Rondel::PrepareAnyVolume(const Array3DLarge<Voxel>& volume, const Box3D<float>& volumeBox,
                              const Box3D<float>& requestBox, int mipmapMode, ProgressManager* progress,
                              Point3D<float> spacing)
{
    constexpr bool kWide = std::is_same_v<Voxel, short>;
    // These resets come before the early returns, so they apply to reused and refused requests as
    // well.
    pressThread.ClearStopRequest();
    pressCount = 0;
    ClearKernelCache();
    if (!IsSaneBox(volumeBox) || !IsSaneBox(requestBox) || !IsSaneSpacing(spacing)) {
        Trace("Rondel::PrepareVolume(): a box or the spacing is not finite or has a negative size; nothing is "
              "prepared.\r\n");
        DropLevels();
        // Forgets the last request, so that the record does not describe levels that are gone.
        lastInputs = PressInputs();
        return;
    }
    const Box3D<float> intersection = volumeBox.Intersect(requestBox);
    if (IsReuse(&volume, volumeBox, requestBox, mipmapMode, spacing)) {
        ResetPressState();
        return;
    }
    DropLevels();

    Array3DLarge<short> extracted;
    Array3DLarge<short> resampled;
    // Points at the newest voxels and moves from the input to extracted to resampled as the steps
    // run. The steps capture it and the two local arrays by reference, so they are valid only
    // during this call.
    const Array3DLarge<short>* working = nullptr;
    // A request that misses the volume altogether is treated like one that covers it: the whole
    // volume is prepared.
    const bool whole = intersection.IsEmpty() || IsNearlyBox(intersection, volumeBox);
    std::vector<ProgressStep> steps;
    steps.push_back({"Extracting Sub-volume", [&](ProgressManager* sub) {
                         if constexpr (kWide) {
                             // Short voxels need no conversion, so the whole volume is used in
                             // place without a copy and without the extraction hook.
                             if (whole) {
                                 subVolumeBox = volumeBox;
                                 working = &volume;
                                 return;
                             }
                             if (ExtractSubVolume(volume, volumeBox, intersection, extracted, subVolumeBox))
                                 OnSubVolumeExtracted(extracted, subVolumeBox, sub);
                         } else {
                             // 8-bit voxels must be widened even when the whole volume is wanted,
                             // so this branch extracts every time; the hook is still called only
                             // for a real part.
                             if (ExtractSubVolume(volume, volumeBox, whole ? volumeBox : intersection, extracted,
                                                  subVolumeBox) &&
                                 !whole)
                                 OnSubVolumeExtracted(extracted, subVolumeBox, &NullProgressManager::GetInstance());
                         }
                         working = &extracted;
                     }});
    if (!IsZeroSpacing(spacing))
        steps.push_back({"Resampling volume", [&](ProgressManager* sub) {
                             ResampleVolume(*working, subVolumeBox, resampled, spacing, sub);
                             // ResampleVolume leaves its output empty when the counts would not
                             // change or cannot be held. The unresampled voxels then stay in use.
                             if (resampled.GetWidth() < 1 || resampled.GetHeight() < 1 || resampled.GetDepth() < 1)
                                 return;
                             if constexpr (kWide)
                                 OnVolumeResampled(resampled, subVolumeBox, spacing);
                             working = &resampled;
                         }});
    // Follows extraction and resampling, so the figures describe the voxels that go into the
    // mipmap and not the original input.
    steps.push_back({"Computing volume statistics", [&](ProgressManager* sub) {
                         ComputeVolumeStatistics(*working, volumeMin, volumeMax, volumeMean, volumeVariance,
                                                 volumeStdDev, sub);
                     }});
    steps.push_back({"Computing mipmap",
                     [&](ProgressManager* sub) { volumeMipmap.SetData(*working, mipmapMode, -1, sub, true); }});
    steps.push_back({"Processing mipmap", [&](ProgressManager*) { ProcessMipmap(); }});
    RunProgressSteps(progress, steps);
    // Recorded after the steps have run; should they leave no levels, IsReuse still refuses the
    // match.
    lastInputs = PressInputs{&volume, volumeBox, requestBox, mipmapMode, spacing};
}

// Does nothing here. It receives the extracted voxels and subVolumeBox by reference, so changes
// made in this hook reach resampling, statistics and mipmap.
void Rondel::OnSubVolumeExtracted(Array3DLarge<short>&, Box3D<float>&, ProgressManager*) {}

void Rondel::OnVolumeResampled(Array3DLarge<short>&, Box3D<float>&, Point3D<float>) {}

// An axis whose spacing component is 0 keeps its count. Counts that cannot be held leave the output empty with
// the low-memory notice.
void Rondel::ResampleVolume(const Array3DLarge<short>& source, const Box3D<float>& box, Array3DLarge<short>& out,
                            Point3D<float> spacing, ProgressManager*)
{
    const Point3D<int> n = source.GetSize();
    if (!IsSaneSpacing(spacing) || n.x < 2 || n.y < 2 || n.z < 2)
        return;
    // Gives the number of samples for an axis, at least 2: size 10 with spacing 3 has 3 whole
    // steps and so 4 samples. It stays a double, so a tiny spacing cannot overflow an int before
    // AllocateChecked has judged the counts.
    auto count = [](float size, float s, int keep) {
        if (!(s > 0.0f))
            return double(keep);
        return Max(1.0, std::trunc(double(size) / double(s))) + 1.0;
    };
    const double mx = count(box.size.x, spacing.x, n.x);
    const double my = count(box.size.y, spacing.y, n.y);
    const double mz = count(box.size.z, spacing.z, n.z);
    if (mx == double(n.x) && my == double(n.y) && mz == double(n.z))
        return;
    if (!AllocateChecked(out, mx, my, mz, int64_t(sizeof(short))))
        return;
    // Source voxels per output step: 11 voxels resampled to 4 give 10 / 3. The divisor is at least
    // 1, because every count here is 2 or more.
    auto ratio = [](double m, int nn) { return float(double(nn - 1) / (m - 1.0)); };
    const Point3D<float> r(ratio(mx, n.x), ratio(my, n.y), ratio(mz, n.z));
    for (int k = 0; k < out.GetDepth(); ++k)
        for (int j = 0; j < out.GetHeight(); ++j) {
            short* row = out.GetSlice(k).GetRow(j);
            for (int i = 0; i < out.GetWidth(); ++i)
                row[i] = SampleTrilinearShort(source, Point3D<float>(float(i) * r.x, float(j) * r.y, float(k) * r.z));
        }
}

namespace {

// Blends the eight voxels around p, given in voxel units, along x, then y, then z. Between 10 and
// 20, a fraction of 0.25 gives 12.5, which the short variant cuts to 12.
template <typename T, typename Result>
Result SampleRondelTrilinear(const Array3DLarge<T>& volume, const Point3D<float>& p)
{
    const Point3D<int> n = volume.GetSize();
    // The negated tests refuse NaN as well as negative positions; for what remains, the int
    // conversion rounds down.
    if (!(p.x >= 0.0f) || !(p.y >= 0.0f) || !(p.z >= 0.0f))
        return Result(0);
    const int x0 = int(p.x), y0 = int(p.y), z0 = int(p.z);
    // The blend reads the voxel at x0 + 1, so x0 may be n.x - 2 at most, and likewise for y and z.
    if (x0 >= n.x - 1 || y0 >= n.y - 1 || z0 >= n.z - 1)
        return Result(0);
    const float fx = p.x - float(x0), fy = p.y - float(y0), fz = p.z - float(z0);
    auto at = [&](int dx, int dy, int dz) { return float(volume.GetSlice(z0 + dz).GetRow(y0 + dy)[x0 + dx]); };
    auto mix = [](float a, float b, float f) { return a * (1.0f - f) + b * f; };
    const float v = mix(mix(mix(at(0, 0, 0), at(1, 0, 0), fx), mix(at(0, 1, 0), at(1, 1, 0), fx), fy),
                        mix(mix(at(0, 0, 1), at(1, 0, 1), fx), mix(at(0, 1, 1), at(1, 1, 1), fx), fy), fz);
    // Clamped first, because converting a float outside the range of short is undefined.
    if constexpr (std::is_same_v<Result, short>)
        return short(Clamp(v, -32768.0f, 32767.0f));
    else
        return v;
}

}  // namespace

short Rondel::SampleTrilinearShort(const Array3DLarge<short>& volume, Point3D<float> position)
{
    return SampleRondelTrilinear<short, short>(volume, position);
}

float Rondel::SampleTrilinear(const Array3DLarge<float>& array, Point3D<float> position)
{
    return SampleRondelTrilinear<float, float>(array, position);
}

// Works slice by slice, so only one slice is held as samples at a time. min and max cover the
// volume; mean, variance and stdDev are averages of the slices' figures, so spread between slices
// does not enter the last two: slices constant at 0 and 100 give mean 50 and variance 0. A volume
// without slices gives 0 for all five.
void Rondel::ComputeVolumeStatistics(const Array3DLarge<short>& volume, float& min, float& max, float& mean,
                                     float& variance, float& stdDev, ProgressManager*)
{
    min = max = mean = variance = stdDev = 0.0f;
    const int depth = volume.GetDepth();
    std::vector<short> samples;
    for (int z = 0; z < depth; ++z) {
        const Array2D<short>& slice = volume.GetSlice(z);
        samples.clear();
        for (int y = 0; y < slice.GetHeight(); ++y)
            samples.insert(samples.end(), slice.GetRow(y), slice.GetRow(y) + slice.GetWidth());
        float sMin, sMax, sMean, sVariance, sStdDev;
        Math::ComputeStatistics(samples, sMin, sMax, sMean, sVariance, sStdDev);
        // The first slice sets the extremes; comparing it with the initial 0 would give wrong ones
        // for a volume that is entirely positive or negative.
        min = z == 0 ? sMin : Min(min, sMin);
        max = z == 0 ? sMax : Max(max, sMax);
        mean += sMean;
        variance += sVariance;
        stdDev += sStdDev;
    }
    if (depth > 0) {
        mean /= float(depth);
        variance /= float(depth);
        stdDev /= float(depth);
    }
}

namespace {

int SmallestRondelSide(const Point3D<int>& p)
{
    return Min(p.x, Min(p.y, p.z));
}

}  // namespace

// Cuts the mipmap down to usable levels and builds a Level for each. It reads subVolumeBox, so
// that box must already describe the voxels in the mipmap.
void Rondel::ProcessMipmap()
{
    // Levels with a side under 8 voxels are dropped from the coarse end, but one level stays
    // however small: smallest sides of 32, 16, 8 and 4 lose only the last.
    while (volumeMipmap.GetNumberOfLevels() > 1 &&
           SmallestRondelSide(volumeMipmap.GetDataSize(volumeMipmap.GetNumberOfLevels() - 1)) < 8)
        volumeMipmap.RemoveLevel(volumeMipmap.GetNumberOfLevels() - 1);
    levels.clear();
    levels.resize(size_t(volumeMipmap.GetNumberOfLevels()));
    for (int i = 0; i < volumeMipmap.GetNumberOfLevels(); ++i) {
        Level& level = levels[size_t(i)];
        const Point3D<int> a = volumeMipmap.GetSize(i);
        const Point3D<int> s = volumeMipmap.GetDataSize(i);
        level.size = s;
        level.volume.AttachSlices(*volumeMipmap.GetLevelBuffer(i), a);
        // Each level spans the same box, so fewer voxels lie further apart: an extent of 100 gives
        // 2 for 51 voxels and 4 for 26.
        auto axis = [](float extent, int count) { return count < 2 ? 0.0f : extent / float(count - 1); };
        level.spacing = Point3D<float>(axis(subVolumeBox.size.x, s.x), axis(subVolumeBox.size.y, s.y),
                                       axis(subVolumeBox.size.z, s.z));
        // Sized by a, the size the volume is attached with, while the spacing above uses the data
        // size s. Filled only if the memory was obtained.
        if (AllocateChecked(level.press, a.x, a.y, a.z, int64_t(sizeof(float))))
            level.press.Fill(0.0f);
        if (AllocateChecked(level.marks, a.x, a.y, a.z, int64_t(sizeof(float))))
            level.marks.Fill(0.0f);
        level.regionMin = a - Point3D<int>(1, 1, 1);
        level.regionMax = Point3D<int>();
    }
    currentLevel = Max(0, int(levels.size()) - 1);
    limitBox = Box3D<int>();
}

}  // namespace Tessarin::Tools
