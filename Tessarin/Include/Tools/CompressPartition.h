#pragma once

#include "Tools/BlockPartition.h"

#include <memory>
#include <vector>

namespace Tessarin::Tools {

// Compresses the blocks of a large memory file into the block-compressed stored form, one block per chunk.
class CompressPartition : public BlockPartition {
public:
    CompressPartition() : BlockPartition("CompressPartition") {}

    const std::vector<std::unique_ptr<uint8_t[]>>* blocks = nullptr;

    void OnWork(int& value, int chunk, int partition) override;
};

}  // namespace Tessarin::Tools
