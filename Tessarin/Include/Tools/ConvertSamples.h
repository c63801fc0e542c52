#pragma once

#include "Tools/PixelTypes.h"

namespace Tessarin::Tools {

// One run of samples of one kind into another, count samples from the first of each side (nothing for a count of 0
// or less; the caller guarantees both runs). Signedness changes by an offset, never by scaling, and only where the
// values would not fit otherwise: 32768 between the 16-bit kinds, 128 from a signed 8-bit kind to an unsigned
// 16-bit one. Unsigned 8-bit values keep their 0 to 255 in both 16-bit kinds. Colour becomes grey as the mean of
// red, green and blue in float (times alpha / 255 for RGBA), 0 to 255 in both. Every result is clamped to the
// destination's range, and float results are then truncated toward zero.
void ConvertSamples(const unsigned char* source, unsigned short* destination, int count);
void ConvertSamples(const signed char* source, unsigned short* destination, int count);
void ConvertSamples(const unsigned short* source, unsigned short* destination, int count);
void ConvertSamples(const short* source, unsigned short* destination, int count);
void ConvertSamples(const RGB_Base<unsigned char>* source, unsigned short* destination, int count);
void ConvertSamples(const RGBA_Base<unsigned char>* source, unsigned short* destination, int count);
void ConvertSamples(const unsigned char* source, short* destination, int count);
void ConvertSamples(const signed char* source, short* destination, int count);
void ConvertSamples(const unsigned short* source, short* destination, int count);
void ConvertSamples(const short* source, short* destination, int count);
void ConvertSamples(const RGB_Base<unsigned char>* source, short* destination, int count);
void ConvertSamples(const RGBA_Base<unsigned char>* source, short* destination, int count);

}  // namespace Tessarin::Tools
