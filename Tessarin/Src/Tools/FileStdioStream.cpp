/*
 * Implements a file stream on a stdio FILE. Open opens the IFile base first and the FILE second,
 * and Close releases both. A null m_stream marks a closed stream, which the operations test before
 * they touch it. ReadRaw and WriteRaw share TransferItems, while GetLength and SetLength bypass
 * stdio for the descriptor and so must call Flush first.
 */
#include "Tools/FileStdioStream.h"

#include "Tools/File.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

namespace Tessarin::Tools {

namespace {

constexpr uint64_t kStdioTransferPiece = 64ull * 1024 * 1024;

}  // namespace

FileStdioStream::FileStdioStream() = default;

FileStdioStream::~FileStdioStream()
{
    Close();
}

bool FileStdioStream::Open(const FilePath& name, int32_t mode)
{
    std::string path = name.GetFullPath();
    if (path.empty())
        return false;
    if (!IFile::Open(name, mode))
        return false;
    // Mode 1 reads an existing file, mode 2 creates or empties one, and mode 3 reads and writes
    // without emptying. Another value leaves m_stream null and ends as a failure below. The "e"
    // closes the descriptor when the process executes another program.
    if (mode == 1) {
        m_stream = std::fopen(path.c_str(), "rbe");
    } else if (mode == 2) {
        m_stream = std::fopen(path.c_str(), "wbe");
    } else if (mode == 3) {
        m_stream = std::fopen(path.c_str(), "r+be");
        // "w+" empties a file, so it is tried only when none exists. A file that is present but
        // cannot be opened must fail here with its content intact.
        if (m_stream == nullptr && !name.Exists())
            m_stream = std::fopen(path.c_str(), "w+be");
    }
    if (m_stream != nullptr)
        return true;
    // The base is already open at this point and has to be closed again.
    Close();
    return false;
}

bool FileStdioStream::Close()
{
    bool result = IFile::Close();
    if (m_stream != nullptr) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    return result;
}

bool FileStdioStream::Seek(int64_t offset, int32_t origin)
{
    if (m_stream == nullptr)
        return false;
    int whence = origin == kFromBeginning ? SEEK_SET : origin == kFromEnd ? SEEK_END : origin == kFromCurrent ? SEEK_CUR : -1;
    if (whence < 0)
        return false;
    return ::fseeko(m_stream, offset, whence) == 0;
}

int64_t FileStdioStream::Tell()
{
    if (m_stream == nullptr)
        return 0;
    off_t position = ::ftello(m_stream);
    // A failed ftello reports 0, which callers cannot tell from the start of the file.
    return position < 0 ? 0 : position;
}

bool FileStdioStream::IsEOF()
{
    // feof turns true only after a read has tried to pass the end, so a stream merely positioned
    // at the end still gives false.
    return m_stream == nullptr || std::feof(m_stream) != 0;
}

uint64_t FileStdioStream::GetLength()
{
    if (m_stream == nullptr)
        return 0;
    // Bytes waiting in the stdio buffer are not yet part of the size fstat sees.
    Flush();
    struct stat status {};
    if (::fstat(::fileno(m_stream), &status) != 0)
        return 0;
    return static_cast<uint64_t>(status.st_size);
}

bool FileStdioStream::SetLength(uint64_t length)
{
    // off_t is signed, so a larger length would turn negative in the cast below.
    if (m_stream == nullptr || length > static_cast<uint64_t>(INT64_MAX))
        return false;
    // Writes still buffered must reach the file before the cut, or a later flush could lengthen it
    // again.
    Flush();
    return ::ftruncate(::fileno(m_stream), static_cast<off_t>(length)) == 0;
}

template <typename Transfer>
bool FileStdioStream::TransferItems(uint64_t n, Transfer transfer)
{
    if (m_stream == nullptr)
        return false;
    uint64_t done = 0;
    bool ok = true;
    // Pieces of 64 MiB go first and the rest last: 150 MiB moves as 64, 64 and 22. The strict
    // comparison lets exactly 64 MiB go in one call and keeps the last piece from being empty
    // after full ones.
    while (ok && n - done > kStdioTransferPiece) {
        ok = transfer(done, kStdioTransferPiece) == 1;
        done += kStdioTransferPiece;
    }
    return ok && transfer(done, n - done) == 1;
}

bool FileStdioStream::ReadRaw(void* buffer, uint64_t n)
{
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    // The piece is passed as one item of that many bytes, so fread returns 1 only when all of it
    // arrived. A short read fails the whole call, though part of the buffer may be filled.
    return TransferItems(n, [&](uint64_t done, uint64_t piece) { return std::fread(bytes + done, piece, 1, m_stream); });
}

bool FileStdioStream::WriteRaw(const void* data, uint64_t n)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    return TransferItems(n, [&](uint64_t done, uint64_t piece) { return std::fwrite(bytes + done, piece, 1, m_stream); });
}

void FileStdioStream::Flush()
{
    if (m_stream == nullptr)
        return;
    // A seek to the current place is what stdio asks between a read and a write; it flushes the buffers too.
    off_t position = ::ftello(m_stream);
    if (position >= 0)
        ::fseeko(m_stream, position, SEEK_SET);
}

bool FileStdioStream::LockBytes(uint64_t offset, uint64_t length, uint32_t)
{
    if (m_stream == nullptr)
        return false;
    // The last argument chooses between locking here and unlocking in UnlockBytes.
    return File::LockDescriptorRange(::fileno(m_stream), IsWritable(), offset, length, true);
}

bool FileStdioStream::UnlockBytes(uint64_t offset, uint64_t length, uint32_t)
{
    if (m_stream == nullptr)
        return false;
    return File::LockDescriptorRange(::fileno(m_stream), IsWritable(), offset, length, false);
}

bool FileStdioStream::OpenForRead(const FilePath& name)
{
    return Open(name, 1);
}

bool FileStdioStream::OpenForWrite(const FilePath& name)
{
    return Open(name, 2);
}

bool FileStdioStream::OpenForReadWrite(const FilePath& name)
{
    return Open(name, 3);
}

}  // namespace Tessarin::Tools
