#include "Tools/IMemoryFile.h"

#include "Tools/MemoryBuffer.h"

#include <algorithm>
#include <cstring>

namespace Tessarin::Tools {

namespace {

constexpr uint64_t kComparePiece = 16ull * 1024 * 1024;

}  // namespace

bool IMemoryFile::OpenForRead(const std::string& name)
{
    return Open(FilePath(name), kRead);
}

bool IMemoryFile::OpenForWrite(const std::string& name)
{
    return Open(FilePath(name), kWrite);
}

bool IMemoryFile::OpenForReadWrite(const std::string& name)
{
    return Open(FilePath(name), kReadWrite);
}

int32_t IMemoryFile::Compare(IFile& other)
{
    uint64_t length = GetLength();
    uint64_t otherLength = other.GetLength();
    if (length != otherLength)
        return length < otherLength ? -1 : 1;
    int64_t position = Tell();
    int64_t otherPosition = other.Tell();
    Rewind();
    other.Rewind();
    int32_t result = 0;
    MemoryBuffer mine, theirs;
    uint64_t piece = std::min(length, kComparePiece);
    // Without room to compare the contents cannot be called equal.
    if (!mine.Allocate(piece) || !theirs.Allocate(piece))
        result = 1;
    for (uint64_t remaining = length; result == 0 && remaining > 0;) {
        uint64_t n = std::min(remaining, kComparePiece);
        if (!ReadRaw(mine.GetData(), n) || !other.ReadRaw(theirs.GetData(), n)) {
            result = 1;
            break;
        }
        int compared = std::memcmp(mine.GetData(), theirs.GetData(), n);
        result = compared < 0 ? -1 : compared > 0 ? 1 : 0;
        remaining -= n;
    }
    SeekTo(position);
    other.SeekTo(otherPosition);
    return result;
}

}  // namespace Tessarin::Tools
