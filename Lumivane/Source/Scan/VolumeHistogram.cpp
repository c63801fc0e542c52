#include "Scan/VolumeHistogram.h"

#include "Tools/KestrowSteps.h"
#include "Tools/Statistics.h"

#include <algorithm>
#include <cmath>

using Tessarin::Math::Histogram;

namespace {

constexpr float kShortLowest = -32768.0f;
constexpr float kShortHighest = 32767.0f;
constexpr int32_t kFirstPassBins = 1024;
constexpr int32_t kFewestBins = 256;
constexpr int32_t kMostBins = 1024;

void FillHistogramPass(Histogram& histogram, float low, float high, int32_t bins,
                       const std::vector<const Tessarin::Tools::Array3DLarge<short>*>& volumes)
{
    histogram.FreeMemory();
    histogram.Initialize(low, high, bins);
    for (const Tessarin::Tools::Array3DLarge<short>* volume : volumes) {
        if (volume == nullptr)
            continue;
        const Tessarin::Tools::Point3D<int> size = volume->GetSize();
        for (int32_t z = 0; z < size.z; ++z)
            histogram.Fill(volume->GetSlice(z).GetData(), size.x * size.y,
                           Histogram::ClampLow | Histogram::ClampHigh);
    }
    histogram.ComputeMean();
}

float MeanBinCount(const Histogram& histogram)
{
    float minimum = 0, maximum = 0, mean = 0, variance = 0, deviation = 0;
    Tessarin::Math::ComputeStatistics(histogram.GetBins(), minimum, maximum, mean, variance, deviation);
    return mean;
}

}  // namespace

void FillVolumeHistogram(Histogram& histogram, const std::vector<const Tessarin::Tools::Array3DLarge<short>*>& volumes,
                         Tessarin::Tools::ProgressManager& progress)
{
    Tessarin::Tools::KestrowSteps steps(&progress, 2);
    if (steps.Begin(std::string()))
        FillHistogramPass(histogram, kShortLowest, kShortHighest, kFirstPassBins, volumes);
    if (steps.Begin(std::string())) {
        const float minimum = histogram.GetMinimum();
        const float maximum = histogram.GetMaximum();
        FillHistogramPass(histogram, minimum, maximum, HistogramBinsForSpan(minimum, maximum), volumes);
    }
    steps.Done();
}

int32_t HistogramBinsForSpan(float minimum, float maximum)
{
    const double bins = 256.0 * (double(maximum) - double(minimum)) / 16384.0;
    return int32_t(std::clamp(bins, double(kFewestBins), double(kMostBins)));
}

float HistogramCentreValue(const Histogram& histogram)
{
    const std::vector<float>& bins = histogram.GetBins();
    const float lo = histogram.GetMinimum();
    const float hi = histogram.GetMaximum();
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
    defaults.widthRange = Tessarin::Tools::Box1D<int>(int(lo), int(hi - lo));
    defaults.levelRange = defaults.widthRange;
    return defaults;
}
