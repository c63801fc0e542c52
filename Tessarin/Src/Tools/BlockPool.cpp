#include "Tools/BlockPool.h"

#include "Tools/HugePages.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdlib>

namespace Tessarin::Tools {

BlockPool& BlockPool::Instance()
{
    // Never destroyed: an octree in an object that outlives the statics of this file still gives its block back.
    static BlockPool* const pool = new BlockPool();
    return *pool;
}

void* BlockPool::Take(size_t& bytes)
{
    // A block short of a huge page is plain memory of its own size: rounding it up would make every small
    // octree hold a whole huge page.
    if (bytes < kHugePageBytes)
        return std::malloc(bytes > 0 ? bytes : 1);
    bytes = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    void* data = nullptr;
    size_t kept = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto best = m_blocks.end();
        for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it)
            if (IsReusableFor(it->bytes, bytes) && (best == m_blocks.end() || it->bytes < best->bytes))
                best = it;
        if (best != m_blocks.end()) {
            data = best->data;
            kept = best->bytes;
            m_kept -= kept;
            m_blocks.erase(best);
        }
    }
    if (data != nullptr) {
        // The taker uses the pages it asked for only, and may keep the block as long as its result lives (an
        // octree's items and nodes live as long as the mesh): the pages past them, touched by the block's last
        // user, go back to the kernel and come back fresh should the block later serve a larger request.
        if (kept > bytes)
            madvise(static_cast<char*>(data) + bytes, kept - bytes, MADV_DONTNEED);
        bytes = kept;
        return data;
    }
    data = std::aligned_alloc(kHugePageBytes, bytes);
    AdviseHugePages(data, bytes);
    return data;
}

void BlockPool::Give(void* data, size_t bytes)
{
    if (bytes >= kHugePageBytes) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_kept + bytes <= kLimit) {
            try {
                m_blocks.push_back({data, bytes});
                m_kept += bytes;
                return;
            } catch (const std::bad_alloc&) {
            }
        }
    }
    std::free(data);
}

void BlockPool::Release()
{
    std::vector<Block> blocks;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        blocks.swap(m_blocks);
        m_kept = 0;
    }
    for (const Block& block : blocks)
        std::free(block.data);
}

void BlockPool::ReleaseToSystem()
{
    Release();
    malloc_trim(0);
}

size_t BlockPool::GetKeptBytes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_kept;
}

}  // namespace Tessarin::Tools
