/*
 * Turns a scan of type 5, whose sections are volumes taken at successive times, into a single
 * volume of type 6 that shows how much each voxel varies over time. The sections are averaged,
 * those that stray too far from the average are dropped, and the rest are shifted in plane to
 * follow their predecessor. The values that land on a voxel form its series, and the standard
 * deviation of that series is scaled into the result. The source is read under its reader lock
 * until the shape of the result has been copied, and only then is this scan changed.
 */
#include "Medical/Dicom/DicomScan.h"

#include "Medical/Dicom/DicomSection.h"
#include "Medical/Dicom/DicomSeries.h"
#include "Tools/MipMap2D.h"
#include "Tools/NullProgressManager.h"
#include "Tools/ReaderLock.h"
#include "Tools/Statistics.h"
#include "Tools/Vector2D.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <new>

namespace Tessarin::Medical {

namespace {

// The largest value the reduction writes.
constexpr float kSpreadScale = 2048.0f;
// How far above a slice's mean maximum a time point's maximum may reach, in standard deviations.
constexpr float kMaximumMargin = 0.25f;

// The statistics of one slice's values, with a count of 0.
DicomScan::SliceStatistics ComputeSliceStatistics(const Tools::Array2D<short>& slice, std::vector<short>& scratch)
{
    // The caller passes the same buffer for slice after slice, so clearing it keeps its storage
    // and avoids an allocation for each one.
    scratch.clear();
    for (int32_t y = 0; y < slice.GetHeight(); ++y)
        scratch.insert(scratch.end(), slice.GetRow(y), slice.GetRow(y) + slice.GetWidth());
    DicomScan::SliceStatistics record;
    Math::ComputeStatistics(scratch, record.minimum, record.maximum, record.mean, record.variance,
                            record.standardDeviation);
    return record;
}

}  // namespace

// Until Average is called the fields hold sums, not statistics. Each call counts as one record,
// whatever count the other record carries. Maxima of 100 and 140 are held as 240 with a count of
// 2, which Average turns into 120.
void DicomScan::SliceStatistics::Add(const SliceStatistics& other)
{
    minimum += other.minimum;
    maximum += other.maximum;
    mean += other.mean;
    variance += other.variance;
    standardDeviation += other.standardDeviation;
    ++count;
}

// The count is left as it is, so a second call would divide again; call it once, after the last
// Add.
void DicomScan::SliceStatistics::Average()
{
    if (count <= 0)
        return;
    minimum /= float(count);
    maximum /= float(count);
    mean /= float(count);
    variance /= float(count);
    standardDeviation /= float(count);
}

// Every return of false comes before SetSize, so a failed run leaves this scan's sections and type
// as they were. The second parameter is ignored.
bool DicomScan::ProcessFunctionalMRI(DicomScan& source, void*)
{
    // The source's sections are read after this scan's are replaced, so the two must differ.
    if (&source == this || source.GetType() != 5)
        return false;
    Tools::ReaderLock lock(&source.m_sections, "DicomScan::ProcessFunctionalMRI");
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    // Each extent is maximised on its own. Sections of 64x64x30 and 128x128x20 give 128x128x30,
    // which neither matches, and the method then returns false.
    for (const DicomSection* section : source.m_sections) {
        if (section == nullptr)
            continue;
        width = std::max(width, section->GetWidth());
        height = std::max(height, section->GetHeight());
        depth = std::max(depth, section->GetDepth());
    }
    std::vector<const DicomSection*> timePoints;
    // The voxel depth is checked besides the section's own depth, because a section whose heavy
    // data was freed still reports its depth but has no slices to read.
    for (const DicomSection* section : source.m_sections)
        if (section != nullptr && section->GetWidth() == width && section->GetHeight() == height &&
            section->GetDepth() == depth && section->GetVoxels().GetDepth() == depth)
            timePoints.push_back(section);
    if (timePoints.empty() || width <= 0 || height <= 0 || depth <= 0)
        return false;
    BusyScope busy(m_busyCount);

    // Widening to size_t before multiplying keeps large volumes from overflowing 32-bit
    // arithmetic.
    const size_t plane = size_t(width) * size_t(height);
    const size_t voxelCount = plane * size_t(depth);
    std::vector<float> means;
    std::vector<std::vector<short>> series;
    try {
        means.assign(voxelCount, 0.0f);
        series.resize(voxelCount);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // x runs fastest, then y, then z, so slice z starts at z * plane. With width 4 and height 3,
    // voxel (1, 2, 1) is at (1 * 3 + 2) * 4 + 1 = 21. Coordinates must be in range, as negative
    // ones would wrap.
    const auto at = [&](int32_t x, int32_t y, int32_t z) { return (size_t(z) * size_t(height) + y) * width + x; };

    std::vector<SliceStatistics> records(static_cast<size_t>(depth));
    std::vector<short> scratch;
    for (const DicomSection* point : timePoints) {
        for (int32_t z = 0; z < depth; ++z) {
            const Tools::Array2D<short>& slice = point->GetVoxels().GetSlice(z);
            records[size_t(z)].Add(ComputeSliceStatistics(slice, scratch));
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    means[at(x, y, z)] += float(slice.GetRow(y)[x]);
        }
    }
    for (int32_t z = 0; z < depth; ++z) {
        const int32_t count = records[size_t(z)].count;
        if (count > 1)
            for (size_t i = 0; i < plane; ++i)
                means[size_t(z) * plane + i] /= float(count);
        // From here the record's maximum is the mean of the time points' maxima, and its standard
        // deviation is the mean of their spatial deviations within the slice, not a deviation over
        // time.
        records[size_t(z)].Average();
    }

    // The mean squared deviation of every slice of every time point from the mean volume, per slice in time order.
    std::vector<std::deque<float>> deviations(static_cast<size_t>(depth));
    // This needs a second pass, since the mean volume is complete only after every time point has
    // been added.
    for (const DicomSection* point : timePoints) {
        for (int32_t z = 0; z < depth; ++z) {
            const Tools::Array2D<short>& slice = point->GetVoxels().GetSlice(z);
            double sum = 0;
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x) {
                    const double d = double(means[at(x, y, z)]) - double(slice.GetRow(y)[x]);
                    sum += d * d;
                }
            deviations[size_t(z)].push_back(float(plane > 1 ? sum / double(plane) : sum));
        }
    }
    std::vector<float> thresholds(static_cast<size_t>(depth));
    for (int32_t z = 0; z < depth; ++z) {
        const std::vector<float> list(deviations[size_t(z)].begin(), deviations[size_t(z)].end());
        float minimum, maximum, mean, variance, deviation;
        Math::ComputeStatistics(list, minimum, maximum, mean, variance, deviation);
        // Each slice position gets its own limit. If its deviations over time have a mean of 20
        // and a standard deviation of 17, the limit is 37, and a time point at 50 is rejected.
        thresholds[size_t(z)] = mean + deviation;
    }
    std::vector<const DicomSection*> survivors;
    for (const DicomSection* point : timePoints) {
        bool rejected = false;
        // Every slice is looked at, so that each slice's deviations are taken in time order.
        for (int32_t z = 0; z < depth; ++z) {
            const SliceStatistics statistics = ComputeSliceStatistics(point->GetVoxels().GetSlice(z), scratch);
            const SliceStatistics& record = records[size_t(z)];
            // With a mean maximum of 1000 and a mean standard deviation of 200 the limit is 1050.
            // One slice over either limit drops the whole time point, while a value equal to the
            // limit passes.
            if (statistics.maximum > record.maximum + kMaximumMargin * record.standardDeviation)
                rejected = true;
            const float deviation = deviations[size_t(z)].front();
            deviations[size_t(z)].pop_front();
            if (deviation > thresholds[size_t(z)])
                rejected = true;
        }
        if (!rejected)
            survivors.push_back(point);
    }
    if (survivors.empty())
        return false;

    // The in-plane shift of each survivor's slice against the same slice of the next survivor.
    Tools::NullProgressManager& quiet = Tools::NullProgressManager::GetInstance();
    // Pyramids are built once per survivor and kept, because an inner survivor is used twice: as
    // the target of the pair before it and as the start of the pair after it.
    std::vector<std::vector<Tools::MipMap2D>> pyramids(survivors.size());
    for (size_t s = 0; s < survivors.size(); ++s) {
        pyramids[s].resize(size_t(depth));
        for (int32_t z = 0; z < depth; ++z)
            pyramids[s][size_t(z)].SetData(survivors[s]->GetVoxels().GetSlice(z), 3, -1, &quiet, false).IsTrue();
    }
    Tools::MipMap2D::OffsetParams params;
    params.maxLevel = 5;
    params.minSize = 8;
    params.searchRadius = 3;
    std::vector<std::vector<Tools::Vector2D<float>>> shifts(survivors.size() > 1 ? survivors.size() - 1 : 0);
    for (size_t s = 0; s + 1 < survivors.size(); ++s) {
        for (int32_t z = 0; z < depth; ++z) {
            float dx = 0;
            float dy = 0;
            pyramids[s][size_t(z)].ComputeOffsetToB<short>(pyramids[s + 1][size_t(z)], dx, dy, &quiet, params).IsTrue();
            // Entry s belongs to the pair s and s + 1. The offset is negated because it is applied
            // to the voxels of survivor s + 1.
            shifts[s].emplace_back(-dx, -dy);
        }
    }
    // A single survivor has nothing to vary against: every series stays empty.
    const size_t resampled = shifts.empty() || shifts.front().empty() ? 0 : survivors.size();
    for (size_t s = 0; s < resampled; ++s) {
        for (int32_t z = 0; z < depth; ++z) {
            const Tools::Vector2D<float> shift = s == 0 ? Tools::Vector2D<float>(0, 0) : shifts[s - 1][size_t(z)];
            const Tools::Array2D<short>& slice = survivors[s]->GetVoxels().GetSlice(z);
            for (int32_t y = 0; y < height; ++y) {
                // Truncation moves slices by whole voxels towards zero, so a shift of -1.7 moves
                // by -1 and one of 0.9 not at all. The stored values are never interpolated.
                const int32_t ty = y + int32_t(std::trunc(shift.y));
                for (int32_t x = 0; x < width; ++x) {
                    const int32_t tx = x + int32_t(std::trunc(shift.x));
                    // Voxels pushed over the edge are dropped, so series near a border can be
                    // shorter than the number of survivors. A shift of 2 in x leaves columns 0 and
                    // 1 without a value from that slice.
                    if (tx >= 0 && tx < width && ty >= 0 && ty < height)
                        series[at(tx, ty, z)].push_back(slice.GetRow(y)[x]);
                }
            }
        }
    }

    // The first time point's slice headers shape the result.
    DicomSeries shape;
    DicomContiguousGroup& group = shape.emplace_back();
    for (int32_t k = 0; k < timePoints.front()->GetDepth(); ++k) {
        auto* header = new DicomFileLight();
        timePoints.front()->GetSlice(k, *header);
        group.push_back(header);
    }
    // The headers are copied before the unlock because the time points belong to the source.
    // Nothing below reads them; the rest works from the collected series.
    lock.Unlock();
    SetSize(shape);
    SetType(6);

    std::vector<float> spreads(voxelCount, 0.0f);
    for (size_t i = 0; i < voxelCount; ++i) {
        float minimum, maximum, mean, variance;
        Math::ComputeStatistics(series[i], minimum, maximum, mean, variance, spreads[i]);
    }
    float low, high, mean, variance, deviation;
    Math::ComputeStatistics(spreads, low, high, mean, variance, deviation);
    DicomSection* result = GetSection(0);
    // The scan already has its new size and type here, so a result section that does not fit skips
    // the voxel write and still returns true.
    if (result == nullptr || result->GetVoxels().GetDepth() != depth)
        return true;
    for (int32_t z = 0; z < depth; ++z) {
        Tools::Array2D<short>& slice = result->GetVoxels().GetSlice(z);
        for (int32_t y = 0; y < std::min(height, slice.GetHeight()); ++y)
            for (int32_t x = 0; x < std::min(width, slice.GetWidth()); ++x) {
                // An even spread everywhere has no scale: it reads as no variation.
                const float scaled = high > low ? (spreads[at(x, y, z)] - low) / (high - low) * kSpreadScale : 0.0f;
                // Scaling is relative to this scan's own range: with low 10 and high 50, a spread
                // of 20 becomes 0.25 * 2048 = 512. Values from different scans therefore share no
                // common unit. Clamping first keeps the cast within the range of short.
                slice.GetRow(y)[x] = short(std::trunc(std::clamp(scaled, 0.0f, kSpreadScale)));
            }
    }
    return true;
}

}  // namespace Tessarin::Medical
