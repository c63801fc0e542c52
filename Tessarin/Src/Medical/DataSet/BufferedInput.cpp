/*
 * Reads a source file through a growing memory block, either as raw bytes or, after
 * TurnOnZlibDecompression, as inflated ones. Refill appends source bytes to the block;
 * PrepareInflated feeds them to zlib and collects the output in m_inflated, from which ReadRaw
 * copies. The raw position then marks what zlib has consumed, while Tell counts inflated bytes.
 * The block itself passes from one input to the next on the same thread.
 */
#include "Medical/DataSet/BufferedInput.h"

#include <algorithm>
#include <cstring>

namespace Tessarin::Medical {

namespace {

// The least output room handed to the inflater at a time.
constexpr uint64_t kInflateStep = 64 * 1024;
// A thread keeps the raw block of its last parse for the next one, up to this size: fresh pages cost more than
// the copy they take, and many threads returning blocks to the system at once wait on each other.
constexpr uint64_t kKeptBlock = uint64_t(256) << 20;

thread_local Tools::MemoryBuffer t_keptBlock;

}  // namespace

BufferedInput::BufferedInput(Tools::IFile& source, uint64_t chunkSize)
    : m_source(source), m_chunkSize(std::max<uint64_t>(chunkSize, 1))
{
    OpenForRead("BufferedInput::BufferedInput()");
    Swap(t_keptBlock);
}

BufferedInput::~BufferedInput()
{
    if (GetCapacity() <= kKeptBlock)
        t_keptBlock.Swap(*this);
    Close();
}

bool BufferedInput::Close()
{
    EndInflating();
    return MemoryFile::Close();
}

void BufferedInput::EndInflating()
{
    // inflateEnd is due only after inflateInit2 succeeded, which is when m_inflating is set.
    if (m_inflating)
        inflateEnd(&m_stream);
    m_stream = z_stream{};
    m_inflating = false;
    m_inflateFailed = false;
    m_streamEnded = false;
    m_inflated.FreeMemory();
    m_inflatedCursor = m_inflatedEnd = 0;
    m_inflateStart = 0;
    m_discarded = 0;
}

int64_t BufferedInput::Tell()
{
    if (!m_inflating)
        return MemoryFile::Tell();
    // Continues from the raw position where inflating began: a start of 1000, 300 bytes discarded
    // and a cursor at 50 give 1350.
    return m_inflateStart + m_discarded + static_cast<int64_t>(m_inflatedCursor);
}

bool BufferedInput::IsEOF()
{
    if (!m_inflating)
        return !m_pulled || MemoryFile::IsEOF();
    // Reaching the end of the deflate stream is not enough; only a ReadRaw that could not be met
    // sets this.
    return m_inflateFailed;
}

uint64_t BufferedInput::RawUnread()
{
    uint64_t length = MemoryFile::GetLength();
    uint64_t position = static_cast<uint64_t>(MemoryFile::Tell());
    return position < length ? length - position : 0;
}

// Returns true with nothing added when the source is at its end, so callers must check RawUnread.
// With 10000 bytes in the source, position 8192 and count 8192, it adds 1808.
bool BufferedInput::Refill(uint64_t count)
{
    int64_t start = m_source.Tell();
    uint64_t length = m_source.GetLength();
    if (start < 0)
        return false;
    uint64_t position = static_cast<uint64_t>(start);
    uint64_t k = position < length ? std::min(count, length - position) : 0;
    if (k == 0)
        return true;
    uint64_t held = MemoryFile::GetLength();
    // Doubling keeps a file read in many refills linear in its size.
    if (GetCapacity() < held + k && !Reserve(std::max(held + k, 2 * GetCapacity())))
        return false;
    if (!SetLength(held + k))
        return false;
    if (!m_source.ReadUCharArray(GetData() + held, k)) {
        // Undoes the lengthening and the source's movement, so the unread bytes are not exposed
        // and a later refill starts at the same place.
        SetLength(held);
        m_source.SeekTo(start);
        return false;
    }
    m_pulled = true;
    return true;
}

bool BufferedInput::PrepareRaw(uint64_t n)
{
    uint64_t unread = RawUnread();
    if (unread >= n)
        return true;
    return Refill(std::max(m_chunkSize, n));
}

bool BufferedInput::MakeInflateRoom(uint64_t n)
{
    uint64_t capacity = m_inflated.GetSize();
    // For n = 100000 with 20000 unread, 80000 more are wanted; small requests still get a full
    // step.
    uint64_t want = std::max(kInflateStep, n > InflatedUnread() ? n - InflatedUnread() : 0);
    if (capacity - m_inflatedEnd >= want)
        return true;
    // Bytes already read are dropped from the front before the block grows; positions stay logical.
    if (m_inflatedCursor > 0) {
        uint64_t unread = InflatedUnread();
        std::memmove(m_inflated.GetData(), m_inflated.GetData() + m_inflatedCursor, unread);
        // Grows by exactly what the cursor loses, which keeps Tell unchanged by the move.
        m_discarded += static_cast<int64_t>(m_inflatedCursor);
        m_inflatedCursor = 0;
        m_inflatedEnd = unread;
        if (capacity - m_inflatedEnd >= want)
            return true;
    }
    return m_inflated.Grow(std::max(2 * capacity, m_inflatedEnd + want));
}

bool BufferedInput::PrepareInflated(uint64_t n)
{
    while (InflatedUnread() < n) {
        if (m_inflateFailed || m_streamEnded)
            return false;
        // Discarded bytes count too, so the limit holds for the stream's whole output and not just
        // for the part in memory.
        if (static_cast<uint64_t>(m_discarded) + m_inflatedEnd + n > kInflatedLimit)
            return false;
        if (!MakeInflateRoom(n))
            return false;
        if (RawUnread() == 0 && (!Refill(std::max(m_chunkSize, n)) || RawUnread() == 0))
            return false;
        uint64_t position = static_cast<uint64_t>(MemoryFile::Tell());
        // zlib's counters are 32-bit, so larger amounts are clamped and the remainder waits for
        // the next round.
        uint64_t inputBefore = std::min<uint64_t>(RawUnread(), UINT32_MAX);
        uint64_t outputBefore = std::min<uint64_t>(m_inflated.GetSize() - m_inflatedEnd, UINT32_MAX);
        // Set anew each round, because a refill or a grown output block may have moved the memory.
        m_stream.next_in = GetData() + position;
        m_stream.avail_in = static_cast<uInt>(inputBefore);
        m_stream.next_out = m_inflated.GetData() + m_inflatedEnd;
        m_stream.avail_out = static_cast<uInt>(outputBefore);
        int result = inflate(&m_stream, Z_NO_FLUSH);
        uint64_t consumed = inputBefore - m_stream.avail_in;
        uint64_t produced = outputBefore - m_stream.avail_out;
        MemoryFile::Seek(static_cast<int64_t>(position + consumed), kFromBeginning);
        m_inflatedEnd += produced;
        if (result == Z_STREAM_END) {
            m_streamEnded = true;
            // The last call may have produced enough bytes, so the loop condition decides before
            // the ended stream counts as a failure.
            continue;
        }
        // Z_BUF_ERROR is not fatal in zlib, but a round that neither consumes nor produces would
        // repeat forever.
        if ((result != Z_OK && result != Z_BUF_ERROR) || (consumed == 0 && produced == 0))
            return false;
    }
    return true;
}

bool BufferedInput::PrepareBufferFor(uint64_t n)
{
    return m_inflating ? PrepareInflated(n) : PrepareRaw(n);
}

bool BufferedInput::ReadRaw(void* buffer, uint64_t n)
{
    if (!m_inflating) {
        // The result is ignored: a shortage is left for MemoryFile::ReadRaw to meet.
        PrepareRaw(n);
        return MemoryFile::ReadRaw(buffer, n);
    }
    if (!PrepareInflated(n)) {
        m_inflateFailed = true;
        return false;
    }
    if (n > 0)
        std::memcpy(buffer, m_inflated.GetData() + m_inflatedCursor, n);
    m_inflatedCursor += n;
    return true;
}

// back is how many bytes already read belong to the compressed data: a caller that has read a
// 4-byte tag passes 4. EndInflating comes first so that the seek and Tell work on raw positions.
bool BufferedInput::TurnOnZlibDecompression(int64_t back)
{
    EndInflating();
    bool ok = SeekRelative(-back);
    m_inflateStart = MemoryFile::Tell();
    ok = m_inflated.Allocate(std::max<uint64_t>(2 * RawUnread(), kInflateStep)) && ok;
    m_stream = z_stream{};
    // Negative window bits select raw deflate, with no zlib header or checksum.
    if (inflateInit2(&m_stream, -15) != Z_OK)
        return false;
    // Set even if the seek or the allocation failed, since zlib's state now exists and
    // EndInflating must release it.
    m_inflating = true;
    return ok;
}

// This and the four methods after it do nothing and leave their arguments untouched.
bool BufferedInput::CompressByBlock(Tools::IMemoryFile&, Tools::ProgressManager*, uint64_t)
{
    return false;
}

bool BufferedInput::UncompressByBlock(Tools::IMemoryFile&, int32_t, Tools::ProgressManager*)
{
    return false;
}

bool BufferedInput::ComputeMD5(Tools::MD5&)
{
    return false;
}

bool BufferedInput::Compress(Tools::IMemoryFile&)
{
    return false;
}

bool BufferedInput::Uncompress(Tools::IMemoryFile&, int32_t, uint64_t)
{
    return false;
}

}  // namespace Tessarin::Medical
