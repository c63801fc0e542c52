/*
 * Stores data as a header followed by block records, each holding a zlib stream of its own. To
 * write, call WriteHeader, then CompressBlock and WriteBlock for each block; to read, call
 * ReadHeader, then ReadBlock and UncompressBlock for as many blocks as the count says. No state is
 * kept between calls, so the order rests with the caller and the file position.
 */
#include "BlockCompression.h"

#include "Tools/IMemoryFile.h"
#include "ZlibCodec.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>

namespace Tessarin::Tools::BlockCompression {

namespace {

constexpr uint64_t kHeaderSize = 24;
constexpr uint64_t kBlockRecordSize = 16;
// Deflate gives at most about 1032 bytes out per byte in; a larger declared total cannot be genuine.
constexpr uint64_t kLargestExpansion = 1032;

// zlib's default level, which the stored form has always been written at.
constexpr int kLevel = 6;

// The larger of both libraries' bounds, so a buffer of this size holds the output of either one.
uint64_t BlockBound(uint64_t length)
{
    return std::max<uint64_t>(compressBound(static_cast<uLong>(length)),
                              libdeflate_zlib_compress_bound(nullptr, static_cast<size_t>(length)));
}

}  // namespace

bool WriteHeader(IFile& out, uint64_t total, uint64_t count)
{
    return out.WriteEndianMarker("Endian Data") &&
           out.WriteInt(IMemoryFile::kBlockVersion, "MemoryFile::BLOCKVERSION") &&
           out.WriteUInt64(total, "Total Size") && out.WriteUInt64(count, "Number of Compressed Blocks");
}

bool ReadHeader(IFile& in, uint64_t& total, uint64_t& count)
{
    int32_t version = 0;
    if (!in.SeekTo(0) || !in.ReadEndianMarker() || !in.ReadInt(version) || version > IMemoryFile::kBlockVersion)
        return false;
    if (!in.ReadUInt64(total) || !in.ReadUInt64(count))
        return false;
    uint64_t left = in.GetBytesLeft();
    // With 160 bytes left, at most 10 records fit and the total may reach 166151 bytes. The
    // outputs may already be overwritten when this fails.
    return count <= left / kBlockRecordSize && total / kLargestExpansion <= left && (count > 0 || total == 0);
}

uint64_t CountBlocks(uint64_t total, uint64_t blockSize)
{
    if (blockSize == 0)
        return 0;
    // Rounds up without adding to total first, which could overflow: 10 bytes in blocks of 4 give
    // 2 + 1 = 3.
    return total / blockSize + (total % blockSize != 0 ? 1 : 0);
}

uint64_t WorstCaseSize(uint64_t total, uint64_t blockSize)
{
    uint64_t count = CountBlocks(total, blockSize);
    // A total smaller than one block is charged for its own length only; otherwise a short last
    // block is charged as a full one.
    uint64_t perBlock = BlockBound(std::min(blockSize, total)) + kBlockRecordSize;
    return perBlock * count + kHeaderSize + 8;
}

// A whole block in one call: libdeflate writes the same zlib stream format as zlib, which every inflater reads,
// in about half of zlib's time at the same level.
bool CompressBlock(const uint8_t* data, uint64_t length, MemoryBuffer& scratch, uint64_t& compressedLength)
{
    uint64_t bound = BlockBound(length);
    if (!scratch.Allocate(bound))
        return false;
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(kLevel);
    if (compressor == nullptr)
        return false;
    // scratch stays at the size of the bound, so only compressedLength tells how much of it is the
    // stream. A result of 0 means that the output did not fit.
    compressedLength = libdeflate_zlib_compress(compressor, data, static_cast<size_t>(length), scratch.GetData(),
                                                static_cast<size_t>(bound));
    libdeflate_free_compressor(compressor);
    return compressedLength > 0;
}

bool WriteBlock(IFile& out, uint64_t length, const MemoryBuffer& compressed, uint64_t compressedLength)
{
    return out.WriteUInt64(length, "Uncompressed size") && out.WriteUInt64(compressedLength, "Compressed size") &&
           out.WriteUCharArray(compressed.GetData(), compressedLength, "Compressed Data");
}

bool ReadBlock(IFile& in, uint64_t& length, MemoryBuffer& compressed, uint64_t& compressedLength)
{
    if (!in.ReadUInt64(length) || !in.ReadUInt64(compressedLength))
        return false;
    // Both sizes are checked before the allocation, so a damaged record cannot ask for more memory
    // than the file has bytes left. A stream of 100 bytes may claim at most 104231 uncompressed
    // bytes.
    if (compressedLength > in.GetBytesLeft() || length / kLargestExpansion > compressedLength)
        return false;
    return compressed.Allocate(compressedLength) && in.ReadUCharArray(compressed.GetData(), compressedLength);
}

bool UncompressBlock(const MemoryBuffer& compressed, uint64_t compressedLength, uint64_t length, MemoryBuffer& out)
{
    uint64_t produced = 0;
    return ZlibCodec::Uncompress(compressed.GetData(), compressedLength, length, length, out, produced) &&
           produced == length;
}

}  // namespace Tessarin::Tools::BlockCompression
