#pragma once

#include "Tools/IFile.h"
#include "Tools/Kestrow.h"

#include <memory>
#include <vector>

namespace Tessarin::Tools {

class IMemoryFile;
class ProgressManager;

// A stream on one data item of a block store. Opening reads the whole item into memory; every access then works
// on that buffer, and closing writes it back into the item when anything was written. A large item opened only for
// reading in a store that neither compresses nor keeps digests is read where it lies instead: large reads go
// straight from the store into the caller's memory, small ones through a window, and the item's block stays locked
// until the file is closed. Nothing may write the item meanwhile.
class KestrowFile : public IFile {
public:
    KestrowFile(Kestrow* store, Kestrow::Handle handle);
    ~KestrowFile() override;

    bool Open(const FilePath& name, int32_t mode) override;
    bool Close() override;
    bool Seek(int64_t offset, int32_t origin) override;
    int64_t Tell() override;
    bool IsEOF() override;
    uint64_t GetLength() override;
    bool SetLength(uint64_t length) override;
    bool IsMemoryFile() const override;
    bool ReadRaw(void* buffer, uint64_t n) override;
    // Read in place, the arrays are read on several threads at once, straight from the store's file.
    bool ReadShortArrays(int16_t* const* targets, size_t count, uint64_t n) override;
    bool WriteRaw(const void* data, uint64_t n) override;
    void Flush() override {}
    bool LockBytes(uint64_t, uint64_t, uint32_t) override { return true; }
    bool UnlockBytes(uint64_t, uint64_t, uint32_t) override { return true; }

    virtual std::unique_ptr<IMemoryFile> CreateBuffer();
    virtual Kestrow* GetStore() const { return m_store; }
    virtual Kestrow::Handle GetItemHandle() { return m_handle; }
    virtual bool OpenForRead(ProgressManager* progress);
    virtual bool OpenForWrite();
    virtual bool OpenForReadWrite(ProgressManager* progress);
    virtual bool Open(const FilePath& name, int32_t mode, ProgressManager* progress);
    virtual bool Close(ProgressManager* progress);
    // Closes without writing anything back, for content that was only partly written.
    bool Discard();
    // For a file open only for writing in a store that neither compresses, keeps digests nor verifies writes:
    // from here until it is closed, a write of at least kLentWriteBytes at the end is kept as a reference to the
    // caller's bytes, which closing writes into the store where they lie. The caller's bytes must stay as they
    // are until then. Anything that seeks, reads or asks for a position or length meanwhile first copies what was
    // lent, and the file works as before. False (and nothing changes) where this cannot be done.
    bool LendLargeWrites();
    static constexpr uint64_t kLentWriteBytes = 256 * 1024;

private:
    struct LentWrite {
        // Where the bytes go between those of the buffer.
        uint64_t at;
        const uint8_t* data;
        uint64_t size;
    };
    class LentContent;

    bool WriteBack(ProgressManager* progress);
    bool OpenInPlace();
    bool ReadInPlace(void* buffer, uint64_t n);
    // Copies what was lent into the buffer, in its place; false when the room cannot be had.
    bool TakeInLent();

    Kestrow* m_store;
    Kestrow::Handle m_handle;
    bool m_modified = false;
    std::unique_ptr<IMemoryFile> m_buffer;
    // The item read where it lies: its block's lock, where its bytes are, the position and the window.
    std::unique_ptr<Kestrow::LockHolder> m_inPlace;
    uint64_t m_offset = 0;
    uint64_t m_size = 0;
    uint64_t m_position = 0;
    bool m_atEnd = false;
    std::vector<uint8_t> m_window;
    uint64_t m_windowStart = 0;
    bool m_lending = false;
    std::vector<LentWrite> m_lent;
};

}  // namespace Tessarin::Tools
