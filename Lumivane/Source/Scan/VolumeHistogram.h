#pragma once

#include "Tools/Array3DLarge.h"
#include "Tools/Box1D.h"
#include "Tools/Histogram.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Tessarin::Tools {
class ProgressManager;
}

// The histogram of a volume's voxels in two passes: over the whole 16-bit range with 1024 bins, then over the
// range the first pass found with HistogramBinsForSpan bins, values outside clamped into the end bins. The
// histogram is freed first and its mean computed after each pass; each pass is one step of the progress. The voxels
// are read once, on a few threads. False when the progress was cancelled before both passes ran.
bool FillVolumeHistogram(Tessarin::Math::Histogram& histogram,
                         const std::vector<const Tessarin::Tools::Array3DLarge<short>*>& volumes,
                         Tessarin::Tools::ProgressManager& progress);

// 256 bins per 16384 values of the span, truncated, kept within 256..1024.
int32_t HistogramBinsForSpan(float minimum, float maximum);

// The centre value of the counts: their centroid over the observed range, each count cut at twice the mean count.
float HistogramCentreValue(const Tessarin::Math::Histogram& histogram);

// The value of the highest bin whose count exceeds half the average count; none when no bin does.
std::optional<int32_t> HistogramDefaultIsoValue(const Tessarin::Math::Histogram& histogram);

// The window width and level a volume opens with, and the ranges their controls offer.
struct VolumeWindowDefaults {
    int32_t width = 0;
    int32_t level = 0;
    Tessarin::Tools::Box1D<int> widthRange;
    Tessarin::Tools::Box1D<int> levelRange;
};

// From the observed range and the centre value; MR volumes open wider and brighter than the others.
VolumeWindowDefaults ComputeWindowDefaults(float minimum, float maximum, float centre, bool magneticResonance);
