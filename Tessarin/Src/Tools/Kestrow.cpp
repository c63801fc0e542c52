// The store object: connection, the index of blocks read from the file, lookups and the item tree.
#include "Tools/Kestrow.h"

#include "Tools/IFile.h"
#include "Tools/LockRegionManager.h"
#include "Tools/NullProgressManager.h"
#include "Tools/StringUtilities.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <vector>

namespace Tessarin::Tools {

namespace {

constexpr const char* kDisconnected = "Kestrow currently disconnected\r\n";

char TypeLetter(int32_t type)
{
    switch (type) {
    case Kestrow::TypeUnknown:
        return 'N';
    case Kestrow::TypeFree:
        return 'H';
    case Kestrow::TypeGroup:
        return 'G';
    case Kestrow::TypeData:
        return 'D';
    default:
        return 'E';
    }
}

}  // namespace

Kestrow::Kestrow(const std::string& identification)
    : m_identification(ClampString(identification, kMaximumIdentificationLength))
{
    Construct();
}

Kestrow::~Kestrow()
{
    Disconnect();
}

void Kestrow::Construct()
{
    MutexLock lock(&m_storeMutex, "Kestrow::Construct()");
    m_stream = nullptr;
    m_headerOffset = 0;
    m_flags = 0;
    m_blockCounter = 1;
    m_treeDirty = true;
}

bool Kestrow::Connect(IFile* stream, ProgressManager* progress, uint64_t headerOffset)
{
    Disconnect();
    if (!stream)
        return false;
    {
        MutexLock lock(&m_storeMutex, "Kestrow::Connect()");
        stream->SeekTo(static_cast<int64_t>(headerOffset));
        m_headerOffset = static_cast<uint64_t>(stream->Tell());
        m_stream = stream;
    }
    if (!Update(progress) || (m_stream->IsWritable() && !TakeWriterLock())) {
        Disconnect();
        return false;
    }
    return true;
}

bool Kestrow::Disconnect()
{
    MutexLock lock(&m_storeMutex, "Kestrow::Disconnect()");
    ReleaseWriterLock();
    m_stream = nullptr;
    m_flags = 0;
    ClearItems();
    return true;
}

bool Kestrow::TakeWriterLock()
{
    // Far beyond any block, so that no item operation's region touches it.
    constexpr uint64_t kWriterRegion = 1ull << 42;
    std::string error;
    if (m_stream->LockRegion(kWriterRegion, 1, &m_writerLock, "Kestrow::Connect()", error))
        return true;
    Trace("Kestrow::Connect() - The store is open for writing elsewhere: %s\r\n", error.c_str());
    return false;
}

void Kestrow::ReleaseWriterLock()
{
    if (!m_stream || m_writerLock == 0)
        return;
    std::string error;
    m_stream->UnlockRegion(m_writerLock, error);
    m_writerLock = 0;
}

void Kestrow::ClearItems()
{
    {
        MutexLock lock(this, "Kestrow::ClearItems");
        m_tree.Clear();
        m_treeDirty = true;
    }
    m_free.clear();
    m_rootChildren.clear();
    m_items.clear();
    m_blockCounter = 1;
}

bool Kestrow::Update(ProgressManager* progress)
{
    MutexLock lock(&m_storeMutex, "Kestrow::Update()");
    if (!m_stream) {
        Trace(kDisconnected);
        return false;
    }
    LockRegionManager region(m_stream, 0, 0, "Kestrow::Update()");
    if (!region.IsGranted() || !ReadMainHeader())
        return false;
    // Every block takes at least its header; a writer killed between the cut of a free tail and the count's
    // rewrite leaves one block announced that is gone.
    const uint64_t length = m_stream->GetLength();
    const uint64_t room = length > m_headerOffset + kHeaderSize ? length - m_headerOffset - kHeaderSize : 0;
    if (m_announcedBlocks > room / kHeaderSize + 1) {
        Trace("Kestrow::Update() - damaged store: %u blocks announced, room for %llu\r\n", m_announcedBlocks,
              static_cast<unsigned long long>(room / kHeaderSize));
        return false;
    }
    ClearItems();
    bool read = ReadBlocks(m_announcedBlocks, progress);
    LinkChildren();
    // What interrupted writes left behind is free space now: a connection that may write merges it and cuts it
    // off the end of the file.
    if (read && m_stream->IsWritable())
        ConsolidateHoles();
    OnModified();
    return read;
}

// The walk goes by the blocks themselves, to the end of the file: the count in the main header is what its last
// rewrite announced, and a writer killed between that rewrite and the append or cut that goes with it leaves the
// count one off. A header that does not read (one torn by a kill in mid-write) becomes free space reaching to the
// next header that does, and so do blocks that no committed item owns: the invalid ones, those of writes that
// were never finalized (type 0) and the losers of a handle claimed twice.
bool Kestrow::ReadBlocks(uint32_t count, ProgressManager* progress)
{
    progress->Reset(static_cast<int32_t>(count));
    const uint64_t length = m_stream->GetLength();
    std::vector<std::unique_ptr<BlockHeader>> unowned;
    uint64_t position = static_cast<uint64_t>(m_stream->Tell());
    uint32_t walked = 0;
    while (position + kHeaderSize <= length) {
        if (walked++ < count)
            progress->Increment();
        auto header = std::make_unique<BlockHeader>();
        bool read = m_stream->SeekTo(static_cast<int64_t>(position)) && header->Read(*m_stream);
        // A size that wraps past 2^64 is no torn write: its digests are whole.
        if (read && header->EndWraps()) {
            Trace("Kestrow::Update() - damaged store: the block at %llu has a size of %llu\r\n",
                  static_cast<unsigned long long>(position), static_cast<unsigned long long>(header->blockSize));
            ClearItems();
            return false;
        }
        read = read && header->EndsWithin(length);
        if (!read) {
            uint64_t next = FindNextHeader(position, length);
            unowned.push_back(MakeSpan(position, next));
            position = next;
            continue;
        }
        position = header->GetEnd();
        // Handle 0 is the root's; handles from the upper half could only come from a damaged file and would let
        // the counter run round to 0.
        const bool damaged = header->handle == 0 || header->handle >= kFirstDamagedHandle ||
                             header->parent >= kFirstDamagedHandle;
        if (!header->valid || damaged || header->type == TypeUnknown) {
            unowned.push_back(std::move(header));
            continue;
        }
        m_blockCounter = std::max({m_blockCounter, header->handle + 1, header->parent + 1});
        BlockHeader* existing = GetHeader(header->handle);
        if (!existing) {
            Register(std::move(header));
            continue;
        }
        // The higher block version keeps the handle; on a tie the block later in the file does.
        std::unique_ptr<BlockHeader> loser;
        if (header->blockVersion >= existing->blockVersion) {
            loser = std::move(m_items[header->handle]);
            m_free.erase(header->handle);
            Register(std::move(header));
        } else {
            loser = std::move(header);
        }
        unowned.push_back(std::move(loser));
    }
    progress->Increment();
    // Freed only now, under handles above every one the walk met, so that no handle is ever shared.
    for (auto& header : unowned) {
        header->handle = m_blockCounter++;
        MarkBlockFree(*header);
        Register(std::move(header));
    }
    return true;
}

// Where the block whose header at position does not read ends: where its header says, when a valid header or
// the end of the file lies there (a torn header keeps the size of both of its halves), else at the next header
// that reads, else at the end of the file.
uint64_t Kestrow::FindNextHeader(uint64_t position, uint64_t length)
{
    constexpr int64_t kBlockSizeField = 21;
    uint64_t claimed = 0;
    if (m_stream->SeekTo(static_cast<int64_t>(position) + kBlockSizeField) && m_stream->ReadUInt64(claimed) &&
        claimed <= length - position - kHeaderSize) {
        const uint64_t end = position + kHeaderSize + claimed;
        if (end == length || IsHeaderAt(end, length))
            return end;
    }
    // Every header begins with the version 256 as an int32 and the valid flag as one byte 0 or 1.
    const uint8_t little[4] = {0, 1, 0, 0}, big[4] = {0, 0, 1, 0};
    const uint8_t* version = m_stream->GetByteOrder() == IFile::kLittleEndian ? little : big;
    constexpr uint64_t kPiece = 1 << 20;
    std::vector<uint8_t> bytes;
    for (uint64_t start = position + kHeaderSize; start + kHeaderSize <= length; start += kPiece) {
        const uint64_t n = std::min(kPiece + 4, length - start);
        bytes.resize(static_cast<size_t>(n));
        if (!m_stream->SeekTo(static_cast<int64_t>(start)) || !m_stream->ReadRaw(bytes.data(), n))
            break;
        for (uint64_t i = 0; i + 5 <= n && i < kPiece; ++i) {
            if (std::equal(version, version + 4, bytes.begin() + static_cast<std::ptrdiff_t>(i)) && bytes[i + 4] <= 1 &&
                IsHeaderAt(start + i, length))
                return start + i;
        }
    }
    return length;
}

bool Kestrow::IsHeaderAt(uint64_t position, uint64_t length)
{
    BlockHeader header;
    return position + kHeaderSize <= length && m_stream->SeekTo(static_cast<int64_t>(position)) &&
           header.Read(*m_stream) && header.EndsWithin(length);
}

// Free space over [position, end), or over the rest of the header when less than a block lies there.
std::unique_ptr<Kestrow::BlockHeader> Kestrow::MakeSpan(uint64_t position, uint64_t end)
{
    auto span = std::make_unique<BlockHeader>();
    span->type = TypeFree;
    span->valid = true;
    span->blockVersion = 1;
    span->dataOffset = position + kHeaderSize;
    span->blockSize = end > span->dataOffset ? end - span->dataOffset : 0;
    return span;
}

void Kestrow::Register(std::unique_ptr<BlockHeader> header)
{
    Handle handle = header->handle;
    if (header->IsFree())
        m_free[handle] = header.get();
    m_items[handle] = std::move(header);
}

void Kestrow::LinkChildren()
{
    m_rootChildren.clear();
    for (auto& [handle, header] : m_items)
        header->children.clear();
    for (auto& [handle, header] : m_items) {
        // A chain of parents that never reaches the root or an unknown parent is a loop: its blocks stay unlinked.
        Handle up = header->parent;
        size_t steps = 0;
        while (up != 0 && up != handle && steps <= m_items.size()) {
            const BlockHeader* above = GetHeader(up);
            if (!above)
                break;
            up = above->parent;
            ++steps;
        }
        if (up == handle || steps > m_items.size())
            continue;
        if (HandleSet* siblings = GetChildSet(header->parent))
            siblings->insert(handle);
    }
}

Kestrow::BlockHeader* Kestrow::GetHeader(Handle handle) const
{
    auto found = m_items.find(handle);
    return found == m_items.end() ? nullptr : found->second.get();
}

Kestrow::HandleSet* Kestrow::GetChildSet(Handle parent)
{
    if (parent == 0)
        return &m_rootChildren;
    BlockHeader* header = GetHeader(parent);
    return header ? &header->children : nullptr;
}

Kestrow::HandleSet Kestrow::GetChildren(Handle handle)
{
    MutexLock lock(this, "Kestrow::GetChildren");
    HandleSet children;
    if (HandleSet* all = GetChildSet(handle))
        for (Handle child : *all)
            if (const BlockHeader* header = GetHeader(child); header && !header->IsFree())
                children.insert(child);
    return children;
}

Kestrow::HandleSet Kestrow::Find(const std::string& name, Handle parent, bool recurse, bool caseSensitive)
{
    MutexLock lock(this, "Kestrow::Find");
    HandleSet found;
    FindInto(found, name, parent, recurse, caseSensitive);
    return found;
}

void Kestrow::FindInto(HandleSet& found, const std::string& name, Handle parent, bool recurse, bool caseSensitive)
{
    for (Handle child : GetChildren(parent)) {
        const BlockHeader* header = GetHeader(child);
        if (!header)
            continue;
        if (caseSensitive ? Equals(header->label, name) : EqualsIgnoreCase(header->label, name))
            found.insert(child);
        if (recurse)
            FindInto(found, name, child, recurse, caseSensitive);
    }
}

bool Kestrow::GetFileInfo(Handle handle, FileInfo& info)
{
    MutexLock lock(&m_storeMutex, "Kestrow::GetFileInfo()");
    const BlockHeader* header = GetHeader(handle);
    if (!header)
        return false;
    info = *header;
    return true;
}

void Kestrow::BuildTree()
{
    MutexLock lock(this, "Kestrow::BuildTree");
    if (!m_treeDirty)
        return;
    m_treeDirty = false;
    m_tree.Clear();
    for (auto& [handle, header] : m_items)
        if (!header->IsFree())
            m_tree.Insert(static_cast<int32_t>(header->parent), *header, -1, static_cast<int32_t>(handle));
}

void Kestrow::GetTree(Tree<FileInfo>& tree)
{
    BuildTree();
    MutexLock lock(this, "Kestrow::GetTree");
    tree = m_tree;
}

bool Kestrow::SetName(const std::string& name)
{
    MutexLock lock(&m_storeMutex, "Kestrow::SetName()");
    m_name = name;
    if (!m_stream) {
        Trace(kDisconnected);
        return false;
    }
    LockHolder holder(*this);
    return LockMainHeader(holder) && RewriteMainHeader(static_cast<uint32_t>(m_items.size()));
}

uint64_t Kestrow::GetLastBlockOffset()
{
    MutexLock lock(&m_storeMutex, "Kestrow::GetLastBlockOffset()");
    OnModified();
    if (!m_stream) {
        Trace(kDisconnected);
        return 0;
    }
    const uint64_t length = m_stream->GetLength();
    uint64_t last = m_headerOffset + kHeaderSize;
    for (auto& [handle, header] : m_items)
        if (header->dataOffset >= kHeaderSize && header->EndsWithin(length))
            last = std::max(last, header->GetEnd());
    return last;
}

std::string Kestrow::Dump()
{
    std::vector<const BlockHeader*> blocks;
    for (auto& [handle, header] : m_items)
        blocks.push_back(header.get());
    std::sort(blocks.begin(), blocks.end(),
              [](const BlockHeader* a, const BlockHeader* b) { return a->dataOffset < b->dataOffset; });
    std::string text = FormatToString("%3d ", static_cast<int>(blocks.size()));
    for (const BlockHeader* header : blocks)
        text += FormatToString("[%c0x%X:0x%X %d '%s']\r\n", TypeLetter(header->type), header->handle,
                               header->parent, static_cast<int>(kHeaderSize + header->blockSize),
                               header->label.c_str());
    return text;
}

std::string Kestrow::FormatSize(uint64_t bytes)
{
    if (bytes < 1024)
        return "1 KB";
    if (bytes < 1048576)
        return FormatToString("%d KB", static_cast<int>(bytes / 1024));
    return FormatToString("%1.1f MB", static_cast<float>(bytes) / 1048576.0f);
}

}  // namespace Tessarin::Tools
