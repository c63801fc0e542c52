// The item operations of a block store: reading, writing and creating items, groups and deletion.
#include "Tools/KestrowSteps.h"

#include "Tools/FilePath.h"
#include "Tools/IFile.h"
#include "Tools/Kestrow.h"
#include "Tools/LockRegionManager.h"
#include "Tools/MemoryFile.h"
#include "Tools/MemoryFileLarge.h"
#include "Tools/NullProgressManager.h"
#include "Tools/StringUtilities.h"
#include "Tools/Trace.h"

namespace Tessarin::Tools {

namespace {

constexpr const char* kItemsDisconnected = "Kestrow currently disconnected\r\n";

// Above half a large file's block, item data is kept in blocks rather than one contiguous buffer.
std::unique_ptr<IMemoryFile> MakeBuffer(uint64_t size)
{
    // A size equal to the threshold still gets the contiguous buffer.
    if (size > Kestrow::kLargeBufferThreshold)
        return std::make_unique<MemoryFileLarge>(Kestrow::kCompressionBlockSize);
    return std::make_unique<MemoryFile>();
}

// Puts a stream back where it was, whatever way the operation ends.
class PositionKeeper {
public:
    // The position is taken when the keeper is made, so it has to be created before the first
    // Rewind of the source.
    explicit PositionKeeper(IFile& stream) : m_stream(stream), m_position(stream.Tell()) {}
    ~PositionKeeper() { m_stream.SeekTo(m_position); }
    PositionKeeper(const PositionKeeper&) = delete;
    PositionKeeper& operator=(const PositionKeeper&) = delete;

private:
    IFile& m_stream;
    int64_t m_position;
};

}  // namespace

// What AbandonWrite needs to undo a write. The old handle is non-zero when the item changed places
// with another block; 0 means that its own block is used. The flag for written data is set before
// the writing starts, so it also covers a write that broke off.
struct Kestrow::PendingWrite {
    Handle handle = 0;
    Handle oldHandle = 0;
    bool isNew = false;
    bool dataWritten = false;
    // The item's header before its write began.
    BlockHeader before;
};

bool Kestrow::IsBelow(Handle item, Handle ancestor) const
{
    // Ancestor 0 is the root, so any real item counts as below it. An item is not below itself:
    // with 7 under 4 and 4 under 2, 7 is below 4 and 2 only.
    if (ancestor == 0)
        return item != 0;
    const BlockHeader* up = GetHeader(item);
    // As far as the index goes: a loop of parents ends the climb.
    for (size_t steps = 0; up && up->parent != 0 && steps < m_items.size(); ++steps) {
        if (up->parent == ancestor)
            return true;
        up = GetHeader(up->parent);
    }
    return false;
}

bool Kestrow::RefuseWhileReading(const char* operation, Handle handle, bool itself, bool below) const
{
    // The two switches choose what is protected: a write asks about the item itself,
    // DeleteChildren about what lies below it, and DeleteBlock about both. For handle 0 with the
    // second switch on, one open item anywhere is enough to refuse.
    for (const auto& [reading, count] : m_openForReading) {
        if ((itself && reading == handle) || (below && IsBelow(reading, handle))) {
            Trace("%s() - item is open for reading\r\n", operation);
            return true;
        }
    }
    return false;
}

bool Kestrow::ParentAccepts(Handle parent) const
{
    if (parent == 0)
        return true;
    const BlockHeader* header = GetHeader(parent);
    // The index also holds free blocks, so finding a header is not enough. The type of the parent
    // is not checked.
    return header && !header->IsFree();
}

// Called with the store mutex held, before anything of a new item is written.
Kestrow::ErrorCode Kestrow::CheckNewItem(Handle parent, const std::string& label, Handle& handle) const
{
    if (!m_stream) {
        Trace(kItemsDisconnected);
        return NotConnected;
    }
    // From here on a refusal leaves the caller with handle 0 rather than an old value.
    handle = 0;
    if (!ParentAccepts(parent))
        return InvalidHandle;
    // A label that cannot fit in a block header would leave an item that is never committed.
    if (label.size() > static_cast<size_t>(kMaximumLabelLength))
        return AllocationFailed;
    return Success;
}

Kestrow::ErrorCode Kestrow::ReadFileData(Handle handle, IMemoryFile& destination, ProgressManager* progress)
{
    if (handle == 0)
        return InvalidHandle;
    MutexLock lock(&m_storeMutex, "Kestrow::ReadFileData()");
    if (!m_stream) {
        Trace(kItemsDisconnected);
        return NotConnected;
    }
    BlockHeader* header = GetHeader(handle);
    if (!header || header->type != TypeData)
        return InvalidHandle;
    LockHolder holder(*this);
    if (!LockWholeBlock(handle, holder))
        return LockFailed;

    const bool compressed = (m_flags & FlagCompress) != 0;
    const bool verify = (m_flags & FlagMaintainMD5) != 0;
    // The count has to match the Begin calls below: preparing and reading are two steps, and
    // verifying and expanding add one each.
    KestrowSteps steps(progress, 2 + (verify ? 1 : 0) + (compressed ? 1 : 0));
    const uint64_t prefix = compressed ? kUncompressedSizePrefix : 0;
    // The size prefix is counted in the data size; without this check a smaller value would wrap
    // round in the subtraction and ask for an enormous buffer.
    if (header->dataSize < prefix)
        return ReadFailed;
    const uint64_t bytes = header->dataSize - prefix;
    std::unique_ptr<IMemoryFile> scratch;
    IMemoryFile* buffer = &destination;
    ErrorCode code = Success;
    if (steps.Begin("")) {
        // Compressed data is read into a scratch buffer and expanded into the destination
        // afterwards; uncompressed data goes into the destination directly.
        if (compressed) {
            scratch = MakeBuffer(bytes);
            buffer = scratch.get();
        }
        bool prepared = m_stream->SeekTo(static_cast<int64_t>(header->dataOffset)) &&
                        buffer->Open(FilePath("Created by Kestrow::ReadFileData()"), 3) &&
                        m_stream->CopyStateTo(*buffer) && buffer->Reserve(bytes);
        code = prepared ? Success : BufferFailed;
    }
    uint64_t uncompressed = 0;
    if (code == Success && steps.Begin(FormatToString("Reading %s from disk.", FormatSize(bytes).c_str()))) {
        // Straight from the stream into the buffer's blocks, with no piece copied in between.
        bool read = (!compressed || m_stream->ReadUInt64(uncompressed)) && buffer->ReadFrom(*m_stream, bytes);
        code = read ? Success : ReadFailed;
    }
    // The digest is that of the bytes as stored, without the size prefix, since WriteItem computes
    // it after compressing. It must therefore be checked before expanding.
    if (verify && code == Success && steps.Begin("Verifying.")) {
        MD5 digest;
        if (!buffer->ComputeMD5(digest))
            code = HashFailed;
        else if (digest != header->digest)
            code = HashMismatch;
    }
    if (compressed && code == Success && steps.Begin("Expanding.")) {
        buffer->Rewind();
        if (!buffer->UncompressByBlock(destination, static_cast<int32_t>(uncompressed), steps.Sub()))
            code = ExpandFailed;
    }
    // A step that was not begun leaves the code at Success, so a cancelled read is recognised only
    // here. An earlier error is kept in preference to it.
    if (code == Success && steps.WasCancelled())
        code = Cancelled;
    steps.Done();
    destination.Rewind();
    return code;
}

Kestrow::ErrorCode Kestrow::OpenDataInPlace(Handle handle, LockHolder& holder, uint64_t& offset, uint64_t& size)
{
    if (handle == 0)
        return InvalidHandle;
    MutexLock lock(&m_storeMutex, "Kestrow::OpenDataInPlace()");
    if (!m_stream) {
        Trace(kItemsDisconnected);
        return NotConnected;
    }
    const BlockHeader* header = GetHeader(handle);
    if (!header || header->type != TypeData)
        return InvalidHandle;
    // Reading in place hands out raw stored bytes, so nothing could expand them or check their
    // digest. The caller is expected to fall back to ReadFileData, as KestrowFile does.
    if ((m_flags & (FlagCompress | FlagMaintainMD5)) != 0)
        return BufferFailed;
    if (!LockWholeBlock(handle, holder))
        return LockFailed;
    // From this point RefuseWhileReading stops writes to the item and its deletion, which keeps
    // the offset handed out below meaningful. The handle is noted in the holder too, so the count
    // and that list must change together.
    ++m_openForReading[handle];
    holder.reading.push_back(handle);
    offset = header->dataOffset;
    size = header->dataSize;
    return Success;
}

Kestrow::ErrorCode Kestrow::ReadDataInPlace(uint64_t offset, void* out, uint64_t n)
{
    MutexLock lock(&m_storeMutex, "Kestrow::ReadDataInPlace()");
    if (!m_stream) {
        Trace(kItemsDisconnected);
        return NotConnected;
    }
    if (offset > uint64_t(INT64_MAX))
        return ReadFailed;
    // Seek and read share the stream's one position, so both happen under the mutex. The offset is
    // a position in the whole stream and is not checked against an item: staying inside it is the
    // caller's part.
    return m_stream->SeekTo(static_cast<int64_t>(offset)) && m_stream->ReadRaw(out, n) ? Success : ReadFailed;
}

Kestrow::ErrorCode Kestrow::ReadDataInPlaceAt(uint64_t offset, void* out, uint64_t n)
{
    IFile* stream = nullptr;
    {
        MutexLock lock(&m_storeMutex, "Kestrow::ReadDataInPlaceAt()");
        if (!m_stream) {
            Trace(kItemsDisconnected);
            return NotConnected;
        }
        // Only the pointer is fetched under the mutex. The read itself runs outside it, so that
        // several threads can read at once, and the stream must stay connected until they have
        // finished.
        stream = m_stream;
    }
    // A stream without positioned reads falls back to seek and read, one thread at a time.
    // ReadDataInPlace takes the mutex itself.
    if (!stream->CanReadAt())
        return ReadDataInPlace(offset, out, n);
    return stream->ReadRawAt(offset, out, n) ? Success : ReadFailed;
}

Kestrow::ErrorCode Kestrow::WriteFileData(Handle handle, IMemoryFile& source, ProgressManager* progress)
{
    if (handle == 0)
        return InvalidHandle;
    MutexLock lock(&m_storeMutex, "Kestrow::WriteFileData()");
    if (!m_stream) {
        Trace(kItemsDisconnected);
        return NotConnected;
    }
    PositionKeeper keeper(source);
    source.Rewind();
    const BlockHeader* header = GetHeader(handle);
    if (!header || header->type != TypeData)
        return InvalidHandle;
    if (RefuseWhileReading("Kestrow::WriteFileData", handle, true, false))
        return OpenForReading;
    // WriteItem hands back a handle only for new items; for an existing one this variable merely
    // fills the parameter.
    Handle unused = handle;
    return WriteItem(handle, nullptr, source, unused, progress);
}

Kestrow::ErrorCode Kestrow::WriteNewFileData(Handle parent, const std::string& label, IMemoryFile& source,
                                             Handle& handle, ProgressManager* progress)
{
    MutexLock lock(&m_storeMutex, "Kestrow::WriteNewFileData()");
    if (ErrorCode code = CheckNewItem(parent, label, handle); code != Success)
        return code;
    PositionKeeper keeper(source);
    source.Rewind();
    return WriteItem(parent, &label, source, handle, progress);
}

Kestrow::ErrorCode Kestrow::Compress(IMemoryFile& source, std::unique_ptr<IMemoryFile>& compressed,
                                     ProgressManager* progress)
{
    // The compressed size is not known yet, so the kind of buffer is chosen by the uncompressed
    // length.
    compressed = MakeBuffer(source.GetLength());
    return source.CompressByBlock(*compressed, progress, kCompressionBlockSize) ? Success : CompressFailed;
}

// For a new item (label given) the first argument is the parent and the new handle comes back in created; for an
// existing item it is the item's handle.
Kestrow::ErrorCode Kestrow::WriteItem(Handle handle, const std::string* label, IMemoryFile& source, Handle& created,
                                      ProgressManager* progress)
{
    LockHolder holder(*this);
    const bool hash = (m_flags & FlagMaintainMD5) != 0;
    KestrowSteps steps(progress, 5 + (hash ? 1 : 0));
    std::unique_ptr<IMemoryFile> compressed;
    IMemoryFile* target = &source;
    ErrorCode code = Success;
    // Begin is asked before the flag, so the step is counted even when nothing is compressed and
    // the total of five holds.
    if (steps.Begin(FormatToString("Compressing %s.", FormatSize(source.GetLength()).c_str())) &&
        (m_flags & FlagCompress)) {
        code = Compress(source, compressed, steps.Sub());
        target = compressed.get();
    }

    PendingWrite pending;
    pending.isNew = label != nullptr;
    bool allocated = false;
    if (code == Success && steps.Begin("Allocating block.")) {
        if (pending.isNew) {
            code = AllocateBlock(handle, target->GetLength(), *label, TypeData, created, holder) ? Success
                                                                                                  : AllocationFailed;
            pending.handle = created;
        } else {
            pending.handle = handle;
            // The header has to be saved before FindALocation, which may exchange the item's block
            // for another one; AbandonWrite restores it from here.
            pending.before = *GetHeader(handle);
            code = FindALocation(handle, target->GetLength(), pending.oldHandle, holder);
        }
        allocated = code == Success;
    }
    BlockHeader* header = nullptr;
    if (code == Success && steps.Begin("Finding new block.")) {
        header = GetHeader(pending.handle);
        if (!header)
            code = InvalidHandle;
        else if (pending.isNew)
            header->type = TypeData;
    }
    // The digest is taken over the compressed form if there is one, as ReadFileData checks it
    // before expanding.
    if (hash && code == Success && steps.Begin("Computing hash.") && !target->ComputeMD5(header->digest))
        code = HashFailed;
    if (code == Success && steps.Begin("Writing to disk.")) {
        // Set before the write starts: after a failure halfway the old content of the item's own
        // block may be gone, and AbandonWrite must not put its old header back over it.
        pending.dataWritten = true;
        code = WriteData(*header, *target, source.GetLength(), steps.Sub());
    }
    // Once an item has been overwritten inside its own block there is nothing left to go back to.
    const bool mustCommit = pending.dataWritten && code == Success && !pending.isNew && pending.oldHandle == 0;
    bool committed = false;
    // Begin stands first so that the step is announced in either case. A cancel at this point
    // still undoes a new item or one written to another block, but not one overwritten in place.
    if (code == Success && (steps.Begin("Finalizing write.") || mustCommit)) {
        committed = true;
        if (FinalizeWrite(pending.handle, pending.oldHandle))
            ConsolidateHoles();
        else
            code = WriteFailed;
        // Reached after a failed FinalizeWrite as well. The write counts as committed by then, so
        // it is not undone.
        OnModified();
    }
    if (allocated && !committed)
        AbandonWrite(pending);
    // A cancel that comes after the commit changes nothing any more, and the write is reported as
    // a success.
    if (code == Success && steps.WasCancelled() && !committed)
        code = Cancelled;
    if (pending.isNew && !committed)
        created = 0;
    steps.Done();
    return code;
}

// Puts the index and the file back as they were before a write that was allocated but never committed.
void Kestrow::AbandonWrite(const PendingWrite& pending)
{
    // There are four cases: a new item gives its block back, a moved one returns to its former
    // block, an untouched one gets its header back, and one already overwritten in place is left
    // alone.
    if (pending.isNew) {
        ReleaseBlock(pending.handle);
    } else if (pending.oldHandle != 0) {
        BlockHeader* item = GetHeader(pending.handle);
        BlockHeader* chosen = GetHeader(pending.oldHandle);
        if (!item || !chosen)
            return;
        // The chosen block's position and size are in the item's object since the exchange.
        chosen->dataOffset = item->dataOffset;
        // Both values must be taken out of the item's object before the saved header overwrites
        // it, or the place of the chosen block would be lost.
        chosen->blockSize = item->blockSize;
        chosen->handle = pending.oldHandle;
        *item = pending.before;
        // With its own position and size back, the chosen block becomes free space again, and
        // ConsolidateHoles below can deal with it.
        MarkBlockFree(*chosen);
    } else if (!pending.dataWritten) {
        BlockHeader* item = GetHeader(pending.handle);
        if (!item)
            return;
        *item = pending.before;
        // Here no block was gained or lost, so the header in the file is put right and there are
        // no holes to consolidate.
        RewriteHeader(*item);
        return;
    } else {
        return;
    }
    ConsolidateHoles();
}

Kestrow::ErrorCode Kestrow::CreateGroup(Handle parent, const std::string& label, Handle& handle,
                                        ProgressManager* progress)
{
    MutexLock lock(&m_storeMutex, "Kestrow::CreateGroup()");
    if (ErrorCode code = CheckNewItem(parent, label, handle); code != Success)
        return code;
    LockHolder holder(*this);
    KestrowSteps steps(progress, 3);
    ErrorCode code = Success;
    bool allocated = false;
    // A group follows the course of WriteItem without the data steps: its block is allocated with
    // length 0, and the header is all there is to commit.
    if (steps.Begin("Allocating block for group.")) {
        allocated = AllocateBlock(parent, 0, label, TypeGroup, handle, holder);
        code = allocated ? Success : AllocationFailed;
    }
    if (code == Success && steps.Begin("Finding new block.")) {
        if (BlockHeader* header = GetHeader(handle))
            header->type = TypeGroup;
        else
            code = InvalidHandle;
    }
    bool committed = false;
    if (code == Success && steps.Begin("Finalizing write.")) {
        committed = true;
        if (FinalizeWrite(handle, 0))
            ConsolidateHoles();
        else
            code = WriteFailed;
        OnModified();
    }
    // The steps allow a cancel between allocating and finalizing. The block is then released as
    // for a new item, and the caller gets handle 0.
    if (allocated && !committed) {
        PendingWrite pending;
        pending.isNew = true;
        pending.handle = handle;
        AbandonWrite(pending);
        handle = 0;
    }
    // No error and no commit means that a step was not begun.
    if (code == Success && !committed)
        code = Cancelled;
    steps.Done();
    return code;
}

Kestrow::ErrorCode Kestrow::CreateEmptyFile(Handle parent, const std::string& label, Handle& handle)
{
    MemoryFile empty;
    // A source of length 0 takes the normal path for new data, so an empty item gets the same
    // checks, flags and header as any other.
    empty.OpenForReadWrite("");
    return WriteNewFileData(parent, label, empty, handle, &NullProgressManager::GetInstance());
}

Kestrow::ErrorCode Kestrow::WriteData(BlockHeader& header, IMemoryFile& data, uint64_t uncompressedSize,
                                      ProgressManager* progress)
{
    // WriteFileData and WriteNewFileData already hold this mutex when WriteItem gets here, so it
    // must be one that the same thread can lock again.
    MutexLock lock(&m_storeMutex, "Kestrow::WriteData()");
    if (!m_stream) {
        Trace(kItemsDisconnected);
        return NotConnected;
    }
    const bool compressed = (m_flags & FlagCompress) != 0;
    // Verifying needs to read back through the same stream, so it is left out when the stream is
    // open for writing only.
    const bool verify = (m_flags & FlagVerifyWrites) != 0 && m_stream->IsReadable();
    const uint64_t length = data.GetLength();
    KestrowSteps steps(progress, 1 + (verify ? 1 : 0));
    ErrorCode code = Success;
    int64_t start = 0;
    if (steps.Begin(FormatToString("Writing %s.", FormatSize(length).c_str()))) {
        bool written = m_stream->SeekTo(static_cast<int64_t>(header.dataOffset)) &&
                       (!compressed || m_stream->WriteUInt64(uncompressedSize, "Uncompressed size", nullptr));
        // Taken after the size prefix, so that the verifying step compares the data alone.
        start = m_stream->Tell();
        written = written && data.Rewind() && data.WriteInto(*m_stream);
        code = written ? Success : WriteFailed;
    }
    if (verify && code == Success && steps.Begin("Verifying written data.")) {
        std::unique_ptr<IMemoryFile> check = MakeBuffer(length);
        bool same = check->OpenForReadWrite("Created by Kestrow::WriteFileData()") && check->Reserve(length) &&
                    m_stream->SeekTo(start) && check->ReadFrom(*m_stream, length) && check->Compare(data) == 0;
        code = same ? Success : HashMismatch;
    }
    if (code == Success && steps.WasCancelled())
        code = Cancelled;
    steps.Done();
    // The size includes the prefix that ReadFileData subtracts again. After an error or a cancel
    // the header keeps its old size.
    if (code == Success)
        header.dataSize = length + (compressed ? kUncompressedSizePrefix : 0);
    return code;
}

bool Kestrow::DeleteBlock(Handle handle)
{
    MutexLock lock(&m_storeMutex, "Kestrow::DeleteBlock()");
    // Handle 0 needs no header: it stands for the root, and everything in the store below it is
    // deleted while the root itself is not released.
    if (handle != 0 && !GetHeader(handle))
        return false;
    if (RefuseWhileReading("Kestrow::DeleteBlock", handle, true, true))
        return false;
    return WholeStoreOperation("Kestrow::DeleteBlock", handle, handle != 0);
}

bool Kestrow::DeleteChildren(Handle handle)
{
    MutexLock lock(&m_storeMutex, "Kestrow::DeleteChildren()");
    // The item itself may be open for reading, because only what lies below it is deleted.
    if (RefuseWhileReading("Kestrow::DeleteChildren", handle, false, true))
        return false;
    return WholeStoreOperation("Kestrow::DeleteChildren", handle, false);
}

bool Kestrow::WholeStoreOperation(const char* lockName, Handle handle, bool releaseItself)
{
    if (!m_stream) {
        Trace(kItemsDisconnected);
        return false;
    }
    // The whole-store region overlaps this connection's own writer region, which therefore steps aside meanwhile.
    const bool writer = m_writerLock != 0;
    ReleaseWriterLock();
    bool done = false;
    {
        // The inner block ends the region lock before the writer lock is taken again; the two
        // overlap, so neither can be acquired while the other is held.
        LockRegionManager region(m_stream, 0, 0, lockName);
        if (region.IsGranted()) {
            // Children go before the item, and a failure ends the chain there. Blocks may have
            // been released by then, so the change is announced whatever the result.
            done = DeleteChildBlocks(handle) && (!releaseItself || ReleaseBlock(handle)) && ConsolidateHoles();
            OnModified();
        }
    }
    // The writer lock comes back only if it was held on entry, also when the region was not
    // granted.
    if (writer)
        TakeWriterLock();
    return done;
}

}  // namespace Tessarin::Tools
