/*
 * Counts samples into equal bins over a fixed range and then smooths, draws or searches the
 * counts. Initialize sets the range and the bins, and Fill or FillCounts may then be called
 * repeatedly, as both add to the same bins, sum and count. Both pass each value through Admit and
 * then BinOf, so they treat the limits alike. The peak search splits the bins recursively around
 * the tallest one and turns bin positions back into values.
 */
#include "Tools/Histogram.h"

#include "Tools/Templates.h"
#include "Tools/Tolerance.h"

#include <algorithm>

namespace Tessarin::Math {

Histogram::~Histogram()
{
    FreeMemory();
}

void Histogram::Initialize(float low, float high, int32_t numberOfBins)
{
    m_low = low;
    m_high = high;
    // The extremes start crossed over, so that the first value within the range replaces both.
    m_minimum = high;
    m_maximum = low;
    m_sum = 0.0f;
    m_count = 0;
    m_bins.resize(size_t(Tools::Max(0, numberOfBins)), 0.0f);
}

// Truncated towards zero and kept within the bins; an empty range (high equal to low) puts everything in bin 0.
int Histogram::BinOf(float v) const
{
    const int n = int(m_bins.size());
    // With 10 bins over 0 to 100, the value 37 gives 3.7 and falls in bin 3, while 100 gives 10
    // and is held in bin 9 below.
    const float position = (v - m_low) / (m_high - m_low) * float(n);
    // Written as a negation so that NaN, as from 0/0, also ends here and never reaches the
    // conversion to int.
    if (!(position >= 0.0f))
        return 0;
    if (position >= float(n))
        return n - 1;
    return Tools::Clamp(int(position), 0, n - 1);
}

// Clamping comes before the ignore tests, so a value clamped at one end is not dropped there. The
// change goes back through v, and the caller bins and sums the clamped value.
bool Histogram::Admit(float& v, int flags) const
{
    if ((flags & ClampLow) && v < m_low)
        v = m_low;
    if ((flags & ClampHigh) && v > m_high)
        v = m_high;
    return !(((flags & IgnoreLow) && v < m_low) || ((flags & IgnoreHigh) && v > m_high));
}

void Histogram::Fill(const int16_t* values, int32_t count, int flags)
{
    if (m_bins.empty() || !values)
        return;
    for (int32_t i = 0; i < count; ++i) {
        float v = float(values[i]);
        if (!Admit(v, flags))
            continue;
        m_bins[size_t(BinOf(v))] += 1.0f;
        m_minimum = Tools::Min(m_minimum, v);
        m_maximum = Tools::Max(m_maximum, v);
        m_sum += v;
        ++m_count;
    }
}

void Histogram::FillCounts(const std::vector<uint64_t>& counts, int flags)
{
    if (m_bins.empty() || counts.size() != kNumberOfValues)
        return;
    // Whole counts are gathered first and added to the float bins once: a float that grows by 1
    // stops at 16777216.
    std::vector<uint64_t> totals(m_bins.size(), 0);
    double sum = 0.0;
    uint64_t filled = 0;
    for (size_t index = 0; index < kNumberOfValues; ++index) {
        const uint64_t times = counts[index];
        // Index 0 stands for -32768 and index 32768 for 0.
        float v = float(int32_t(index) - 32768);
        if (times == 0 || !Admit(v, flags))
            continue;
        totals[size_t(BinOf(v))] += times;
        m_minimum = Tools::Min(m_minimum, v);
        m_maximum = Tools::Max(m_maximum, v);
        sum += double(v) * double(times);
        filled += times;
    }
    for (size_t bin = 0; bin < totals.size(); ++bin)
        m_bins[bin] += float(totals[bin]);
    m_sum += float(sum);
    m_count += int64_t(filled);
}

// The sum is replaced by the mean in place, so this belongs after the last fill and is called
// once; without samples the sum stays as it is.
void Histogram::ComputeMean()
{
    if (m_count != 0)
        m_sum /= float(m_count);
}

void Histogram::FreeMemory()
{
    m_low = m_high = m_minimum = m_maximum = m_sum = 0.0f;
    m_count = 0;
    m_bins.clear();
}

int Histogram::Smooth(int iterations)
{
    const int n = int(m_bins.size());
    if (n < 3)
        return n;
    for (int pass = 0; pass < iterations; ++pass) {
        // A pass reads only the previous pass's bins, which is why it writes to a second array and
        // swaps.
        std::vector<float> smoothed(m_bins.size());
        // The end bins take the mean of the three bins nearest to them.
        for (int j = 0; j < n; ++j) {
            const size_t centre = size_t(Tools::Clamp(j, 1, n - 2));
            smoothed[size_t(j)] = (m_bins[centre - 1] + m_bins[centre] + m_bins[centre + 1]) / 3.0f;
        }
        m_bins.swap(smoothed);
    }
    return iterations;
}

float Histogram::MeanOfNonEmptyBins() const
{
    float sum = 0.0f;
    int used = 0;
    for (float bin : m_bins) {
        if (IsZero(bin, ToleranceScale<float>()))
            continue;
        sum += bin;
        ++used;
    }
    return used ? sum / float(used) : 0.0f;
}

void Histogram::DrawImage(Tools::Array2D<Tools::ColorRgba<unsigned char>>& image, bool fullScale) const
{
    image.FreeMemory();
    const int n = int(m_bins.size());
    // 256 bins give an image 85 rows high.
    const int h = Tools::Max(n / 3, 2);
    if (n == 0 || !image.Allocate(n, h))
        return;
    image.Fill(Tools::ColorRgba<unsigned char>(128, 128, 128, 255));
    float scale = *std::max_element(m_bins.begin(), m_bins.end());
    // The cap at four times the mean keeps one tall spike from flattening the other bars; bars
    // above the cap are cut at the full height.
    if (!fullScale)
        scale = Tools::Min(4.0f * MeanOfNonEmptyBins(), scale);
    const Tools::ColorRgba<unsigned char> white(255, 255, 255, 255);
    for (int j = 0; j < n; ++j) {
        // A zero scale makes every bar one pixel high.
        const float bar = float(h) * (m_bins[size_t(j)] / scale);
        const int t = bar >= 0.0f && bar < float(h) ? int(bar) : (bar >= float(h) ? h - 1 : 0);
        // Bars grow from the last row towards row 0, and t = 0 still draws one pixel.
        for (int row = h - 1; row >= h - 1 - t; --row)
            image.GetRow(row)[j] = white;
    }
}

void Histogram::FindPeaks(std::vector<float>& values, float factor) const
{
    values.clear();
    const int n = int(m_bins.size());
    if (n == 0)
        return;
    std::vector<Peak> peaks;
    FindPeaksInRange(0, n - 1, MeanOfNonEmptyBins() * factor, peaks);
    // Tallest first; peaks of equal height keep the order in which the search found them.
    std::stable_sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.height > b.height; });
    // Bin 0 maps to the low limit and bin n - 1 to the high one.
    for (const Peak& peak : peaks)
        values.push_back(m_low + peak.position / float(n - 1) * (m_high - m_low));
}

// Walks from the peak towards limit (step -1 or +1) down the flank. A rise that climbs threshold above the
// valley before it falls back is a separate peak and ends the flank just before it; smaller rises are absorbed.
int Histogram::FindFlankEnd(int peak, int limit, int step, float threshold) const
{
    const auto within = [&](int index) { return step < 0 ? index >= limit : index <= limit; };
    float valley = m_bins[size_t(peak)];
    int e = peak + step;
    while (within(e)) {
        const float c = m_bins[size_t(e)];
        if (valley - c > 0) {
            valley = c;
            e += step;
            continue;
        }
        float top = c;
        float probe = c;
        int j = e;
        while (within(j) && probe > valley) {
            probe = m_bins[size_t(j)];
            top = Tools::Max(top, probe);
            if (top - valley > threshold)
                break;
            j += step;
        }
        // For heights 10, 6, 3, 5 and a threshold of 1, the rise from 3 to 5 ends the flank at the
        // bin holding 3.
        if (top - valley >= threshold)
            return e - step;
        valley = probe;
        e = j + step;
    }
    return limit;
}

// The tallest bin, the first among equals, and its flanks form one peak; the bins left on either
// side are searched the same way. Those ranges exclude the peak's own bin, so they shrink and the
// recursion ends. A range of a single bin yields no peak.
void Histogram::FindPeaksInRange(int a, int b, float threshold, std::vector<Peak>& peaks) const
{
    if (b <= a)
        return;
    int p = a;
    for (int i = a + 1; i <= b; ++i)
        if (m_bins[size_t(i)] > m_bins[size_t(p)])
            p = i;
    const int left = FindFlankEnd(p, a, -1, threshold);
    const int right = FindFlankEnd(p, b, +1, threshold);
    double weighted = 0.0;
    double total = 0.0;
    for (int i = left; i <= right; ++i) {
        // Squared heights draw the centre towards the tall bins: heights 2 and 4 in bins 5 and 6
        // give (5*4 + 6*16) / 20 = 5.8.
        const double squared = double(m_bins[size_t(i)]) * double(m_bins[size_t(i)]);
        weighted += double(i) * squared;
        total += squared;
    }
    if (total > 0.0) {
        const double centre = weighted / total;
        peaks.push_back({float(centre), m_bins[size_t(Tools::Clamp(int(centre), a, b))]});
    }
    FindPeaksInRange(a, left - 1, threshold, peaks);
    FindPeaksInRange(right + 1, b, threshold, peaks);
}

}  // namespace Tessarin::Math
