/*
 * Passes the bytes and the result references straight to Math::ComputeStatistics and returns its
 * answer, adding no checks.
 */
#include "GL/ByteStatistics.h"

#include "Tools/Statistics.h"

namespace Tessarin::GL {

bool ComputeByteStatistics(const unsigned char* bytes, int32_t count, float& minimum, float& maximum, float& mean,
                           float& variance, float& deviation)
{
    return Math::ComputeStatistics(bytes, count, minimum, maximum, mean, variance, deviation);
}

}  // namespace Tessarin::GL
