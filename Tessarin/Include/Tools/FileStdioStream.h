#pragma once

#include "Tools/IFile.h"

#include <cstdio>

namespace Tessarin::Tools {

// A file on disk through a buffered stdio stream, for libraries that read and write a FILE*.
class FileStdioStream : public IFile {
public:
    FileStdioStream();
    ~FileStdioStream() override;
    FileStdioStream(const FileStdioStream&) = delete;
    FileStdioStream& operator=(const FileStdioStream&) = delete;

    bool Open(const FilePath& name, int32_t mode) override;
    bool Close() override;
    bool Seek(int64_t offset, int32_t origin) override;
    int64_t Tell() override;
    bool IsEOF() override;
    uint64_t GetLength() override;
    bool SetLength(uint64_t length) override;
    bool IsMemoryFile() const override { return false; }
    // Transfers of 0 bytes fail, as the stdio item count they pass on is then 0.
    bool ReadRaw(void* buffer, uint64_t n) override;
    bool WriteRaw(const void* data, uint64_t n) override;
    // Lets reads and writes alternate on the one stream: the buffers are flushed in place.
    void Flush() override;
    bool LockBytes(uint64_t offset, uint64_t length, uint32_t handle) override;
    bool UnlockBytes(uint64_t offset, uint64_t length, uint32_t handle) override;

    virtual bool OpenForRead(const FilePath& name);
    virtual bool OpenForWrite(const FilePath& name);
    virtual bool OpenForReadWrite(const FilePath& name);

    // Null when closed.
    FILE* GetStream() const { return m_stream; }

private:
    template <typename Transfer>
    bool TransferItems(uint64_t n, Transfer transfer);

    FILE* m_stream = nullptr;
};

}  // namespace Tessarin::Tools
