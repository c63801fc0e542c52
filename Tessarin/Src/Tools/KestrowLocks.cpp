// Byte-range locks that keep the users of one store file apart for the length of one item operation.
#include "Tools/IFile.h"
#include "Tools/Kestrow.h"
#include "Tools/Trace.h"

namespace Tessarin::Tools {

Kestrow::LockHolder::~LockHolder()
{
    // The result is dropped here. The store is reached through m_store, so it must outlive the
    // holder.
    m_store.Unlock(*this);
}

// Takes no mutex itself; the Lock methods below call it with m_storeMutex held. A false return
// leaves the holder as it was, because the handle is recorded only once the range is granted.
bool Kestrow::LockRegion(const char* operation, uint64_t offset, uint64_t length, LockHolder& holder)
{
    if (!m_stream) {
        Trace("Kestrow currently disconnected\r\n");
        return false;
    }
    uint32_t handle = 0;
    std::string error;
    if (!m_stream->LockRegion(offset, length, &handle, operation, error)) {
        Trace("%s() - Error while locking file region [%d, %d]: %s\r\n", operation, static_cast<int>(offset),
              static_cast<int>(length), error.c_str());
        return false;
    }
    holder.handles.insert(handle);
    return true;
}

bool Kestrow::LockMainHeader(LockHolder& holder)
{
    MutexLock lock(&m_storeMutex, "Kestrow::LockMainHeader()");
    return LockRegion("Kestrow::LockMainHeader", m_headerOffset, kHeaderSize, holder);
}

bool Kestrow::LockEndOfFile(uint64_t length, LockHolder& holder)
{
    MutexLock lock(&m_storeMutex, "Kestrow::LockEndOfFile()");
    // The range starts where GetLastBlockOffset() points at this moment, so the offset is read
    // under the same mutex as the lock call.
    return LockRegion("Kestrow::LockEndOfFile", GetLastBlockOffset(), length, holder);
}

bool Kestrow::LockBlockHeader(Handle handle, LockHolder& holder)
{
    MutexLock lock(&m_storeMutex, "Kestrow::LockBlockHeader()");
    const BlockHeader* header = GetHeader(handle);
    // A handle without a header gives false before any range is asked for.
    return header && LockRegion("Kestrow::LockBlockHeader", header->GetHeaderPosition(), kHeaderSize, holder);
}

bool Kestrow::LockWholeBlock(Handle handle, LockHolder& holder)
{
    MutexLock lock(&m_storeMutex, "Kestrow::LockWholeBlock()");
    const BlockHeader* header = GetHeader(handle);
    // Header and data form one range: a blockSize of 100 locks 100 + kHeaderSize bytes from the
    // header's position.
    return header && LockRegion("Kestrow::LockWholeBlock", header->GetHeaderPosition(),
                                header->blockSize + kHeaderSize, holder);
}

bool Kestrow::Unlock(LockHolder& holder)
{
    MutexLock lock(&m_storeMutex, "Kestrow::Unlock()");
    // Reading marks are counts and go down even when the stream is gone. A count of 2 becomes 1
    // and stays; a count of 1 reaches 0 and its entry is erased.
    for (Handle reading : holder.reading) {
        auto found = m_openForReading.find(reading);
        if (found != m_openForReading.end() && --found->second <= 0)
            m_openForReading.erase(found);
    }
    holder.reading.clear();
    if (!m_stream) {
        if (holder.handles.empty())
            return true;
        Trace("Kestrow currently disconnected\r\n");
        return false;
    }
    bool released = true;
    // One failed range does not stop the loop, so the remaining ranges are still released and the
    // failure shows in the result.
    for (uint32_t handle : holder.handles) {
        std::string error;
        if (!m_stream->UnlockRegion(handle, error)) {
            Trace("Kestrow::Unlock() - Error while unlocking file region [0x%X]: %s\r\n", handle, error.c_str());
            released = false;
        }
    }
    return released;
}

}  // namespace Tessarin::Tools
