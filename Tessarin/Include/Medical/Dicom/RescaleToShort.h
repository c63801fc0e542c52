#pragma once

#include "Tools/Array1D.h"

#include <cstdint>

namespace Tessarin::Medical {

// target[i] = source[i] x slope + intercept in float, rounded to the nearest integer (halves upward) and limited
// to -32768..32767, for i below count. The source holds at least count samples of the stored type and does not
// overlap the target.
void RescaleToShort(int16_t* target, int32_t count, const Tools::Array1D<int16_t>& source, float slope,
                    float intercept);
void RescaleToShort(int16_t* target, int32_t count, const Tools::Array1D<uint16_t>& source, float slope,
                    float intercept);
void RescaleToShort(int16_t* target, int32_t count, const Tools::Array1D<int8_t>& source, float slope,
                    float intercept);
void RescaleToShort(int16_t* target, int32_t count, const Tools::Array1D<uint8_t>& source, float slope,
                    float intercept);

// The same for 16-bit stored samples that already lie in the target: each, read as signed or unsigned as it was
// stored, is replaced by its rescaled value.
void RescaleToShortInPlace(int16_t* samples, int32_t count, bool storedSigned, float slope, float intercept);

}  // namespace Tessarin::Medical
