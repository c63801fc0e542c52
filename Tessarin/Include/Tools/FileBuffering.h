#pragma once

#include "Tools/FilePath.h"
#include "Tools/IFile.h"
#include "Tools/MemoryFileLarge.h"
#include "Tools/SurfaceFaceCounts.h"
#include "Type/Result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tessarin::Tools {

// What the exchange-format readers and writers (meshes, tables, scenes) share: whole-file buffering in memory,
// a fast cursor over the buffered bytes for text and binary records, and path wrappers that never leave a
// half-written file behind.

// The input of a reader: a memory file is parsed in place from its position; any other file is first copied
// from its position to its end into a MemoryFileLarge of 32 MiB blocks that takes the file's byte order.
class InputBuffer {
public:
    bool Open(IFile& file, const std::string& name);
    IFile& Get() { return *m_file; }

private:
    std::unique_ptr<MemoryFileLarge> m_own;
    IFile* m_file = nullptr;
};

// The output of a writer: a memory-file target is written directly; any other target receives the whole output
// at the end, assembled in a MemoryFileLarge of 32 MiB blocks with the target's byte order.
class OutputBuffer {
public:
    bool Open(IFile& target, const std::string& name, uint64_t reserve = 0);
    IFile& Get() { return *m_file; }
    // Copies the assembled output into the target when ok; answers whether everything succeeded.
    bool Finish(bool ok);

private:
    std::unique_ptr<MemoryFileLarge> m_own;
    IFile* m_target = nullptr;
    IFile* m_file = nullptr;
};

// Reads the bytes of a file from its position to its end in large pieces, for text and binary records alike;
// a piece is never larger than what the file holds. Words end at a blank, tab or line feed, which is consumed;
// carriage returns are dropped from words, and from lines unless they are asked to be kept.
class ByteCursor {
public:
    explicit ByteCursor(IFile& file, size_t pieceSize = 1u << 20);

    // n contiguous bytes, or null when the data ends (or the file fails) before them.
    const uint8_t* Take(size_t n);
    bool Skip(uint64_t n);
    bool ReadChar(char& c);
    int Peek();
    // False only when no character was left; skips leading white space.
    bool ReadWord(std::string& word);
    // Whether the last word read was ended by a line feed (or by the end of the data).
    bool WordEndedLine() const { return m_wordEndedLine; }
    // False only when no character was left.
    bool ReadLine(std::string& line, bool keepReturns = false);
    bool AtEnd();
    bool Failed() const { return m_failed; }
    uint64_t BytesLeft() const { return (m_end - m_position) + m_fileLeft; }
    uint64_t Consumed() const { return m_consumed - (m_end - m_position); }
    // The file position just after the last byte taken.
    int64_t FilePosition() const { return m_start + static_cast<int64_t>(Consumed()); }

private:
    bool Fill(size_t n);

    IFile& m_file;
    std::vector<uint8_t> m_piece;
    size_t m_position = 0;
    size_t m_end = 0;
    uint64_t m_fileLeft = 0;
    uint64_t m_consumed = 0;
    int64_t m_start = 0;
    bool m_failed = false;
    bool m_wordEndedLine = false;
};

// The leading number of a word, as the C library's atof and atoi read it (0 when there is none).
double LeadingNumber(const std::string& word);
int32_t LeadingInteger(const std::string& word);
// The words of a line by the word rules above.
void SplitWords(const std::string& line, std::vector<std::string>& words);

// Asks for huge pages over every block of the file (see HugePages.h), before the blocks are filled.
void AdviseHugePages(MemoryFileLarge& file);

// Reads characters while they are in the set or until the data ends, then steps back over the last one read
// unless it was a carriage return or a line feed. Always true.
bool SkipCharacters(IFile& file, const char* set);

// Opens the path for reading (with the byte order when it is 0 or 1), runs read on it and closes it.
bool ReadPath(const FilePath& path, int32_t byteOrder, const std::function<bool(IFile&)>& read);
// The reason given for a surface file that cannot be opened or read.
inline constexpr char kSurfaceUnreadable[] = "it could not be opened or read";
// A surface file refused, as the user is told: "The surface file <path> could not be loaded: <reason>."
Type::Result SurfaceLoadFailure(const char* className, const FilePath& path, const std::string& reason);
// A surface file read without some of its faces, as the user is told: "The surface file <path> was loaded without
// <left out> of its <faces> faces: their vertex indices point outside <vertices>." (or that they have a corner that
// is not a finite point, or both with their counts); of a point cloud: "... was loaded without <left out> of its
// <points> points: their coordinates are not finite numbers."; empty when nothing was left out.
Type::Result SurfaceFacesLeftOut(const char* className, const FilePath& path, const SurfaceFaceCounts& counts,
                                 const char* vertices);
// ReadPath for the surface readers: read answers why it refuses the file, empty when it read it. failure is
// emptied, then holds SurfaceLoadFailure of the reason (for a file that cannot be opened, "it could not be opened
// or read", kSurfaceUnreadable).
bool ReadSurfacePath(const char* className, const FilePath& path, int32_t byteOrder,
                     const std::function<std::string(IFile&)>& read, Type::Result& failure);
// Lets write create the whole file at a fresh temporary name beside the path (".<name>.XXXXXX"), which replaces
// the path only when write succeeded; otherwise whatever is at the temporary name is removed and the old file
// stays, and errno holds the system's reason (0 when the writer failed without one). For writers that open files
// by name. The new file keeps the old one's permissions; durable as below. When no other save in the folder is
// under way, the temporaries of the path that killed saves left behind are removed first.
bool ReplacePath(const FilePath& path, const std::function<bool(const FilePath& temporary)>& write,
                 bool durable = false);
// Removes the temporaries of the path (".<name>.XXXXXX", regular files only) that saves killed part-way left,
// when no save in the path's folder is under way; false when one is, or the folder cannot be locked.
bool RemoveStaleTemporaries(const FilePath& path);
// Writes through a temporary file beside the path (named ".<name>.XXXXXX") that replaces it only when write and
// close succeeded, so a failed save keeps the old file and leaves its reason in errno, as ReplacePath. The new file keeps the old one's permissions (a first one
// gets 0666 less the umask). Durable: the content is on the disk before it replaces the old file, and the folder
// after, so that not even a crash of the system leaves anything but the old file or the whole new one.
bool WritePath(const FilePath& path, int32_t byteOrder, const std::function<bool(IFile&)>& write,
               bool durable = false);

}  // namespace Tessarin::Tools
