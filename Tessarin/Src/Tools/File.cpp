#include "Tools/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace Tessarin::Tools {

namespace {

constexpr uint64_t kTransferPiece = 64ull * 1024 * 1024;
// Reads up to this size are tried at once into a piece of their own: a parser's many small reads then cost one
// call into the system each instead of three.
constexpr uint64_t kSmallRead = 256;

// Moves exactly n bytes, retrying after interruptions and partial transfers.
template <typename Transfer>
bool TransferAll(uint64_t n, Transfer transfer)
{
    uint64_t done = 0;
    while (done < n) {
        ssize_t moved = transfer(done, std::min<uint64_t>(n - done, kTransferPiece));
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            return false;
        done += static_cast<uint64_t>(moved);
    }
    return true;
}

}  // namespace

File::File() = default;

File::~File()
{
    Close();
}

bool File::Open(const FilePath& name, int32_t mode)
{
    std::string path = name.GetFullPath();
    if (path.empty())
        return false;
    if (!IFile::Open(name, mode))
        return false;
    m_atEnd = false;
    const int shared = O_CLOEXEC;
    if (mode == 1) {
        m_handle = ::open(path.c_str(), O_RDONLY | shared);
    } else if (mode == 2) {
        // A new inode: other handles still reading the old content keep it.
        name.Delete();
        m_handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | shared, 0666);
    } else if (mode == 3) {
        m_handle = ::open(path.c_str(), O_RDWR | O_CREAT | shared, 0666);
    }
    if (m_handle >= 0) {
        m_position = 0;
        return true;
    }
    Close();
    return false;
}

bool File::Close()
{
    bool result = IFile::Close();
    m_atEnd = false;
    if (m_handle >= 0) {
        ::close(m_handle);
        m_handle = -1;
    }
    m_position = -1;
    return result;
}

bool File::Seek(int64_t offset, int32_t origin)
{
    if (m_handle < 0)
        return false;
    m_atEnd = false;
    int whence = origin == kFromBeginning ? SEEK_SET : origin == kFromEnd ? SEEK_END : origin == kFromCurrent ? SEEK_CUR : -1;
    if (whence < 0)
        return false;
    const off_t position = ::lseek(m_handle, offset, whence);
    if (position < 0)
        return false;
    m_position = position;
    return true;
}

int64_t File::Tell()
{
    if (m_handle < 0)
        return 0;
    if (m_position >= 0)
        return m_position;
    off_t position = ::lseek(m_handle, 0, SEEK_CUR);
    if (position < 0)
        return 0;
    m_position = position;
    return position;
}

bool File::IsEOF()
{
    return m_handle < 0 || m_atEnd;
}

uint64_t File::GetLength()
{
    if (m_handle < 0)
        return 0;
    Flush();
    struct stat status {};
    if (::fstat(m_handle, &status) != 0)
        return 0;
    return static_cast<uint64_t>(status.st_size);
}

bool File::SetLength(uint64_t length)
{
    if (m_handle < 0 || length > static_cast<uint64_t>(INT64_MAX))
        return false;
    Flush();
    return ::ftruncate(m_handle, static_cast<off_t>(length)) == 0;
}

bool File::Sync()
{
    return m_handle >= 0 && ::fsync(m_handle) == 0;
}

bool File::ReadRaw(void* buffer, uint64_t n)
{
    if (m_handle < 0)
        return false;
    if (n > 0 && n <= kSmallRead)
        return ReadSmall(buffer, n);
    int64_t position = Tell();
    uint64_t length = GetLength();
    if (static_cast<uint64_t>(position) >= length) {
        m_atEnd = true;
        return false;
    }
    // A read that cannot be satisfied reads nothing, so the caller's bytes stay as they were.
    if (n > length - static_cast<uint64_t>(position))
        return false;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    return Moved(position, n,
                 TransferAll(n, [&](uint64_t done, uint64_t piece) { return ::read(m_handle, bytes + done, piece); }));
}

bool File::ReadRawAt(uint64_t offset, void* buffer, uint64_t n)
{
    if (m_handle < 0 || offset > uint64_t(INT64_MAX) || n > uint64_t(INT64_MAX) - offset)
        return false;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    return TransferAll(n, [&](uint64_t done, uint64_t piece) {
        return ::pread(m_handle, bytes + done, piece, off_t(offset + done));
    });
}

// As the general read: at or past the end it sets the end flag, and a read the file cannot satisfy leaves the
// caller's bytes and the position as they were; the bytes are only known to be there once they have come.
bool File::ReadSmall(void* buffer, uint64_t n)
{
    const int64_t position = Tell();
    uint8_t piece[kSmallRead];
    uint64_t done = 0;
    while (done < n) {
        const ssize_t moved = ::read(m_handle, piece + done, n - done);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved < 0) {
            m_position = -1;
            return false;
        }
        if (moved == 0)
            break;
        done += static_cast<uint64_t>(moved);
    }
    if (done == n) {
        std::memcpy(buffer, piece, n);
        m_position = position + static_cast<int64_t>(n);
        return true;
    }
    if (done == 0)
        m_atEnd = true;
    else
        Seek(position, kFromBeginning);
    return false;
}

bool File::Moved(int64_t from, uint64_t n, bool complete)
{
    m_position = complete ? from + static_cast<int64_t>(n) : -1;
    return complete;
}

bool File::WriteRaw(const void* data, uint64_t n)
{
    if (m_handle < 0)
        return false;
    m_atEnd = false;
    const int64_t position = Tell();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    return Moved(position, n,
                 TransferAll(n, [&](uint64_t done, uint64_t piece) { return ::write(m_handle, bytes + done, piece); }));
}

bool File::LockDescriptorRange(int descriptor, bool exclusive, uint64_t offset, uint64_t length, bool lock)
{
    if (descriptor < 0 || offset > static_cast<uint64_t>(INT64_MAX) || length > static_cast<uint64_t>(INT64_MAX))
        return false;
    struct flock range {};
    range.l_type = !lock ? F_UNLCK : exclusive ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(offset);
    // Length 0 reaches to the end of the file and beyond, so offset 0 and length 0 cover the whole file.
    range.l_len = static_cast<off_t>(length);
    range.l_pid = 0;
    return ::fcntl(descriptor, F_OFD_SETLK, &range) == 0;
}

bool File::LockBytes(uint64_t offset, uint64_t length, uint32_t)
{
    return LockDescriptorRange(m_handle, IsWritable(), offset, length, true);
}

bool File::UnlockBytes(uint64_t offset, uint64_t length, uint32_t)
{
    return LockDescriptorRange(m_handle, IsWritable(), offset, length, false);
}

bool File::OpenForRead(const FilePath& name)
{
    return Open(name, 1);
}

bool File::OpenForWrite(const FilePath& name)
{
    return Open(name, 2);
}

bool File::OpenForReadWrite(const FilePath& name)
{
    return Open(name, 3);
}

}  // namespace Tessarin::Tools
