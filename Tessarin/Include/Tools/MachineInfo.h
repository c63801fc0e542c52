#pragma once

#include <cstdint>
#include <string>

namespace Tessarin::Tools {

// The processors this process may run on (its affinity mask), at least 1.
int GetProcessorCount();
// which: 0 the login name of the process, 1 the machine's host name; empty for anything else or on failure.
std::string GetUserOrComputerName(int which);
int GetOperatingSystemBits();
// The smallest power of two that is at least n and at least 2. Above 2^31 there is none in 32 bits: the
// answer stays 2^31 instead of overflowing.
uint32_t NextPowerOfTwo(uint32_t n);

}  // namespace Tessarin::Tools
