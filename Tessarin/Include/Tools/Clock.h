#pragma once

#include <cstdint>
#include <string>

namespace Tessarin::Tools {

void SleepMilliseconds(uint32_t milliseconds);
// Wall-clock milliseconds since the process started, from the monotonic clock. Differences of two readings are
// meant to be taken as unsigned 32-bit values.
int32_t GetClockMilliseconds();

// Local date "YYYYMMDD" and time "HHMMSS".
std::string GetDateText();
std::string GetTimeText();
void GetDateNumbers(uint16_t& year, uint16_t& month, uint16_t& day);
void GetTimeNumbers(uint16_t& hours, uint16_t& minutes, uint16_t& seconds);

// The same, from given texts (the two above read the clock first).
void ParseDateNumbers(const std::string& text, uint16_t& year, uint16_t& month, uint16_t& day);
void ParseTimeNumbers(const std::string& text, uint16_t& hours, uint16_t& minutes, uint16_t& seconds);

}  // namespace Tessarin::Tools
