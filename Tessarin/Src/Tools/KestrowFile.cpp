/*
 * Presents one data item of a block store as an ordinary file. Opening for reading first tries to
 * read a large item in place, straight from the store's stream; otherwise the content goes through
 * a memory buffer, filled on opening and written back on Close if something was written. While
 * lending is on, large writes at the end are kept as pointers and sizes instead of being copied,
 * and LentContent merges them with the buffer when the store writes. Calls that need a position, a
 * length or buffered bytes first copy the lent pieces in, which ends lending.
 */
#include "Tools/KestrowFile.h"

#include "Tools/FilePath.h"
#include "Tools/MachineInfo.h"
#include "Tools/MemoryFileLarge.h"
#include "Tools/NullProgressManager.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace Tessarin::Tools {

namespace {

// Reads below this size go through the window of an item read in place.
constexpr uint64_t kKestrowFileWindowBytes = 256 * 1024;

const FilePath& StreamName()
{
    static const FilePath name("KestrowFile");
    return name;
}

}  // namespace

// The content of a file that lent writes, as the store writes it: the buffer's bytes with the lent ones between
// them, written into the target from where they lie. Only what an uncompressed write without digests asks of its
// source is answered; everything else fails.
class KestrowFile::LentContent : public IMemoryFile {
public:
    LentContent(IMemoryFile& buffer, const std::vector<LentWrite>& lent) : m_buffer(buffer), m_lent(lent)
    {
        // The total counts both sources: 10 buffered bytes, a lent piece of 300,000 and 6 more
        // buffered bytes make 300,016.
        m_length = buffer.GetLength();
        for (const LentWrite& piece : lent)
            m_length += piece.size;
    }

    bool Seek(int64_t offset, int32_t origin) override
    {
        uint64_t target = 0;
        if (!FindSeekTarget(offset, origin, m_length, m_position, target))
            return false;
        m_position = target;
        return true;
    }
    int64_t Tell() override { return int64_t(m_position); }
    bool IsEOF() override { return m_position >= m_length; }
    uint64_t GetLength() override { return m_length; }
    bool SetLength(uint64_t) override { return false; }
    bool ReadRaw(void*, uint64_t) override { return false; }
    bool WriteRaw(const void*, uint64_t) override { return false; }
    bool Reserve(uint64_t) override { return false; }
    bool CompressByBlock(IMemoryFile&, ProgressManager*, uint64_t) override { return false; }
    bool UncompressByBlock(IMemoryFile&, int32_t, ProgressManager*) override { return false; }
    bool ReadFrom(IFile&, uint64_t) override { return false; }
    bool ComputeMD5(MD5&) override { return false; }

    bool WriteInto(IFile& target) override
    {
        uint64_t from = 0;
        // The offset in each piece is the buffer's length when it was lent, so the pieces are
        // already in order. Two pieces lent in a row have the same offset, and CopyBuffer then has
        // nothing to copy between them.
        for (const LentWrite& piece : m_lent) {
            if (!CopyBuffer(target, from, piece.at) ||
                !target.WriteUCharArray(piece.data, piece.size, "KestrowFile::Lent"))
                return false;
            from = piece.at;
        }
        return CopyBuffer(target, from, m_buffer.GetLength());
    }

private:
    // The buffer's bytes [from, to) go through a small scratch block: they are the few written between lent ones.
    bool CopyBuffer(IFile& target, uint64_t from, uint64_t to)
    {
        if (to <= from)
            return true;
        if (!m_buffer.SeekTo(int64_t(from)))
            return false;
        for (uint64_t done = from; done < to;) {
            const uint64_t count = std::min<uint64_t>(to - done, kKestrowFileWindowBytes);
            m_scratch.resize(size_t(count));
            if (!m_buffer.ReadUCharArray(m_scratch.data(), count) ||
                !target.WriteUCharArray(m_scratch.data(), count, "KestrowFile::Buffered"))
                return false;
            done += count;
        }
        return true;
    }

    IMemoryFile& m_buffer;
    const std::vector<LentWrite>& m_lent;
    uint64_t m_length = 0;
    uint64_t m_position = 0;
    std::vector<uint8_t> m_scratch;
};

KestrowFile::KestrowFile(Kestrow* store, Kestrow::Handle handle) : m_store(store), m_handle(handle) {}

KestrowFile::~KestrowFile()
{
    // Only the base part is closed by the base's destructor; the write-back must happen while this object lives.
    if (GetMode() != 0)
        Close(&NullProgressManager::GetInstance());
}

std::unique_ptr<IMemoryFile> KestrowFile::CreateBuffer()
{
    return std::make_unique<MemoryFileLarge>(Kestrow::kCompressionBlockSize);
}

bool KestrowFile::Open(const FilePath& name, int32_t mode)
{
    return Open(name, mode, &NullProgressManager::GetInstance());
}

bool KestrowFile::Close()
{
    return Close(&NullProgressManager::GetInstance());
}

bool KestrowFile::OpenForRead(ProgressManager* progress)
{
    return Open(StreamName(), 1, progress);
}

bool KestrowFile::OpenForWrite()
{
    return Open(StreamName(), 2, &NullProgressManager::GetInstance());
}

bool KestrowFile::OpenForReadWrite(ProgressManager* progress)
{
    return Open(StreamName(), 3, progress);
}

bool KestrowFile::Open(const FilePath& name, int32_t mode, ProgressManager* progress)
{
    if (!m_buffer)
        m_buffer = CreateBuffer();
    bool opened = IFile::Open(name, mode);
    m_modified = false;
    if (!opened || !m_store)
        return false;
    // A refusal here is not an error: small, compressed or digest-keeping items are read whole
    // into the buffer below.
    if (mode == 1 && OpenInPlace())
        return true;
    if (mode == 1 || mode == 3)
        return m_store->ReadFileData(GetItemHandle(), *m_buffer, progress) == Kestrow::Success;
    // The buffer is read when it is written back, so it is open for both even when the file only writes.
    if (mode == 2)
        return m_buffer->Open(name, 3);
    return opened;
}

bool KestrowFile::OpenInPlace()
{
    auto holder = std::make_unique<Kestrow::LockHolder>(*m_store);
    uint64_t offset = 0, size = 0;
    // The holder stays local until the size checks have passed, so a refused item leaves m_inPlace
    // empty and the other methods keep using the buffer. The upper limit keeps positions within
    // what Tell can return as a signed number.
    if (m_store->OpenDataInPlace(GetItemHandle(), *holder, offset, size) != Kestrow::Success ||
        size <= Kestrow::kLargeBufferThreshold || size > uint64_t(INT64_MAX))
        return false;
    m_inPlace = std::move(holder);
    m_offset = offset;
    m_size = size;
    m_position = 0;
    m_atEnd = false;
    m_window.clear();
    m_windowStart = 0;
    return true;
}

bool KestrowFile::ReadInPlace(void* buffer, uint64_t n)
{
    // The end is tested by subtraction, since adding n to the position could overflow. A read that
    // goes past the end delivers nothing and sets the end flag, which a successful Seek clears.
    if (m_position > m_size || m_size - m_position < n) {
        m_atEnd = true;
        return false;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t position = m_position;
    while (n > 0) {
        // Each pass takes one of three ways: copy what the window holds, read a large remainder
        // directly, or refill the window and go round again. With 1,000 bytes left in the window,
        // a read of 300,000 copies those 1,000 and then reads 299,000 directly, as that is more
        // than the window's 262,144.
        if (position >= m_windowStart && position - m_windowStart < m_window.size()) {
            const uint64_t count = std::min<uint64_t>(n, m_window.size() - (position - m_windowStart));
            std::memcpy(out, m_window.data() + (position - m_windowStart), count);
            out += count;
            position += count;
            n -= count;
        } else if (n >= kKestrowFileWindowBytes) {
            if (m_store->ReadDataInPlace(m_offset + position, out, n) != Kestrow::Success)
                return false;
            position += n;
            n = 0;
        } else {
            // The bounds check above leaves at least one byte after the position, so the new
            // window is not empty and the next pass makes progress.
            m_window.resize(std::min(kKestrowFileWindowBytes, m_size - position));
            m_windowStart = position;
            if (m_store->ReadDataInPlace(m_offset + position, m_window.data(), m_window.size()) != Kestrow::Success) {
                m_window.clear();
                return false;
            }
        }
    }
    // The position moves only once all bytes have arrived; a read that fails midway leaves it
    // where it was.
    m_position = position;
    return true;
}

bool KestrowFile::ReadShortArrays(int16_t* const* targets, size_t count, uint64_t n)
{
    constexpr size_t kMostReaders = 8;
    const uint64_t each = n * sizeof(int16_t);
    const size_t readers = std::min<size_t>({count, kMostReaders, size_t(std::max(1, GetProcessorCount()))});
    // The parallel path copies raw bytes into the arrays, so the file's byte order has to be the
    // machine's. With a count of 0 there are no readers, and that test comes before the division
    // by count. The last test keeps the size of one array, and of all together, from overflowing.
    if (!m_inPlace || readers < 2 || !IsReadable() || GetByteOrder() != GetMachineByteOrder() ||
        n > UINT64_MAX / sizeof(int16_t) / count)
        return IFile::ReadShortArrays(targets, count, n);
    // Dividing the remaining bytes avoids a product: with 100 bytes left and 3 arrays, 33 bytes
    // each pass and 34 are refused.
    if (m_position > m_size || (m_size - m_position) / count < each) {
        m_atEnd = true;
        return false;
    }
    const uint64_t start = m_offset + m_position;
    std::atomic<bool> failed{false};
    // Each reader takes a run of neighbouring arrays, so that fresh memory behind them (a huge page holds a few
    // slices) is first touched by one thread alone.
    auto read = [&](size_t first, size_t end) {
        for (size_t i = first; i < end && !failed; ++i)
            if (m_store->ReadDataInPlaceAt(start + i * each, targets[i], each) != Kestrow::Success)
                failed = true;
    };
    std::vector<std::thread> helpers;
    // With 10 arrays and 4 readers this thread takes 0 to 1 and the helpers take 2 to 4, 5 to 6
    // and 7 to 9. The value follows the last helper started: if the second one cannot start it
    // stays at 5, and this thread also reads 5 to 9.
    size_t taken = count / readers;
    try {
        for (size_t t = 1; t < readers; ++t) {
            const size_t first = count * t / readers, end = count * (t + 1) / readers;
            helpers.emplace_back(read, first, end);
            taken = end;
        }
    } catch (const std::system_error&) {
        // The threads that could be started share the work with this one.
    }
    read(0, count / readers);
    read(taken, count);
    // The helpers use this function's locals by reference, so they must be joined before any
    // return that follows.
    for (std::thread& helper : helpers)
        helper.join();
    if (failed)
        return false;
    m_position += each * count;
    return true;
}

bool KestrowFile::WriteBack(ProgressManager* progress)
{
    if (!m_store || !m_buffer->Rewind())
        return false;
    if (m_lent.empty())
        return m_store->WriteFileData(GetItemHandle(), *m_buffer, progress) == Kestrow::Success;
    LentContent content(*m_buffer, m_lent);
    return content.Rewind() && m_store->WriteFileData(GetItemHandle(), content, progress) == Kestrow::Success;
}

bool KestrowFile::LendLargeWrites()
{
    // With these flags the store compresses the source, digests it or compares it with what was
    // written. LentContent refuses the first two and cannot be read for the third.
    const uint32_t plain = Kestrow::FlagCompress | Kestrow::FlagMaintainMD5 | Kestrow::FlagVerifyWrites;
    if (!m_store || !m_buffer || m_inPlace || GetMode() != 2 || (m_store->GetFlags() & plain) != 0)
        return false;
    m_lending = true;
    return true;
}

bool KestrowFile::TakeInLent()
{
    m_lending = false;
    if (m_lent.empty())
        return true;
    // The pieces are moved out first and merged into a new buffer, because the old one is a source
    // of the copy. The caller's memory behind a lent write must therefore stay valid and unchanged
    // until this copy or until Close.
    const std::vector<LentWrite> lent = std::move(m_lent);
    m_lent.clear();
    std::unique_ptr<IMemoryFile> buffer = CreateBuffer();
    LentContent content(*m_buffer, lent);
    if (!buffer->Open(StreamName(), 3) || !buffer->Reserve(content.GetLength()) || !content.WriteInto(*buffer))
        return false;
    m_buffer = std::move(buffer);
    return true;
}

bool KestrowFile::Close(ProgressManager* progress)
{
    bool written = true;
    // The write-back comes before IFile::Close, while the file still has its mode and the buffer
    // and lent pieces are still there.
    if (IsWritable() && m_modified && m_buffer)
        written = WriteBack(progress);
    bool closed = IFile::Close();
    bool bufferClosed = !m_buffer || m_buffer->Close();
    m_lending = false;
    m_lent.clear();
    m_inPlace.reset();
    // Assigning an empty vector gives the window's memory back, which clear() would keep.
    m_window = std::vector<uint8_t>();
    m_modified = false;
    return written && closed && bufferClosed;
}

bool KestrowFile::Discard()
{
    // With the mark gone, Close skips the write-back and the store keeps the item's former
    // content.
    m_modified = false;
    return Close(&NullProgressManager::GetInstance());
}

bool KestrowFile::Seek(int64_t offset, int32_t origin)
{
    if (m_inPlace) {
        // With a base of 10, an offset of -10 leads to 0 and -11 is refused. Adding one before
        // negating keeps the smallest 64-bit value from overflowing. A target past the end is
        // allowed; the next read of any bytes there fails.
        const uint64_t base = origin == kFromBeginning ? 0 : origin == kFromEnd ? m_size : m_position;
        if ((origin != kFromBeginning && origin != kFromEnd && origin != kFromCurrent) ||
            (offset < 0 && uint64_t(-(offset + 1)) >= base) || (offset > 0 && uint64_t(offset) > INT64_MAX - base))
            return false;
        m_position = base + uint64_t(offset);
        m_atEnd = false;
        return true;
    }
    return m_buffer && TakeInLent() && m_buffer->Seek(offset, origin);
}

int64_t KestrowFile::Tell()
{
    if (m_inPlace)
        return static_cast<int64_t>(m_position);
    return m_buffer && TakeInLent() ? m_buffer->Tell() : 0;
}

bool KestrowFile::IsEOF()
{
    if (m_inPlace)
        return m_atEnd;
    return !m_buffer || m_buffer->IsEOF();
}

uint64_t KestrowFile::GetLength()
{
    if (m_inPlace)
        return m_size;
    return m_buffer && TakeInLent() ? m_buffer->GetLength() : 0;
}

bool KestrowFile::SetLength(uint64_t length)
{
    return !m_inPlace && m_buffer && TakeInLent() && m_buffer->SetLength(length);
}

bool KestrowFile::IsMemoryFile() const
{
    return m_buffer && m_buffer->IsMemoryFile();
}

bool KestrowFile::ReadRaw(void* buffer, uint64_t n)
{
    if (m_inPlace)
        return ReadInPlace(buffer, n);
    // Peek comes first so that the position advances only when the bytes could be delivered.
    return m_buffer && TakeInLent() && m_buffer->Peek(buffer, n) && m_buffer->SeekRelative(static_cast<int64_t>(n));
}

bool KestrowFile::WriteRaw(const void* data, uint64_t n)
{
    if (m_inPlace)
        return false;
    m_modified = true;
    // Only a write at the buffer's end can be lent, as a piece is placed by the buffer's length at
    // that moment. The buffer itself does not grow, so later small writes are appended behind the
    // piece.
    if (m_lending && n >= kLentWriteBytes && m_buffer && m_buffer->Tell() == int64_t(m_buffer->GetLength())) {
        m_lent.push_back({m_buffer->GetLength(), static_cast<const uint8_t*>(data), n});
        return true;
    }
    // Appending is possible while pieces are lent. A write of some bytes anywhere else would land
    // at a buffer offset that ignores them, so they are taken in first.
    return m_buffer && (m_lent.empty() || n == 0 || m_buffer->Tell() == int64_t(m_buffer->GetLength()) ||
                        TakeInLent()) &&
           m_buffer->WriteBytes(data, n);
}

}  // namespace Tessarin::Tools
