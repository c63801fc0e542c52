#pragma once

#include <cstdint>

namespace Tessarin::GL {

// The minimum, maximum, mean, population variance and standard deviation of count bytes, in float; false with
// every output 0 when there are none.
bool ComputeByteStatistics(const unsigned char* bytes, int32_t count, float& minimum, float& maximum, float& mean,
                           float& variance, float& deviation);

}  // namespace Tessarin::GL
