#pragma once

#include <cstdint>

namespace Tessarin::Tools {

// The calling thread's ID as the kernel numbers it (gettid); every lock trace and per-thread table uses it.
uint32_t GetCurrentThreadID();

}  // namespace Tessarin::Tools
