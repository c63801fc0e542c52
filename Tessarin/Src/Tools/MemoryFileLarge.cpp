#include "Tools/MemoryFileLarge.h"

#include "Tools/CompressPartition.h"
#include "Tools/LowMemoryNotice.h"
#include "Tools/MD5.h"
#include "Tools/ThreadIdentity.h"
#include "Tools/UncompressPartition.h"
#include "BlockCompression.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace Tessarin::Tools {

MemoryFileLarge::MemoryFileLarge(uint64_t blockSize) : m_blockSize(blockSize > 0 ? blockSize : kDefaultBlockSize) {}

MemoryFileLarge::~MemoryFileLarge()
{
    Close();
}

bool MemoryFileLarge::Open(const FilePath& name, int32_t mode)
{
    if (!IFile::Open(name, mode))
        return false;
    m_position = 0;
    m_length = 0;
    m_atEnd = false;
    return true;
}

bool MemoryFileLarge::Close()
{
    FreeBlocks();
    m_position = 0;
    m_length = 0;
    m_atEnd = false;
    return IFile::Close();
}

void MemoryFileLarge::FreeBlocks()
{
    m_blocks.clear();
}

bool MemoryFileLarge::Reserve(uint64_t n)
{
    uint64_t needed = BlockCompression::CountBlocks(n, m_blockSize);
    while (m_blocks.size() < needed) {
        std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[m_blockSize]);
        if (!block) {
            ShowLowMemoryNotice();
            return false;
        }
        try {
            m_blocks.push_back(std::move(block));
        } catch (...) {
            ShowLowMemoryNotice();
            return false;
        }
    }
    return true;
}

bool MemoryFileLarge::Seek(int64_t offset, int32_t origin)
{
    m_atEnd = false;
    uint64_t target = 0;
    if (!FindSeekTarget(offset, origin, m_length, static_cast<uint64_t>(m_position), target))
        return false;
    if (!Reserve(target))
        return false;
    m_position = static_cast<int64_t>(target);
    return true;
}

bool MemoryFileLarge::SetLength(uint64_t length)
{
    if (!Reserve(length))
        return false;
    m_length = length;
    m_blocks.resize(BlockCompression::CountBlocks(length, m_blockSize));
    return true;
}

template <typename Visit>
void MemoryFileLarge::VisitSpans(uint64_t position, uint64_t n, Visit visit) const
{
    while (n > 0) {
        uint64_t inBlock = position % m_blockSize;
        uint64_t count = std::min(n, m_blockSize - inBlock);
        visit(m_blocks[position / m_blockSize].get() + inBlock, count);
        position += count;
        n -= count;
    }
}

bool MemoryFileLarge::ReadRaw(void* buffer, uint64_t n)
{
    uint64_t position = static_cast<uint64_t>(m_position);
    if (position >= m_length || m_length - position < n) {
        m_atEnd = true;
        return false;
    }
    if (position + n > GetCapacity())
        return false;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    VisitSpans(position, n, [&](const uint8_t* bytes, uint64_t count) {
        std::memcpy(out, bytes, count);
        out += count;
    });
    m_position += static_cast<int64_t>(n);
    return true;
}

bool MemoryFileLarge::WriteRaw(const void* data, uint64_t n)
{
    uint64_t position = static_cast<uint64_t>(m_position);
    if (n > UINT64_MAX / 2 - position || !Reserve(position + n))
        return false;
    // Bytes skipped by a seek past the end become content: zeros, not whatever the blocks held.
    if (position > m_length)
        VisitSpans(m_length, position - m_length, [](uint8_t* bytes, uint64_t count) { std::memset(bytes, 0, count); });
    const uint8_t* in = static_cast<const uint8_t*>(data);
    VisitSpans(position, n, [&](uint8_t* bytes, uint64_t count) {
        std::memcpy(bytes, in, count);
        in += count;
    });
    m_position += static_cast<int64_t>(n);
    m_length = std::max(m_length, static_cast<uint64_t>(m_position));
    m_atEnd = false;
    return true;
}

bool MemoryFileLarge::WriteInto(IFile& target)
{
    bool ok = true;
    VisitSpans(0, m_length, [&](const uint8_t* bytes, uint64_t count) {
        ok = ok && target.WriteUCharArray(bytes, count, "MemoryFileLarge::WriteInto::Chunk");
    });
    return ok;
}

bool MemoryFileLarge::ReadFrom(IFile& source, uint64_t n)
{
    // The count comes from outside: it must fit in what the source still holds before room is made for it.
    if (n > source.GetBytesLeft())
        return false;
    FreeBlocks();
    if (!SetLength(n))
        return false;
    bool ok = true;
    VisitSpans(0, n, [&](uint8_t* bytes, uint64_t count) { ok = ok && source.ReadUCharArray(bytes, count); });
    return ok;
}

bool MemoryFileLarge::ComputeMD5(MD5& digest)
{
    MD5 local;
    bool ok = true;
    VisitSpans(0, m_length, [&](const uint8_t* bytes, uint64_t count) { ok = ok && local.Update(bytes, count); });
    ok = ok && local.Finalize();
    digest = local;
    return ok;
}

bool MemoryFileLarge::CompressByBlock(IMemoryFile& out, ProgressManager* progress, uint64_t)
{
    uint64_t count = BlockCompression::CountBlocks(m_length, m_blockSize);
    if (!out.OpenForReadWrite("MemoryFile::CompressByBlock") ||
        !out.Reserve(BlockCompression::WorstCaseSize(m_length, m_blockSize)))
        return false;
    bool ok = BlockCompression::WriteHeader(out, m_length, count);
    if (ok) {
        SafeThreadDestroy<CompressPartition> partition;
        partition.blocks = &m_blocks;
        partition.output = &out;
        partition.total = m_length;
        partition.blockSize = m_blockSize;
        // A progress manager of the main thread may hand its reports to that thread, which waits here for the
        // workers: it gets none. The process's first thread is the application's main thread.
        bool onMainThread = GetCurrentThreadID() == static_cast<uint32_t>(getpid());
        partition.progress = onMainThread ? nullptr : progress;
        ok = partition.Run(count);
    }
    // Only now that every worker has finished is the output trimmed to what was written.
    return out.SetLength(static_cast<uint64_t>(out.Tell())) && ok;
}

bool MemoryFileLarge::UncompressByBlock(IMemoryFile& out, int32_t, ProgressManager* progress)
{
    int64_t position = Tell();
    uint64_t total = 0, count = 0;
    if (!BlockCompression::ReadHeader(*this, total, count) || !out.OpenForReadWrite("MemoryFile::UncompressByBlock") ||
        !out.Reserve(total))
        return false;
    SafeThreadDestroy<UncompressPartition> partition;
    partition.source = this;
    partition.output = &out;
    partition.total = total;
    partition.progress = progress;
    if (!partition.Run(count) || partition.GetRestored() != total)
        return false;
    return SeekTo(position);
}

}  // namespace Tessarin::Tools
