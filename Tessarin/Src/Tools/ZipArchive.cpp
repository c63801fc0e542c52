#include "Tools/ZipArchive.h"

#include "Tools/Clock.h"
#include "Tools/Folder.h"
#include "Tools/StringUtilities.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace Tessarin::Tools {

namespace {

// A descriptor closed with its owner.
class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : m_descriptor(descriptor) {}
    Descriptor(Descriptor&& other) noexcept : m_descriptor(other.Release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_descriptor = other.Release();
        }
        return *this;
    }
    ~Descriptor() { Reset(); }
    bool IsOpen() const { return m_descriptor >= 0; }
    int Get() const { return m_descriptor; }
    int Release()
    {
        int descriptor = m_descriptor;
        m_descriptor = -1;
        return descriptor;
    }

private:
    void Reset()
    {
        if (m_descriptor >= 0)
            close(m_descriptor);
        m_descriptor = -1;
    }
    int m_descriptor;
};

// The folder of that name inside the open folder, made when it is missing; never through a link.
Descriptor OpenSubfolder(int parent, const std::string& name)
{
    if (mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST)
        return Descriptor();
    return Descriptor(openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Writes what fill gives under a private name in the open folder and renames it onto the name, which replaces a
// file or a link there without following it: the file appears whole or not at all.
bool WriteBeside(int folder, const std::string& name, const std::function<bool(int descriptor)>& fill)
{
    static std::atomic<uint32_t> counter{0};
    std::string partial;
    Descriptor file;
    for (int attempt = 0; attempt < 100 && !file.IsOpen(); ++attempt) {
        partial = "." + name + "." + std::to_string(getpid()) + "." + std::to_string(counter++) + ".partial";
        file = Descriptor(openat(folder, partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file.IsOpen() && errno != EEXIST)
            return false;
    }
    if (!file.IsOpen())
        return false;
    bool ok = fill(file.Get());
    ok = close(file.Release()) == 0 && ok;
    if (ok && renameat(folder, partial.c_str(), folder, name.c_str()) == 0)
        return true;
    unlinkat(folder, partial.c_str(), 0);
    return false;
}

bool WriteAll(int descriptor, const uint8_t* bytes, size_t left)
{
    while (left > 0) {
        ssize_t written = write(descriptor, bytes, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        left -= size_t(written);
    }
    return true;
}

// The pieces in which entries are read and inflated: what an extraction holds besides its target.
constexpr size_t kZipPieceSize = 256 * 1024;
// A memory target is given room for this much of the claimed size at once; beyond it grows as bytes arrive.
constexpr uint64_t kZipLargestReserve = 64ull << 20;

constexpr uint64_t kEndRecordSize = 22;
constexpr uint64_t kLocalHeaderSize = 30;
constexpr uint64_t kCentralRecordSize = 46;
constexpr uint64_t kLongestSearch = kEndRecordSize + ZipArchive::kLongestComment;
constexpr uint64_t kLargestArchive = 0xFFFFFFFFull;
constexpr size_t kMostEntries = 0xFFFF;

// Copies n bytes at offset of the archive into a little-endian memory file, positioned at its start.
bool ReadBlock(File& file, uint64_t offset, uint64_t n, MemoryFile& block)
{
    if (!block.OpenForReadWrite("ZipArchive::ReadBlock") || !file.SeekTo(static_cast<int64_t>(offset)))
        return false;
    if (!block.ReadFrom(file, n) || !block.Rewind())
        return false;
    block.SetByteOrder(IFile::kLittleEndian);
    return true;
}

bool ReadText(IFile& file, uint16_t length, std::string& text)
{
    if (length > file.GetBytesLeft())
        return false;
    text.assign(length, '\0');
    return file.ReadCharArray(text.data(), length);
}

bool WriteText(IFile& file, const std::string& text, std::string_view label)
{
    return file.WriteCharArray(text.data(), text.size(), label);
}

bool BeginScratch(MemoryFile& scratch, const char* name)
{
    if (!scratch.OpenForReadWrite(name))
        return false;
    scratch.SetByteOrder(IFile::kLittleEndian);
    return true;
}

std::string EntryText(const FilePath& name)
{
    std::string text = name.GetFullPath();
    for (char& c : text) {
        if (c == '\\')
            c = '/';
    }
    return text;
}

}  // namespace

ZipArchive::ZipArchive() = default;

ZipArchive::~ZipArchive()
{
    Close();
}

void ZipArchive::Close()
{
    m_end = EndRecord();
    m_directory.clear();
    m_headers.clear();
    m_directoryBytes.Close();
    m_file.Close();
}

bool ZipArchive::Open(const FilePath& path)
{
    Close();
    bool exists = path.Exists();
    if (!m_file.OpenForReadWrite(path) && !(exists && m_file.OpenForRead(path)))
        return false;
    m_file.SetByteOrder(IFile::kLittleEndian);
    if (!BeginScratch(m_directoryBytes, "ZipArchive::CentralDirectory")) {
        Close();
        return false;
    }
    bool ok = exists ? Load() : WriteCentralDirectory();
    if (!ok)
        Close();
    return ok;
}

bool ZipArchive::Load()
{
    int64_t endPosition = 0;
    return FindEndRecord(endPosition) && m_file.SeekTo(endPosition) && ReadEndRecord() &&
           static_cast<uint64_t>(m_end.centralDirectoryOffset) + m_end.centralDirectorySize <=
               static_cast<uint64_t>(endPosition) &&
           ReadCentralDirectory() && ReadLocalHeaders();
}

// The end record is the last signature within the last 532 bytes whose comment fits in the file.
bool ZipArchive::FindEndRecord(int64_t& position)
{
    uint64_t length = m_file.GetLength();
    if (length < kEndRecordSize)
        return false;
    uint64_t tailLength = std::min(length, kLongestSearch);
    MemoryFile tail;
    if (!ReadBlock(m_file, length - tailLength, tailLength, tail))
        return false;
    for (uint64_t back = kEndRecordSize; back <= tailLength; ++back) {
        uint64_t offset = tailLength - back;
        uint32_t signature = 0;
        uint16_t commentLength = 0;
        if (!tail.SeekTo(static_cast<int64_t>(offset)) || !tail.ReadUInt(signature) || signature != kEndRecordSignature)
            continue;
        if (!tail.SeekTo(static_cast<int64_t>(offset + 20)) || !tail.ReadUShort(commentLength))
            continue;
        if (commentLength <= back - kEndRecordSize && commentLength <= kLongestComment) {
            position = static_cast<int64_t>(length - back);
            return true;
        }
    }
    return false;
}

bool ZipArchive::ReadEndRecord()
{
    uint32_t signature = 0;
    uint16_t commentLength = 0;
    return m_file.ReadUInt(signature) && signature == kEndRecordSignature && m_file.ReadUShort(m_end.diskNumber) &&
           m_file.ReadUShort(m_end.centralDirectoryDisk) && m_file.ReadUShort(m_end.entriesOnDisk) &&
           m_file.ReadUShort(m_end.totalEntries) && m_file.ReadUInt(m_end.centralDirectorySize) &&
           m_file.ReadUInt(m_end.centralDirectoryOffset) && m_file.ReadUShort(commentLength) &&
           ReadText(m_file, commentLength, m_end.comment);
}

bool ZipArchive::ReadCentralDirectory()
{
    if (!ReadBlock(m_file, m_end.centralDirectoryOffset, m_end.centralDirectorySize, m_directoryBytes))
        return false;
    MemoryFile& in = m_directoryBytes;
    for (uint16_t i = 0; i < m_end.entriesOnDisk; ++i) {
        CentralDirectoryRecord r;
        uint32_t signature = 0;
        uint16_t nameLength = 0, extraLength = 0, commentLength = 0;
        bool ok = in.ReadUInt(signature) && signature == kCentralDirectorySignature && in.ReadUShort(r.versionMadeBy) &&
                  in.ReadUShort(r.versionNeeded) && in.ReadUShort(r.flags) && in.ReadUShort(r.method) &&
                  in.ReadUShort(r.time) && in.ReadUShort(r.date) && in.ReadUInt(r.crc) &&
                  in.ReadUInt(r.compressedSize) && in.ReadUInt(r.uncompressedSize) && in.ReadUShort(nameLength) &&
                  in.ReadUShort(extraLength) && in.ReadUShort(commentLength) && in.ReadUShort(r.diskNumberStart) &&
                  in.ReadUShort(r.internalAttributes) && in.ReadUInt(r.externalAttributes) &&
                  in.ReadUInt(r.localHeaderOffset) && ReadText(in, nameLength, r.nameText) &&
                  ReadText(in, extraLength, r.extra) && ReadText(in, commentLength, r.comment);
        if (!ok)
            return false;
        r.name = FilePath(r.nameText);
        m_directory.push_back(std::move(r));
    }
    // Whatever follows the records is not part of the directory this archive writes back.
    return m_directoryBytes.SetLength(static_cast<uint64_t>(m_directoryBytes.Tell()));
}

bool ZipArchive::ReadLocalHeaders()
{
    uint64_t length = m_file.GetLength();
    for (const CentralDirectoryRecord& record : m_directory) {
        MemoryFile block;
        LocalHeader h;
        uint32_t signature = 0;
        uint16_t nameLength = 0, extraLength = 0;
        std::string nameText;
        if (record.localHeaderOffset + kLocalHeaderSize > length ||
            !ReadBlock(m_file, record.localHeaderOffset, kLocalHeaderSize, block))
            return false;
        bool ok = block.ReadUInt(signature) && signature == kLocalHeaderSignature && block.ReadUShort(h.versionNeeded) &&
                  block.ReadUShort(h.flags) && block.ReadUShort(h.method) && block.ReadUShort(h.time) &&
                  block.ReadUShort(h.date) && block.ReadUInt(h.crc) && block.ReadUInt(h.compressedSize) &&
                  block.ReadUInt(h.uncompressedSize) && block.ReadUShort(nameLength) && block.ReadUShort(extraLength);
        if (!ok || !ReadText(m_file, nameLength, nameText) || !ReadText(m_file, extraLength, h.extra))
            return false;
        h.name = FilePath(nameText);
        h.dataPosition = static_cast<uint32_t>(m_file.Tell());
        m_headers.push_back(std::move(h));
    }
    return true;
}

bool ZipArchive::AppendRecord(const CentralDirectoryRecord& r)
{
    MemoryFile& out = m_directoryBytes;
    return out.SeekToEnd() && out.WriteUInt(kCentralDirectorySignature, "Signature") &&
           out.WriteUShort(r.versionMadeBy, "Version made by") && out.WriteUShort(r.versionNeeded, "Version needed") &&
           out.WriteUShort(r.flags, "Flags") && out.WriteUShort(r.method, "Compression method") &&
           out.WriteUShort(r.time, "Time") && out.WriteUShort(r.date, "Date") && out.WriteUInt(r.crc, "CRC-32") &&
           out.WriteUInt(r.compressedSize, "Compressed size") &&
           out.WriteUInt(r.uncompressedSize, "Uncompressed size") &&
           out.WriteUShort(static_cast<uint16_t>(r.nameText.size()), "File name length") &&
           out.WriteUShort(static_cast<uint16_t>(r.extra.size()), "Extra field length") &&
           out.WriteUShort(static_cast<uint16_t>(r.comment.size()), "File comment length") &&
           out.WriteUShort(r.diskNumberStart, "Disk number start") &&
           out.WriteUShort(r.internalAttributes, "Internal attributes") &&
           out.WriteUInt(r.externalAttributes, "External attributes") &&
           out.WriteUInt(r.localHeaderOffset, "Local header offset") && WriteText(out, r.nameText, "File name") &&
           WriteText(out, r.extra, "Extra field") && WriteText(out, r.comment, "File comment");
}

bool ZipArchive::WriteEntry(const LocalHeader& h, const std::string& nameText, IMemoryFile& payload)
{
    MemoryFile out;
    return BeginScratch(out, "ZipArchive::LocalHeader") && out.WriteUInt(kLocalHeaderSignature, "Signature") &&
           out.WriteUShort(h.versionNeeded, "Version needed") && out.WriteUShort(h.flags, "Flags") &&
           out.WriteUShort(h.method, "Compression method") && out.WriteUShort(h.time, "Time") &&
           out.WriteUShort(h.date, "Date") && out.WriteUInt(h.crc, "CRC-32") &&
           out.WriteUInt(h.compressedSize, "Compressed size") && out.WriteUInt(h.uncompressedSize, "Uncompressed size") &&
           out.WriteUShort(static_cast<uint16_t>(nameText.size()), "File name length") &&
           out.WriteUShort(0, "Extra field length") && WriteText(out, nameText, "File name") && m_file.WriteFrom(out) &&
           m_file.WriteFrom(payload);
}

bool ZipArchive::AddEntry(IMemoryFile& data, const FilePath& name, uint32_t externalAttributes)
{
    if (!m_file.IsWritable())
        return false;
    MemoryFile copy;
    MemoryFile* source = dynamic_cast<MemoryFile*>(&data);
    if (source == nullptr) {
        if (!copy.OpenForReadWrite("ZipArchive::AddEntry") || !data.WriteInto(copy))
            return false;
        source = &copy;
    }
    MemoryFile deflated;
    if (!source->Deflate(deflated))
        return false;

    std::string nameText = EntryText(name);
    // Names are UTF-8 here; unless they are plain ASCII, readers must be told so or they take them as code page 437.
    bool plainAscii = std::all_of(nameText.begin(), nameText.end(), [](char c) { return (c & 0x80) == 0; });
    uint64_t length = source->GetLength();
    bool stored = deflated.GetLength() > length;
    uint64_t dataLength = stored ? length : deflated.GetLength();
    uint64_t archiveLength = m_end.centralDirectoryOffset + kLocalHeaderSize + nameText.size() + dataLength +
                             m_directoryBytes.GetLength() + kCentralRecordSize + nameText.size() + kEndRecordSize +
                             m_end.comment.size();
    if (archiveLength > kLargestArchive || m_directory.size() >= kMostEntries || nameText.size() > 0xFFFF)
        return false;

    LocalHeader h;
    h.method = stored ? 0 : 8;
    h.flags = plainAscii ? 0 : kUtf8NameFlag;
    uint16_t year, month, day, hours, minutes, seconds;
    GetDateNumbers(year, month, day);
    GetTimeNumbers(hours, minutes, seconds);
    h.time = static_cast<uint16_t>(seconds / 2 + minutes * 32 + hours * 2048);
    h.date = static_cast<uint16_t>(day + month * 32 + (year - 1980) * 512);
    source->ComputeChecksum(h.crc);
    h.compressedSize = static_cast<uint32_t>(dataLength);
    h.uncompressedSize = static_cast<uint32_t>(length);
    h.name = name;

    CentralDirectoryRecord r;
    static_cast<EntryFields&>(r) = h;
    r.externalAttributes = externalAttributes;
    // Info-ZIP reads the names of archives made on FAT as code page 437 even when bit 11 says UTF-8; made on
    // NTFS, whose attributes are the same, they are taken as written.
    if (!plainAscii)
        r.versionMadeBy = kMadeOnNtfs;
    r.localHeaderOffset = m_end.centralDirectoryOffset;
    r.name = name;
    r.nameText = nameText;
    h.dataPosition = static_cast<uint32_t>(r.localHeaderOffset + kLocalHeaderSize + nameText.size());

    const EndRecord before = m_end;
    const uint64_t directoryLength = m_directoryBytes.GetLength();
    bool ok = m_file.SeekTo(r.localHeaderOffset) &&
              WriteEntry(h, nameText, stored ? static_cast<IMemoryFile&>(*source) : deflated) && AppendRecord(r);
    if (ok) {
        m_directory.push_back(r);
        m_headers.push_back(h);
        if (WriteCentralDirectory())
            return true;
        m_directory.pop_back();
        m_headers.pop_back();
    }
    // Put the old central directory back where it was, so the archive keeps every earlier entry.
    m_directoryBytes.SetLength(directoryLength);
    m_end = before;
    if (m_file.SeekTo(before.centralDirectoryOffset))
        WriteCentralDirectory();
    return false;
}

bool ZipArchive::WriteCentralDirectory()
{
    if (!m_file.IsWritable())
        return false;
    int64_t offset = m_file.Tell();
    uint64_t size = m_directoryBytes.GetLength();
    if (static_cast<uint64_t>(offset) + size + kEndRecordSize + m_end.comment.size() > kLargestArchive)
        return false;
    m_end.centralDirectoryOffset = static_cast<uint32_t>(offset);
    m_end.entriesOnDisk = m_end.totalEntries = static_cast<uint16_t>(m_directory.size());
    m_end.centralDirectorySize = static_cast<uint32_t>(size);
    MemoryFile out;
    bool ok = m_file.WriteFrom(m_directoryBytes) && BeginScratch(out, "ZipArchive::EndRecord") &&
              out.WriteUInt(kEndRecordSignature, "Signature") && out.WriteUShort(m_end.diskNumber, "Disk") &&
              out.WriteUShort(m_end.centralDirectoryDisk, "Central directory disk") &&
              out.WriteUShort(m_end.entriesOnDisk, "Records on this disk") &&
              out.WriteUShort(m_end.totalEntries, "Total records") &&
              out.WriteUInt(m_end.centralDirectorySize, "Central directory size") &&
              out.WriteUInt(m_end.centralDirectoryOffset, "Central directory offset") &&
              out.WriteUShort(static_cast<uint16_t>(m_end.comment.size()), "Comment length") &&
              WriteText(out, m_end.comment, "Comment") && m_file.WriteFrom(out);
    return ok && m_file.SetLength(static_cast<uint64_t>(m_file.Tell()));
}

bool ZipArchive::ExtractEntry(int32_t index, IFile& out)
{
    // The bytes go to the stream as they are inflated; a damaged entry leaves it empty rather than half-written.
    MemoryFile* memory = dynamic_cast<MemoryFile*>(&out);
    if (memory != nullptr)
        return ExtractInto(index, *memory);
    if (!out.IsWritable() || !out.SetLength(0) || !out.Rewind())
        return false;
    if (StreamEntry(index, [&](const uint8_t* bytes, size_t n) { return out.WriteRaw(bytes, n); }) && out.Rewind())
        return true;
    out.SetLength(0);
    out.Rewind();
    return false;
}

bool ZipArchive::ExtractInto(int32_t index, MemoryFile& out)
{
    out.Close();
    if (!out.OpenForReadWrite("ZipArchive::ExtractEntry") || !IsValidIndex(index) ||
        !out.Reserve(std::min<uint64_t>(m_directory[index].uncompressedSize, kZipLargestReserve)))
        return false;
    bool ok = StreamEntry(index, [&](const uint8_t* bytes, size_t n) { return out.WriteBytes(bytes, n); }) &&
              out.Rewind();
    if (!ok)
        out.SetLength(0);
    return ok;
}

// The central directory's sizes and CRC are the ones every writer fills in. The bytes are checked against them
// as they come, so an entry that inflates past its size stops there, whatever it would grow to.
bool ZipArchive::StreamEntry(int32_t index, const std::function<bool(const uint8_t*, size_t)>& sink)
{
    if (!IsValidIndex(index))
        return false;
    const CentralDirectoryRecord& r = m_directory[index];
    const LocalHeader& h = m_headers[index];
    if (static_cast<uint64_t>(h.dataPosition) + r.compressedSize > m_file.GetLength() ||
        !m_file.SeekTo(h.dataPosition) || (r.method == 0 && r.compressedSize != r.uncompressedSize))
        return false;
    std::vector<uint8_t> in(std::min<size_t>(kZipPieceSize, std::max<uint32_t>(r.compressedSize, 1)));
    uint64_t unread = r.compressedSize;
    uint64_t produced = 0;
    uLong crc = crc32(0, nullptr, 0);
    auto give = [&](const uint8_t* bytes, size_t n) {
        if (n > r.uncompressedSize - produced)
            return false;
        produced += n;
        crc = crc32(crc, bytes, static_cast<uInt>(n));
        return n == 0 || sink(bytes, n);
    };
    auto readPiece = [&](size_t& n) {
        n = static_cast<size_t>(std::min<uint64_t>(unread, in.size()));
        unread -= n;
        return m_file.ReadRaw(in.data(), n);
    };
    bool ok = true;
    if (r.method == 0) {
        size_t n = 0;
        while (ok && unread > 0)
            ok = readPiece(n) && give(in.data(), n);
    } else {
        z_stream stream{};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return false;
        std::vector<uint8_t> out(kZipPieceSize);
        int status = Z_OK;
        while (ok && status != Z_STREAM_END) {
            if (stream.avail_in == 0 && unread > 0) {
                size_t n = 0;
                ok = readPiece(n);
                stream.next_in = in.data();
                stream.avail_in = static_cast<uInt>(n);
            }
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            status = inflate(&stream, Z_NO_FLUSH);
            const size_t made = out.size() - stream.avail_out;
            // A stream that can go no further before its end is cut or damaged.
            const bool stuck = status == Z_BUF_ERROR && made == 0 && stream.avail_in == 0 && unread == 0;
            ok = ok && (status == Z_OK || status == Z_STREAM_END || status == Z_BUF_ERROR) && !stuck &&
                 give(out.data(), made);
        }
        inflateEnd(&stream);
    }
    return ok && produced == r.uncompressedSize && crc == r.crc;
}

bool ZipArchive::IsSafeEntryName(const std::string& name)
{
    std::string text = name;
    for (char& c : text) {
        if (c == '\\')
            c = '/';
    }
    if (text.empty() || text.front() == '/' || (text.size() > 1 && text[1] == ':'))
        return false;
    std::vector<std::string> parts;
    Split(text, parts, '/');
    for (const std::string& part : parts) {
        if (part == "..")
            return false;
    }
    return true;
}

bool ZipArchive::ExtractEntryToFolder(int32_t index, const Folder& folder)
{
    if (!IsValidIndex(index) || !IsSafeEntryName(m_directory[index].nameText) || IsLink(index))
        return false;
    std::string name = m_directory[index].nameText;
    std::replace(name.begin(), name.end(), '\\', '/');
    const bool isFolder = IsFolder(index) || name.back() == '/';
    std::vector<std::string> parts;
    Split(name, parts, '/');
    parts.erase(std::remove_if(parts.begin(), parts.end(),
                               [](const std::string& part) { return part.empty() || part == "."; }),
                parts.end());
    if (parts.empty())
        return false;
    if (!folder.Exists() && !folder.Create(true))
        return false;
    // Below the folder no link is followed: a link planted in the way ends the extraction.
    Descriptor directory(open(folder.GetFullPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const size_t folders = isFolder ? parts.size() : parts.size() - 1;
    for (size_t i = 0; directory.IsOpen() && i < folders; ++i)
        directory = OpenSubfolder(directory.Get(), parts[i]);
    if (!directory.IsOpen())
        return false;
    return isFolder || WriteBeside(directory.Get(), parts.back(), [&](int descriptor) {
               return StreamEntry(index, [&](const uint8_t* bytes, size_t n) { return WriteAll(descriptor, bytes, n); });
           });
}

bool ZipArchive::IsLink(int32_t index) const
{
    return IsValidIndex(index) && ((m_directory[index].externalAttributes >> 16) & kFileTypeMask) == kLinkFileType;
}

int32_t ZipArchive::FindEntry(const FilePath& name) const
{
    std::string wanted = EntryText(name);
    for (size_t i = 0; i < m_directory.size(); ++i) {
        if (EqualsIgnoreCase(EntryText(m_directory[i].name), wanted))
            return static_cast<int32_t>(i);
    }
    return -1;
}

bool ZipArchive::RemoveEntry(int32_t)
{
    return false;
}

bool ZipArchive::IsValidIndex(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_headers.size() && static_cast<size_t>(index) < m_directory.size();
}

int32_t ZipArchive::GetEntryCount() const
{
    return static_cast<int32_t>(m_headers.size());
}

bool ZipArchive::GetEntryName(int32_t index, FilePath& name) const
{
    if (!IsValidIndex(index))
        return false;
    name = m_headers[index].name;
    return true;
}

bool ZipArchive::GetExternalAttributes(int32_t index, uint32_t& attributes) const
{
    attributes = IsValidIndex(index) ? m_directory[index].externalAttributes : 0;
    return IsValidIndex(index);
}

bool ZipArchive::IsFolder(int32_t index) const
{
    return IsValidIndex(index) && (m_directory[index].externalAttributes & kFolderAttribute) != 0;
}

bool ZipArchive::GetCompressedSize(int32_t index, uint32_t& size) const
{
    if (!IsValidIndex(index))
        return false;
    size = m_headers[index].compressedSize;
    return true;
}

bool ZipArchive::GetUncompressedSize(int32_t index, uint32_t& size) const
{
    if (!IsValidIndex(index))
        return false;
    size = m_headers[index].uncompressedSize;
    return true;
}

int32_t ZipArchive::GetMode() const
{
    return static_cast<int32_t>(m_file.GetMode());
}

}  // namespace Tessarin::Tools
