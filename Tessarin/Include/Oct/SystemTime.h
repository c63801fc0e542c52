#pragma once

#include <cstdint>

// The acquisition date-time record as OCT files store it: eight 16-bit fields in this order (16 bytes).
struct SystemTime {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t dayOfWeek = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;

    bool operator==(const SystemTime&) const = default;
};
static_assert(sizeof(SystemTime) == 16, "the stored record is 16 bytes");

// The local date-time now, to the millisecond.
SystemTime GetLocalSystemTime();

// Seconds on the monotonic clock, the timestamp of frames the ring completes.
double ElapsedSeconds();
