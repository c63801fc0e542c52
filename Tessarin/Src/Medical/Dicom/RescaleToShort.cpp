#include "Medical/Dicom/RescaleToShort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tessarin::Medical {

namespace {

// Below 2^23 an integral intercept added to a stored sample is exact in float, so integers give the same answer.
constexpr float kLargestExactIntercept = 8388608.0f;

// Samples go in blocks of a fixed count through a loop over separate blocks of memory, which the compiler turns
// into vector instructions without a run-time check; the rest go one by one.
constexpr int32_t kBlock = 32;

template <typename T>
int16_t OffsetSample(T sample, int32_t offset)
{
    return static_cast<int16_t>(std::clamp(int32_t(sample) + offset, -32768, 32767));
}

// Shifted by 32768 the limited value is never negative, where truncation is the floor; double keeps the half added
// to the float result exact.
template <typename T>
int16_t ScaleSample(T sample, float slope, float intercept)
{
    const float v = slope * static_cast<float>(sample) + intercept;
    double shifted = double(v) + 32768.5;
    shifted = shifted > 0 ? (shifted < 65535 ? shifted : 65535) : 0;  // a NaN lands on the lowest value
    return static_cast<int16_t>(static_cast<int32_t>(shifted) - 32768);
}

bool IsWholeOffset(float slope, float intercept)
{
    return slope == 1.0f && std::abs(intercept) < kLargestExactIntercept && intercept == std::floor(intercept);
}

// The sum of a 16-bit stored sample and the offset, limited to 16 bits, is one saturating 16-bit addition of the
// sample read as signed (an unsigned one less 32768, its top bit flipped) and the offset (plus 32768 for an
// unsigned one), where that addend fits in 16 bits: offsets of -65536..-1 for unsigned samples, -32768..32767
// for signed ones, which hold the usual CT intercepts.
template <typename T>
bool FindSaturatingAddend(int32_t offset, int16_t& addend)
{
    if constexpr (sizeof(T) != 2)
        return false;
    const int32_t wide = std::is_signed_v<T> ? offset : offset + 32768;
    if (wide < -32768 || wide > 32767)
        return false;
    addend = static_cast<int16_t>(wide);
    return true;
}

// From this many samples into other memory the sums bypass the cache (a run of a volume's first fill).
constexpr int32_t kStreamedSamples = 16384;

// Target and source may be the same samples: each group of eight is loaded before it is stored. A long run into
// other memory is stored past the cache: the voxels are not read again soon, and target lines that are never
// fetched before they are overwritten save a read of all of them from memory.
template <typename T>
void OffsetSaturating(int16_t* target, int32_t count, const T* source, int32_t offset, int16_t addend)
{
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i flip = _mm_set1_epi16(std::is_signed_v<T> ? 0 : static_cast<int16_t>(0x8000));
    const __m128i add = _mm_set1_epi16(addend);
    const auto sum = [&](int32_t at) {
        const __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + at));
        return _mm_adds_epi16(_mm_xor_si128(samples, flip), add);
    };
    if (count >= kStreamedSamples && static_cast<const void*>(source) != static_cast<const void*>(target)) {
        for (; i < count && reinterpret_cast<uintptr_t>(target + i) % sizeof(__m128i) != 0; ++i)
            target[i] = OffsetSample(source[i], offset);
        for (; i + 8 <= count; i += 8)
            _mm_stream_si128(reinterpret_cast<__m128i*>(target + i), sum(i));
        _mm_sfence();
    }
    for (; i + 8 <= count; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), sum(i));
#endif
    for (; i < count; ++i)
        target[i] = OffsetSample(source[i], offset);
}

template <typename T>
void Offset(int16_t* __restrict target, int32_t count, const T* __restrict source, int32_t offset)
{
    if (int16_t addend = 0; FindSaturatingAddend<T>(offset, addend)) {
        OffsetSaturating(target, count, source, offset, addend);
        return;
    }
    int32_t i = 0;
    for (; i + kBlock <= count; i += kBlock)
        for (int32_t k = 0; k < kBlock; ++k)
            target[i + k] = OffsetSample(source[i + k], offset);
    for (; i < count; ++i)
        target[i] = OffsetSample(source[i], offset);
}

template <typename T>
void Rescale(int16_t* target, int32_t count, const T* source, float slope, float intercept)
{
    if (IsWholeOffset(slope, intercept)) {
        Offset(target, count, source, static_cast<int32_t>(intercept));
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        target[i] = ScaleSample(source[i], slope, intercept);
}

// Each sample is read as the stored type T and replaced by its value; one pointer, so nothing can overlap, and
// blocks of a fixed count, as above, for the vector instructions.
template <typename T>
void RescaleInPlace(int16_t* samples, int32_t count, float slope, float intercept)
{
    if (IsWholeOffset(slope, intercept)) {
        const int32_t offset = static_cast<int32_t>(intercept);
        if (offset == 0 && std::is_signed_v<T>)
            return;
        if (int16_t addend = 0; FindSaturatingAddend<T>(offset, addend)) {
            OffsetSaturating(samples, count, reinterpret_cast<const T*>(samples), offset, addend);
            return;
        }
        int32_t i = 0;
        for (; i + kBlock <= count; i += kBlock)
            for (int32_t k = 0; k < kBlock; ++k)
                samples[i + k] = OffsetSample(static_cast<T>(samples[i + k]), offset);
        for (; i < count; ++i)
            samples[i] = OffsetSample(static_cast<T>(samples[i]), offset);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        samples[i] = ScaleSample(static_cast<T>(samples[i]), slope, intercept);
}

}  // namespace

void RescaleToShortInPlace(int16_t* samples, int32_t count, bool storedSigned, float slope, float intercept)
{
    if (storedSigned)
        RescaleInPlace<int16_t>(samples, count, slope, intercept);
    else
        RescaleInPlace<uint16_t>(samples, count, slope, intercept);
}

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
