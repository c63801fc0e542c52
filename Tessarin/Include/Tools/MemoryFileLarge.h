#pragma once

#include "Tools/HugePages.h"
#include "Tools/IMemoryFile.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tessarin::Tools {

// A memory file for big contents: equal blocks of a size fixed at construction, so growing never moves bytes
// and no single huge allocation is needed. Block compression writes the stored form of MemoryFile, with the
// file's block size, and compresses or expands the blocks on one thread per processor.
class MemoryFileLarge : public IMemoryFile {
public:
    explicit MemoryFileLarge(uint64_t blockSize = kDefaultBlockSize);
    ~MemoryFileLarge() override;
    MemoryFileLarge(const MemoryFileLarge&) = delete;
    MemoryFileLarge& operator=(const MemoryFileLarge&) = delete;

    bool Open(const FilePath& name, int32_t mode) override;
    bool Close() override;
    bool Seek(int64_t offset, int32_t origin) override;
    int64_t Tell() override { return m_position; }
    // False for a new file: only a read that could not be satisfied sets it.
    bool IsEOF() override { return m_atEnd; }
    uint64_t GetLength() override { return m_length; }
    // Drops the blocks the new length does not need; fails, keeping the length, when room cannot be had.
    bool SetLength(uint64_t length) override;
    bool ReadRaw(void* buffer, uint64_t n) override;
    bool WriteRaw(const void* data, uint64_t n) override;

    bool Reserve(uint64_t n) override;
    // The blockSize argument is not used: the file's own block size is.
    bool CompressByBlock(IMemoryFile& out, ProgressManager* progress, uint64_t blockSize) override;
    bool UncompressByBlock(IMemoryFile& out, int32_t sizeHint, ProgressManager* progress) override;
    bool WriteInto(IFile& target) override;
    bool ReadFrom(IFile& source, uint64_t n) override;
    bool ComputeMD5(MD5& digest) override;

    virtual void FreeBlocks();
    virtual uint64_t GetBlockSize() const { return m_blockSize; }

    uint64_t GetCapacity() const { return m_blocks.size() * m_blockSize; }
    size_t GetBlockCount() const { return m_blocks.size(); }
    uint8_t* GetBlock(size_t index) const { return m_blocks[index].get(); }

private:
    // Calls visit(block bytes, count) for the n bytes from position on, block by block.
    template <typename Visit>
    void VisitSpans(uint64_t position, uint64_t n, Visit visit) const;
    // Hands the blocks from first on to the spares of the process and drops them.
    void KeepBlocksFrom(size_t first);

    std::vector<HugePageBlock> m_blocks;
    uint64_t m_blockSize;
    int64_t m_position = 0;
    uint64_t m_length = 0;
    bool m_atEnd = false;
};

}  // namespace Tessarin::Tools
