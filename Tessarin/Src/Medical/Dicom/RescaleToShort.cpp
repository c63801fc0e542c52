#include "Medical/Dicom/RescaleToShort.h"

#include <algorithm>
#include <cmath>

namespace Tessarin::Medical {

namespace {

// Below 2^23 an integral intercept added to a stored sample is exact in float, so integers give the same answer.
constexpr float kLargestExactIntercept = 8388608.0f;

// Samples go in blocks of a fixed count through a loop over separate blocks of memory, which the compiler turns
// into vector instructions without a run-time check; the rest go one by one.
constexpr int32_t kBlock = 32;

template <typename T>
void Offset(int16_t* __restrict target, int32_t count, const T* __restrict source, int32_t offset)
{
    int32_t i = 0;
    for (; i + kBlock <= count; i += kBlock)
        for (int32_t k = 0; k < kBlock; ++k)
            target[i + k] = static_cast<int16_t>(std::clamp(int32_t(source[i + k]) + offset, -32768, 32767));
    for (; i < count; ++i)
        target[i] = static_cast<int16_t>(std::clamp(int32_t(source[i]) + offset, -32768, 32767));
}

template <typename T>
void Rescale(int16_t* target, int32_t count, const T* source, float slope, float intercept)
{
    if (slope == 1.0f && std::abs(intercept) < kLargestExactIntercept && intercept == std::floor(intercept)) {
        Offset(target, count, source, static_cast<int32_t>(intercept));
        return;
    }
    // Shifted by 32768 the limited value is never negative, where truncation is the floor; double keeps the
    // half added to the float result exact.
    for (int32_t i = 0; i < count; ++i) {
        const float v = slope * static_cast<float>(source[i]) + intercept;
        double shifted = double(v) + 32768.5;
        shifted = shifted > 0 ? (shifted < 65535 ? shifted : 65535) : 0;  // a NaN lands on the lowest value
        target[i] = static_cast<int16_t>(static_cast<int32_t>(shifted) - 32768);
    }
}

}  // namespace

void RescaleToShort(int16_t* target, int32_t count, const Tools::Array1D<int16_t>& source, float slope,
                    float intercept)
{
    Rescale(target, count, source.GetData(), slope, intercept);
}

void RescaleToShort(int16_t* target, int32_t count, const Tools::Array1D<uint16_t>& source, float slope,
                    float intercept)
{
    Rescale(target, count, source.GetData(), slope, intercept);
}

void RescaleToShort(int16_t* target, int32_t count, const Tools::Array1D<int8_t>& source, float slope,
                    float intercept)
{
    Rescale(target, count, source.GetData(), slope, intercept);
}

void RescaleToShort(int16_t* target, int32_t count, const Tools::Array1D<uint8_t>& source, float slope,
                    float intercept)
{
    Rescale(target, count, source.GetData(), slope, intercept);
}

}  // namespace Tessarin::Medical
