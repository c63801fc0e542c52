/*
 * Keeps a file's content in one growing heap block and compresses or restores it, whole or block
 * by block. The inherited GetSize() is the capacity, m_end the length of the content and
 * m_position the cursor, so room past m_end is spare. Writes, seeks and SetLength make room
 * through Reserve, which keeps the bytes already there. The compressing methods and InflateWith
 * read from byte 0 to m_end wherever the cursor stands, while UncompressByBlock reads from the
 * cursor on.
 */
#include "Tools/MemoryFile.h"

#include "Tools/MD5.h"
#include "Tools/NullProgressManager.h"
#include "BlockCompression.h"
#include "ZlibCodec.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace Tessarin::Tools {

MemoryFile::MemoryFile() = default;

MemoryFile::MemoryFile(const MemoryFile& other) : IMemoryFile(other), MemoryBuffer()
{
    *this = other;
}

MemoryFile& MemoryFile::operator=(const MemoryFile& other)
{
    if (this == &other)
        return *this;
    IFile::operator=(other);
    // The buffer's assignment keeps a block that is already large enough, so an empty source would
    // otherwise leave the old one in place.
    if (other.GetSize() == 0)
        FreeMemory();
    MemoryBuffer::operator=(other);
    // Less capacity than the source means the copy failed and the block is gone; cursor and end
    // must not point into it.
    if (GetSize() < other.GetSize()) {
        m_position = m_end = 0;
        m_atEnd = false;
        return *this;
    }
    m_position = other.m_position;
    m_end = other.m_end;
    m_atEnd = other.m_atEnd;
    return *this;
}

MemoryFile::~MemoryFile()
{
    Close();
}

bool MemoryFile::Open(const FilePath& name, int32_t mode)
{
    if (!IFile::Open(name, mode))
        return false;
    m_position = m_end = 0;
    m_atEnd = false;
    return true;
}

bool MemoryFile::Open(const std::string& name, int32_t mode)
{
    return Open(FilePath(name), mode);
}

bool MemoryFile::Close()
{
    FreeMemory();
    m_position = m_end = 0;
    m_atEnd = false;
    return IFile::Close();
}

// Enlarges the capacity and never shrinks it; on failure the block, cursor and end stay as they
// were. In a writable file the new room does not count as content until it is written or SetLength
// takes it in.
bool MemoryFile::Reserve(uint64_t n)
{
    if (GetSize() >= n)
        return true;
    bool hadBuffer = HasBuffer();
    if (!Grow(n))
        return false;
    if (!hadBuffer) {
        m_position = 0;
        m_end = IsWritable() ? 0 : n;
        return true;
    }
    m_position = std::min(m_position, n);
    // A file opened for reading only takes the whole new room as content, for a reader to fill.
    m_end = IsWritable() ? std::min(m_end, n) : n;
    return true;
}

// With no block yet, offset 0 succeeds without allocating, a negative one fails and a positive one
// makes room first. Seeking past the end of a writable file moves the cursor but not m_end.
bool MemoryFile::Seek(int64_t offset, int32_t origin)
{
    if (!HasBuffer()) {
        if (offset < 0)
            return false;
        if (offset == 0)
            return true;
        if (!Reserve(static_cast<uint64_t>(offset)))
            return false;
    }
    m_atEnd = false;
    uint64_t target = 0;
    if (!FindSeekTarget(offset, origin, m_end, m_position, target))
        return false;
    if (!Reserve(target))
        return false;
    m_position = target;
    return true;
}

int64_t MemoryFile::Tell()
{
    return HasBuffer() ? static_cast<int64_t>(m_position) : 0;
}

// With a block, true only after a read has failed, not on merely reaching the last byte.
bool MemoryFile::IsEOF()
{
    return !HasBuffer() || m_atEnd;
}

uint64_t MemoryFile::GetLength()
{
    return m_end;
}

bool MemoryFile::SetLength(uint64_t length)
{
    if (!Reserve(length))
        return false;
    // Set after Reserve, which may move m_end itself.
    m_end = length;
    return true;
}

uint64_t MemoryFile::GetCapacity() const
{
    return GetSize();
}

bool MemoryFile::ReadRaw(void* buffer, uint64_t n)
{
    // All or nothing: with 10 bytes left, a read of 12 copies none and leaves the cursor where it
    // was. The test subtracts instead of adding, so a huge n cannot wrap around.
    if (!HasBuffer() || m_position >= m_end || m_end - m_position < n) {
        m_atEnd = true;
        return false;
    }
    if (n > 0)
        std::memcpy(buffer, GetData() + m_position, n);
    m_position += n;
    return true;
}

bool MemoryFile::WriteRaw(const void* data, uint64_t n)
{
    // A quarter of the range as the limit keeps both the sum and its doubling below from
    // overflowing.
    if (n > UINT64_MAX / 4 - m_position)
        return false;
    uint64_t newEnd = m_position + n;
    // Taken before SetLength moves m_end, since the gap is measured from here: with the end at 10
    // and the cursor at 15, bytes 10 to 14 are cleared.
    uint64_t oldEnd = m_end;
    if (newEnd > GetSize()) {
        // Doubling saves a run of small appends from a copy each: 10 bytes written at 100 into a
        // block of 100 ask for 220.
        if (!Reserve(std::max(2 * newEnd, 2 * GetSize())) || !SetLength(std::max(newEnd, oldEnd)))
            return false;
    }
    // Bytes skipped by a seek past the end become content: zeros, not whatever the buffer held.
    if (m_position > oldEnd)
        std::memset(GetData() + oldEnd, 0, m_position - oldEnd);
    if (n > 0)
        std::memcpy(GetData() + m_position, data, n);
    m_position += n;
    m_end = std::max(m_end, m_position);
    m_atEnd = false;
    return true;
}

bool MemoryFile::WriteInto(IFile& target)
{
    return target.WriteUCharArray(GetData(), m_end, "block Data");
}

bool MemoryFile::ReadFrom(IFile& source, uint64_t n)
{
    // The count comes from outside: it must fit in what the source still holds before room is made for it.
    if (n > source.GetBytesLeft())
        return false;
    if (!SetLength(n))
        return false;
    return source.ReadUCharArray(GetData(), n);
}

bool MemoryFile::ComputeMD5(MD5& digest)
{
    MD5 local;
    bool ok = local.Compute(GetData(), m_end);
    digest = local;
    return ok;
}

bool MemoryFile::ComputeChecksum(uint32_t& crc)
{
    uLong value = crc32_z(0L, Z_NULL, 0);
    if (m_end > 0)
        value = crc32_z(value, GetData(), m_end);
    crc = static_cast<uint32_t>(value);
    return true;
}

bool MemoryFile::CompressWith(IMemoryFile& out, int windowBits, const char* name)
{
    out.Close();
    if (!out.OpenForReadWrite(name))
        return false;
    MemoryBuffer compressed;
    uint64_t length = 0;
    if (!ZlibCodec::Deflate(GetData(), m_end, windowBits, compressed, length))
        return false;
    return out.WriteUCharArray(compressed.GetData(), length, "Compressed Data") && out.SetLength(length) &&
           out.Rewind();
}

bool MemoryFile::Compress(IMemoryFile& out)
{
    return CompressWith(out, ZlibCodec::kZlibWindow, "MemoryFile::Compress");
}

bool MemoryFile::Deflate(IMemoryFile& out)
{
    return CompressWith(out, ZlibCodec::kRawWindow, "MemoryFile::Deflate");
}

bool MemoryFile::InflateWith(IMemoryFile& out, int32_t sizeHint, uint64_t maximum, bool zlibFirst)
{
    out.Close();
    if (!out.OpenForReadWrite("MemoryFile::Uncompress"))
        return false;
    // A negative hint leaves the size to a first estimate: 300 compressed bytes start with room
    // for 600, an empty file with room for 1.
    uint64_t room = sizeHint >= 0 ? static_cast<uint64_t>(sizeHint) : std::max<uint64_t>(2 * m_end, 1);
    MemoryBuffer inflated;
    uint64_t length = 0;
    bool ok = zlibFirst ? ZlibCodec::Uncompress(GetData(), m_end, room, maximum, inflated, length)
                        : ZlibCodec::Inflate(GetData(), m_end, ZlibCodec::kRawWindow, room, maximum, inflated, length);
    if (!ok)
        return false;
    // A memory file takes the inflated block itself instead of a copy of it.
    if (auto* memory = dynamic_cast<MemoryFile*>(&out); memory != nullptr && memory != this) {
        // The swap exchanges only block and capacity, so end, cursor and flag are set by hand.
        memory->MemoryBuffer::Swap(inflated);
        memory->m_end = length;
        memory->m_position = 0;
        memory->m_atEnd = false;
        return true;
    }
    if (out.WriteUCharArray(inflated.GetData(), length, "Uncompressed Data") && out.SetLength(length) &&
        out.Rewind())
        return true;
    out.SetLength(0);
    return false;
}

bool MemoryFile::Uncompress(IMemoryFile& out, int32_t sizeHint, uint64_t maximum)
{
    return InflateWith(out, sizeHint, maximum, true);
}

bool MemoryFile::Inflate(IMemoryFile& out, int32_t sizeHint, uint64_t maximum)
{
    return InflateWith(out, sizeHint, maximum, false);
}

bool MemoryFile::CompressByBlock(IMemoryFile& out, ProgressManager* progress, uint64_t blockSize)
{
    ProgressManager& report = progress != nullptr ? *progress : NullProgressManager::GetInstance();
    uint64_t total = m_end;
    uint64_t count = BlockCompression::CountBlocks(total, blockSize);
    if (blockSize == 0 || !out.OpenForReadWrite("MemoryFile::CompressByBlock") ||
        !out.Reserve(BlockCompression::WorstCaseSize(total, blockSize)) ||
        !BlockCompression::WriteHeader(out, total, count))
        return false;
    report.Reset(static_cast<int32_t>(count));
    MemoryBuffer compressed;
    bool ok = true;
    for (uint64_t i = 0; ok && i < count; ++i) {
        ok = report.Increment();
        uint64_t offset = i * blockSize;
        // Only the last block may be shorter: 2500 bytes in blocks of 1000 give 1000, 1000 and
        // 500.
        uint64_t length = std::min(blockSize, total - offset);
        uint64_t compressedLength = 0;
        ok = ok && BlockCompression::CompressBlock(GetData() + offset, length, compressed, compressedLength) &&
             BlockCompression::WriteBlock(out, length, compressed, compressedLength);
    }
    // With ok on the right, the output is trimmed to what was written after a failed block too.
    ok = out.SetLength(static_cast<uint64_t>(out.Tell())) && ok;
    report.Increment();
    return ok;
}

bool MemoryFile::UncompressByBlock(IMemoryFile& out, int32_t, ProgressManager* progress)
{
    ProgressManager& report = progress != nullptr ? *progress : NullProgressManager::GetInstance();
    int64_t position = Tell();
    uint64_t total = 0, count = 0;
    if (!BlockCompression::ReadHeader(*this, total, count) || !out.OpenForReadWrite("MemoryFile::UncompressByBlock") ||
        !out.Reserve(total))
        return false;
    report.Reset(static_cast<int32_t>(count));
    MemoryBuffer compressed, block;
    uint64_t restored = 0;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t length = 0, compressedLength = 0;
        // restored never exceeds total, so the subtraction cannot wrap: with 2000 of 2500 bytes
        // restored, a block claiming 600 is refused before it is unpacked.
        if (!report.Increment() || !BlockCompression::ReadBlock(*this, length, compressed, compressedLength) ||
            length > total - restored || !BlockCompression::UncompressBlock(compressed, compressedLength, length, block))
            return false;
        if (!out.WriteBytes(block.GetData(), length))
            return false;
        restored += length;
    }
    // Reading the header and blocks moved this file's own cursor.
    SeekTo(position);
    report.Increment();
    return restored == total;
}

}  // namespace Tessarin::Tools
