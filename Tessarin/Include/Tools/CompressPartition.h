#pragma once

#include "Tools/BlockPartition.h"
#include "Tools/HugePages.h"
#include "Tools/MemoryBuffer.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Tessarin::Tools {

// Compresses the blocks of a large memory file into the block-compressed stored form, one block per chunk. A
// worker never waits for its block's turn to be written: it leaves the finished block behind and takes its next
// one, and whichever worker finishes the block whose turn it is writes it and every waiting block after it.
class CompressPartition : public BlockPartition {
public:
    CompressPartition() : BlockPartition("CompressPartition") {}

    const std::vector<HugePageBlock>* blocks = nullptr;

    void OnWork(int& value, int chunk, int partition) override;

private:
    struct Finished {
        bool ok = false;
        uint64_t length = 0;
        MemoryBuffer compressed;
        uint64_t compressedLength = 0;
    };

    // Writes the waiting blocks in order for as long as the next one to write is among them.
    void WriteWaitingBlocks();

    std::mutex m_waitingMutex;
    std::map<int, std::unique_ptr<Finished>> m_waiting;
    bool m_writing = false;
};

}  // namespace Tessarin::Tools
