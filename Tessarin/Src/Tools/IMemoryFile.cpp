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

bool IMemoryFile::FindSeekTarget(int64_t offset, int32_t origin, uint64_t length, uint64_t position, uint64_t& target)
{
    int64_t base;
    if (origin == kFromBeginning)
        base = 0;
    else if (origin == kFromEnd)
        base = static_cast<int64_t>(length);
    else if (origin == kFromCurrent)
        base = static_cast<int64_t>(position);
    else
        return false;
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset))
        return false;
    target = static_cast<uint64_t>(base + offset);
    return true;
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
