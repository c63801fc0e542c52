#include "Tools/PerformanceTimer.h"

#include <time.h>

namespace Tessarin::Tools {

namespace {

constexpr uint64_t kNanosecondsPerSecond = 1000000000ULL;

uint64_t Counter()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * kNanosecondsPerSecond + static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace

PerformanceTimer::PerformanceTimer() : m_frequency(kNanosecondsPerSecond) {}

void PerformanceTimer::Start()
{
    m_start = Counter();
}

void PerformanceTimer::Stop()
{
    m_stop = Counter();
}

double PerformanceTimer::GetElapsedSeconds() const
{
    return static_cast<double>(m_stop - m_start) / static_cast<double>(m_frequency);
}

double PerformanceTimer::GetElapsedMilliseconds() const
{
    return GetElapsedSeconds() * 1000.0;
}

}  // namespace Tessarin::Tools
