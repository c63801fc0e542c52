/*
 * Carries files through memory, cuts their bytes into words and lines, and reads and saves by
 * path. InputBuffer and OutputBuffer use a memory file directly and put a memory copy before any
 * other; such output reaches its target only in Finish. ByteCursor reads piece by piece through
 * Fill. WritePath saves through ReplacePath, which writes a temporary file beside the target and
 * renames it into place, under a folder lock that keeps others from clearing that temporary.
 * ReadSurfacePath turns a surface reader's reason for refusing into a result.
 */
#include "Tools/FileBuffering.h"

#include "Tools/File.h"
#include "Tools/HugePages.h"
#include "Tools/StringUtilities.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Tessarin::Tools {

namespace {

bool IsBufferedWhiteSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Narrower than the white space above: a vertical tab, form feed or carriage return is skipped
// before a word but does not end one.
bool EndsWord(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// Gives 0 for a position at or past the end, where the unsigned subtraction would wrap round.
uint64_t BytesFromPosition(IFile& file)
{
    const int64_t position = file.Tell();
    const uint64_t length = file.GetLength();
    return position >= 0 && static_cast<uint64_t>(position) < length ? length - static_cast<uint64_t>(position) : 0;
}

}  // namespace

// A file that is not in memory is copied from its current position on, and the copy is rewound, so
// the reader starts at position 0 of the copy and not at the file's own offset.
bool InputBuffer::Open(IFile& file, const std::string& name)
{
    if (file.IsMemoryFile()) {
        m_file = &file;
        return true;
    }
    m_own = std::make_unique<MemoryFileLarge>(IMemoryFile::kDefaultBlockSize);
    m_file = m_own.get();
    const uint64_t n = BytesFromPosition(file);
    if (!m_own->OpenForReadWrite(name) || !file.CopyStateTo(*m_own) || !m_own->Reserve(n))
        return false;
    // Comes after Reserve, so that the reserved blocks are covered, and before the read fills
    // them.
    AdviseHugePages(*m_own);
    return file.ReadIntoBuffer(*m_own, n) && m_own->Rewind();
}

bool OutputBuffer::Open(IFile& target, const std::string& name, uint64_t reserve)
{
    m_target = &target;
    if (target.IsMemoryFile()) {
        m_file = &target;
        return true;
    }
    m_own = std::make_unique<MemoryFileLarge>(IMemoryFile::kDefaultBlockSize);
    m_file = m_own.get();
    if (!m_own->OpenForReadWrite(name) || !target.CopyStateTo(*m_own) || (reserve > 0 && !m_own->Reserve(reserve)))
        return false;
    AdviseHugePages(*m_own);
    return true;
}

// After a failure the copy is dropped and the target gets none of it. A memory target has no copy:
// its bytes went straight in, so there is nothing left to send.
bool OutputBuffer::Finish(bool ok)
{
    if (!ok || m_own == nullptr)
        return ok;
    return m_target->WriteFrom(*m_own);
}

// Keeps a reference, so the file must outlive the cursor. The bytes left are counted once here,
// and bytes added to the file later are not read.
ByteCursor::ByteCursor(IFile& file, size_t pieceSize) : m_file(file)
{
    m_start = file.Tell();
    m_fileLeft = BytesFromPosition(file);
    // A small file gets a piece of its own size: readers are opened on many small files (and fuzzed on them).
    m_piece.resize(static_cast<size_t>(std::max<uint64_t>(std::min<uint64_t>(pieceSize, m_fileLeft), 64)));
}

// Makes n unread bytes lie in one run at m_position. The unread tail moves to the front and the
// piece grows if n is larger, so pointers from an earlier Take no longer hold. With 10 bytes
// unread in a piece of 64, a call for 20 moves the 10 and reads up to 54 more. It returns false
// both at the end of the file and on a failed read, but only the latter sets m_failed.
bool ByteCursor::Fill(size_t n)
{
    if (m_end - m_position >= n)
        return true;
    if (m_failed)
        return false;
    const size_t kept = m_end - m_position;
    if (m_piece.size() < n)
        m_piece.resize(n);
    std::memmove(m_piece.data(), m_piece.data() + m_position, kept);
    m_position = 0;
    m_end = kept;
    // Asks for no more than the file has left, since a File refuses a read past its end as a whole
    // instead of giving a part.
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(m_fileLeft, m_piece.size() - kept));
    if (wanted > 0) {
        if (!m_file.ReadRaw(m_piece.data() + kept, wanted)) {
            m_failed = true;
            m_fileLeft = 0;
            return false;
        }
        m_end += wanted;
        m_fileLeft -= wanted;
        m_consumed += wanted;
    }
    return m_end - m_position >= n;
}

// The bytes stay valid until the next call that fills the piece. With fewer than n left it returns
// null and consumes nothing.
const uint8_t* ByteCursor::Take(size_t n)
{
    if (!Fill(n))
        return nullptr;
    const uint8_t* bytes = m_piece.data() + m_position;
    m_position += n;
    return bytes;
}

bool ByteCursor::Skip(uint64_t n)
{
    while (n > 0) {
        // Steps no larger than the piece keep a long skip from growing the buffer to the length
        // skipped.
        const size_t step = static_cast<size_t>(std::min<uint64_t>(n, m_piece.size()));
        if (Take(step) == nullptr)
            return false;
        n -= step;
    }
    return true;
}

// Returns the byte as 0 to 255, so that a byte of 255 differs from the -1 of the end.
int ByteCursor::Peek()
{
    if (!Fill(1))
        return -1;
    return m_piece[m_position];
}

bool ByteCursor::ReadChar(char& c)
{
    const uint8_t* byte = Take(1);
    if (byte == nullptr)
        return false;
    c = static_cast<char>(*byte);
    return true;
}

// Also true once a read has failed and the buffered bytes are used up.
bool ByteCursor::AtEnd()
{
    return !Fill(1);
}

// Skips white space, line ends included, then takes the bytes up to a space, tab or line feed and
// consumes that one separator. Returns false only if no word was left. For "a b" and a line feed,
// the first call gives a with m_wordEndedLine false, the second b with it true.
bool ByteCursor::ReadWord(std::string& word)
{
    word.clear();
    int c = Peek();
    while (c >= 0 && IsBufferedWhiteSpace(c)) {
        ++m_position;
        c = Peek();
    }
    if (c < 0)
        return false;
    // Holds for a word that runs to the end of the file, where no separator sets it.
    m_wordEndedLine = true;
    while (Fill(1)) {
        const char* begin = reinterpret_cast<const char*>(m_piece.data()) + m_position;
        const char* end = reinterpret_cast<const char*>(m_piece.data()) + m_end;
        const char* stop = begin;
        while (stop != end && !EndsWord(*stop))
            ++stop;
        // A word may cross the end of the piece: this part is added, and the loop goes on with the
        // next filling.
        for (const char* p = begin; p != stop; ++p)
            if (*p != '\r')
                word += *p;
        m_position += static_cast<size_t>(stop - begin);
        if (stop != end) {
            m_wordEndedLine = *stop == '\n';
            ++m_position;
            break;
        }
    }
    return true;
}

// Consumes the line feed without storing it. A last line without one still counts, and an empty
// line returns true with empty text. If a read fails within a line, the part read so far is
// returned as true, so callers must check Failed after their loop.
bool ByteCursor::ReadLine(std::string& line, bool keepReturns)
{
    line.clear();
    if (!Fill(1))
        return false;
    while (Fill(1)) {
        const char* begin = reinterpret_cast<const char*>(m_piece.data()) + m_position;
        const size_t available = m_end - m_position;
        const char* stop = static_cast<const char*>(std::memchr(begin, '\n', available));
        const size_t length = stop != nullptr ? static_cast<size_t>(stop - begin) : available;
        if (keepReturns)
            line.append(begin, length);
        for (size_t i = 0; !keepReturns && i < length; ++i)
            if (begin[i] != '\r')
                line += begin[i];
        m_position += length;
        if (stop != nullptr) {
            ++m_position;
            break;
        }
    }
    return true;
}

// Text after the number is ignored and text without a number gives 0: "3.5mm" is 3.5.
double LeadingNumber(const std::string& word)
{
    return std::atof(word.c_str());
}

int32_t LeadingInteger(const std::string& word)
{
    // Parsed in 64 bits, where strtoll itself stops at the limits, and then clamped: "9999999999"
    // gives 2147483647.
    const long long value = std::strtoll(word.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// Cuts by the same rules as ReadWord, so a carriage return inside a word is dropped and does not
// split it.
void SplitWords(const std::string& line, std::vector<std::string>& words)
{
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBufferedWhiteSpace(static_cast<unsigned char>(line[i])))
            ++i;
        const size_t start = i;
        while (i < line.size() && !EndsWord(line[i]))
            ++i;
        if (i > start) {
            std::string word = line.substr(start, i - start);
            word.erase(std::remove(word.begin(), word.end(), '\r'), word.end());
            if (!word.empty())
                words.push_back(std::move(word));
        }
    }
}

bool SkipCharacters(IFile& file, const char* set)
{
    char c = 0;
    bool read = false;
    while (file.GetBytesLeft() > 0 && file.ReadChar(c)) {
        read = true;
        // The zero byte needs its own test, because strchr finds the terminator of any set.
        if (c == '\0' || std::strchr(set, c) == nullptr)
            break;
    }
    if (read && c != '\r' && c != '\n')
        file.Seek(file.Tell() - 1, IFile::kFromBeginning);
    return true;
}

void AdviseHugePages(MemoryFileLarge& file)
{
    for (size_t i = 0; i < file.GetBlockCount(); ++i)
        AdviseHugePages(file.GetBlock(i), file.GetBlockSize());
}

// A byteOrder other than the two named ones, such as -1, leaves the order the file opened with.
// Success needs the close to succeed too.
bool ReadPath(const FilePath& path, int32_t byteOrder, const std::function<bool(IFile&)>& read)
{
    File file;
    if (!file.Open(path, IFile::kRead))
        return false;
    if (byteOrder == IFile::kLittleEndian || byteOrder == IFile::kBigEndian)
        file.SetByteOrder(byteOrder);
    return read(file) && file.Close();
}

Type::Result SurfaceLoadFailure(const char* className, const FilePath& path, const std::string& reason)
{
    return Type::Error().Set(className, "LoadFromFile",
                             FormatToString("The surface file %s could not be loaded: %s.", path.GetFullPath().c_str(),
                                            reason.c_str()),
                             -1);
}

namespace {

// Shared by both reasons below, so it must fit after "each has" and after "have".
constexpr char kNonFiniteCorner[] = "a corner whose coordinates are not finite numbers";

// Why the faces were left out, after "faces: ".
std::string FacesLeftOutReason(const SurfaceFaceCounts& counts, const char* vertices)
{
    if (counts.nonFinite == 0)
        return FormatToString("their vertex indices point outside %s", vertices);
    if (counts.outside == 0)
        return FormatToString("each has %s", kNonFiniteCorner);
    // With 3 faces outside and 2 not finite, both counts are named; the two cases above need no
    // count, as the caller's message gives the total.
    return FormatToString("the vertex indices of %lld point outside %s, and %lld have %s",
                          static_cast<long long>(counts.outside), vertices, static_cast<long long>(counts.nonFinite),
                          kNonFiniteCorner);
}

}  // namespace

// Points are reported only when no face was left out; otherwise the warning speaks of the faces
// alone. If nothing was left out, the result is a default one.
Type::Result SurfaceFacesLeftOut(const char* className, const FilePath& path, const SurfaceFaceCounts& counts,
                                 const char* vertices)
{
    if (counts.LeftOut() <= 0 && counts.nonFinitePoints > 0)
        return Type::Warning().Set(className, "LoadFromFile",
                                   FormatToString("The surface file %s was loaded without %lld of its %lld points: "
                                                  "their coordinates are not finite numbers.",
                                                  path.GetFullPath().c_str(),
                                                  static_cast<long long>(counts.nonFinitePoints),
                                                  static_cast<long long>(counts.points)),
                                   -1);
    if (counts.LeftOut() <= 0)
        return Type::Result();
    return Type::Warning().Set(className, "LoadFromFile",
                               FormatToString("The surface file %s was loaded without %lld of its %lld faces: %s.",
                                              path.GetFullPath().c_str(), static_cast<long long>(counts.LeftOut()),
                                              static_cast<long long>(counts.faces),
                                              FacesLeftOutReason(counts, vertices).c_str()),
                               -1);
}

// The reader returns an empty string for success or the reason for refusing. On success, failure
// is reset to a default result, so nothing from an earlier call remains.
bool ReadSurfacePath(const char* className, const FilePath& path, int32_t byteOrder,
                     const std::function<std::string(IFile&)>& read, Type::Result& failure)
{
    failure = Type::Result();
    // Stands as the reason when the file cannot be opened and the reader never runs.
    std::string refused = kSurfaceUnreadable;
    const bool ok = ReadPath(path, byteOrder, [&](IFile& file) {
        refused = read(file);
        return refused.empty();
    });
    // An empty reason with ok false means the reader succeeded but the close did not.
    if (!ok)
        failure = SurfaceLoadFailure(className, path, refused.empty() ? kSurfaceUnreadable : refused);
    return ok;
}

namespace {

// The name mkstemp gives the temporary file of a save of the file name: "." + name + "." and six letters or digits.
bool IsTemporaryOf(const std::string& entry, const std::string& name)
{
    const std::string prefix = "." + name + ".";
    // For "a.csv", ".a.csv.Xy12Z9" matches and ".a.csv.tmp" does not, its ending being too short.
    if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(entry.begin() + std::ptrdiff_t(prefix.size()), entry.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

// Every save in a folder holds a shared lock on the folder while its temporary file exists, in this process or
// any other. Whoever holds the lock alone knows that no save there is under way: the temporaries it finds were
// left by saves that were killed. The lock goes with the process, so a killed save holds nothing.
class FolderSaveLock {
public:
    // An empty folder stands for the current directory. Closing on exec keeps a started program
    // from holding on to the lock.
    explicit FolderSaveLock(const std::string& folder)
        : m_descriptor(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~FolderSaveLock()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    // A copy would close the same descriptor twice, and the first close would give up the lock
    // early.
    FolderSaveLock(const FolderSaveLock&) = delete;
    FolderSaveLock& operator=(const FolderSaveLock&) = delete;

    // Does not wait: false means that someone else holds the folder or that it could not be
    // opened, and then nothing may be cleared.
    bool TakeAlone() { return m_descriptor >= 0 && ::flock(m_descriptor, LOCK_EX | LOCK_NB) == 0; }
    // Waits only while another save or reader clears the folder.
    void Share()
    {
        if (m_descriptor >= 0)
            ::flock(m_descriptor, LOCK_SH);
    }

private:
    int m_descriptor;
};

// Only regular files of the pattern go; the caller holds the folder alone.
void RemoveTemporariesOf(const std::string& folder, const std::string& name)
{
    DIR* entries = ::opendir(folder.empty() ? "." : folder.c_str());
    if (entries == nullptr)
        return;
    while (const dirent* entry = ::readdir(entries)) {
        if (!IsTemporaryOf(entry->d_name, name))
            continue;
        // Joined without a separator, so the folder text must end in its own or be empty.
        const std::string found = folder + entry->d_name;
        struct stat info {};
        // lstat looks at the entry itself, so a symbolic link of a matching name stays.
        if (::lstat(found.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(found.c_str());
    }
    ::closedir(entries);
}

}  // namespace

// Returns true once the folder was held alone and searched, even if there was nothing to remove.
// False means an empty path, a save under way or a folder that could not be opened.
bool RemoveStaleTemporaries(const FilePath& path)
{
    if (path.GetFullPath().empty())
        return false;
    const std::string folder = path.GetFolder().GetFullPath();
    FolderSaveLock lock(folder);
    if (!lock.TakeAlone())
        return false;
    RemoveTemporariesOf(folder, path.GetNameAndExtension());
    return true;
}

namespace {

// A file the user may not write, or made read-only (no write permission for anyone, which the super-user's
// access would pass over), is not replaced behind their back by the rename: the save is refused as opening the
// file for writing would be, with the system's reason in errno.
bool MayReplace(const std::string& target)
{
    struct stat existing {};
    // A target that cannot be looked up, as when it does not exist yet, is no obstacle here.
    if (::stat(target.c_str(), &existing) != 0)
        return true;
    if (::access(target.c_str(), W_OK) != 0)
        return false;
    if (S_ISREG(existing.st_mode) && (existing.st_mode & 0222) == 0) {
        errno = EACCES;
        return false;
    }
    return true;
}

}  // namespace

// Until the rename the target keeps its old content, and a failure before it removes the
// temporary. The writer must create the file under the name it is given and have closed it on
// return. On a false return after the writer has run, errno holds the reason, or 0 if no system
// call failed.
bool ReplacePath(const FilePath& path, const std::function<bool(const FilePath& temporary)>& write, bool durable)
{
    const std::string target = path.GetFullPath();
    if (target.empty())
        return false;
    if (!MayReplace(target))
        return false;
    const std::string folder = path.GetFolder().GetFullPath();
    FolderSaveLock saving(folder);
    // If another save is under way, stale temporaries stay for a later call to clear.
    if (saving.TakeAlone())
        RemoveTemporariesOf(folder, path.GetNameAndExtension());
    // Must come before the temporary exists. Changing the lock from exclusive to shared may let it
    // go for a moment, and another save may then clear the folder, which does no harm while there
    // is nothing of this save in it.
    saving.Share();
    // Must keep the form IsTemporaryOf looks for. Lying in the target's folder, the temporary is
    // on the same file system, which rename needs.
    std::string pattern = folder + "." + path.GetNameAndExtension() + ".XXXXXX";
    // mkstemp writes the chosen letters into its argument, so it gets a writable copy with a
    // terminator.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    const std::string temporary = name.data();
    // The name is the writer's to create, so that a new file gets the permissions of any other new file.
    ::unlink(temporary.c_str());
    // A writer that fails without a call of the system's failing leaves no reason behind.
    errno = 0;
    bool ok = write(FilePath(temporary));
    if (ok && durable) {
        const int written = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
        // Synced before the rename, so that after a crash the target's name does not stand for
        // content that never reached the disk.
        ok = written >= 0 && ::fsync(written) == 0;
        if (written >= 0)
            ::close(written);
    }
    // A replaced file passes on its permission bits: a target of mode 0640 stays 0640. A new one
    // keeps those the writer created it with.
    struct stat old {};
    if (ok && ::stat(target.c_str(), &old) == 0)
        ok = ::chmod(temporary.c_str(), old.st_mode & 07777) == 0;
    if (ok)
        ok = std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        // The unlink may set errno itself, so the reason for the failure is kept across it.
        const int reason = errno;
        ::unlink(temporary.c_str());
        errno = reason;
        return false;
    }
    // The rename is an entry of the folder, lasting once the folder is synced. The new file is in place either
    // way, so a folder that cannot be synced (one the user may not read) is no failure of the save.
    if (durable) {
        const int folderDescriptor =
            ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderDescriptor >= 0) {
            ::fsync(folderDescriptor);
            ::close(folderDescriptor);
        }
    }
    return true;
}

// The writer gets an open file for the temporary and never sees the target. If it returns false,
// the target stays as it was.
bool WritePath(const FilePath& path, int32_t byteOrder, const std::function<bool(IFile&)>& write, bool durable)
{
    return ReplacePath(
        path,
        [&](const FilePath& temporary) {
            File file;
            if (!file.Open(temporary, IFile::kWrite))
                return false;
            // Opening looks for an old file of the name first; that it found none is no reason for a failure.
            errno = 0;
            if (byteOrder == IFile::kLittleEndian || byteOrder == IFile::kBigEndian)
                file.SetByteOrder(byteOrder);
            const bool ok = write(file);
            const int reason = errno;
            // Closed here, before ReplacePath syncs and renames the file, and so that a failing
            // close fails the save.
            const bool closed = file.Close();
            // Closing may change errno; the writer's reason goes first, and the close's own stays
            // only when the writer succeeded.
            if (!ok)
                errno = reason;
            return closed && ok;
        },
        durable);
}

}  // namespace Tessarin::Tools
