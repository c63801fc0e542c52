#pragma once

#include "Tools/File.h"
#include "Tools/FilePath.h"
#include "Tools/MemoryFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Tessarin::Tools {

class IMemoryFile;

// A ZIP archive on one file on disk: one disk, no encryption, no data descriptors, no ZIP64, methods 0 (stored)
// and 8 (deflated). After every added entry the archive on disk is complete: the entry goes where the central
// directory began, followed by a fresh central directory and end record. Entry names use '/' inside the archive.
class ZipArchive {
public:
    struct EndRecord {
        uint16_t diskNumber = 0;
        uint16_t centralDirectoryDisk = 0;
        uint16_t entriesOnDisk = 0;
        uint16_t totalEntries = 0;
        uint32_t centralDirectorySize = 0;
        uint32_t centralDirectoryOffset = 0;
        std::string comment;
    };

    // The fields that the local header and the central directory record share.
    struct EntryFields {
        uint16_t versionNeeded = 20;
        uint16_t flags = 0;
        uint16_t method = 0;
        uint16_t time = 0;
        uint16_t date = 0;
        uint32_t crc = 0;
        uint32_t compressedSize = 0;
        uint32_t uncompressedSize = 0;
    };

    struct CentralDirectoryRecord : EntryFields {
        uint16_t versionMadeBy = 20;
        uint16_t diskNumberStart = 0;
        uint16_t internalAttributes = 0;
        uint32_t externalAttributes = 0;
        uint32_t localHeaderOffset = 0;
        FilePath name;
        // The name's bytes as stored, written back unchanged.
        std::string nameText;
        std::string extra;
        std::string comment;
    };

    struct LocalHeader : EntryFields {
        FilePath name;
        std::string extra;
        uint32_t dataPosition = 0;
    };

    static constexpr uint32_t kLocalHeaderSignature = 0x04034b50u;
    static constexpr uint32_t kCentralDirectorySignature = 0x02014b50u;
    static constexpr uint32_t kEndRecordSignature = 0x06054b50u;
    static constexpr uint32_t kFolderAttribute = 0x10;
    // The file type of a Unix mode, and that of a symbolic link.
    static constexpr uint32_t kFileTypeMask = 0170000;
    static constexpr uint32_t kLinkFileType = 0120000;
    // General purpose flag bit 11: the entry's name (and comment) is UTF-8.
    static constexpr uint16_t kUtf8NameFlag = 0x0800;
    // "Version made by" for entries with UTF-8 names: host 11 (NTFS), version 2.0.
    static constexpr uint16_t kMadeOnNtfs = 0x0B14;
    static constexpr uint16_t kLongestComment = 510;

    ZipArchive();
    virtual ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Loads an existing archive (read-write when it can, else read-only) or creates an empty one of 22 bytes.
    // A damaged archive fails and leaves this object closed.
    bool Open(const FilePath& path);
    void Close();

    // Stored or deflated, whichever is smaller. A failure leaves the archive on disk and here as it was; an
    // archive that would pass 4 GiB or 65,535 entries is refused.
    bool AddEntry(IMemoryFile& data, const FilePath& name, uint32_t externalAttributes);
    // The entry's uncompressed bytes, checked against its sizes and CRC-32, replace the content of out (a stream
    // that is not a memory file must be open for writing) and out is rewound; out is emptied on failure. The bytes
    // are inflated and written a piece at a time, and an entry that grows past its size stops there.
    bool ExtractEntry(int32_t index, IFile& out);
    // Writes the entry below folder, refusing names that are absolute or climb out with "..", and link entries;
    // no link below the folder is followed. The file appears whole or not at all. Folder entries create the
    // folder; one that exists already counts as done.
    bool ExtractEntryToFolder(int32_t index, const Folder& folder);
    // Whether the entry is a symbolic link (its Unix mode in the high 16 bits of the external attributes).
    bool IsLink(int32_t index) const;
    // The first entry whose name matches, ignoring case, with '\' and '/' alike; -1 when none does.
    int32_t FindEntry(const FilePath& name) const;
    // Entries cannot be removed.
    bool RemoveEntry(int32_t index);

    int32_t GetEntryCount() const;
    bool GetEntryName(int32_t index, FilePath& name) const;
    bool GetExternalAttributes(int32_t index, uint32_t& attributes) const;
    bool IsFolder(int32_t index) const;
    bool GetCompressedSize(int32_t index, uint32_t& size) const;
    bool GetUncompressedSize(int32_t index, uint32_t& size) const;
    // The archive file's open mode; 0 when none is open.
    int32_t GetMode() const;
    const EndRecord& GetEndRecord() const { return m_end; }

    // The central directory and end record at the archive file's position; the file ends behind them.
    bool WriteCentralDirectory();

    // Whether an entry name can be written below a folder: relative, and without ".." components.
    static bool IsSafeEntryName(const std::string& name);

private:
    bool Load();
    bool FindEndRecord(int64_t& position);
    bool ReadEndRecord();
    bool ReadCentralDirectory();
    bool ReadLocalHeaders();
    bool AppendRecord(const CentralDirectoryRecord& record);
    bool WriteEntry(const LocalHeader& header, const std::string& nameText, IMemoryFile& payload);
    bool IsValidIndex(int32_t index) const;
    bool ExtractInto(int32_t index, MemoryFile& out);
    // Gives the entry's uncompressed bytes to sink a piece at a time (a false answer stops it); true when they
    // were all there and matched the entry's size and CRC-32.
    bool StreamEntry(int32_t index, const std::function<bool(const uint8_t*, size_t)>& sink);

    EndRecord m_end;
    std::vector<CentralDirectoryRecord> m_directory;
    std::vector<LocalHeader> m_headers;
    // The stored form of every central directory record, kept so that adding an entry writes it in one piece.
    MemoryFile m_directoryBytes;
    File m_file;
};

}  // namespace Tessarin::Tools
