#pragma once

// The seam of the platform's clock for tests whose outcome hangs on time: timer ticks (those of the library's
// timers included), GetTickCount and message times, the double-click time.

#include "Platform/Types.h"

namespace Platform::Testing {

// While held the clock stands still on every thread and only AdvanceClock moves it, so no timer comes due, however
// busy the machine, until the test says so; released, it runs on from the held reading, never back. Waits bounded
// in real time (RunFor, WaitForThreadIdle, send time-outs) keep the steady clock. One hold at a time.
void HoldClock();
void AdvanceClock(DWORD milliseconds);
void ReleaseClock();

// Holds the clock for its lifetime.
class HeldClock {
public:
    HeldClock() { HoldClock(); }
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;
    ~HeldClock() { ReleaseClock(); }
    void Advance(DWORD milliseconds) { AdvanceClock(milliseconds); }
};

}  // namespace Platform::Testing
