#pragma once

#include <cstdint>
#include <string>

namespace LumivaneTest {

// An 8-bit baseline JPEG of the samples (components interleaved, 1 to 4 of them); three components are
// written as YCbCr, other counts as they stand.
std::string EncodeJpeg8(int width, int height, int components, const std::string& samples);

// A raw J2K codestream of one component of the given precision, lossless.
std::string EncodeJ2k(int width, int height, int precision, bool isSigned, const int32_t* values);

}  // namespace LumivaneTest
