#include "Tools/MemoryFileLarge.h"

#include "Tools/CompressPartition.h"
#include "Tools/LowMemoryNotice.h"
#include "Tools/MD5.h"
#include "Tools/ThreadIdentity.h"
#include "Tools/UncompressPartition.h"
#include "BlockCompression.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace Tessarin::Tools {

namespace {

// Blocks of closed large memory files, kept for the next one: a block of fresh memory costs the kernel a zeroing
// and a fault per page at its first touch, which for a part of a few hundred megabytes read or written again and
// again is as slow as the disk. A kept block's pages are handed back lazily (MADV_FREE): the kernel takes them
// when memory runs short, and until then a reused block is written without a single fault.
class MemoryFileLargeSpares {
public:
    static constexpr uint64_t kMostBytes = uint64_t(512) << 20;

    static MemoryFileLargeSpares& Get()
    {
        // Never destroyed: memory files of static objects may close after the end of main.
        static MemoryFileLargeSpares* spares = new MemoryFileLargeSpares();
        return *spares;
    }

    HugePageBlock Take(uint64_t size)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = m_blocks.size(); i-- > 0;) {
            if (m_blocks[i].first != size)
                continue;
            HugePageBlock block = std::move(m_blocks[i].second);
            m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(i));
            m_bytes -= size;
            return block;
        }
        return nullptr;
    }

    // Keeps the block when it is of whole huge pages and room is left; otherwise it is freed.
    void Keep(HugePageBlock block, uint64_t size)
    {
        if (!block || size < kHugePageBytes || size % kHugePageBytes != 0)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bytes + size > kMostBytes)
            return;
        try {
            m_blocks.reserve(m_blocks.size() + 1);
        } catch (...) {
            return;
        }
        madvise(block.get(), size, MADV_FREE);
        m_blocks.emplace_back(size, std::move(block));
        m_bytes += size;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<uint64_t, HugePageBlock>> m_blocks;
    uint64_t m_bytes = 0;
};

}  // namespace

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
    KeepBlocksFrom(0);
}

void MemoryFileLarge::KeepBlocksFrom(size_t first)
{
    for (size_t i = first; i < m_blocks.size(); ++i)
        MemoryFileLargeSpares::Get().Keep(std::move(m_blocks[i]), m_blockSize);
    m_blocks.resize(std::min(first, m_blocks.size()));
}

bool MemoryFileLarge::Reserve(uint64_t n)
{
    uint64_t needed = BlockCompression::CountBlocks(n, m_blockSize);
    while (m_blocks.size() < needed) {
        HugePageBlock block = MemoryFileLargeSpares::Get().Take(m_blockSize);
        if (!block)
            block = AllocateHugePageBlock(m_blockSize);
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
    KeepBlocksFrom(BlockCompression::CountBlocks(length, m_blockSize));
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
