#pragma once

#include <cstdint>

namespace Tessarin::GL {

// What a texture of an internal format takes per texel on the adapter, in bits (8 for formats not listed).
int GetBitsPerTexel(int internalFormat);
// The width of one component of a pixel data type, in bits: 16 and 32 for the short and int types and their
// packed forms, 8 for every other type.
int GetBitsPerComponent(int pixelType);
// The estimated adapter bytes of texelCount host elements of pixelType stored in internalFormat: the count scaled
// by (bits per texel / 4) / (bits per component / 4). Reckoned in 64 bits and held at the int32 maximum.
int EstimateTextureBytes(int pixelType, int internalFormat, uint32_t texelCount);

}  // namespace Tessarin::GL
