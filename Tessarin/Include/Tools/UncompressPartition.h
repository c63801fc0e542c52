#pragma once

#include "Tools/BlockPartition.h"

namespace Tessarin::Tools {

// Expands the block records of a stream, positioned at the first record, into the output, one block per chunk.
class UncompressPartition : public BlockPartition {
public:
    UncompressPartition() : BlockPartition("UncompressPartition") {}

    IFile* source = nullptr;

    void OnWork(int& value, int chunk, int partition) override;
    // The bytes written so far.
    uint64_t GetRestored() const { return m_restored; }

private:
    uint64_t m_restored = 0;
};

}  // namespace Tessarin::Tools
