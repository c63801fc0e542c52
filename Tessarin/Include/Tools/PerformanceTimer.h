#pragma once

#include <cstdint>

namespace Tessarin::Tools {

// A stopwatch on the monotonic clock, counting nanoseconds.
class PerformanceTimer {
public:
    PerformanceTimer();

    void Start();
    void Stop();
    // (stop - start) as an unsigned difference, so a timer stopped before it started reports a huge time.
    double GetElapsedSeconds() const;
    double GetElapsedMilliseconds() const;

    uint64_t GetFrequency() const { return m_frequency; }

private:
    uint64_t m_frequency;
    uint64_t m_start = 0;
    uint64_t m_stop = 0;
};

}  // namespace Tessarin::Tools
