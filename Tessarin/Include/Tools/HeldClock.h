#pragma once

#include <cstdint>

namespace Tessarin::Tools {

// The seam of the process clock for tests whose outcome hangs on elapsed time (ages, quiet times, estimates):
// while a HeldClock lives, GetClockMilliseconds gives every thread the same reading, which only Advance moves, so
// a busy machine cannot change what the test sees. Once it goes the clock runs on from the held reading, never
// back. One at a time; the timers of the platform layer keep their own clock and go on ticking.
class HeldClock {
public:
    HeldClock();
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;
    ~HeldClock();

    void Advance(uint32_t milliseconds);
    int32_t Now() const;
};

}  // namespace Tessarin::Tools
