#pragma once

#include "Tools/MemoryFile.h"

#include <zlib.h>

#include <cstdint>

namespace Tessarin::Medical {

// The stream the DICOM parser reads through: a memory file that pulls the source in chunks as reads need them
// and keeps every byte it pulled, so the parser's small typed reads come from memory and it can always step
// back over what it read. From TurnOnZlibDecompression on, reads return the raw-deflate inflation of the rest,
// and positions go on counting as if the inflated bytes stood in the file.
class BufferedInput : public Tools::MemoryFile {
public:
    // More inflated bytes than this make a read fail: the parser cannot address them, and a deflate bomb stops
    // here instead of exhausting memory.
    static constexpr uint64_t kInflatedLimit = uint64_t(1) << 31;

    // The source is borrowed: never opened, closed or deleted here.
    BufferedInput(Tools::IFile& source, uint64_t chunkSize);
    ~BufferedInput() override;

    BufferedInput(const BufferedInput&) = delete;
    BufferedInput& operator=(const BufferedInput&) = delete;

    bool Close() override;
    int64_t Tell() override;
    bool IsEOF() override;
    bool ReadRaw(void* buffer, uint64_t n) override;
    bool CompressByBlock(Tools::IMemoryFile& out, Tools::ProgressManager* progress, uint64_t blockSize) override;
    bool UncompressByBlock(Tools::IMemoryFile& out, int32_t sizeHint, Tools::ProgressManager* progress) override;
    bool ComputeMD5(Tools::MD5& digest) override;
    bool Compress(Tools::IMemoryFile& out) override;
    bool Uncompress(Tools::IMemoryFile& out, int32_t sizeHint, uint64_t maximum = UINT64_MAX) override;

    // Starts inflating at the raw position minus back bytes.
    bool TurnOnZlibDecompression(int64_t back);
    // Makes at least n unread bytes available to the next read.
    bool PrepareBufferFor(uint64_t n);

    bool IsInflating() const { return m_inflating; }

private:
    bool Refill(uint64_t count);
    bool PrepareRaw(uint64_t n);
    bool PrepareInflated(uint64_t n);
    uint64_t RawUnread();
    uint64_t InflatedUnread() const { return m_inflatedEnd - m_inflatedCursor; }
    bool MakeInflateRoom(uint64_t n);
    void EndInflating();

    Tools::IFile& m_source;
    uint64_t m_chunkSize;
    bool m_inflating = false;
    // Nothing counts as read before the first refill, whatever block the buffer holds.
    bool m_pulled = false;
    bool m_inflateFailed = false;
    // Inflated bytes not yet dropped: [cursor, end) is unread; room after end is the inflater's output.
    Tools::MemoryBuffer m_inflated;
    uint64_t m_inflatedCursor = 0;
    uint64_t m_inflatedEnd = 0;
    z_stream m_stream{};
    bool m_streamEnded = false;
    int64_t m_inflateStart = 0;
    int64_t m_discarded = 0;
};

}  // namespace Tessarin::Medical
