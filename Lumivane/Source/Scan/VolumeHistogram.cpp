/*
 * Builds a histogram of 16-bit volumes and derives display defaults from it: a centre value, an
 * iso value, and a window with its ranges. The voxels are counted once into a table with one entry
 * per value, and both histogram passes are filled from that table. The first pass covers the full
 * range of short and yields the extremes that bound the second. The functions that derive defaults
 * read the finished bins or plain numbers and keep no state.
 */
#include "Scan/VolumeHistogram.h"

#include "Tools/KestrowSteps.h"
#include "Tools/ParallelParts.h"
#include "Tools/Statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

using Tessarin::Math::Histogram;

namespace {

constexpr float kShortLowest = -32768.0f;
constexpr float kShortHighest = 32767.0f;
constexpr int32_t kFirstPassBins = 1024;
constexpr int32_t kFewestBins = 256;
constexpr int32_t kMostBins = 1024;
// Enough runs of slices that a thread held up by the machine's other work leaves its share to the others.
constexpr size_t kSliceRuns = 32;

using Volumes = std::vector<const Tessarin::Tools::Array3DLarge<short>*>;

// How often each value occurs in the volumes. The slices are counted in runs on a few threads, each run into its
// own table, and the tables added up.
std::vector<uint64_t> CountValues(const Volumes& volumes)
{
    std::vector<const Tessarin::Tools::Array2D<short>*> slices;
    for (const Tessarin::Tools::Array3DLarge<short>* volume : volumes)
        if (volume != nullptr)
            for (int32_t z = 0; z < volume->GetDepth(); ++z)
                slices.push_back(&volume->GetSlice(z));
    std::vector<uint64_t> counts(Histogram::kNumberOfValues, 0);
    // Never more runs than slices, so no run is empty; without slices there are no runs and the
    // table stays all zero.
    const size_t runs = std::min(slices.size(), kSliceRuns);
    std::mutex countsMutex;
    Tessarin::Tools::ForEachPart(runs, Tessarin::Tools::kPartThreads, [&](size_t run) {
        std::vector<uint64_t> own(Histogram::kNumberOfValues, 0);
        const size_t end = Tessarin::Tools::PartBegin(slices.size(), run + 1, runs);
        for (size_t s = Tessarin::Tools::PartBegin(slices.size(), run, runs); s < end; ++s) {
            const short* values = slices[s]->GetData();
            // A slice without data counts as having no voxels.
            const size_t count = values == nullptr ? 0 : size_t(slices[s]->GetWidth()) * size_t(slices[s]->GetHeight());
            for (size_t i = 0; i < count; ++i)
                ++own[uint16_t(values[i]) ^ 0x8000u];
        }
        // Each run counts without a lock and takes it just to add its table. Sums do not depend on
        // the order in which runs finish.
        std::lock_guard<std::mutex> lock(countsMutex);
        for (size_t v = 0; v < own.size(); ++v)
            counts[v] += own[v];
    });
    return counts;
}

void FillHistogramPass(Histogram& histogram, float low, float high, int32_t bins, const std::vector<uint64_t>& counts)
{
    // The second pass refills the histogram of the first, so the old bins go before the new range
    // is set.
    histogram.FreeMemory();
    histogram.Initialize(low, high, bins);
    histogram.FillCounts(counts, Histogram::ClampLow | Histogram::ClampHigh);
    histogram.ComputeMean();
}

float MeanBinCount(const Histogram& histogram)
{
    float minimum = 0, maximum = 0, mean = 0, variance = 0, deviation = 0;
    Tessarin::Math::ComputeStatistics(histogram.GetBins(), minimum, maximum, mean, variance, deviation);
    return mean;
}

}  // namespace

bool FillVolumeHistogram(Histogram& histogram, const Volumes& volumes, Tessarin::Tools::ProgressManager& progress)
{
    Tessarin::Tools::KestrowSteps steps(&progress, 2);
    std::vector<uint64_t> counts;
    if (steps.Begin(std::string())) {
        counts = CountValues(volumes);
        FillHistogramPass(histogram, kShortLowest, kShortHighest, kFirstPassBins, counts);
    }
    if (steps.Begin(std::string())) {
        // Both extremes are copied out first, since the pass below frees the histogram they come
        // from.
        const float minimum = histogram.GetMinimum();
        const float maximum = histogram.GetMaximum();
        FillHistogramPass(histogram, minimum, maximum, HistogramBinsForSpan(minimum, maximum), counts);
    }
    // If the second step does not begin, the histogram keeps the coarse first pass.
    const bool filled = !steps.WasCancelled();
    steps.Done();
    return filled;
}

int32_t HistogramBinsForSpan(float minimum, float maximum)
{
    // One bin for every 64 values, held between 256 and 1024: a span of 32768 gives 512 bins, and
    // a span of 4096 would give 64 and is raised to 256.
    const double bins = 256.0 * (double(maximum) - double(minimum)) / 16384.0;
    return int32_t(std::clamp(bins, double(kFewestBins), double(kMostBins)));
}

// The centre of gravity of the bins, each capped at twice the mean count so that one huge bin,
// such as a uniform background, cannot pull it all the way. Counts 10, 1, 1, 0 over 0 to 800 have
// a mean of 3 and a cap of 6: the weighted sum is 1, the total 8, and the centre 100.
float HistogramCentreValue(const Histogram& histogram)
{
    const std::vector<float>& bins = histogram.GetBins();
    const float lo = histogram.GetMinimum();
    const float hi = histogram.GetMaximum();
    // A single bin would make the divisor below zero.
    if (bins.size() < 2)
        return lo;
    const float cap = 2.0f * MeanBinCount(histogram);
    const double last = double(bins.size() - 1);
    double weighted = 0.0, total = 0.0;
    for (size_t i = 0; i < bins.size(); ++i) {
        const double count = std::min(bins[i], cap);
        weighted += double(i) / last * count;
        total += count;
    }
    const double centroid = total > 0.0 ? weighted / total : weighted;
    return float(lo + (hi - lo) * centroid);
}

// Finds the highest bin that holds more than half the mean count, which skips a thin tail of
// bright voxels. Counts 10, 4, 2, 0 over 0 to 300 give a threshold of 2; the third bin only equals
// it, so the second is taken and the answer is 100. Bins that are all zero give no value.
std::optional<int32_t> HistogramDefaultIsoValue(const Histogram& histogram)
{
    const std::vector<float>& bins = histogram.GetBins();
    if (bins.size() < 2)
        return std::nullopt;
    double sum = 0.0;
    for (float count : bins)
        sum += count;
    const double threshold = sum / double(bins.size()) * 0.5;
    const double lo = histogram.GetMinimum();
    const double hi = histogram.GetMaximum();
    for (size_t j = bins.size(); j-- > 0;)
        if (bins[j] > threshold)
            return int32_t(lo + (hi - lo) * double(j) / double(bins.size() - 1));
    return std::nullopt;
}

VolumeWindowDefaults ComputeWindowDefaults(float minimum, float maximum, float centre, bool magneticResonance)
{
    // The range is widened to take in the centre and its mirror image, so it always includes 0.
    double lo = std::min(double(minimum), -std::fabs(double(centre)));
    double hi = std::max(double(maximum), std::fabs(double(centre)));
    const double c = centre;
    VolumeWindowDefaults defaults;
    if (magneticResonance) {
        lo = std::clamp(lo * 0.75, double(kShortLowest), double(kShortHighest));
        hi = std::clamp(hi * 1.25, double(kShortLowest), double(kShortHighest));
        defaults.width = int32_t(c * 2.5);
        defaults.level = int32_t(c * 0.5);
    } else {
        // The upper end gets a quarter of headroom, then both ends are held to what a short can
        // store. A minimum of -1000, a maximum of 3000 and a centre of 400 give -1000 to 3750, a
        // width of 200 and a level of -300.
        lo = std::clamp(lo, double(kShortLowest), double(kShortHighest));
        hi = std::clamp(hi * 1.25, double(kShortLowest), double(kShortHighest));
        if (c < 0) {
            defaults.width = -int32_t(c);
            defaults.level = -int32_t(c * 0.5);
        } else {
            defaults.width = int32_t(c * 0.5);
            defaults.level = -int32_t(c * 0.75);
        }
    }
    // A window of no width draws every voxel above its level white: a volume of values 0 and 1 (a segmentation)
    // has a centre so small that its width truncates to 0.
    if (defaults.width == 0)
        defaults.width = 1;
    defaults.widthRange = Tessarin::Tools::Box1D<int>(int(lo), int(hi - lo));
    defaults.levelRange = defaults.widthRange;
    return defaults;
}
