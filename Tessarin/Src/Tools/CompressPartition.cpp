#include "Tools/CompressPartition.h"

#include "BlockCompression.h"

#include <algorithm>

namespace Tessarin::Tools {

void CompressPartition::OnWork(int&, int chunk, int)
{
    if (blocks == nullptr || output == nullptr)
        return;
    uint64_t offset = static_cast<uint64_t>(chunk) * blockSize;
    uint64_t length = std::min(blockSize, total - offset);
    MemoryBuffer compressed;
    uint64_t compressedLength = 0;
    bool ok = !HasFailed() && BlockCompression::CompressBlock((*blocks)[static_cast<size_t>(chunk)].get(), length,
                                                              compressed, compressedLength);
    if (WaitForTurn(m_writeTurn, chunk) && ok)
        ok = BlockCompression::WriteBlock(*output, length, compressed, compressedLength);
    EndTurn(m_writeTurn, ok, true);
}

}  // namespace Tessarin::Tools
