/*
 * Restores block-compressed data chunk by chunk: reading and writing each wait for the chunk's
 * turn, while uncompressing happens between the two turns and can overlap with other chunks.
 */
#include "Tools/UncompressPartition.h"

#include "BlockCompression.h"

namespace Tessarin::Tools {

void UncompressPartition::OnWork(int&, int chunk, int)
{
    if (source == nullptr || output == nullptr)
        return;
    MemoryBuffer compressed, block;
    uint64_t length = 0, compressedLength = 0;
    bool ok = WaitForTurn(m_readTurn, chunk) && BlockCompression::ReadBlock(*source, length, compressed, compressedLength);
    EndTurn(m_readTurn, ok, false);
    ok = ok && BlockCompression::UncompressBlock(compressed, compressedLength, length, block);
    if (WaitForTurn(m_writeTurn, chunk) && ok) {
        // Comparing with the remainder avoids the overflow that adding a huge length to m_restored
        // could cause.
        ok = length <= total - m_restored && output->WriteBytes(block.GetData(), length);
        if (ok)
            m_restored += length;
    }
    EndTurn(m_writeTurn, ok, true);
}

}  // namespace Tessarin::Tools
