#include "Tools/ImagePixelLimit.h"

#include <atomic>
#include <limits>

namespace Tessarin::Tools {

namespace {

std::atomic<int64_t> g_pixelLimit{std::numeric_limits<int32_t>::max()};
// The calling thread's own lower limit; the largest value while none is set.
thread_local int64_t t_threadPixelLimit = std::numeric_limits<int64_t>::max();

}  // namespace

int64_t GetImagePixelLimit()
{
    return g_pixelLimit.load();
}

ThreadImagePixelLimit::ThreadImagePixelLimit(int64_t pixels) : m_previous(t_threadPixelLimit)
{
    const int64_t lowered = pixels < 1 ? 1 : pixels;
    t_threadPixelLimit = lowered < m_previous ? lowered : m_previous;
}

ThreadImagePixelLimit::~ThreadImagePixelLimit()
{
    t_threadPixelLimit = m_previous;
}

int64_t SetImagePixelLimit(int64_t pixels)
{
    return g_pixelLimit.exchange(pixels < 1 ? 1 : pixels);
}

bool FitsImagePixelLimit(int64_t width, int64_t height, int64_t depth)
{
    if (width < 0 || height < 0 || depth < 0)
        return false;
    const int64_t shared = GetImagePixelLimit();
    const int64_t limit = t_threadPixelLimit < shared ? t_threadPixelLimit : shared;
    // Each factor is checked against what is left, so the product never overflows.
    if (width == 0 || height == 0 || depth == 0)
        return true;
    if (width > limit || height > limit / width)
        return false;
    return depth <= limit / (width * height);
}

}  // namespace Tessarin::Tools
