#pragma once

#include "Tools/MD5.h"
#include "Tools/Mutex.h"
#include "Tools/MutexLock.h"
#include "Tools/Tree.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Tessarin::Tools {

class IFile;
class IMemoryFile;
class ProgressManager;

// A file system inside one file: a tree of named groups and data items kept in blocks that are rewritten, freed,
// merged and reused. The object is itself a mutex (taken by BuildTree, GetChildren and Find) and holds a second
// one, the store mutex, which every other operation takes first.
class Kestrow : public Mutex {
public:
    using Handle = uint32_t;
    using HandleSet = std::set<Handle>;

    enum ErrorCode : uint32_t {
        Success = 0,
        InvalidHandle = 1,
        NotConnected = 2,
        LockFailed = 3,
        BufferFailed = 4,
        ReadFailed = 5,
        WriteFailed = 6,
        HashFailed = 7,
        HashMismatch = 8,
        CompressFailed = 9,
        ExpandFailed = 10,
        AllocationFailed = 11,
        // The progress manager asked the operation to stop before it was committed.
        Cancelled = 12,
        // The item (or, for a deletion, one below it) is being read where it lies: it cannot change meanwhile.
        OpenForReading = 13,
    };

    enum Flags : uint32_t {
        FlagNone = 0,
        FlagCompress = 2,
        FlagMaintainMD5 = 4,
        FlagVerifyWrites = 8,
        FlagNeverInPlace = 16,
    };

    enum ItemType : int32_t {
        TypeUnknown = 0,
        TypeFree = 1,
        TypeGroup = 2,
        TypeData = 3,
    };

    static constexpr uint64_t kHeaderSize = 512;
    static constexpr int32_t kVersion = 256;
    static constexpr int32_t kMaximumIdentificationLength = 255;
    static constexpr int32_t kMaximumNameLength = 127;
    static constexpr int32_t kDigestTextLength = 32;
    // A block header of 512 bytes leaves this much for its label.
    static constexpr int32_t kMaximumLabelLength = 399;
    // Free blocks with more left over than this are split.
    static constexpr uint64_t kSplitThreshold = 1024;
    static constexpr uint64_t kCompressionBlockSize = 32ull << 20;
    static constexpr uint64_t kLargeBufferThreshold = kCompressionBlockSize / 2;
    static constexpr uint64_t kUncompressedSizePrefix = 8;
    static constexpr Handle kFirstDamagedHandle = 0x80000000u;

    class FileInfo {
    public:
        virtual ~FileInfo() = default;

        std::string label;
        uint64_t dataSize = 0;
        MD5 digest;
    };

    class BlockHeader : public FileInfo {
    public:
        // Reads and validates the header at the stream's position.
        virtual bool Read(IFile& stream);
        // Writes the header at the stream's position; false, with nothing written, when it would pass 512 bytes.
        virtual bool Write(IFile& stream);
        virtual bool ComputeMD5(IFile& stream, MD5& digest) const;

        uint64_t GetHeaderPosition() const { return dataOffset - kHeaderSize; }
        uint64_t GetEnd() const { return dataOffset + blockSize; }
        // Whether the data area ends inside a file of that length; false, too, for a size that would wrap.
        bool EndsWithin(uint64_t length) const { return dataOffset <= length && blockSize <= length - dataOffset; }
        bool EndWraps() const { return blockSize > UINT64_MAX - dataOffset; }
        bool IsFree() const { return type == TypeFree; }

        bool valid = false;
        uint32_t blockVersion = 0;
        Handle parent = 0;
        Handle handle = 0;
        int32_t type = TypeUnknown;
        uint64_t blockSize = 0;
        uint64_t dataOffset = 0;
        HandleSet children;

    private:
        bool WriteFields(IFile& target) const;
        bool ReadFields(IFile& source);
    };

    // The region locks taken for one item operation, released together when the holder goes.
    class LockHolder {
    public:
        explicit LockHolder(Kestrow& store) : m_store(store) {}
        ~LockHolder();
        LockHolder(const LockHolder&) = delete;
        LockHolder& operator=(const LockHolder&) = delete;

        std::set<uint32_t> handles;
        // The items read in place under this holder; they cannot be written or deleted while it holds them.
        std::vector<Handle> reading;

    private:
        Kestrow& m_store;
    };

    using ItemMap = std::map<Handle, std::unique_ptr<BlockHeader>>;

    explicit Kestrow(const std::string& identification);
    ~Kestrow() override;
    Kestrow(const Kestrow&) = delete;
    Kestrow& operator=(const Kestrow&) = delete;

    // The stream is not owned; it stays open after Disconnect.
    bool Connect(IFile* stream, ProgressManager* progress, uint64_t headerOffset = 0);
    bool Disconnect();
    bool IsConnected() const { return m_stream != nullptr; }

    virtual Handle GetRootHandle() const { return 0; }
    virtual bool DeleteBlock(Handle handle);
    virtual bool DeleteChildren(Handle handle);
    virtual HandleSet Find(const std::string& name, Handle parent, bool recurse, bool caseSensitive);
    virtual HandleSet GetChildren(Handle handle);
    virtual ErrorCode ReadFileData(Handle handle, IMemoryFile& destination, ProgressManager* progress);
    virtual ErrorCode WriteFileData(Handle handle, IMemoryFile& source, ProgressManager* progress);
    // For reading a large item where it lies, piece by piece, rather than whole into memory: locks the item's block
    // for as long as the holder lives and gives where its bytes are. BufferFailed in a store that compresses or
    // keeps digests, whose items must be read whole. Meanwhile a write of the item answers OpenForReading and a
    // deletion of it (or of a group above it) fails, both changing nothing.
    virtual ErrorCode OpenDataInPlace(Handle handle, LockHolder& holder, uint64_t& offset, uint64_t& size);
    // Reads n bytes at offset of the store's stream, as given by OpenDataInPlace.
    virtual ErrorCode ReadDataInPlace(uint64_t offset, void* out, uint64_t n);
    // The same for several threads at once: a stream that reads at given places (a file) is read outside the
    // store's lock, while the holder of OpenDataInPlace keeps the item where it is; any other in turn.
    ErrorCode ReadDataInPlaceAt(uint64_t offset, void* out, uint64_t n);
    virtual ErrorCode WriteNewFileData(Handle parent, const std::string& label, IMemoryFile& source, Handle& handle,
                                       ProgressManager* progress);
    virtual ErrorCode CreateGroup(Handle parent, const std::string& label, Handle& handle, ProgressManager* progress);
    virtual ErrorCode CreateEmptyFile(Handle parent, const std::string& label, Handle& handle);
    virtual bool GetFileInfo(Handle handle, FileInfo& info);
    virtual void BuildTree();
    void GetTree(Tree<FileInfo>& tree);
    bool SetName(const std::string& name);
    std::string Dump();

    const std::string& GetIdentification() const { return m_identification; }
    const std::string& GetName() const { return m_name; }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetBlockCounter() const { return m_blockCounter; }
    // Every block of the file, free space included, by handle.
    const ItemMap& GetItems() const { return m_items; }

    virtual uint64_t GetLastBlockOffset();
    virtual bool LockMainHeader(LockHolder& holder);
    virtual bool LockEndOfFile(uint64_t length, LockHolder& holder);
    virtual bool LockBlockHeader(Handle handle, LockHolder& holder);
    virtual bool LockWholeBlock(Handle handle, LockHolder& holder);
    virtual bool Unlock(LockHolder& holder);
    // The store is itself a mutex, released as any other.
    using Mutex::Unlock;

    static bool WriteHeader(uint64_t headerOffset, IFile& stream, int32_t version, const std::string& identification,
                            uint32_t flags, const std::string& name, uint32_t blockCounter, uint32_t blockCount);
    static bool ComputeMD5(IFile& stream, int32_t version, const std::string& identification, uint32_t flags,
                           const std::string& name, uint32_t blockCounter, uint32_t blockCount, MD5& digest);
    // Writes an empty store at the stream's position and moves back there.
    static bool InitializeFile(IFile& stream, const std::string& name, uint32_t flags,
                               const std::string& identification);
    static std::string ClampString(const std::string& text, int32_t maximum);
    static bool WritePadding(IFile& stream, int64_t used);
    static bool SkipPadding(IFile& stream, int64_t used);
    // "1 KB" below a kilobyte, whole kilobytes below a megabyte, megabytes with one decimal above.
    static std::string FormatSize(uint64_t bytes);

protected:
    virtual bool ReleaseBlock(Handle handle);
    virtual bool MarkBlockFree(BlockHeader& header);
    virtual bool ConsolidateHoles();
    virtual bool AllocateBlock(Handle parent, uint64_t length, const std::string& label, int32_t type, Handle& handle,
                               LockHolder& holder);
    virtual Handle AppendBlock(Handle parent, uint64_t size, const std::string& label, int32_t type,
                               LockHolder& holder);
    virtual ErrorCode WriteData(BlockHeader& header, IMemoryFile& data, uint64_t uncompressedSize,
                                ProgressManager* progress);
    virtual bool DeleteChildBlocks(Handle handle);
    virtual void FindInto(HandleSet& found, const std::string& name, Handle parent, bool recurse, bool caseSensitive);
    virtual void OnModified() {}

    ErrorCode FindALocation(Handle handle, uint64_t length, Handle& oldHandle, LockHolder& holder);
    bool FinalizeWrite(Handle handle, Handle oldHandle);

private:
    // What a write that stopped between allocating and committing must put back.
    struct PendingWrite;

    void Construct();
    bool Update(ProgressManager* progress);
    bool ReadMainHeader();
    void ClearItems();
    bool ReadBlocks(uint32_t count, ProgressManager* progress);
    uint64_t FindNextHeader(uint64_t position, uint64_t length);
    bool IsHeaderAt(uint64_t position, uint64_t length);
    static std::unique_ptr<BlockHeader> MakeSpan(uint64_t position, uint64_t end);
    void Register(std::unique_ptr<BlockHeader> header);
    void LinkChildren();
    BlockHeader* GetHeader(Handle handle) const;
    HandleSet* GetChildSet(Handle parent);
    uint64_t NeededSize(uint64_t length) const;
    BlockHeader* BestFit(uint64_t needed, Handle skip) const;
    bool RewriteHeader(BlockHeader& header);
    bool RewriteMainHeader(uint32_t blockCount);
    void Forget(Handle handle);
    bool LockRegion(const char* operation, uint64_t offset, uint64_t length, LockHolder& holder);
    bool WholeStoreOperation(const char* lockName, Handle handle, bool releaseItself);
    bool TakeWriterLock();
    void ReleaseWriterLock();
    bool ParentAccepts(Handle parent) const;
    // Whether the item itself, or one below it (any item for the root), is being read in place; traces a refusal.
    bool RefuseWhileReading(const char* operation, Handle handle, bool itself, bool below) const;
    bool IsBelow(Handle item, Handle ancestor) const;
    ErrorCode CheckNewItem(Handle parent, const std::string& label, Handle& handle) const;
    ErrorCode Compress(IMemoryFile& source, std::unique_ptr<IMemoryFile>& compressed, ProgressManager* progress);
    ErrorCode WriteItem(Handle handle, const std::string* label, IMemoryFile& source, Handle& created,
                        ProgressManager* progress);
    void AbandonWrite(const PendingWrite& pending);

    std::string m_identification;
    std::string m_name;
    uint32_t m_flags = 0;
    uint32_t m_blockCounter = 1;
    uint64_t m_headerOffset = 0;
    // The number of blocks the main header announced when the store connected.
    uint32_t m_announcedBlocks = 0;
    Mutex m_storeMutex;
    IFile* m_stream = nullptr;
    Tree<FileInfo> m_tree;
    bool m_treeDirty = true;
    ItemMap m_items;
    std::map<Handle, BlockHeader*> m_free;
    HandleSet m_rootChildren;
    // Held for the whole of a connection that may write, so that a second writer cannot connect.
    uint32_t m_writerLock = 0;
    // How many readers hold each item open in place.
    std::map<Handle, int32_t> m_openForReading;
};

}  // namespace Tessarin::Tools
