// Where an item's bytes go: best fit over the free blocks, splitting, appending, the two-phase commit, freeing,
// merging neighbouring free blocks and cutting free space off the end of the file.
#include "Tools/IFile.h"
#include "Tools/Kestrow.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <vector>

namespace Tessarin::Tools {

// Fit tests, splits and appends all work with this size, so with FlagCompress set the prefix is
// part of the space asked for.
uint64_t Kestrow::NeededSize(uint64_t length) const
{
    return length + ((m_flags & FlagCompress) ? kUncompressedSizePrefix : 0);
}

// Scans the whole free index and returns null when nothing is large enough. Handle 0 belongs to
// the root and is never a block's, so passing it as skip excludes nothing.
Kestrow::BlockHeader* Kestrow::BestFit(uint64_t needed, Handle skip) const
{
    BlockHeader* best = nullptr;
    for (auto& [handle, header] : m_free) {
        if (handle == skip || header->blockSize < needed)
            continue;
        // Both sizes are at least needed here, so the unsigned differences can't wrap. With 100
        // needed and blocks of 300, 120 and 500, the leftovers are 200, 20 and 400 and the block
        // of 120 wins.
        if (!best || header->blockSize - needed < best->blockSize - needed)
            best = header;
    }
    return best;
}

// Puts the stream back where it was, so callers can rewrite a header between other reads and
// writes. Needs a connected stream; true means both the write and the return seek worked.
bool Kestrow::RewriteHeader(BlockHeader& header)
{
    int64_t position = m_stream->Tell();
    bool written = m_stream->SeekTo(static_cast<int64_t>(header.GetHeaderPosition())) && header.Write(*m_stream);
    return m_stream->SeekTo(position) && written;
}

// Changes the index only, not the file. Erasing from m_items destroys the header, so pointers to
// it end here and the parent has to be read first.
void Kestrow::Forget(Handle handle)
{
    BlockHeader* header = GetHeader(handle);
    if (!header)
        return;
    if (HandleSet* siblings = GetChildSet(header->parent))
        siblings->erase(handle);
    m_free.erase(handle);
    m_items.erase(handle);
}

// Finds room for new contents of an existing item. A free block is preferred even if the item's
// own block is large enough, because the old contents then stay valid on disk until FinalizeWrite.
// oldHandle comes back 0 when the item stays in its block, otherwise it names the entry that
// FinalizeWrite must free.
Kestrow::ErrorCode Kestrow::FindALocation(Handle handle, uint64_t length, Handle& oldHandle, LockHolder& holder)
{
    MutexLock lock(&m_storeMutex, "Kestrow::FindALocation()");
    if (!m_stream) {
        Trace("Kestrow currently disconnected\r\n");
        return NotConnected;
    }
    const uint64_t needed = NeededSize(length);
    oldHandle = 0;
    BlockHeader* item = GetHeader(handle);
    BlockHeader* chosen = BestFit(needed, 0);
    bool appended = false;
    if (!chosen) {
        // Overwriting in place is the fallback when no free block fits. The header is marked
        // invalid before the caller writes data, so a write that never commits leaves a block that
        // the next Update turns into free space.
        if (item && item->blockSize >= needed && !(m_flags & FlagNeverInPlace)) {
            if (!LockWholeBlock(handle, holder))
                return LockFailed;
            item->dataSize = needed;
            item->valid = false;
            item->blockVersion += 1;
            RewriteHeader(*item);
            OnModified();
            return Success;
        }
        Handle added = AppendBlock(0, needed, "", TypeFree, holder);
        if (added == 0)
            return AllocationFailed;
        chosen = GetHeader(added);
        appended = true;
    }
    if (!item)
        return InvalidHandle;
    if (!LockWholeBlock(handle, holder))
        return LockFailed;
    oldHandle = chosen->handle;
    if (!appended && !LockWholeBlock(oldHandle, holder))
        return LockFailed;

    // The object under the item's handle now describes the chosen block, the other one the item's old block.
    std::swap(*item, *chosen);
    // The map keys did not move, only the contents. If item 5 takes free block 9, entry 5 now
    // describes the new block and entry 9 the old one, which still carries handle 5 in its header.
    // With version 3 in the old block the new one gets 4, so it wins if both are found valid on
    // disk.
    BlockHeader& target = *item;
    BlockHeader& previous = *chosen;
    target.valid = false;
    target.blockVersion = previous.blockVersion + 1;
    target.parent = previous.parent;
    target.handle = previous.handle;
    target.type = previous.type;
    target.label = previous.label;
    target.digest = previous.digest;
    target.children = std::move(previous.children);
    previous.children.clear();
    target.dataSize = needed;
    RewriteHeader(target);
    return Success;
}

// The block is handed over as type 0 whatever its item's type: the caller sets that type and the commit writes it.
bool Kestrow::AllocateBlock(Handle parent, uint64_t length, const std::string& label, int32_t, Handle& handle,
                            LockHolder& holder)
{
    MutexLock lock(&m_storeMutex, "Kestrow::AllocateBlock()");
    handle = 0;
    if (!m_stream)
        return false;
    const uint64_t needed = NeededSize(length);
    // The parent is skipped so that a block can't become its own parent.
    BlockHeader* chosen = BestFit(needed, parent);
    uint64_t leftover = 0;
    if (chosen) {
        leftover = chosen->blockSize - needed;
        if (!LockWholeBlock(chosen->handle, holder))
            return false;
    } else {
        // Appended as type 0, which the block keeps on disk until the commit gives it its type: a write killed
        // before that leaves a block that the next connection knows to reclaim.
        Handle added = AppendBlock(parent, needed, label, TypeUnknown, holder);
        chosen = GetHeader(added);
        if (!chosen)
            return false;
    }
    handle = chosen->handle;
    // Must run before the parent changes, since the old parent selects the set that holds the
    // handle.
    if (HandleSet* siblings = GetChildSet(chosen->parent))
        siblings->erase(handle);
    m_free.erase(handle);
    chosen->parent = parent;
    chosen->label = label;
    chosen->type = TypeUnknown;
    // An appended block has a leftover of 0 and is not split. For a free block of 1000 with 600
    // needed, the remainder gets 400 less one header, so both parts together end where the block
    // ended before.
    if (leftover > kSplitThreshold) {
        auto remainder = std::make_unique<BlockHeader>();
        remainder->handle = m_blockCounter++;
        remainder->type = TypeFree;
        remainder->valid = true;
        remainder->blockVersion = 1;
        remainder->blockSize = chosen->blockSize - needed - kHeaderSize;
        remainder->dataOffset = chosen->dataOffset + needed + kHeaderSize;
        chosen->blockSize = needed;
        // The remainder's header goes first: until the chosen block's header shrinks on disk, it
        // lies inside that block's data and a walk steps over it. The count adds 1 because the
        // remainder is not registered yet.
        bool written = RewriteHeader(*remainder) && RewriteMainHeader(static_cast<uint32_t>(m_items.size() + 1)) &&
                       RewriteHeader(*chosen);
        (void)written;
        m_rootChildren.insert(remainder->handle);
        Register(std::move(remainder));
    }
    m_treeDirty = true;
    if (HandleSet* siblings = GetChildSet(parent))
        siblings->insert(handle);
    OnModified();
    return true;
}

// Returns 0 on failure, which no block can have as its handle. On success the stream stands just
// behind the new header. Callers in this file already hold m_storeMutex, so that lock must allow
// re-entry by the same thread.
Kestrow::Handle Kestrow::AppendBlock(Handle parent, uint64_t size, const std::string& label, int32_t type,
                                     LockHolder& holder)
{
    MutexLock lock(&m_storeMutex, "Kestrow::AppendBlock()");
    const uint64_t end = GetLastBlockOffset();
    if (!LockMainHeader(holder) || !LockEndOfFile(size + kHeaderSize, holder) || !m_stream)
        return 0;
    auto made = std::make_unique<BlockHeader>();
    made->blockVersion = 1;
    made->parent = parent;
    made->handle = m_blockCounter++;
    made->type = type;
    made->label = label;
    made->blockSize = size;
    made->dataOffset = end + kHeaderSize;
    BlockHeader& header = *made;
    const Handle handle = header.handle;
    // Registering before the count is written makes m_items.size() include the new block.
    // Ownership moves but the object does not, so the reference taken above stays good.
    Register(std::move(made));

    bool written = m_stream->SeekTo(static_cast<int64_t>(end)) && header.Write(*m_stream);
    const int64_t position = m_stream->Tell();
    written = written && RewriteMainHeader(static_cast<uint32_t>(m_items.size()));
    // Set only once the header and the new count have been written, then stored by a second write
    // of the header.
    header.valid = true;
    written = written && RewriteHeader(header);
    // Exactly to the new block's end: bytes behind it (left by a cut that a kill interrupted) are no block.
    if (m_stream->GetLength() != header.GetEnd())
        written = m_stream->SetLength(header.GetEnd()) && written;
    if (!written) {
        // Nothing of a block that is not on disk stays in the index.
        Forget(handle);
        return 0;
    }
    m_stream->SeekTo(position);
    m_treeDirty = true;
    if (HandleSet* siblings = GetChildSet(parent))
        siblings->insert(handle);
    OnModified();
    return handle;
}

// The second phase of a write, to be called after the data is in place. The new header becomes
// valid before the old block is freed, so an interruption between the two leaves two valid claims
// to the handle, and ReadBlocks keeps the higher version.
bool Kestrow::FinalizeWrite(Handle handle, Handle oldHandle)
{
    MutexLock lock(&m_storeMutex, "Kestrow::FinalizeWrite()");
    BlockHeader* item = GetHeader(handle);
    if (!item || !m_stream)
        return false;
    item->valid = true;
    // The item's size and digest have changed even when it stayed in its block: the tree must be rebuilt.
    m_treeDirty = true;
    bool written = RewriteHeader(*item);
    if (oldHandle != 0) {
        BlockHeader* previous = GetHeader(oldHandle);
        if (!previous)
            return false;
        // After the swap in FindALocation this header still carries the item's handle; it must get
        // its own back before it is written as free. If the item's header could not be written,
        // the old block is left unfreed on disk.
        previous->handle = oldHandle;
        written = written && MarkBlockFree(*previous);
    }
    OnModified();
    return written;
}

// Keeps the block's place, size and handle and resets its identity. The caller must set the final
// handle beforehand, as the header is written here, and must look after m_free and the child sets
// itself.
bool Kestrow::MarkBlockFree(BlockHeader& header)
{
    header.type = TypeFree;
    header.valid = true;
    header.parent = 0;
    header.blockVersion = 1;
    header.label.clear();
    header.dataSize = 0;
    header.children.clear();
    m_treeDirty = true;
    return RewriteHeader(header);
}

// Turns an item's block into a free one under a new handle: with the counter at 12, deleting item
// 5 leaves free block 12 and the counter at 13. It does not visit the item's children, so
// DeleteChildBlocks has to run first.
bool Kestrow::ReleaseBlock(Handle handle)
{
    auto found = m_items.find(handle);
    if (found == m_items.end())
        return false;
    std::unique_ptr<BlockHeader> header = std::move(found->second);
    m_items.erase(found);
    // The parent is still needed here; MarkBlockFree resets it to 0.
    if (HandleSet* siblings = GetChildSet(header->parent))
        siblings->erase(handle);
    m_free.erase(handle);
    // A deleted item's handle is retired for good.
    header->handle = m_blockCounter++;
    bool written = MarkBlockFree(*header);
    m_rootChildren.insert(header->handle);
    Register(std::move(header));
    OnModified();
    return written;
}

// Works depth first, so a block is released only after its descendants. The item named by handle
// is kept. The first failure stops the walk, and what was released by then stays released.
bool Kestrow::DeleteChildBlocks(Handle handle)
{
    bool deleted = true;
    // GetChildren returns a copy, so ReleaseBlock may change the child sets during the loop.
    for (Handle child : GetChildren(handle)) {
        if (!deleted)
            break;
        deleted = DeleteChildBlocks(child) && ReleaseBlock(child);
    }
    OnModified();
    return deleted;
}

// Merges free blocks that touch, then cuts a free block at the end off the file. Merging comes
// first so that a run of free blocks at the end has become one and a single cut removes it.
bool Kestrow::ConsolidateHoles()
{
    MutexLock lock(&m_storeMutex, "Kestrow::ConsolidateHoles()");
    if (!m_stream) {
        Trace("Kestrow currently disconnected\r\n");
        return false;
    }
    std::vector<BlockHeader*> holes;
    for (auto& [handle, header] : m_items)
        if (header->IsFree())
            holes.push_back(header.get());
    std::sort(holes.begin(), holes.end(),
              [](const BlockHeader* a, const BlockHeader* b) { return a->dataOffset < b->dataOffset; });
    bool written = true;
    size_t i = 0;
    while (i + 1 < holes.size()) {
        BlockHeader& first = *holes[i];
        BlockHeader& next = *holes[i + 1];
        if (next.GetHeaderPosition() != first.GetEnd()) {
            ++i;
            continue;
        }
        // The swallowed block's header becomes data space too: sizes 100 and 50 give 150 plus one
        // header. The index i stays put, so a third neighbour is merged into the same block on the
        // next turn.
        first.blockSize += next.blockSize + kHeaderSize;
        written = written && RewriteHeader(first);
        // The count subtracts 1 because the swallowed block leaves the index only at the end of
        // this turn.
        written = written && RewriteMainHeader(static_cast<uint32_t>(m_items.size() - 1));
        holes.erase(holes.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        Forget(next.handle);
    }

    BlockHeader* last = nullptr;
    for (auto& [handle, header] : m_items)
        if (!last || header->GetEnd() > last->GetEnd())
            last = header.get();
    if (last && last->IsFree()) {
        // Cut first: a count written first and a kill before the cut would leave a block past the count.
        const uint64_t cut = last->GetHeaderPosition();
        written = written && m_stream->SetLength(cut);
        written = written && RewriteMainHeader(static_cast<uint32_t>(m_items.size() - 1));
        Forget(last->handle);
    }
    OnModified();
    return written;
}

}  // namespace Tessarin::Tools
