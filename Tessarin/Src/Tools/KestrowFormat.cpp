// The on-disk layout of a block store: the main header, the block headers and their padding.
#include "Tools/FilePath.h"
#include "Tools/IFile.h"
#include "Tools/Kestrow.h"
#include "Tools/MemoryFile.h"

#include <array>

namespace Tessarin::Tools {

namespace {

constexpr const char* kStoreVersionKey = "Tools::Kestrow";
constexpr const char* kBlockVersionKey = "Tools::Kestrow::BlockHeader";

// The fields of the main header that its digest covers, in stored order.
bool WriteMainFields(IFile& target, int32_t version, const std::string& identification, uint32_t flags,
                     const std::string& name, uint32_t blockCounter, uint32_t blockCount)
{
    // ReadMainHeader reads these fields in the same order and WriteHeader and ComputeMD5 both
    // digest what is written here, so a change of order, type or clamping makes existing headers
    // fail their check.
    return target.WriteInt(version, "Version Number", nullptr, 0) &&
           target.WriteString(Kestrow::ClampString(identification, Kestrow::kMaximumIdentificationLength),
                              "Identification", nullptr) &&
           target.WriteUInt(flags, "Flags", nullptr) &&
           target.WriteString(Kestrow::ClampString(name, Kestrow::kMaximumNameLength), "Name (max 127 chars)",
                              nullptr) &&
           target.WriteUInt(blockCounter, "Block counter (for unique handles)", nullptr) &&
           target.WriteUInt(blockCount, "Number of blocks", nullptr);
}

// The scratch streams are named for their use. Every header written or read opens one, so each name is made
// into a path once (and never destroyed: a store may still write a header while the program's statics go).
enum class HeaderScratch { ComputeMD5, WriteHeader, Update, BlockComputeMD5, BlockWrite, BlockRead };

const FilePath& HeaderScratchName(HeaderScratch use)
{
    // The enumerators index this array, so both must keep the same order and number of entries.
    static const auto* names = new std::array<FilePath, 6>{
        FilePath("Kestrow::ComputeMD5"),           FilePath("Kestrow::WriteHeader"),
        FilePath("Kestrow::Update"),               FilePath("Kestrow::BlockHeader::ComputeMD5"),
        FilePath("Kestrow::BlockHeader::Write"),   FilePath("Kestrow::BlockHeader::Read")};
    return (*names)[static_cast<size_t>(use)];
}

bool OpenNamedScratch(MemoryFile& scratch, HeaderScratch use)
{
    return scratch.Open(HeaderScratchName(use), IFile::kReadWrite);
}

// A scratch stream in memory that serialises exactly as the store's stream does.
bool OpenScratch(MemoryFile& scratch, HeaderScratch use, IFile& like)
{
    return OpenNamedScratch(scratch, use) && like.CopyStateTo(scratch) && scratch.Reserve(Kestrow::kHeaderSize);
}

// Reads the 512 bytes at the stream's position into a scratch stream, leaving the stream after them. The main
// header's scratch keeps the machine's order, so that its marker tells the order of the file.
bool ReadHeaderBytes(IFile& stream, MemoryFile& scratch, HeaderScratch use, bool copyState)
{
    int64_t start = stream.Tell();
    // A header cut off by the end of the file is refused before anything is read: at position 200
    // in a file of 700 bytes, 712 would be needed.
    if (static_cast<uint64_t>(start) + Kestrow::kHeaderSize > stream.GetLength())
        return false;
    bool opened = copyState ? OpenScratch(scratch, use, stream) : OpenNamedScratch(scratch, use);
    if (!opened || !stream.ReadIntoBuffer(scratch, Kestrow::kHeaderSize))
        return false;
    return stream.SeekTo(start + static_cast<int64_t>(Kestrow::kHeaderSize)) && scratch.Rewind();
}

bool ReadDigestText(IFile& source, MD5& digest)
{
    std::string text;
    return source.ReadString(text, Kestrow::kDigestTextLength) && digest.FromString(text);
}

}  // namespace

std::string Kestrow::ClampString(const std::string& text, int32_t maximum)
{
    return text.size() > static_cast<size_t>(maximum) ? text.substr(0, maximum) : text;
}

bool Kestrow::WritePadding(IFile& stream, int64_t used)
{
    // Fields that have already outgrown the header are an error here, which is how a header too
    // long for its 512 bytes fails to be written. With 200 bytes used, 312 zeros follow; with 512
    // used, none.
    if (used < 0 || used > static_cast<int64_t>(kHeaderSize))
        return false;
    if (used == static_cast<int64_t>(kHeaderSize))
        return true;
    static_assert(kHeaderSize == 512, "the padding's label names the header size");
    static constexpr uint8_t zeros[kHeaderSize] = {};
    return stream.WriteUCharArray(zeros, kHeaderSize - static_cast<uint64_t>(used),
                                  "Padding to make it a 512 byte header", 0, nullptr);
}

bool Kestrow::SkipPadding(IFile& stream, int64_t used)
{
    if (used < 0 || used > static_cast<int64_t>(kHeaderSize))
        return false;
    return stream.SeekRelative(static_cast<int64_t>(kHeaderSize) - used);
}

bool Kestrow::ComputeMD5(IFile& stream, int32_t version, const std::string& identification, uint32_t flags,
                         const std::string& name, uint32_t blockCounter, uint32_t blockCount, MD5& digest)
{
    MemoryFile scratch;
    // No marker is written into this scratch, so the digest covers the same bytes that WriteHeader
    // digests from the end of its marker. The byte order comes from the stream passed in.
    return OpenScratch(scratch, HeaderScratch::ComputeMD5, stream) &&
           WriteMainFields(scratch, version, identification, flags, name, blockCounter, blockCount) &&
           scratch.ComputeMD5(digest);
}

bool Kestrow::WriteHeader(uint64_t headerOffset, IFile& stream, int32_t version, const std::string& identification,
                          uint32_t flags, const std::string& name, uint32_t blockCounter, uint32_t blockCount)
{
    // The digest covers the fields as they are serialised: the scratch's bytes after the marker, digested where
    // they lie rather than serialised a second time (every block written rewrites this header).
    MemoryFile scratch;
    if (!OpenScratch(scratch, HeaderScratch::WriteHeader, stream) ||
        !scratch.WriteEndianMarker("Endian Data", nullptr))
        return false;
    // The marker stays outside the digest; reading relies on it before the digest can be checked.
    const int64_t fieldsStart = scratch.Tell();
    MD5 digest;
    bool written = WriteMainFields(scratch, version, identification, flags, name, blockCounter, blockCount) &&
                   digest.Compute(scratch.GetData() + fieldsStart,
                                  static_cast<uint64_t>(scratch.Tell() - fieldsStart)) &&
                   scratch.WriteString(digest.ToString(), "MD5 hash for file header", nullptr) &&
                   WritePadding(scratch, scratch.Tell());
    // The header is complete in memory before the stream is touched, so a field that cannot be
    // serialised leaves the stored header as it was. On success the stream is left after the
    // header, and callers that need their old position restore it themselves.
    if (!written || !stream.SeekTo(static_cast<int64_t>(headerOffset)) || !stream.WriteFrom(scratch))
        return false;
    stream.SetClassVersion(kStoreVersionKey, version);
    return true;
}

bool Kestrow::InitializeFile(IFile& stream, const std::string& name, uint32_t flags,
                             const std::string& identification)
{
    int64_t start = stream.Tell();
    // The block counter starts at 1 because handle 0 stands for the root and for no item. The
    // stream goes back to the start of the header, where reading begins.
    return WriteHeader(static_cast<uint64_t>(start), stream, kVersion, identification, flags, name, 1, 0) &&
           stream.SeekTo(start);
}

bool Kestrow::ReadMainHeader()
{
    IFile& stream = *m_stream;
    MemoryFile scratch;
    // This scratch does not take over the stream's state: the byte order is unknown until the
    // marker has been read.
    if (!stream.SeekTo(static_cast<int64_t>(m_headerOffset)) ||
        !ReadHeaderBytes(stream, scratch, HeaderScratch::Update, false))
        return false;
    int32_t version = 0;
    if (!scratch.ReadEndianMarker() || !scratch.ReadInt(version))
        return false;
    // The order found in the marker is handed to the stream, because block headers are read
    // through scratches that copy the stream's state.
    stream.SetByteOrder(scratch.GetByteOrder());
    stream.SetClassVersion(kStoreVersionKey, version);
    // Older versions are accepted and newer ones refused. The version has already been recorded on
    // the stream, where RewriteMainHeader looks it up.
    if (version > kVersion)
        return false;
    // A stored identification longer than ours cannot match it, so it is refused before it is allocated.
    std::string identification;
    if (!scratch.ReadString(identification, static_cast<int32_t>(m_identification.size())) ||
        identification != m_identification)
        return false;
    // The counter and the count go into locals first. The counter serves only the digest check
    // here and m_blockCounter is not set from it, while the flags and the name go straight into
    // members and stay there even if the check fails.
    uint32_t blockCounter = 0;
    int32_t blockCount = 0;
    MD5 stored;
    if (!scratch.ReadUInt(m_flags) || !scratch.ReadString(m_name, kMaximumNameLength) ||
        !scratch.ReadUInt(blockCounter) || !scratch.ReadInt(blockCount) || !ReadDigestText(scratch, stored) ||
        !SkipPadding(scratch, scratch.Tell()))
        return false;
    MD5 computed;
    // The fields are serialised again from the values just read, in the scratch's byte order, and
    // must give the stored digest. The announced block count is taken over only after that.
    if (!ComputeMD5(scratch, version, identification, m_flags, m_name, blockCounter,
                    static_cast<uint32_t>(blockCount), computed) ||
        computed != stored)
        return false;
    m_announcedBlocks = static_cast<uint32_t>(blockCount);
    return true;
}

bool Kestrow::RewriteMainHeader(uint32_t blockCount)
{
    int64_t position = m_stream->Tell();
    int32_t version = m_stream->GetClassVersion(kStoreVersionKey);
    // An existing store keeps the version it was read with; a negative version means that none was
    // recorded, and the current one is used.
    bool written = WriteHeader(m_headerOffset, *m_stream, version < 0 ? kVersion : version, m_identification,
                               m_flags, m_name, m_blockCounter, blockCount);
    // The seek comes first in the condition so that the position is restored even when the write
    // failed.
    return m_stream->SeekTo(position) && written;
}

bool Kestrow::BlockHeader::WriteFields(IFile& target) const
{
    // The digest written here is that of the item's data. The header's own digest follows these
    // fields and is not part of them, as it is computed over them.
    return target.WriteBool(valid, "Valid block?", nullptr) &&
           target.WriteUInt(blockVersion, "Block version number (version tracking)", nullptr) &&
           target.WriteUInt(parent, "Parent handle", nullptr) && target.WriteUInt(handle, "Item handle", nullptr) &&
           target.WriteInt(type, "Item type", nullptr, 0) &&
           target.WriteUInt64(blockSize, "Block size", nullptr) &&
           target.WriteUInt64(dataSize, "Data size", nullptr) &&
           target.WriteString(digest.ToString(), "MD5 hash", nullptr) && target.WriteString(label, "Label", nullptr);
}

bool Kestrow::BlockHeader::ComputeMD5(IFile& stream, MD5& headerDigest) const
{
    MemoryFile scratch;
    // The scratch holds the fields alone, without the version that precedes them in the file, to
    // match the range digested in Write.
    return OpenScratch(scratch, HeaderScratch::BlockComputeMD5, stream) && WriteFields(scratch) &&
           scratch.ComputeMD5(headerDigest);
}

bool Kestrow::BlockHeader::Write(IFile& stream)
{
    // The digest covers the fields as they are serialised, which are the scratch's bytes after the version: they
    // are digested where they lie rather than serialised a second time (every header rewrite comes here).
    MemoryFile scratch;
    // The scratch copies the stream's state, so its bytes are already in the stream's byte order
    // and can be written below as one plain array.
    if (!OpenScratch(scratch, HeaderScratch::BlockWrite, stream) ||
        !scratch.WriteInt(kVersion, "Version Number", nullptr, 0))
        return false;
    const int64_t fieldsStart = scratch.Tell();
    if (!WriteFields(scratch))
        return false;
    MD5 headerDigest;
    if (!headerDigest.Compute(scratch.GetData() + fieldsStart, static_cast<uint64_t>(scratch.Tell() - fieldsStart)))
        return false;
    // A label that makes the fields outgrow the header fails in WritePadding, before the stream
    // has been written to. After success the scratch holds exactly the header's size, which the
    // array write below relies on.
    bool built = scratch.WriteString(headerDigest.ToString(), "MD5 hash for block", nullptr) &&
                 WritePadding(scratch, scratch.Tell());
    if (!built)
        return false;
    scratch.SetClassVersion(kBlockVersionKey, kVersion);
    if (!stream.WriteUCharArray(scratch.GetData(), kHeaderSize, "Buffered header", 0, nullptr))
        return false;
    // Data starts directly behind the header: one written at 4096 gives a data offset of 4608. The
    // caller must have placed the stream where the header belongs.
    dataOffset = static_cast<uint64_t>(stream.Tell());
    return true;
}

bool Kestrow::BlockHeader::ReadFields(IFile& source)
{
    int32_t version = 0;
    if (!source.ReadInt(version))
        return false;
    source.SetClassVersion(kBlockVersionKey, version);
    if (version > kVersion)
        return false;
    MD5 stored;
    // The order has to match WriteFields, with the header's own digest read last. A failure
    // partway leaves the fields read so far changed, so the object is not to be used after a false
    // result.
    bool read = source.ReadBool(valid) && source.ReadUInt(blockVersion) && source.ReadUInt(parent) &&
                source.ReadUInt(handle) && source.ReadInt(type) && source.ReadUInt64(blockSize) &&
                source.ReadUInt64(dataSize) && ReadDigestText(source, digest) &&
                source.ReadString(label, kMaximumLabelLength) && ReadDigestText(source, stored) &&
                SkipPadding(source, source.Tell());
    // Data larger than its block would reach into whatever follows it, so such a header is refused
    // even before its digest is compared.
    if (!read || dataSize > blockSize)
        return false;
    MD5 computed;
    return ComputeMD5(source, computed) && computed == stored;
}

bool Kestrow::BlockHeader::Read(IFile& stream)
{
    MemoryFile scratch;
    if (!ReadHeaderBytes(stream, scratch, HeaderScratch::BlockRead, true) || !ReadFields(scratch))
        return false;
    // ReadHeaderBytes has left the stream just behind the header, which is where the data begins.
    dataOffset = static_cast<uint64_t>(stream.Tell());
    return true;
}

}  // namespace Tessarin::Tools
