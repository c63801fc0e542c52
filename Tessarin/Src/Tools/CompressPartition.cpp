#include "Tools/CompressPartition.h"

#include "BlockCompression.h"

#include <algorithm>

namespace Tessarin::Tools {

void CompressPartition::OnWork(int&, int chunk, int)
{
    if (blocks == nullptr || output == nullptr)
        return;
    // Two rounds of blocks may wait to be written: enough to keep every worker busy while the block of the
    // write turn is still being compressed, and a bound on the memory the waiting blocks hold.
    if (!WaitUntilWithin(m_writeTurn, chunk, 2 * GetNumberOfThreads()))
        return;
    auto block = std::make_unique<Finished>();
    uint64_t offset = static_cast<uint64_t>(chunk) * blockSize;
    block->length = std::min(blockSize, total - offset);
    block->ok = !HasFailed() && BlockCompression::CompressBlock((*blocks)[static_cast<size_t>(chunk)].get(),
                                                                block->length, block->compressed,
                                                                block->compressedLength);
    {
        std::lock_guard<std::mutex> lock(m_waitingMutex);
        m_waiting.emplace(chunk, std::move(block));
        if (m_writing)
            return;
        m_writing = true;
    }
    WriteWaitingBlocks();
}

void CompressPartition::WriteWaitingBlocks()
{
    for (;;) {
        std::unique_ptr<Finished> block;
        {
            std::lock_guard<std::mutex> lock(m_waitingMutex);
            // Only the one writer moves the write turn, so it can be read here without the turn lock.
            auto next = m_waiting.find(m_writeTurn);
            if (next == m_waiting.end()) {
                m_writing = false;
                return;
            }
            block = std::move(next->second);
            m_waiting.erase(next);
        }
        bool ok = block->ok && !HasFailed() &&
                  BlockCompression::WriteBlock(*output, block->length, block->compressed, block->compressedLength);
        EndTurn(m_writeTurn, ok, true);
    }
}

}  // namespace Tessarin::Tools
