#pragma once

#include "Tools/IMemoryFile.h"
#include "Tools/MemoryBuffer.h"

#include <cstdint>
#include <string>

namespace Tessarin::Tools {

// A memory file in one contiguous buffer, with zlib compression of the whole content (zlib streams and raw
// deflate as ZIP entries carry it) and a CRC-32 checksum. A file opened for reading only turns reserved room
// into content, so a reader can fill it through GetData.
class MemoryFile : public IMemoryFile, public MemoryBuffer {
public:
    MemoryFile();
    MemoryFile(const MemoryFile& other);
    MemoryFile& operator=(const MemoryFile& other);
    ~MemoryFile() override;

    bool Open(const FilePath& name, int32_t mode) override;
    bool Close() override;
    bool Seek(int64_t offset, int32_t origin) override;
    int64_t Tell() override;
    bool IsEOF() override;
    uint64_t GetLength() override;
    // Fails, leaving the length, when the room cannot be had.
    bool SetLength(uint64_t length) override;
    bool ReadRaw(void* buffer, uint64_t n) override;
    bool WriteRaw(const void* data, uint64_t n) override;

    bool Reserve(uint64_t n) override;
    bool CompressByBlock(IMemoryFile& out, ProgressManager* progress, uint64_t blockSize) override;
    bool UncompressByBlock(IMemoryFile& out, int32_t sizeHint, ProgressManager* progress) override;
    bool WriteInto(IFile& target) override;
    bool ReadFrom(IFile& source, uint64_t n) override;
    bool ComputeMD5(MD5& digest) override;

    virtual bool Open(const std::string& name, int32_t mode);
    virtual uint64_t GetCapacity() const;
    // A zlib stream of the content at the default level.
    virtual bool Compress(IMemoryFile& out);
    // A zlib stream, or raw deflate when the content does not begin with a valid zlib header or does not
    // inflate as one. sizeHint is the expected size (-1: unknown); more than maximum bytes fail the call. A
    // failure leaves out open and empty.
    virtual bool Uncompress(IMemoryFile& out, int32_t sizeHint, uint64_t maximum = UINT64_MAX);
    // Raw deflate without header or checksum.
    virtual bool Deflate(IMemoryFile& out);
    virtual bool Inflate(IMemoryFile& out, int32_t sizeHint, uint64_t maximum = UINT64_MAX);
    // zlib's crc32 of the content (0 for none).
    virtual bool ComputeChecksum(uint32_t& crc);

    uint8_t* GetData() { return MemoryBuffer::GetData(); }
    const uint8_t* GetData() const { return MemoryBuffer::GetData(); }

private:
    bool HasBuffer() const { return MemoryBuffer::GetData() != nullptr; }
    bool CompressWith(IMemoryFile& out, int windowBits, const char* name);
    bool InflateWith(IMemoryFile& out, int32_t sizeHint, uint64_t maximum, bool zlibFirst);

    // Offsets from the buffer's start. The position may lie after the end, never past the capacity.
    uint64_t m_position = 0;
    uint64_t m_end = 0;
    bool m_atEnd = false;
};

}  // namespace Tessarin::Tools
