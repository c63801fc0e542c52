#pragma once

#include "Tools/IFile.h"
#include "Tools/MemoryBuffer.h"

#include <cstdint>

namespace Tessarin::Tools::BlockCompression {

// The 24-byte header of the block-compressed stored form: marker, version, total size, block count.
bool WriteHeader(IFile& out, uint64_t total, uint64_t count);
// Reads it from the start of in, in the writer's byte order. A newer version, or a total or count that the
// bytes left could not hold, fails.
bool ReadHeader(IFile& in, uint64_t& total, uint64_t& count);

uint64_t CountBlocks(uint64_t total, uint64_t blockSize);
// The room that the stored form of total bytes in blocks of blockSize can need at most.
uint64_t WorstCaseSize(uint64_t total, uint64_t blockSize);

// One block: its uncompressed size, its compressed size and the zlib stream.
bool CompressBlock(const uint8_t* data, uint64_t length, MemoryBuffer& scratch, uint64_t& compressedLength);
bool WriteBlock(IFile& out, uint64_t length, const MemoryBuffer& compressed, uint64_t compressedLength);
// Reads the next block record; the compressed size is held against the bytes left.
bool ReadBlock(IFile& in, uint64_t& length, MemoryBuffer& compressed, uint64_t& compressedLength);
// Inflates a block (a zlib stream, or raw deflate) that must give exactly length bytes.
bool UncompressBlock(const MemoryBuffer& compressed, uint64_t compressedLength, uint64_t length, MemoryBuffer& out);

}  // namespace Tessarin::Tools::BlockCompression
