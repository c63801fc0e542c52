#pragma once

#include "Tools/Array2D.h"
#include "Tools/ColorRgba.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tessarin::Math {

// Counts 16-bit values into equal bins over [low, high] and keeps the running minimum, maximum, sum and count
// of what it counted. Bin b starts at low + b x (high - low) / n; the last bin also takes high itself.
class Histogram {
public:
    enum FillFlags : int {
        ClampLow = 1,
        ClampHigh = 2,
        IgnoreLow = 4,
        IgnoreHigh = 8,
    };

    Histogram() = default;
    virtual ~Histogram();

    // Bins already present keep their counts; callers free the histogram first.
    void Initialize(float low, float high, int32_t numberOfBins);
    // A histogram without bins counts nothing.
    void Fill(const int16_t* values, int32_t count, int flags);
    // The number of 16-bit values; a table of how often each occurs holds value v at index v + 32768.
    static constexpr size_t kNumberOfValues = size_t(1) << 16;
    // Fills each value of the table as often as the table says, as Fill of those values would, except that a
    // bin and the sum take their exact totals rounded once: a bin that Fill brings to 2^24 counts no further.
    // A table of another size counts nothing.
    void FillCounts(const std::vector<uint64_t>& counts, int flags);
    // Turns the sum into the mean; call it once after filling.
    void ComputeMean();
    void FreeMemory();

    float GetLow() const { return m_low; }
    float GetHigh() const { return m_high; }
    float GetMinimum() const { return m_minimum; }
    float GetMaximum() const { return m_maximum; }
    float GetMean() const { return m_sum; }
    int64_t GetCount() const { return m_count; }
    int64_t GetNumberOfBins() const { return int64_t(m_bins.size()); }
    std::vector<float>& GetBins() { return m_bins; }
    const std::vector<float>& GetBins() const { return m_bins; }

    // Box-filters the bins over three neighbours; fewer than three bins are left alone. Answers the number of
    // passes made, or the number of bins when there are fewer than three.
    int Smooth(int iterations);
    // A bar chart: one column per bin, n / 3 rows (at least 2), white bars on grey. Unless fullScale the scale
    // is capped at four times the mean of the non-empty bins.
    void DrawImage(Tools::Array2D<Tools::ColorRgba<unsigned char>>& image, bool fullScale) const;
    // The values at the peaks, highest peak first. A peak must rise above its valleys by factor x the mean of
    // the non-empty bins.
    void FindPeaks(std::vector<float>& values, float factor) const;

private:
    struct Peak {
        float position;
        float height;
    };
    int BinOf(float v) const;
    // Applies the fill flags to v; false when the value is skipped.
    bool Admit(float& v, int flags) const;
    float MeanOfNonEmptyBins() const;
    void FindPeaksInRange(int a, int b, float threshold, std::vector<Peak>& peaks) const;
    int FindFlankEnd(int peak, int limit, int step, float threshold) const;

    float m_low = 0.0f;
    float m_high = 0.0f;
    float m_minimum = 0.0f;
    float m_maximum = 0.0f;
    float m_sum = 0.0f;
    int64_t m_count = 0;
    std::vector<float> m_bins;
};

}  // namespace Tessarin::Math
