#pragma once

#include "Tools/IFile.h"

#include <string>

namespace Tessarin::Tools {

class MD5;
class ProgressManager;

// A stream whose bytes live in memory: reservation of room, compression block by block, copies into and out of
// other streams, digests and comparison. The name given to Open only labels the stream.
class IMemoryFile : public IFile {
public:
    bool IsMemoryFile() const override { return true; }
    void Flush() override {}
    bool LockBytes(uint64_t, uint64_t, uint32_t) override { return true; }
    bool UnlockBytes(uint64_t, uint64_t, uint32_t) override { return true; }

    virtual bool OpenForRead(const std::string& name);
    virtual bool OpenForWrite(const std::string& name);
    virtual bool OpenForReadWrite(const std::string& name);
    virtual bool Reserve(uint64_t n) = 0;
    // The block-compressed stored form: marker, version 256, total size, block count, then per block its
    // uncompressed size, compressed size and one zlib stream.
    virtual bool CompressByBlock(IMemoryFile& out, ProgressManager* progress, uint64_t blockSize) = 0;
    virtual bool UncompressByBlock(IMemoryFile& out, int32_t sizeHint, ProgressManager* progress) = 0;
    // All content bytes, from the start whatever the position, as raw bytes.
    virtual bool WriteInto(IFile& target) = 0;
    // n bytes from the source's position become the content; the position stays.
    virtual bool ReadFrom(IFile& source, uint64_t n) = 0;
    virtual bool ComputeMD5(MD5& digest) = 0;
    // -1 when this content is shorter or sorts first, 1 when longer or after, 0 when equal; both positions stay.
    virtual int32_t Compare(IFile& other);

    // Block compression stores the block sizes as written; every caller uses blocks of this size.
    static constexpr uint64_t kDefaultBlockSize = 32ull * 1024 * 1024;
    static constexpr int32_t kBlockVersion = 256;

protected:
    // Where a seek lands: false for an unknown origin, a place before the start, or one past 64 bits.
    static bool FindSeekTarget(int64_t offset, int32_t origin, uint64_t length, uint64_t position, uint64_t& target);
};

}  // namespace Tessarin::Tools
