/*
 * Converts arrays of 8-bit, 16-bit and colour samples to signed or unsigned 16-bit samples. The
 * overloads at the end pick the helper and the offset: Offset shifts and clamps integers, Grey
 * averages the colour channels, and Copy moves samples whose type stays the same. A count of zero
 * or less converts nothing.
 */
#include "Tools/ConvertSamples.h"

#include <cstring>
#include <limits>

namespace Tessarin::Tools {

namespace {

template <typename D>
constexpr int kLow = std::numeric_limits<D>::min();
template <typename D>
constexpr int kHigh = std::numeric_limits<D>::max();

// Integer kinds: the value plus an offset in 32-bit arithmetic, clamped.
template <typename S, typename D>
void Offset(const S* source, D* destination, int count, int offset)
{
    for (int i = 0; i < count; ++i) {
        // An int holds every sum of a sample of these types and its offset, so the clamp sees the
        // true value.
        const int v = int(source[i]) + offset;
        destination[i] = D(v < kLow<D> ? kLow<D> : v > kHigh<D> ? kHigh<D> : v);
    }
}

// Clamps before the cast, since casting a float outside the range of D is undefined. The cast
// drops the fraction: a mean of 84.67 gives 84.
template <typename D>
D ClampMean(float mean)
{
    const float low = float(kLow<D>);
    const float high = float(kHigh<D>);
    return D(mean < low ? low : mean > high ? high : mean);
}

template <typename D>
void Grey(const RGB_Base<unsigned char>* source, D* destination, int count, float offset)
{
    for (int i = 0; i < count; ++i) {
        const float sum = float(source[i].red) + float(source[i].green) + float(source[i].blue);
        destination[i] = ClampMean<D>(sum / 3.0f - offset);
    }
}

template <typename D>
void Grey(const RGBA_Base<unsigned char>* source, D* destination, int count, float offset)
{
    for (int i = 0; i < count; ++i) {
        const float sum = float(source[i].red) + float(source[i].green) + float(source[i].blue);
        // Alpha scales the mean as if the colour lay over black: (100, 100, 100) with alpha 128
        // gives 50.2, stored as 50.
        destination[i] = ClampMean<D>(float(source[i].alpha) / 255.0f * sum / 3.0f - offset);
    }
}

template <typename T>
void Copy(const T* source, T* destination, int count)
{
    // The test also keeps a negative count from turning into a huge size_t.
    if (count > 0)
        std::memmove(destination, source, size_t(count) * sizeof(T));
}

}  // namespace

void ConvertSamples(const unsigned char* s, unsigned short* d, int n) { Offset(s, d, n, 0); }
void ConvertSamples(const signed char* s, unsigned short* d, int n) { Offset(s, d, n, 128); }
void ConvertSamples(const unsigned short* s, unsigned short* d, int n) { Copy(s, d, n); }
// Moves the signed range onto the unsigned one: -32768 becomes 0 and 32767 becomes 65535.
void ConvertSamples(const short* s, unsigned short* d, int n) { Offset(s, d, n, 32768); }
void ConvertSamples(const RGB_Base<unsigned char>* s, unsigned short* d, int n) { Grey(s, d, n, 0.0f); }
void ConvertSamples(const RGBA_Base<unsigned char>* s, unsigned short* d, int n) { Grey(s, d, n, 0.0f); }
void ConvertSamples(const unsigned char* s, short* d, int n) { Offset(s, d, n, 0); }
void ConvertSamples(const signed char* s, short* d, int n) { Offset(s, d, n, 0); }
void ConvertSamples(const unsigned short* s, short* d, int n) { Offset(s, d, n, -32768); }
void ConvertSamples(const short* s, short* d, int n) { Copy(s, d, n); }
void ConvertSamples(const RGB_Base<unsigned char>* s, short* d, int n) { Grey(s, d, n, 0.0f); }
void ConvertSamples(const RGBA_Base<unsigned char>* s, short* d, int n) { Grey(s, d, n, 0.0f); }

}  // namespace Tessarin::Tools
