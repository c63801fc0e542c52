#pragma once

#include "Tools/IFile.h"

namespace Tessarin::Tools {

// A file on disk through a POSIX descriptor with 64-bit positions. Reads and writes go straight to the system,
// in pieces of at most 64 MiB; byte-range locks are open-file-description locks, which also keep other handles
// of this process out.
class File : public IFile {
public:
    File();
    ~File() override;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Mode 1 opens an existing file for reading, 2 makes a new empty file, 3 opens or creates one keeping its
    // content. A failed open leaves the object closed; an empty name fails without closing what is open.
    bool Open(const FilePath& name, int32_t mode) override;
    bool Close() override;
    bool Seek(int64_t offset, int32_t origin) override;
    int64_t Tell() override;
    // The end flag: set by a read attempted at or beyond the end, cleared by open, seek and write.
    bool IsEOF() override;
    uint64_t GetLength() override;
    bool SetLength(uint64_t length) override;
    // Waits until what was written is on the disk; false when no file is open or the system reports a failure.
    bool Sync();
    bool IsMemoryFile() const override { return false; }
    bool ReadRaw(void* buffer, uint64_t n) override;
    bool CanReadAt() const override { return m_handle >= 0; }
    bool ReadRawAt(uint64_t offset, void* buffer, uint64_t n) override;
    bool WriteRaw(const void* data, uint64_t n) override;
    void Flush() override {}
    bool LockBytes(uint64_t offset, uint64_t length, uint32_t handle) override;
    bool UnlockBytes(uint64_t offset, uint64_t length, uint32_t handle) override;

    virtual bool OpenForRead(const FilePath& name);
    virtual bool OpenForWrite(const FilePath& name);
    virtual bool OpenForReadWrite(const FilePath& name);

    // The lock of both disk transports: without waiting, exclusive on a writable descriptor (shared on a
    // read-only one, which cannot hold an exclusive lock). Offset 0 and length 0 stand for the whole file.
    static bool LockDescriptorRange(int descriptor, bool exclusive, uint64_t offset, uint64_t length, bool lock);

private:
    bool ReadSmall(void* buffer, uint64_t n);
    // Where a transfer of n bytes from `from` left the position: known when it was complete.
    bool Moved(int64_t from, uint64_t n, bool complete);

    int m_handle = -1;
    // The descriptor's position as this object moved it, so that it need not be asked for; -1 when unknown.
    int64_t m_position = -1;
    bool m_atEnd = false;
};

}  // namespace Tessarin::Tools
