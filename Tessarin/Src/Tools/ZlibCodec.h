#pragma once

#include "Tools/MemoryBuffer.h"

#include <cstdint>

namespace Tessarin::Tools::ZlibCodec {

constexpr int kZlibWindow = 15;
constexpr int kRawWindow = -15;

// Deflates n bytes at zlib's default level into out (grown to the compressed bound); zlib format with
// kZlibWindow, raw deflate with kRawWindow. Inputs of any 64-bit size.
bool Deflate(const uint8_t* data, uint64_t n, int windowBits, MemoryBuffer& out, uint64_t& outLength);

// Inflates until the end of the compressed stream. Starts with initialRoom bytes and doubles; a stream that
// is cut short, damaged, or would give more than maximum bytes fails.
bool Inflate(const uint8_t* data, uint64_t n, int windowBits, uint64_t initialRoom, uint64_t maximum,
             MemoryBuffer& out, uint64_t& outLength);

// A zlib stream when the data begins with a valid zlib header and inflates as one, else raw deflate.
bool Uncompress(const uint8_t* data, uint64_t n, uint64_t initialRoom, uint64_t maximum, MemoryBuffer& out,
                uint64_t& outLength);

// A zlib header as RFC 1950 defines it: deflate method, window of at most 32 KiB, check bits, no dictionary.
bool HasZlibHeader(const uint8_t* data, uint64_t n);

}  // namespace Tessarin::Tools::ZlibCodec
