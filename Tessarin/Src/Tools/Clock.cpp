/*
 * Gives a millisecond clock counted from process start, which a HeldClock can freeze and move by
 * hand, and the local date and time as fixed-width digits or as numbers. Atomics carry the hold:
 * while the flag is set, readings come from the held value, otherwise from the steady clock plus
 * an offset. The constructor stores the reading before it raises the flag, and the destructor
 * corrects the offset before it lowers it, so no reader meets a half-made change.
 */
#include "Tools/Clock.h"

#include "Tools/HeldClock.h"
#include "Tools/StringUtilities.h"
#include "Tools/Templates.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace Tessarin::Tools {

namespace {

const std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();
// The held clock's state: whether it is held, its reading, and what a hold added to the running clock so far.
std::atomic<bool> g_clockHeld{false};
std::atomic<int64_t> g_heldReading{0};
std::atomic<int64_t> g_clockOffset{0};

int64_t RunningClockMilliseconds()
{
    auto elapsed = std::chrono::steady_clock::now() - g_processStart;
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() + g_clockOffset.load();
}

std::tm LocalNow()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// Digits that do not parse count as 0 and are then clamped, so a month of "00" or "xx" becomes 1.
uint16_t Number(const std::string& text, size_t first, size_t count, int low, int high)
{
    return static_cast<uint16_t>(Clamp(std::atoi(text.substr(first, count).c_str()), low, high));
}

}  // namespace

void SleepMilliseconds(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The 64-bit count is cut to 32 bits, so the reading reaches the end of the positive range after
// 2^31 ms, about 24.8 days.
int32_t GetClockMilliseconds()
{
    if (g_clockHeld.load())
        return static_cast<int32_t>(g_heldReading.load());
    return static_cast<int32_t>(RunningClockMilliseconds());
}

HeldClock::HeldClock()
{
    g_heldReading = RunningClockMilliseconds();
    g_clockHeld = true;
}

HeldClock::~HeldClock()
{
    // The running clock takes up the held reading and goes on from there.
    const int64_t running = RunningClockMilliseconds();
    const int64_t held = g_heldReading.load();
    // Held at 5000 with the running clock at 3000, the offset grows by 2000. A held reading that
    // lags leaves the offset alone, and the clock jumps forward to the running time.
    if (held > running)
        g_clockOffset += held - running;
    g_clockHeld = false;
}

void HeldClock::Advance(uint32_t milliseconds)
{
    g_heldReading += milliseconds;
}

int32_t HeldClock::Now() const
{
    return static_cast<int32_t>(g_heldReading.load());
}

std::string GetDateText()
{
    std::tm local = LocalNow();
    return FormatToString("%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string GetTimeText()
{
    std::tm local = LocalNow();
    return FormatToString("%02d%02d%02d", local.tm_hour, local.tm_min, local.tm_sec);
}

// Text of any other length than 8 gives three zeros, which a parsed date cannot have, as month and
// day start at 1.
void ParseDateNumbers(const std::string& text, uint16_t& year, uint16_t& month, uint16_t& day)
{
    year = month = day = 0;
    if (text.size() != 8)
        return;
    year = static_cast<uint16_t>(std::atoi(text.substr(0, 4).c_str()));
    month = Number(text, 4, 2, 1, 12);
    day = Number(text, 6, 2, 1, 31);
}

void ParseTimeNumbers(const std::string& text, uint16_t& hours, uint16_t& minutes, uint16_t& seconds)
{
    hours = minutes = seconds = 0;
    if (text.size() != 6)
        return;
    hours = Number(text, 0, 2, 0, 23);
    minutes = Number(text, 2, 2, 0, 59);
    seconds = Number(text, 4, 2, 0, 59);
}

void GetDateNumbers(uint16_t& year, uint16_t& month, uint16_t& day)
{
    ParseDateNumbers(GetDateText(), year, month, day);
}

void GetTimeNumbers(uint16_t& hours, uint16_t& minutes, uint16_t& seconds)
{
    ParseTimeNumbers(GetTimeText(), hours, minutes, seconds);
}

}  // namespace Tessarin::Tools
